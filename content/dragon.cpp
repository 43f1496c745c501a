// dragon.cpp -- the ten parts of the little dragon, each around its own pivot
//
// The body stands with its feet at y 0 and faces +z. The other parts are modelled in the
// space that the body animation places at its offset from the body: tail (0, 0, -0.95),
// wings (+-0.25, 2.0, 0.2), feet (+-0.75, 0.7, 0) at the hip, hands (-0.65, 1.5, 0.7) and
// (0.65, 1.5, 0.8) at the shoulder, head (0, 2.5, 0.6) at the neck, and the jaw
// (0, 0.15, 0.7) from the head, hinged at its back.
#include <cmath>

#include "content/props.h"

// Models each dragon part from overlapping ellipsoids and cones, with the wings adding a thin
// membrane. BuildDragonPart picks the part's function, which appends shapes to the caller's mesh;
// their vertices carry outward normals, and AddSmoothTri uses those to wind the faces. Left and
// right parts share one function, with side -1 or 1 mirroring x. Mirroring needs no change of
// corner order, because the winding follows the mirrored normals.
const char *const dragonPartFile[DragonPartCount] = {
    "doragon_body.x",  "doragon_head.x",  "doragon_tail.x",  "doragon_Lfoot.x",
    "doragon_Rfoot.x", "doragon_Lhand.x", "doragon_Rhand.x", "doragon_Lwing.x",
    "doragon_Rwing.x", "doragon_jaw.x"};

namespace {

const float pi = 3.14159265f;

// The shine becomes the grey specular strength in ColourMat.
struct Colour {
    float r, g, b, shine;
};
const Colour green = {0.30f, 0.68f, 0.32f, 0.25f};
const Colour darkGreen = {0.18f, 0.48f, 0.24f, 0.2f};
const Colour belly = {0.96f, 0.88f, 0.62f, 0.15f};
const Colour membrane = {0.58f, 0.84f, 0.46f, 0.1f};
const Colour spike = {0.98f, 0.62f, 0.20f, 0.3f};
const Colour horn = {0.97f, 0.93f, 0.78f, 0.4f};
const Colour white = {1.0f, 1.0f, 1.0f, 0.9f};
const Colour pupil = {0.06f, 0.05f, 0.08f, 0.9f};
const Colour tongue = {0.90f, 0.35f, 0.40f, 0.5f};

// Repeated colours return the same index, so Body, with three ellipsoids and four spikes, ends up
// with three materials: green, belly and spike.
uint32_t Mat(XMeshData &m, const Colour &c)
{
    return MatIndex(m, ColourMat(c.r, c.g, c.b, c.shine));
}

// Rotation by `pitch` about x (positive turns +z downward... toward -y), then `yaw` about y.
struct Frame {
    float cx, cy, cz;
    float pitch, yaw;
    // Turns about the origin only, so it serves both points and normals; Ellipsoid adds the centre
    // afterwards. At pitch 0.4 the point (0, 1, 0) goes to about (0, 0.92, -0.39).
    void Apply(float &x, float &y, float &z) const
    {
        float cp = std::cos(pitch), sp = std::sin(pitch);
        float y1 = y * cp + z * sp, z1 = -y * sp + z * cp;
        float cw = std::cos(yaw), sw = std::sin(yaw);
        float x2 = x * cw + z1 * sw, z2 = -x * sw + z1 * cw;
        x = x2, y = y1, z = z2;
    }
};

// The radii must not be zero, as the normals divide by them. The default 16 slices and 10 stacks
// give 288 triangles: 320 less the 32 that collapse at the poles and are dropped by AddSmoothTri.
void Ellipsoid(XMeshData &m, float cx, float cy, float cz, float rx, float ry, float rz,
               const Colour &col, float pitch = 0, float yaw = 0, int slices = 16,
               int stacks = 10)
{
    uint32_t mat = Mat(m, col);
    Frame f = {cx, cy, cz, pitch, yaw};
    auto vert = [&](int i, int j) {
        // phi runs from the bottom pole to the top; th starts at +z and turns toward +x.
        float phi = -pi / 2 + pi * j / stacks, th = 2 * pi * i / slices;
        float ux = std::cos(phi) * std::sin(th), uy = std::sin(phi), uz = std::cos(phi) * std::cos(th);
        float px = rx * ux, py = ry * uy, pz = rz * uz;
        // Dividing by the radii gives the true surface normal of a stretched sphere; the direction
        // from the centre would shade a flattened shape wrongly.
        float nx = ux / rx, ny = uy / ry, nz = uz / rz;
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl, ny /= nl, nz /= nl;
        f.Apply(px, py, pz);
        f.Apply(nx, ny, nz);
        // The column i = slices lies on column 0 but has u = 1 instead of 0, so the seam keeps two
        // sets of vertices.
        XVert v = {px + cx, py + cy, pz + cz, nx, ny, nz, (float)i / slices, (float)j / stacks};
        return v;
    };
    for (int j = 0; j < stacks; j++)
        for (int i = 0; i < slices; i++) {
            XVert a = vert(i, j), b = vert(i + 1, j), c = vert(i + 1, j + 1), d = vert(i, j + 1);
            AddSmoothTri(m, a, b, c, mat);
            AddSmoothTri(m, a, c, d, mat);
        }
}

// A cone standing on its base at (cx, cy, cz), tipped by pitch (about x) and roll (about z).
void Cone(XMeshData &m, float cx, float cy, float cz, float radius, float height,
          const Colour &col, float pitch, float roll)
{
    uint32_t mat = Mat(m, col);
    const int sides = 10;
    float slant = std::sqrt(radius * radius + height * height);
    auto place = [&](float x, float y, float z, float &ox, float &oy, float &oz) {
        // Roll comes first, then pitch. Here a negative pitch leans the tip toward -z, the
        // opposite sense to Frame, and a positive roll leans it toward -x.
        float cr = std::cos(roll), sr = std::sin(roll);
        float x1 = x * cr - y * sr, y1 = x * sr + y * cr;
        float cp = std::cos(pitch), sp = std::sin(pitch);
        float y2 = y1 * cp - z * sp, z2 = y1 * sp + z * cp;
        ox = x1, oy = y2, oz = z2;
    };
    for (int i = 0; i < sides; i++) {
        float a0 = 2 * pi * i / sides, a1 = 2 * pi * (i + 1) / sides;
        XVert v[3];
        float pts[3][3] = {{radius * std::cos(a0), 0, radius * std::sin(a0)},
                           {radius * std::cos(a1), 0, radius * std::sin(a1)},
                           {0, height, 0}};
        // The tip has no single normal, so each side gives its own tip vertex the normal of its
        // middle angle. The base corners use their own angles, and neighbouring sides can share
        // them.
        float am = (a0 + a1) / 2;
        // With the slope as height/slant outward and radius/slant upward, the normal is unit
        // length and at right angles to the side.
        float ns[3][3] = {{height / slant * std::cos(a0), radius / slant, height / slant * std::sin(a0)},
                          {height / slant * std::cos(a1), radius / slant, height / slant * std::sin(a1)},
                          {height / slant * std::cos(am), radius / slant, height / slant * std::sin(am)}};
        for (int k = 0; k < 3; k++) {
            float px, py, pz, nx, ny, nz;
            place(pts[k][0], pts[k][1], pts[k][2], px, py, pz);
            place(ns[k][0], ns[k][1], ns[k][2], nx, ny, nz);
            v[k] = {px + cx, py + cy, pz + cz, nx, ny, nz, 0, 0};
        }
        AddSmoothTri(m, v[0], v[1], v[2], mat);
    }
}

void Body(XMeshData &m)
{
    // The shapes overlap uncut, and the outermost surface gives the colour: the belly reaches z
    // 0.33 + 0.58 = 0.91, past the green body's 0.83.
    Ellipsoid(m, 0, 1.5f, -0.05f, 0.9f, 1.05f, 0.88f, green);
    Ellipsoid(m, 0, 1.4f, 0.33f, 0.7f, 0.85f, 0.58f, belly);
    Ellipsoid(m, 0, 2.35f, 0.3f, 0.48f, 0.45f, 0.48f, green);
    // A row of soft spikes down the back.
    const float spikes[][3] = {{2.35f, -0.5f, 0.15f}, {1.95f, -0.82f, 0.17f},
                               {1.45f, -0.92f, 0.17f}, {0.95f, -0.84f, 0.14f}};
    for (const auto &s : spikes)
        Cone(m, 0, s[0], s[1], s[2], 0.34f, spike, -1.0f, 0);
}

void Head(XMeshData &m)
{
    Ellipsoid(m, 0, 0.55f, 0.05f, 0.66f, 0.6f, 0.62f, green);
    Ellipsoid(m, 0, 0.32f, 0.55f, 0.44f, 0.3f, 0.45f, green);
    Ellipsoid(m, 0, 0.27f, 0.62f, 0.36f, 0.2f, 0.36f, belly);  // pale muzzle under the snout
    for (int s = -1; s <= 1; s += 2) {
        // White, pupil and glint reach z 0.64, 0.66 and 0.67, each just in front of the last, so
        // none is buried.
        Ellipsoid(m, s * 0.3f, 0.74f, 0.46f, 0.2f, 0.22f, 0.18f, white, 0, 0, 12, 8);
        Ellipsoid(m, s * 0.33f, 0.75f, 0.6f, 0.09f, 0.11f, 0.06f, pupil, 0, 0, 10, 6);
        Ellipsoid(m, s * 0.36f, 0.81f, 0.65f, 0.03f, 0.03f, 0.02f, white, 0, 0, 6, 4);
        Ellipsoid(m, s * 0.13f, 0.45f, 0.97f, 0.05f, 0.04f, 0.03f, darkGreen, 0, 0, 8, 4);
        // The roll changes sign with the side, so both horns lean outward as well as back.
        Cone(m, s * 0.32f, 0.98f, -0.1f, 0.12f, 0.45f, horn, -0.5f, -s * 0.35f);
        Ellipsoid(m, s * 0.58f, 0.6f, -0.05f, 0.06f, 0.16f, 0.12f, darkGreen, 0, 0, 8, 6);  // ear
    }
    Cone(m, 0, 1.1f, -0.2f, 0.1f, 0.28f, spike, -0.7f, 0);
}

void Jaw(XMeshData &m)
{
    // The jaw spans z -0.11 to 0.41, so the pivot at z 0 lies near its back and a turn about x
    // moves mostly the front.
    Ellipsoid(m, 0, -0.04f, 0.15f, 0.36f, 0.11f, 0.26f, green);
    Ellipsoid(m, 0, -0.06f, 0.17f, 0.3f, 0.08f, 0.22f, belly);
    // The tongue's top at y 0.08 stands just 0.01 above the jaw's, enough to show.
    Ellipsoid(m, 0, 0.03f, 0.14f, 0.2f, 0.05f, 0.18f, tongue, 0, 0, 12, 6);
    for (int s = -1; s <= 1; s += 2)
        Cone(m, s * 0.16f, 0.04f, 0.33f, 0.035f, 0.1f, white, 0, 0);
}

void Tail(XMeshData &m)
{
    // Each segment overlaps the next so that the tapering chain has no gaps: the first ends at z
    // -0.4, and the second begins at -0.05.
    Ellipsoid(m, 0, 0.85f, 0.05f, 0.42f, 0.4f, 0.45f, green);
    Ellipsoid(m, 0, 0.6f, -0.45f, 0.32f, 0.3f, 0.4f, green);
    Ellipsoid(m, 0, 0.42f, -0.9f, 0.23f, 0.22f, 0.35f, green);
    Ellipsoid(m, 0, 0.32f, -1.3f, 0.15f, 0.14f, 0.3f, green);
    Ellipsoid(m, 0, 0.32f, -1.65f, 0.28f, 0.06f, 0.25f, spike);
    Cone(m, 0, 0.95f, -0.35f, 0.12f, 0.28f, spike, -1.0f, 0);
    Cone(m, 0, 0.72f, -0.85f, 0.1f, 0.22f, spike, -1.1f, 0);
}

void Foot(XMeshData &m, float side)
{
    Ellipsoid(m, side * 0.04f, -0.28f, 0.02f, 0.3f, 0.38f, 0.32f, green);
    // The sole reaches y -0.74, so a hip at 0.7 puts it 0.04 below the ground.
    Ellipsoid(m, side * 0.04f, -0.6f, 0.15f, 0.33f, 0.14f, 0.42f, darkGreen);
    for (int t = -1; t <= 1; t++)
        Ellipsoid(m, side * 0.04f + t * 0.15f, -0.64f, 0.52f - std::fabs((float)t) * 0.05f, 0.09f,
                  0.08f, 0.1f, horn, 0, 0, 8, 6);
}

void Hand(XMeshData &m, float side)
{
    // The pitch swings the lower end forward, to about y -0.41 and z 0.19, where it meets the paw.
    Ellipsoid(m, side * 0.05f, -0.15f, 0.08f, 0.16f, 0.28f, 0.16f, green, 0.4f);
    Ellipsoid(m, side * 0.05f, -0.4f, 0.22f, 0.17f, 0.16f, 0.17f, darkGreen);
    for (int t = -1; t <= 1; t++)
        Ellipsoid(m, side * 0.05f + t * 0.08f, -0.46f, 0.36f, 0.05f, 0.05f, 0.06f, horn, 0, 0, 6,
                  4);
}

void Wing(XMeshData &m, float side)
{
    // A membrane behind the back, stretched out sideways, seen from both sides.
    const float outline[][2] = {{0.15f, 0.05f}, {0.5f, 0.55f},   {1.0f, 0.85f}, {1.55f, 0.75f},
                                {1.35f, 0.25f}, {1.05f, 0.05f},  {0.75f, -0.15f},
                                {0.4f, -0.2f}};
    const int n = (int)(sizeof outline / sizeof outline[0]);
    uint32_t mat = Mat(m, membrane);
    auto at = [&](int i, float offset, float nz) {
        float x = outline[i][0], y = outline[i][1];
        // The wing sweeps back by 0.2 for each unit outward, and the normal's x part of 0.2
        // matches that slope. x is mirrored only here, so both wings get the same depth and
        // texture coordinates.
        XVert v = {side * x, y, -0.95f - 0.2f * x + offset, side * 0.2f * nz, 0, nz, x, y};
        return v;
    };
    // Only the side a normal faces is drawn, so the membrane is two sheets 0.03 apart, each with
    // six triangles and its own normals for lighting.
    for (int face = 0; face < 2; face++) {
        float nz = face == 0 ? -1.0f : 1.0f, off = face == 0 ? -0.015f : 0.015f;
        for (int i = 1; i + 1 < n; i++)
            AddSmoothTri(m, at(0, off, nz), at(i, off, nz), at(i + 1, off, nz), mat);
    }
    // The arm of the wing along its leading edge, and a claw at the knuckle.
    Ellipsoid(m, side * 0.32f, 0.3f, -1.0f, 0.07f, 0.3f, 0.07f, darkGreen, 0, 0, 8, 6);
    Ellipsoid(m, side * 0.75f, 0.7f, -1.1f, 0.32f, 0.07f, 0.07f, darkGreen, 0, 0, 8, 6);
    Ellipsoid(m, side * 1.28f, 0.8f, -1.2f, 0.28f, 0.05f, 0.05f, darkGreen, 0, 0, 8, 6);
    Cone(m, side * 1.0f, 0.82f, -1.15f, 0.05f, 0.16f, horn, 0, 0);
}

} // namespace

void BuildDragonPart(XMeshData &m, DragonPart part)
{
    switch (part) {
    case DragonBody: Body(m); break;
    case DragonHead: Head(m); break;
    case DragonTail: Tail(m); break;
    case DragonLFoot: Foot(m, -1); break;
    case DragonRFoot: Foot(m, 1); break;
    case DragonLHand: Hand(m, -1); break;
    case DragonRHand: Hand(m, 1); break;
    case DragonLWing: Wing(m, -1); break;
    case DragonRWing: Wing(m, 1); break;
    case DragonJaw: Jaw(m); break;
    // An unknown part leaves the mesh unchanged and reports nothing.
    default: break;
    }
}

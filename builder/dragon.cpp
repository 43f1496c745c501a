// dragon.cpp -- the ten parts of the little dragon, each around its own pivot
//
// The body stands with its feet at y 0 and faces +z. The other parts are modelled in the
// space that the body animation places at its offset from the body: tail (0, 0, -0.95),
// wings (+-0.25, 2.0, 0.2), feet (+-0.75, 0.7, 0) at the hip, hands (-0.65, 1.5, 0.7) and
// (0.65, 1.5, 0.8) at the shoulder, head (0, 2.5, 0.6) at the neck, and the jaw
// (0, 0.15, 0.7) from the head, hinged at its back.
#include <algorithm>
#include <cmath>

#include "builder/props.h"

// Models the dragon as separate meshes made from three solid shapes (ellipsoid, cone, bone) and a
// flat wing membrane. BuildDragonPart picks the routine for a part, which appends its shapes
// straight to the caller's mesh. Each shape first turns its colour into a material index, then
// adds smooth triangles with a normal at every corner. Shapes are never cut or welded: they
// overlap, and what lies inside another solid is hidden. Left and right limbs share a routine,
// where side is -1 or 1 and mirrors x.
const char *const dragonPartFile[DragonPartCount] = {
    "doragon_body.x",  "doragon_head.x",  "doragon_tail.x",  "doragon_Lfoot.x", "doragon_Rfoot.x",
    "doragon_Lhand.x", "doragon_Rhand.x", "doragon_Lwing.x", "doragon_Rwing.x", "doragon_jaw.x"};

namespace {

const float pi = 3.14159265f;

struct Colour {
    float r, g, b, shine;
};
const Colour green = {0.30f, 0.68f, 0.32f, 0.25f};
const Colour darkGreen = {0.18f, 0.48f, 0.24f, 0.2f};
const Colour belly = {0.96f, 0.88f, 0.62f, 0.15f};
const Colour membrane = {0.96f, 0.78f, 0.42f, 0.1f};
const Colour spike = {0.98f, 0.62f, 0.20f, 0.3f};
const Colour horn = {0.97f, 0.93f, 0.78f, 0.4f};
const Colour white = {1.0f, 1.0f, 1.0f, 0.9f};
const Colour pupil = {0.06f, 0.05f, 0.08f, 0.9f};
const Colour tongue = {0.90f, 0.35f, 0.40f, 0.5f};

// Called once per shape, before its triangles; the index then goes to every AddSmoothTri of that
// shape.
uint32_t Mat(XMeshData &m, const Colour &c)
{
    return MatIndex(m, ColourMat(c.r, c.g, c.b, c.shine));
}

// Rotation by `pitch` about x (positive turns +z downward... toward -y), then `yaw` about y.
struct Frame {
    float cx, cy, cz;
    float pitch, yaw;
    void Apply(float &x, float &y, float &z) const
    {
        float cp = std::cos(pitch), sp = std::sin(pitch);
        // Both results use the old y and z, so they are computed together. At pitch 0.4 the point
        // (0, -1, 0) goes to about (0, -0.92, 0.39): a limb hanging down swings forward.
        float y1 = y * cp + z * sp, z1 = -y * sp + z * cp;
        float cw = std::cos(yaw), sw = std::sin(yaw);
        float x2 = x * cw + z1 * sw, z2 = -x * sw + z1 * cw;
        // The parameters are references, so they are overwritten only after every term that reads
        // them.
        x = x2, y = y1, z = z2;
    }
};

void Ellipsoid(XMeshData &m, float cx, float cy, float cz, float rx, float ry, float rz,
               const Colour &col, float pitch = 0, float yaw = 0, int slices = 12, int stacks = 8)
{
    // Facets about a third of a unit wide, at most the given counts: the dragon is a
    // hand's breadth on screen, and a software renderer pays for every small triangle.
    int bySize = 2 * (int)std::lround(7 * std::max({rx, ry, rz}));
    // The counts passed in are upper limits and must be at least 6 and 4, since std::clamp needs
    // its low bound no higher than its high one. A largest radius of 0.66 gives 2 * 5 = 10 slices
    // and 6 stacks; the body's 1.05 gives 14, cut to 12, and 8 stacks; a pupil's 0.11 gives 2,
    // raised to 6, and 4 stacks.
    slices = std::clamp(bySize, 6, slices);
    stacks = std::clamp(slices * 2 / 3, 4, stacks);
    uint32_t mat = Mat(m, col);
    Frame f = {cx, cy, cz, pitch, yaw};
    auto vert = [&](int i, int j) {
        // j runs from the bottom pole to the top one, i once around the upright axis starting at
        // +z.
        float phi = -pi / 2 + pi * j / stacks, th = 2 * pi * i / slices;
        float ux = std::cos(phi) * std::sin(th), uy = std::sin(phi),
              uz = std::cos(phi) * std::cos(th);
        float px = rx * ux, py = ry * uy, pz = rz * uz;
        // On a stretched sphere the normal is the unit direction divided by the radii, not the
        // direction itself; without this, flat shapes would be shaded as if they were round.
        float nx = ux / rx, ny = uy / ry, nz = uz / rz;
        float nl = std::sqrt(nx * nx + ny * ny + nz * nz);
        nx /= nl, ny /= nl, nz /= nl;
        // Turned before the centre is added, so the ellipsoid tilts about its own middle and not
        // about the part's pivot. The normal takes the rotation alone.
        f.Apply(px, py, pz);
        f.Apply(nx, ny, nz);
        XVert v = {px + cx, py + cy, pz + cz, nx, ny, nz, (float)i / slices, (float)j / stacks};
        return v;
    };
    // Each grid cell becomes two triangles. In the first and last rows one of the two shrinks to
    // nothing, because a whole edge of the cell lies on the pole. The last slice uses i = slices,
    // not 0, so u ends at 1 instead of jumping back.
    for (int j = 0; j < stacks; j++)
        for (int i = 0; i < slices; i++) {
            XVert a = vert(i, j), b = vert(i + 1, j), c = vert(i + 1, j + 1), d = vert(i, j + 1);
            AddSmoothTri(m, a, b, c, mat);
            AddSmoothTri(m, a, c, d, mat);
        }
}

// A cone standing on its base at (cx, cy, cz), tipped by pitch (about x) and roll (about z).
void Cone(XMeshData &m, float cx, float cy, float cz, float radius, float height, const Colour &col,
          float pitch, float roll)
{
    uint32_t mat = Mat(m, col);
    const int sides = 10;
    // The slant length scales the side normals to unit length: (height / slant)^2 + (radius /
    // slant)^2 = 1.
    float slant = std::sqrt(radius * radius + height * height);
    auto place = [&](float x, float y, float z, float &ox, float &oy, float &oz) {
        // Roll is applied first, then pitch. A positive roll leans the tip toward -x and a
        // negative pitch leans it toward -z, which is how the callers point spikes backward.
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
        // The tip has no single normal, so each side gives it the one at the middle of its own
        // angle. No disc closes the base, so a cone has to stand in or on another shape.
        float am = (a0 + a1) / 2;
        float ns[3][3] = {
            {height / slant * std::cos(a0), radius / slant, height / slant * std::sin(a0)},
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
    // The pale belly sits inside the green trunk but reaches z 0.91 against the trunk's 0.83, so
    // only its front shows.
    Ellipsoid(m, 0, 1.5f, -0.05f, 0.9f, 1.05f, 0.88f, green);
    Ellipsoid(m, 0, 1.4f, 0.33f, 0.7f, 0.85f, 0.58f, belly);
    Ellipsoid(m, 0, 2.35f, 0.3f, 0.48f, 0.45f, 0.48f, green);
    // A row of soft spikes down the back.
    const float spikes[][3] = {{2.35f, -0.5f, 0.15f},
                               {1.95f, -0.82f, 0.17f},
                               {1.45f, -0.92f, 0.17f},
                               {0.95f, -0.84f, 0.14f}};
    // Each row holds y, z and base radius. With the pitch of -1 a spike 0.34 long rises about 0.18
    // and reaches about 0.29 backward.
    for (const auto &s : spikes)
        Cone(m, 0, s[0], s[1], s[2], 0.34f, spike, -1.0f, 0);
}

void Head(XMeshData &m)
{
    Ellipsoid(m, 0, 0.55f, 0.05f, 0.66f, 0.6f, 0.62f, green);
    Ellipsoid(m, 0, 0.32f, 0.55f, 0.44f, 0.3f, 0.45f, green);
    Ellipsoid(m, 0, 0.27f, 0.62f, 0.36f, 0.2f, 0.36f, belly); // pale muzzle under the snout
    // One pass per side, with s mirroring x. The eye's white, pupil and glint are layered forward,
    // their fronts at z 0.64, 0.66 and 0.67; moving one back would bury it in the layer behind.
    for (int s = -1; s <= 1; s += 2) {
        Ellipsoid(m, s * 0.3f, 0.74f, 0.46f, 0.2f, 0.22f, 0.18f, white, 0, 0, 12, 8);
        Ellipsoid(m, s * 0.33f, 0.75f, 0.6f, 0.09f, 0.11f, 0.06f, pupil, 0, 0, 10, 6);
        Ellipsoid(m, s * 0.36f, 0.81f, 0.65f, 0.03f, 0.03f, 0.02f, white, 0, 0, 6, 4);
        Ellipsoid(m, s * 0.13f, 0.45f, 0.97f, 0.05f, 0.04f, 0.03f, darkGreen, 0, 0, 8, 4);
        // The roll takes the opposite sign of s, so both horns lean outward, their tips about 0.15
        // further out than their bases.
        Cone(m, s * 0.32f, 0.98f, -0.1f, 0.12f, 0.45f, horn, -0.5f, -s * 0.35f);
        Ellipsoid(m, s * 0.58f, 0.6f, -0.05f, 0.06f, 0.16f, 0.12f, darkGreen, 0, 0, 8, 6); // ear
    }
    Cone(m, 0, 1.1f, -0.2f, 0.1f, 0.28f, spike, -0.7f, 0);
}

// All of it lies between z -0.01 and 0.45, ahead of the pivot, so turning the part about x swings
// the front and leaves the back in place.
void Jaw(XMeshData &m)
{
    // From the hinge forward: the chin, its pale underside, the tongue, two small teeth.
    Ellipsoid(m, 0, -0.04f, 0.22f, 0.36f, 0.11f, 0.23f, green);
    Ellipsoid(m, 0, -0.06f, 0.24f, 0.3f, 0.08f, 0.2f, belly);
    Ellipsoid(m, 0, 0.03f, 0.2f, 0.2f, 0.05f, 0.17f, tongue, 0, 0, 12, 6);
    for (int s = -1; s <= 1; s += 2)
        Cone(m, s * 0.16f, 0.04f, 0.38f, 0.035f, 0.1f, white, 0, 0);
}

// Each segment overlaps the next along z, the first ending at -0.4 where the second begins at
// -0.05, so no gap opens between them. Changing a centre or a z radius must keep that overlap.
void Tail(XMeshData &m)
{
    Ellipsoid(m, 0, 0.85f, 0.05f, 0.42f, 0.4f, 0.45f, green);
    Ellipsoid(m, 0, 0.6f, -0.45f, 0.32f, 0.3f, 0.4f, green);
    Ellipsoid(m, 0, 0.42f, -0.9f, 0.23f, 0.22f, 0.35f, green);
    Ellipsoid(m, 0, 0.32f, -1.3f, 0.15f, 0.14f, 0.3f, green);
    Ellipsoid(m, 0, 0.32f, -1.65f, 0.28f, 0.06f, 0.25f, spike);
    Cone(m, 0, 0.95f, -0.35f, 0.12f, 0.28f, spike, -1.0f, 0);
    Cone(m, 0, 0.72f, -0.85f, 0.1f, 0.22f, spike, -1.1f, 0);
}

// The sole reaches y -0.74, which the hip height of 0.7 brings down to about the ground.
void Foot(XMeshData &m, float side)
{
    Ellipsoid(m, side * 0.04f, -0.28f, 0.02f, 0.3f, 0.38f, 0.32f, green);
    Ellipsoid(m, side * 0.04f, -0.6f, 0.15f, 0.33f, 0.14f, 0.42f, darkGreen);
    // Three toes; the outer two sit 0.05 further back than the middle one, at z 0.47 against 0.52.
    for (int t = -1; t <= 1; t++)
        Ellipsoid(m, side * 0.04f + t * 0.15f, -0.64f, 0.52f - std::fabs((float)t) * 0.05f, 0.09f,
                  0.08f, 0.1f, horn, 0, 0, 8, 6);
}

void Hand(XMeshData &m, float side)
{
    // The pitch carries the arm's lower tip to about y -0.41, z 0.19, inside the paw centred at y
    // -0.4, z 0.22.
    Ellipsoid(m, side * 0.05f, -0.15f, 0.08f, 0.16f, 0.28f, 0.16f, green, 0.4f);
    Ellipsoid(m, side * 0.05f, -0.4f, 0.22f, 0.17f, 0.16f, 0.17f, darkGreen);
    for (int t = -1; t <= 1; t++)
        Ellipsoid(m, side * 0.05f + t * 0.08f, -0.46f, 0.36f, 0.05f, 0.05f, 0.06f, horn, 0, 0, 6,
                  4);
}

// A slim bone from a to b: an ellipsoid stretched along the segment.
void Bone(XMeshData &m, const float a[3], const float b[3], float radius, const Colour &col)
{
    uint32_t mat = Mat(m, col);
    float ax[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    // a and b must differ: at zero length the division below would turn every coordinate into NaN.
    float half = std::sqrt(ax[0] * ax[0] + ax[1] * ax[1] + ax[2] * ax[2]) / 2;
    for (float &v : ax)
        v /= 2 * half;
    // Two unit vectors across the bone.
    float up[3] = {0, 0, 1};
    // The helper axis must not run along the bone, or the cross product would vanish. Up to 0.9
    // along z the product keeps a length of at least 0.43; beyond that x takes over.
    if (std::fabs(ax[2]) > 0.9f)
        up[0] = 1, up[2] = 0;
    float bx[3] = {ax[1] * up[2] - ax[2] * up[1], ax[2] * up[0] - ax[0] * up[2],
                   ax[0] * up[1] - ax[1] * up[0]};
    float bl = std::sqrt(bx[0] * bx[0] + bx[1] * bx[1] + bx[2] * bx[2]);
    for (float &v : bx)
        v /= bl;
    // Already of unit length, being the product of two perpendicular unit vectors.
    float cx[3] = {ax[1] * bx[2] - ax[2] * bx[1], ax[2] * bx[0] - ax[0] * bx[2],
                   ax[0] * bx[1] - ax[1] * bx[0]};
    float c[3] = {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2};
    const int slices = 6, stacks = 4;
    auto vert = [&](int i, int j) {
        // The poles lie at a and b, so a bone narrows to a point at both ends and has its full
        // radius only halfway.
        float phi = -pi / 2 + pi * j / stacks, th = 2 * pi * i / slices;
        float u1 = std::sin(phi), u2 = std::cos(phi) * std::cos(th),
              u3 = std::cos(phi) * std::sin(th);
        // Divided by the half length and the radius for the same reason as the normals in
        // Ellipsoid.
        float n1 = u1 / half, n2 = u2 / radius, n3 = u3 / radius;
        float nl = std::sqrt(n1 * n1 + n2 * n2 + n3 * n3);
        XVert v;
        v.px = c[0] + ax[0] * half * u1 + (bx[0] * u2 + cx[0] * u3) * radius;
        v.py = c[1] + ax[1] * half * u1 + (bx[1] * u2 + cx[1] * u3) * radius;
        v.pz = c[2] + ax[2] * half * u1 + (bx[2] * u2 + cx[2] * u3) * radius;
        v.nx = (ax[0] * n1 + bx[0] * n2 + cx[0] * n3) / nl;
        v.ny = (ax[1] * n1 + bx[1] * n2 + cx[1] * n3) / nl;
        v.nz = (ax[2] * n1 + bx[2] * n2 + cx[2] * n3) / nl;
        v.u = (float)i / slices, v.v = (float)j / stacks;
        return v;
    };
    for (int j = 0; j < stacks; j++)
        for (int i = 0; i < slices; i++) {
            XVert p = vert(i, j), q = vert(i + 1, j), r = vert(i + 1, j + 1), t = vert(i, j + 1);
            AddSmoothTri(m, p, q, r, mat);
            AddSmoothTri(m, p, r, t, mat);
        }
}

void Wing(XMeshData &m, float side)
{
    // A membrane reaching out sideways from the shoulder, swept back a little, seen from
    // both sides; the wing beat turns it about the upright axis through the pivot.
    const float outline[][2] = {{0.3f, 0.0f},    {0.5f, 0.55f},  {0.95f, 1.05f}, {1.55f, 1.3f},
                                {2.05f, 1.0f},   {1.75f, 0.6f},  {1.9f, 0.25f},  {1.45f, 0.1f},
                                {1.25f, -0.25f}, {0.8f, -0.15f}, {0.5f, -0.2f}};
    const int n = (int)(sizeof outline / sizeof outline[0]);
    // Shared by the membrane and the bones, so both are swept alike: z is about -0.14 at the root
    // (x 0.3) and -0.35 at the tip (x 2.05).
    auto zAt = [](float x) { return -0.1f - 0.12f * x; };
    uint32_t mat = Mat(m, membrane);
    auto at = [&](int i, float offset, float nz) {
        float x = outline[i][0], y = outline[i][1];
        XVert v = {side * x, y, zAt(x) + offset, side * -0.12f * nz, 0, nz, x, y};
        return v;
    };
    // Two sheets 0.024 apart, one for each side; in the same plane they would fight for the same
    // depth.
    for (int face = 0; face < 2; face++) {
        float nz = face == 0 ? -1.0f : 1.0f, off = face == 0 ? -0.012f : 0.012f;
        // A fan of nine triangles from point 0. Seen from there, the other points must keep
        // turning one way, as they do now from about 70 degrees down to -45; a point out of that
        // order would fold the fan over itself.
        for (int i = 1; i + 1 < n; i++)
            AddSmoothTri(m, at(0, off, nz), at(i, off, nz), at(i + 1, off, nz), mat);
    }
    // The arm along the leading edge and three fingers holding the membrane out.
    auto pt = [&](float x, float y, float out[3]) {
        out[0] = side * x, out[1] = y, out[2] = zAt(x);
    };
    float root[3], elbow[3], wrist[3], f1[3], f2[3], f3[3];
    // The joints repeat outline points 0, 1, 2, 4, 6 and 8, and mid repeats point 3, so a change
    // to the outline must be made here too. They take no offset and so run midway between the two
    // sheets.
    pt(0.3f, 0.0f, root);
    pt(0.5f, 0.55f, elbow);
    pt(0.95f, 1.05f, wrist);
    pt(2.05f, 1.0f, f1);
    pt(1.9f, 0.25f, f2);
    pt(1.25f, -0.25f, f3);
    Bone(m, root, elbow, 0.08f, darkGreen);
    Bone(m, elbow, wrist, 0.07f, darkGreen);
    float mid[3];
    pt(1.55f, 1.3f, mid);
    Bone(m, wrist, mid, 0.05f, darkGreen);
    Bone(m, mid, f1, 0.04f, darkGreen);
    Bone(m, wrist, f2, 0.04f, darkGreen);
    Bone(m, wrist, f3, 0.04f, darkGreen);
    Cone(m, side * 0.95f, 1.08f, zAt(0.95f), 0.05f, 0.18f, horn, 0, -side * 0.3f);
}

} // namespace

// Appends to m without clearing it. Left parts pass side -1 and so reach toward -x; a value
// outside the ten parts adds nothing.
void BuildDragonPart(XMeshData &m, DragonPart part)
{
    switch (part) {
    case DragonBody:
        Body(m);
        break;
    case DragonHead:
        Head(m);
        break;
    case DragonTail:
        Tail(m);
        break;
    case DragonLFoot:
        Foot(m, -1);
        break;
    case DragonRFoot:
        Foot(m, 1);
        break;
    case DragonLHand:
        Hand(m, -1);
        break;
    case DragonRHand:
        Hand(m, 1);
        break;
    case DragonLWing:
        Wing(m, -1);
        break;
    case DragonRWing:
        Wing(m, 1);
        break;
    case DragonJaw:
        Jaw(m);
        break;
    default:
        break;
    }
}

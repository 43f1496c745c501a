// math.cpp -- vectors, matrices and quaternions with row vectors in a left-handed world
#include "core/math.h"

#include "core/fmath.h"

// Builds and combines 4x4 matrices for row vectors, so each of the first three rows is the image
// of one axis and the fourth row holds the translation. The simple builders start from identity or
// zero and set only the entries that differ. Products go through MatrixMultiply, where the left
// factor acts first, and rotations by quaternion use the same turning sense as those by angle.
// MatrixInverse is the one function here that can report failure.
Mat4 MatrixIdentity()
{
    Mat4 m = {};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

Mat4 MatrixTranslation(float x, float y, float z)
{
    Mat4 m = MatrixIdentity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

Mat4 MatrixTranslation(Vec3 v)
{
    return MatrixTranslation(v.x, v.y, v.z);
}

Mat4 MatrixScaling(float sx, float sy, float sz)
{
    Mat4 m = {};
    m._11 = sx;
    m._22 = sy;
    m._33 = sz;
    m._44 = 1.0f;
    return m;
}

// A positive angle turns +y towards +z: row two makes (0, 1, 0) into (0, cos a, sin a).
Mat4 MatrixRotationX(float a)
{
    Mat4 m = MatrixIdentity();
    float c = CosF(a), s = SinF(a);
    m._22 = c;
    m._23 = s;
    m._32 = -s;
    m._33 = c;
    return m;
}

Mat4 MatrixRotationY(float a)
{
    Mat4 m = MatrixIdentity();
    float c = CosF(a), s = SinF(a);
    m._11 = c;
    m._13 = -s;
    m._31 = s;
    m._33 = c;
    return m;
}

// A positive angle turns +x towards +y: (1, 0, 0) becomes (cos a, sin a, 0).
Mat4 MatrixRotationZ(float a)
{
    Mat4 m = MatrixIdentity();
    float c = CosF(a), s = SinF(a);
    m._11 = c;
    m._12 = s;
    m._21 = -s;
    m._22 = c;
    return m;
}

// Roll acts first and yaw last, so the order of factors matters. With a pitch of 90 degrees (0, 0,
// 1) becomes (0, -1, 0), and the yaw about y then leaves it there.
Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll)
{
    return MatrixMultiply(MatrixMultiply(MatrixRotationZ(roll), MatrixRotationX(pitch)),
                          MatrixRotationY(yaw));
}

// Expects a unit quaternion, as nothing is normalised here. A quarter turn about z has z = w =
// 0.7071, so _12 is 2 * 0.5 = 1, the same as MatrixRotationZ gives.
Mat4 MatrixRotationQuaternion(Quat q)
{
    Mat4 m = {};
    m._11 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    m._12 = 2.0f * (q.x * q.y + q.z * q.w);
    m._13 = 2.0f * (q.x * q.z - q.y * q.w);
    m._21 = 2.0f * (q.x * q.y - q.z * q.w);
    m._22 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    m._23 = 2.0f * (q.y * q.z + q.x * q.w);
    m._31 = 2.0f * (q.x * q.z + q.y * q.w);
    m._32 = 2.0f * (q.y * q.z - q.x * q.w);
    m._33 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    m._44 = 1.0f;
    return m;
}

// Half the angle is used because the matrix form multiplies components in pairs, which doubles it
// again. A zero axis yields x = y = z = 0, which MatrixRotationQuaternion turns into the identity.
Quat QuaternionRotationAxis(Vec3 axis, float a)
{
    Vec3 n = Vec3Normalize(axis);
    float s = SinF(a / 2.0f);
    return {n.x * s, n.y * s, n.z * s, CosF(a / 2.0f)};
}

Mat4 MatrixMultiply(const Mat4 &a, const Mat4 &b)
{
    Mat4 r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.At(i, j) = a.At(i, 0) * b.At(0, j) + a.At(i, 1) * b.At(1, j) +
                         a.At(i, 2) * b.At(2, j) + a.At(i, 3) * b.At(3, j);
    return r;
}

bool MatrixInverse(Mat4 *out, const Mat4 &m)
{
    // Entries are addressed as row * 4 + column, so a[12] is _41.
    const float *a = &m._11;
    // Results are gathered here first, so `out` stays untouched on failure and may be the same
    // matrix as `m`. Cofactors are stored transposed: inv[4] belongs to a[1].
    float inv[16];
    // Cofactor expansion; the pairs of 2x2 minors are shared between entries.
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] +
             a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] -
             a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] +
             a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] -
              a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] -
             a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] +
             a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] -
             a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] +
              a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] -
             a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] +
              a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] -
              a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] -
             a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];

    // Expansion along the first row, reusing four cofactors already computed.
    float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
    // Only an exact zero or a non-finite value is refused. Scaling by 0.001 on all axes gives a
    // determinant near 1e-9 and is still inverted.
    if (det == 0.0f || !std::isfinite(det))
        return false;
    float invDet = 1.0f / det;
    float *o = &out->_11;
    for (int i = 0; i < 16; i++)
        o[i] = inv[i] * invDet;
    return true;
}

// The view axes fill the columns, which inverts the camera's rotation. `up` must not be parallel
// to the view direction, or x and y become zero.
Mat4 MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up)
{
    Vec3 z = Vec3Normalize(at - eye);
    Vec3 x = Vec3Normalize(Vec3Cross(up, z));
    // Already of unit length, since z and x are unit vectors at right angles.
    Vec3 y = Vec3Cross(z, x);
    Mat4 m = {};
    m._11 = x.x;
    m._12 = y.x;
    m._13 = z.x;
    m._21 = x.y;
    m._22 = y.y;
    m._23 = z.y;
    m._31 = x.z;
    m._32 = y.z;
    m._33 = z.z;
    // Moves the eye to the origin. With the eye at (0, 0, -5) looking along +z, _43 is 5, so the
    // world origin lies at depth 5.
    m._41 = -Vec3Dot(x, eye);
    m._42 = -Vec3Dot(y, eye);
    m._43 = -Vec3Dot(z, eye);
    m._44 = 1.0f;
    return m;
}

// Needs zn and zf to differ, and a non-zero aspect. A fovy of 90 degrees gives ys = 1, and an
// aspect of 2 then gives xs = 0.5.
Mat4 MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf)
{
    float ys = 1.0f / TanF(fovy / 2.0f);
    float xs = ys / aspect;
    Mat4 m = {};
    m._11 = xs;
    m._22 = ys;
    // Depth after the divide runs from 0 at zn to 1 at zf. For 1 and 101, _33 is 1.01 and _43 is
    // -1.01: z = 1 gives 0, and z = 101 gives 101 / 101 = 1.
    m._33 = zf / (zf - zn);
    // Copies view depth into w for the divide; _44 stays zero so that nothing is added to it.
    m._34 = 1.0f;
    m._43 = -zn * zf / (zf - zn);
    return m;
}

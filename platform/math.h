// math.h -- vectors, matrices and quaternions with row vectors in a left-handed world
//
// Conventions: v' = v * M, so A * B applies A first. Matrices are row-major with
// the translation in _41 _42 _43. Angles are radians. Everything is single
// precision and evaluated in a fixed order so results are reproducible bit for bit.
#pragma once

struct Vec3 {
    float x, y, z;
};

struct Vec4 {
    float x, y, z, w;
};

struct Quat {
    float x, y, z, w;
};

struct Mat4 {
    float _11, _12, _13, _14;
    float _21, _22, _23, _24;
    float _31, _32, _33, _34;
    float _41, _42, _43, _44;

    float &At(int row, int col) { return (&_11)[row * 4 + col]; }
    float At(int row, int col) const { return (&_11)[row * 4 + col]; }
};

inline Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 &operator+=(Vec3 &a, Vec3 b)
{
    a = a + b;
    return a;
}
inline bool operator==(Vec3 a, Vec3 b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

float Vec3Dot(Vec3 a, Vec3 b);                   // a.x*b.x + a.y*b.y + a.z*b.z
Vec3 Vec3Cross(Vec3 a, Vec3 b);                  // a x b
float Vec3Length(Vec3 v);                        // |v|
Vec3 Vec3Normalize(Vec3 v);                      // v / |v|; the zero vector stays zero
Vec3 Vec3TransformCoord(Vec3 v, const Mat4 &m);  // (v, 1) * m, divided by w
Vec3 Vec3TransformNormal(Vec3 v, const Mat4 &m); // (v, 0) * m

Mat4 MatrixIdentity();
Mat4 MatrixTranslation(float x, float y, float z);
Mat4 MatrixTranslation(Vec3 v);
Mat4 MatrixScaling(float sx, float sy, float sz);
Mat4 MatrixRotationX(float a);
Mat4 MatrixRotationY(float a); // turns (0, 0, 1) into (sin a, 0, cos a)
Mat4 MatrixRotationZ(float a);
Mat4 MatrixRotationYawPitchRoll(float yaw, float pitch, float roll); // Z(roll) * X(pitch) * Y(yaw)
Mat4 MatrixRotationQuaternion(Quat q);
Quat QuaternionRotationAxis(Vec3 axis, float a);   // axis normalised; a zero axis stays zero
Mat4 MatrixMultiply(const Mat4 &a, const Mat4 &b); // a applied first
bool MatrixInverse(Mat4 *out, const Mat4 &m);      // false, out untouched, when singular
Mat4 MatrixLookAtLH(Vec3 eye, Vec3 at, Vec3 up);
Mat4 MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);

inline Mat4 operator*(const Mat4 &a, const Mat4 &b)
{
    return MatrixMultiply(a, b);
}
inline Vec3 MatrixGetTranslation(const Mat4 &m)
{
    return {m._41, m._42, m._43};
}

// Degrees to radians exactly as the game stores it (single precision).
constexpr float kDegToRad = 0.017453292f;

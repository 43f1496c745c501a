// math.h -- vectors, matrices and quaternions with row vectors in a left-handed world
//
// Conventions: v' = v * M, so A * B applies A first. Matrices are row-major with
// the translation in _41 _42 _43. Angles are radians. Everything is single
// precision and evaluated in a fixed order so results are reproducible bit for bit.
#pragma once

#include <cmath>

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

// The vector operations are inline: the ray probes call them in their inner steps.
inline float Vec3Dot(Vec3 a, Vec3 b) // a.x*b.x + a.y*b.y + a.z*b.z
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Vec3Cross(Vec3 a, Vec3 b) // a x b
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float Vec3Length(Vec3 v) // |v|
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
inline Vec3 Vec3Normalize(Vec3 v) // v / |v|; the zero vector stays zero
{
    float len = Vec3Length(v);
    if (len == 0.0f)
        return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}
inline Vec3 Vec3TransformCoord(Vec3 v, const Mat4 &m) // (v, 1) * m, divided by w
{
    float x = v.x * m._11 + v.y * m._21 + v.z * m._31 + m._41;
    float y = v.x * m._12 + v.y * m._22 + v.z * m._32 + m._42;
    float z = v.x * m._13 + v.y * m._23 + v.z * m._33 + m._43;
    float w = v.x * m._14 + v.y * m._24 + v.z * m._34 + m._44;
    if (w == 1.0f) // an affine matrix: dividing by one changes nothing, bit for bit
        return {x, y, z};
    return {x / w, y / w, z / w};
}
inline Vec3 Vec3TransformNormal(Vec3 v, const Mat4 &m) // (v, 0) * m
{
    return {v.x * m._11 + v.y * m._21 + v.z * m._31, v.x * m._12 + v.y * m._22 + v.z * m._32,
            v.x * m._13 + v.y * m._23 + v.z * m._33};
}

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

// Row-vector, left-handed math checked against values worked out by hand.
#include <cmath>
#include <gtest/gtest.h>

#include "core/math.h"

// Builds matrices and checks them either element by element or by sending vectors through them.
// ExpectMat walks sixteen floats from _11, so it needs the elements side by side, row after row,
// with the translation in the fourth row. Points go through Vec3TransformCoord, which applies that
// translation, and directions through Vec3TransformNormal, which does not.
static void ExpectMat(const Mat4 &m, const float (&want)[16], float tol = 1e-6f)
{
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR((&m._11)[i], want[i], tol) << "element " << i;
}

TEST(Math, RotationsTurnAxesTheLeftHandedWay)
{
    // As a float this is not exactly pi/2, so results are compared with a tolerance.
    const float q = 1.5707964f; // a quarter turn
    // The last case fixes the order of turns: pitch takes +y to +z, then yaw takes +z to +x. Yaw
    // first would leave +y alone and end at +z.
    struct Case {
        const char *name;
        Mat4 m;
        Vec3 in, out;
    } cases[] = {
        {"Y turns +z to +x", MatrixRotationY(q), {0, 0, 1}, {1, 0, 0}},
        {"Y turns +x to -z", MatrixRotationY(q), {1, 0, 0}, {0, 0, -1}},
        {"X turns +y to +z", MatrixRotationX(q), {0, 1, 0}, {0, 0, 1}},
        {"X turns +z to -y", MatrixRotationX(q), {0, 0, 1}, {0, -1, 0}},
        {"Z turns +x to +y", MatrixRotationZ(q), {1, 0, 0}, {0, 1, 0}},
        {"yaw alone is Y", MatrixRotationYawPitchRoll(q, 0, 0), {0, 0, 1}, {1, 0, 0}},
        {"pitch then yaw", MatrixRotationYawPitchRoll(q, q, 0), {0, 1, 0}, {1, 0, 0}},
    };
    for (const Case &c : cases) {
        Vec3 r = Vec3TransformNormal(c.in, c.m);
        EXPECT_NEAR(r.x, c.out.x, 1e-6f) << c.name;
        EXPECT_NEAR(r.y, c.out.y, 1e-6f) << c.name;
        EXPECT_NEAR(r.z, c.out.z, 1e-6f) << c.name;
    }
}

TEST(Math, ProductAppliesLeftFirst)
{
    // Scale by 8, then move: the point (1, 0, 0) lands at (8 + 5, 0, 0).
    Mat4 m = MatrixScaling(8, 8, 8) * MatrixTranslation(5, 0, 0);
    Vec3 p = Vec3TransformCoord({1, 0, 0}, m);
    EXPECT_EQ(p.x, 13.0f);
    // Swapped, the move comes first: (1 + 5) * 8 = 48.
    Mat4 n = MatrixTranslation(5, 0, 0) * MatrixScaling(8, 8, 8);
    EXPECT_EQ(Vec3TransformCoord({1, 0, 0}, n).x, 48.0f);
    // Directions ignore the translation.
    EXPECT_EQ(Vec3TransformNormal({1, 0, 0}, m).x, 8.0f);
}

TEST(Math, LookAtAndPerspectiveMatchTheirFormulas)
{
    // Looking along +z with y up, the view axes match the world's, so only the move by 10 remains.
    Mat4 v = MatrixLookAtLH({0, 0, -10}, {0, 0, 0}, {0, 1, 0});
    const float wantView[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
    ExpectMat(v, wantView);

    Mat4 p = MatrixPerspectiveFovLH(1.0471976f, 4.0f / 3.0f, 1.0f, 2000.0f);
    float ys = 1.0f / std::tan(1.0471976f / 2.0f);
    // Depth 1 maps to 0 and depth 2000 to 1 after the division by w, which the 1 in the third row
    // sets to z.
    const float wantProj[16] = {
        ys / (4.0f / 3.0f), 0, 0, 0, 0, ys, 0, 0, 0, 0, 2000.0f / 1999.0f, 1, 0, 0,
        -2000.0f / 1999.0f, 0};
    ExpectMat(p, wantProj);
}

TEST(Math, InverseUndoesAndRefusesSingular)
{
    Mat4 m = MatrixScaling(8, 8, 8) * MatrixRotationY(0.3f) * MatrixTranslation(1, 2, 3);
    Mat4 inv;
    // The steps below use inv, so a refusal must end the test here.
    ASSERT_TRUE(MatrixInverse(&inv, m));
    Vec3 p = Vec3TransformCoord(Vec3TransformCoord({4, 5, 6}, m), inv);
    EXPECT_NEAR(p.x, 4, 1e-5f);
    EXPECT_NEAR(p.y, 5, 1e-5f);
    EXPECT_NEAR(p.z, 6, 1e-5f);

    Mat4 before = MatrixTranslation(7, 7, 7), out = before;
    // A zero scale on y makes the determinant 0. The refusal must leave the output alone, so _41
    // still holds its 7.
    EXPECT_FALSE(MatrixInverse(&out, MatrixScaling(1, 0, 1)));
    EXPECT_EQ(out._41, 7.0f);
}

TEST(Math, QuaternionAndNormalizeEdgeCases)
{
    // A zero axis gives a zero vector part, so the matrix is the identity whatever the angle.
    Mat4 m = MatrixRotationQuaternion(QuaternionRotationAxis({0, 0, 0}, -0.87f));
    const float id[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ExpectMat(m, id);
    // Dividing by the zero length would give NaN.
    Vec3 z = Vec3Normalize({0, 0, 0});
    EXPECT_TRUE(z == (Vec3{0, 0, 0}));
    // A half turn about y as a quaternion matches RotationY.
    Mat4 qy = MatrixRotationQuaternion(QuaternionRotationAxis({0, 2, 0}, 0.5f));
    // The axis above has length 2, so the matrices agree only if it is brought to unit length
    // first.
    Mat4 ry = MatrixRotationY(0.5f);
    for (int i = 0; i < 16; i++)
        EXPECT_NEAR((&qy._11)[i], (&ry._11)[i], 1e-6f);
}

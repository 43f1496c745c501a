// pendulum.cpp -- the rope pendulum of stage 3 and the block hanging from it
#include "stage/pendulum.h"

#include "stage/setup.h"

float pendulumAngle = 7.0f;
float pendulumSpeed;
int pendulumDir;
Mat4 pendulumMatrix;

static const Vec3 kPendulumPivot = {-34, 32, 2};

// A fixed pull of 0.002 degrees per frame squared toward the vertical.
static void Swing()
{
    if (pendulumDir == 1) {
        if (pendulumAngle < 0)
            pendulumSpeed += 0.002f;
        else
            pendulumSpeed -= 0.002f;
        pendulumAngle = pendulumSpeed + pendulumAngle;
        if (pendulumSpeed < 0)
            pendulumDir = 0;
    } else {
        if (pendulumAngle > 0)
            pendulumSpeed -= 0.002f;
        else
            pendulumSpeed += 0.002f;
        pendulumAngle = pendulumSpeed + pendulumAngle;
        if (pendulumSpeed > 0)
            pendulumDir = 1;
    }
    pendulumMatrix = MatrixRotationX(pendulumAngle * kDegToRad);
    Mat4 pivot = MatrixTranslation(kPendulumPivot);
    ropeWorld[10] = MatrixTranslation(0, -5, 0) * pendulumMatrix * pivot;
    ropeWorld[11] = MatrixTranslation(0, -10, 0) * pendulumMatrix * pivot;
}

void SwingPendulum()
{
    if (ropeBurnt == 0)
        Swing();
    Mat4 scale8 = MatrixScaling(8, 8, 8);
    if (ropeBurnt == 1)
        fallBlockWorld = scale8 * MatrixTranslation(fallBlockPos);
    else
        fallBlockWorld = scale8 * MatrixTranslation(0, -15, 0) * pendulumMatrix *
                         MatrixTranslation(kPendulumPivot);
}

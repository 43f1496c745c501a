// pendulum.cpp -- the rope pendulum of stage 3 and the block hanging from it
#include "stage/pendulum.h"

#include "stage/setup.h"

// Swings the rope by adding a speed to an angle once per frame, then places the block from the
// result. Once the rope has burnt the swing stops, and the block's matrix comes from fallBlockPos
// instead.
static const Vec3 kPendulumPivot = {-34, 32, 2};

// A fixed pull of 0.002 degrees per frame squared toward the vertical.
static void Swing()
{
    // pendulumDir is 1 while the angle grows and flips when the speed changes sign. From angle 7
    // at rest, the first frame gives speed -0.002 and angle 6.998.
    if (workshop.pendulumDir == 1) {
        if (workshop.pendulumAngle < 0)
            workshop.pendulumSpeed += 0.002f;
        else
            workshop.pendulumSpeed -= 0.002f;
        workshop.pendulumAngle = workshop.pendulumSpeed + workshop.pendulumAngle;
        if (workshop.pendulumSpeed < 0)
            workshop.pendulumDir = 0;
    } else {
        if (workshop.pendulumAngle > 0)
            workshop.pendulumSpeed -= 0.002f;
        else
            workshop.pendulumSpeed += 0.002f;
        workshop.pendulumAngle = workshop.pendulumSpeed + workshop.pendulumAngle;
        if (workshop.pendulumSpeed > 0)
            workshop.pendulumDir = 1;
    }
    workshop.pendulumMatrix = MatrixRotationX(workshop.pendulumAngle * kDegToRad);
    Mat4 pivot = MatrixTranslation(kPendulumPivot);
    // The offset comes before the rotation, so the segment circles the pivot instead of spinning
    // in place.
    workshop.ropeWorld[10] = MatrixTranslation(0, -5, 0) * workshop.pendulumMatrix * pivot;
    workshop.ropeWorld[11] = MatrixTranslation(0, -10, 0) * workshop.pendulumMatrix * pivot;
}

void SwingPendulum()
{
    if (workshop.ropeBurnt == 0)
        Swing();
    Mat4 scale8 = MatrixScaling(8, 8, 8);
    if (workshop.ropeBurnt == 1)
        workshop.fallBlockWorld = scale8 * MatrixTranslation(workshop.fallBlockPos);
    else
        workshop.fallBlockWorld = scale8 * MatrixTranslation(0, -15, 0) * workshop.pendulumMatrix *
                                  MatrixTranslation(kPendulumPivot);
}

// animate.cpp -- the dragon's oscillators, its matrices, footsteps and the music poll
#include "stage/animate.h"

#include "audio/sound.h"
#include "stage/breath.h"
#include "stage/jump.h"
#include "stage/locomotion.h"

int tailAngle, tailDir;
float wingAngle, wingDir;
int legSwing, legDir, bodySway;

Mat4 bodyWorld;
Mat4 tailMatrix, rWingMatrix, lWingMatrix, rFootMatrix, lHandMatrix, lFootMatrix, rHandMatrix,
    headMatrix, jawMatrix;
Mat4 dragonTranslation;
Mat4 rootMatrix = MatrixIdentity();

static const float kLimbTurn = 0.34906584f; // 20 degrees

void MusicPoll()
{
    if (!(GetStatus(sndBgm) & SOUND_PLAYING))
        Play(sndBgm);
}

// Reads the limb swing the previous frame left: it passes beyond 30 for one frame a stride.
void PlayFootsteps()
{
    if (onGround == 0)
        return;
    if (legSwing > 30) {
        SetPosition(sndWalk1, dragonPos);
        Play(sndWalk1);
    } else if (legSwing < -30) {
        SetPosition(sndWalk2, dragonPos);
        Play(sndWalk2);
    }
}

static void Oscillate(bool moving)
{
    if (tailDir == 1) {
        tailAngle += 1;
        if (moving)
            tailAngle += 2;
        if (tailAngle > 30)
            tailDir = 0;
    } else if (tailDir == 0) {
        tailAngle -= 1;
        if (moving)
            tailAngle -= 2;
        if (tailAngle < -30)
            tailDir = 1;
    }

    if (wingDir == 1.0f) {
        wingAngle = (float)(wingAngle + 0.5);
        if (moving)
            wingAngle = (float)(wingAngle + 1.0);
        if (fluttering == 1)
            wingAngle = (float)(wingAngle + 8.0);
        if (wingAngle > 30)
            wingDir = 0.0f;
    } else if (wingDir == 0.0f) {
        wingAngle = (float)(wingAngle - 0.5);
        if (moving)
            wingAngle = (float)(wingAngle - 1.0);
        if (fluttering == 1)
            wingAngle = (float)(wingAngle - 8.0);
        if (wingAngle < -30)
            wingDir = 1.0f;
    }

    if (moveKeyDown == 1) {
        if (breathing == 1)
            return; // the limbs stand still while the dragon breathes fire
        if (legDir == 1) {
            legSwing += 3;
            bodySway += 1;
            if (legSwing > 30)
                legDir = 0;
        } else if (legDir == 0) {
            legSwing -= 3;
            bodySway -= 1;
            if (legSwing < -30)
                legDir = 1;
        }
    } else {
        if (legSwing > 0) {
            legSwing -= 3;
            bodySway -= 1;
        }
        if (legSwing < 0) {
            legSwing += 3;
            bodySway += 1;
        }
    }
}

void AnimateDragon()
{
    Oscillate(moveKeyDown == 1 && breathing == 0);

    float b = breathPose;
    float leg = (float)legSwing * kDegToRad;
    Mat4 sway = MatrixRotationY((float)bodySway * kDegToRad);
    dragonTranslation = MatrixTranslation(dragonPos);
    bodyWorld = sway * MatrixRotationX(b * kDegToRad) * headingMatrix * dragonTranslation;
    rootMatrix = headingMatrix * dragonTranslation;

    tailMatrix = MatrixRotationY((float)tailAngle * kDegToRad) * MatrixTranslation(0, 0, -0.95f);
    rWingMatrix = MatrixRotationY(wingAngle * kDegToRad) * MatrixTranslation(0.25f, 2.0f, 0.2f);
    lWingMatrix = MatrixRotationY(-wingAngle * kDegToRad) * MatrixTranslation(-0.25f, 2.0f, 0.2f);
    // A diagonal gait: the right foot swings with the left hand.
    rFootMatrix =
        MatrixRotationX(-leg) * MatrixRotationY(kLimbTurn) * MatrixTranslation(0.75f, 0.7f, 0);
    lHandMatrix =
        MatrixRotationX(-leg) * MatrixRotationY(kLimbTurn) * MatrixTranslation(-0.65f, 1.5f, 0.7f);
    lFootMatrix =
        MatrixRotationX(leg) * MatrixRotationY(-kLimbTurn) * MatrixTranslation(-0.75f, 0.7f, 0);
    rHandMatrix =
        MatrixRotationX(leg) * MatrixRotationY(-kLimbTurn) * MatrixTranslation(0.65f, 1.5f, 0.8f);
    // The head rises against the bow; the jaw, turned back, keeps the body's line.
    headMatrix = MatrixRotationX(-1.5f * b * kDegToRad) * MatrixTranslation(0, 2.5f, 0.6f);
    jawMatrix =
        MatrixRotationX(1.5f * b * kDegToRad) * MatrixTranslation(0, 0.15f, 0.7f) * headMatrix;
}

// animate.cpp -- the dragon's oscillators, its matrices, footsteps and the music poll
#include "stage/animate.h"

#include "audio/sound.h"
#include "stage/breath.h"
#include "stage/jump.h"
#include "stage/locomotion.h"

static const float kLimbTurn = 0.34906584f; // 20 degrees

void MusicPoll()
{
    if (!(GetStatus(sndBgm) & SOUND_PLAYING))
        Play(sndBgm);
}

// Reads the limb swing the previous frame left: it passes beyond 30 for one frame a stride.
void PlayFootsteps()
{
    if (dragon.onGround == 0)
        return;
    if (dragon.legSwing > 30) {
        SetPosition(sndWalk1, dragon.pos);
        Play(sndWalk1);
    } else if (dragon.legSwing < -30) {
        SetPosition(sndWalk2, dragon.pos);
        Play(sndWalk2);
    }
}

static void Oscillate(bool moving)
{
    if (dragon.tailDir == 1) {
        dragon.tailAngle += 1;
        if (moving)
            dragon.tailAngle += 2;
        if (dragon.tailAngle > 30)
            dragon.tailDir = 0;
    } else if (dragon.tailDir == 0) {
        dragon.tailAngle -= 1;
        if (moving)
            dragon.tailAngle -= 2;
        if (dragon.tailAngle < -30)
            dragon.tailDir = 1;
    }

    if (dragon.wingDir == 1.0f) {
        dragon.wingAngle = (float)(dragon.wingAngle + 0.5);
        if (moving)
            dragon.wingAngle = (float)(dragon.wingAngle + 1.0);
        if (dragon.fluttering == 1)
            dragon.wingAngle = (float)(dragon.wingAngle + 8.0);
        if (dragon.wingAngle > 30)
            dragon.wingDir = 0.0f;
    } else if (dragon.wingDir == 0.0f) {
        dragon.wingAngle = (float)(dragon.wingAngle - 0.5);
        if (moving)
            dragon.wingAngle = (float)(dragon.wingAngle - 1.0);
        if (dragon.fluttering == 1)
            dragon.wingAngle = (float)(dragon.wingAngle - 8.0);
        if (dragon.wingAngle < -30)
            dragon.wingDir = 1.0f;
    }

    if (dragon.arrowDown == 1) {
        if (fire.breathing == 1)
            return; // the limbs stand still while the dragon breathes fire
        if (dragon.legDir == 1) {
            dragon.legSwing += 3;
            dragon.bodySway += 1;
            if (dragon.legSwing > 30)
                dragon.legDir = 0;
        } else if (dragon.legDir == 0) {
            dragon.legSwing -= 3;
            dragon.bodySway -= 1;
            if (dragon.legSwing < -30)
                dragon.legDir = 1;
        }
    } else {
        if (dragon.legSwing > 0) {
            dragon.legSwing -= 3;
            dragon.bodySway -= 1;
        }
        if (dragon.legSwing < 0) {
            dragon.legSwing += 3;
            dragon.bodySway += 1;
        }
    }
}

void AnimateDragon()
{
    Oscillate(dragon.arrowDown == 1 && fire.breathing == 0);

    float b = fire.pose;
    float leg = (float)dragon.legSwing * kDegToRad;
    Mat4 sway = MatrixRotationY((float)dragon.bodySway * kDegToRad);
    dragon.translation = MatrixTranslation(dragon.pos);
    dragon.bodyWorld =
        sway * MatrixRotationX(b * kDegToRad) * dragon.headingMatrix * dragon.translation;
    dragon.rootMatrix = dragon.headingMatrix * dragon.translation;

    dragon.tailMatrix =
        MatrixRotationY((float)dragon.tailAngle * kDegToRad) * MatrixTranslation(0, 0, -0.95f);
    dragon.rWingMatrix =
        MatrixRotationY(dragon.wingAngle * kDegToRad) * MatrixTranslation(0.25f, 2.0f, 0.2f);
    dragon.lWingMatrix =
        MatrixRotationY(-dragon.wingAngle * kDegToRad) * MatrixTranslation(-0.25f, 2.0f, 0.2f);
    // A diagonal gait: the right foot swings with the left hand.
    dragon.rFootMatrix =
        MatrixRotationX(-leg) * MatrixRotationY(kLimbTurn) * MatrixTranslation(0.75f, 0.7f, 0);
    dragon.lHandMatrix =
        MatrixRotationX(-leg) * MatrixRotationY(kLimbTurn) * MatrixTranslation(-0.65f, 1.5f, 0.7f);
    dragon.lFootMatrix =
        MatrixRotationX(leg) * MatrixRotationY(-kLimbTurn) * MatrixTranslation(-0.75f, 0.7f, 0);
    dragon.rHandMatrix =
        MatrixRotationX(leg) * MatrixRotationY(-kLimbTurn) * MatrixTranslation(0.65f, 1.5f, 0.8f);
    // The head rises against the bow; the jaw, turned back, keeps the body's line.
    dragon.headMatrix = MatrixRotationX(-1.5f * b * kDegToRad) * MatrixTranslation(0, 2.5f, 0.6f);
    dragon.jawMatrix = MatrixRotationX(1.5f * b * kDegToRad) * MatrixTranslation(0, 0.15f, 0.7f) *
                       dragon.headMatrix;
}

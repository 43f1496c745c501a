// jump.cpp -- jump, flutter, gravity and the fall-out
#include "stage/jump.h"

#include "audio/sound.h"
#include "shell/scene.h"
#include "stage/locomotion.h"

int jumping;
int jumpFrame;
float jumpPower;
int jumpKeyLatch;
int fluttering;
int onGround;
float fallSpeed;

static bool JumpKeyDown()
{
    return FrameKeyDown(GAME_JUMP);
}

void UpdateJump()
{
    if (jumpKeyLatch == 0) {
        if (JumpKeyDown() && jumping == 0) {
            fallSpeed = fallSpeed * 0.125f;
            jumping = 1;
            if (onGround == 1) {
                jumpFrame = 0;
                Play(sndJump);
            } else {
                // A jump in the air only flutters down.
                jumpFrame = 40;
                fluttering = 1;
            }
            jumpKeyLatch = 1;
            onGround = 0;
        }
    } else {
        // Letting go cuts the jump short; the latch frees only on the ground.
        if (!JumpKeyDown()) {
            fluttering = 0;
            jumping = 0;
        }
        if (!JumpKeyDown() && onGround == 1)
            jumpKeyLatch = 0;
    }

    if (jumping == 1) {
        if (jumpFrame < 40)
            dragonPos.y += jumpPower / (jumpFrame + 1);
        if (jumpFrame == 20)
            fluttering = 1;
        jumpFrame += 1;
    } else {
        // Two frames of grace after leaving an edge before onGround drops.
        if ((double)fallSpeed >= 0.024)
            onGround = 0;
        fallSpeed += 0.012f;
        if (fallSpeed >= 0.4f) {
            // A long fall swings the camera up to look down on the dragon.
            viewPitch += 2;
            if (viewPitch > 80)
                viewPitch = 80;
            cameraKeyUsed = 1;
        }
    }
}

void ApplyFall()
{
    if (fluttering == 1 && jumpFrame >= 40)
        dragonPos.y -= jumpFrame * 0.0013f;
    dragonPos.y -= fallSpeed;
    if (dragonPos.y < -100) {
        dragonPos.y = 15;
        fallSpeed = 0;
    }
}

void ClampToWorld()
{
    bool xInside = dragonPos.x > -1000 && dragonPos.x < 1000;
    bool zInside = dragonPos.z > -1000 && dragonPos.z < 1000;
    if (!xInside && !zInside)
        dragonPos = {0, 0, 0};
}

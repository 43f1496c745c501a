// jump.cpp -- jump, flutter, gravity and the fall-out
#include "stage/jump.h"

#include "audio/sound.h"
#include "shell/scene.h"
#include "stage/locomotion.h"

static bool JumpKeyDown()
{
    return FrameKeyDown(GAME_JUMP);
}

void UpdateJump()
{
    if (dragon.jumpLatch == 0) {
        if (JumpKeyDown() && dragon.jumping == 0) {
            dragon.fallSpeed = dragon.fallSpeed * 0.125f;
            dragon.jumping = 1;
            if (dragon.onGround == 1) {
                dragon.jumpFrame = 0;
                Play(sndJump);
            } else {
                // A jump in the air only flutters down.
                dragon.jumpFrame = 40;
                dragon.fluttering = 1;
            }
            dragon.jumpLatch = 1;
            dragon.onGround = 0;
        }
    } else {
        // Letting go cuts the jump short; the latch frees only on the ground.
        if (!JumpKeyDown()) {
            dragon.fluttering = 0;
            dragon.jumping = 0;
        }
        if (!JumpKeyDown() && dragon.onGround == 1)
            dragon.jumpLatch = 0;
    }

    if (dragon.jumping == 1) {
        if (dragon.jumpFrame < 40)
            dragon.pos.y += dragon.jumpPower / (dragon.jumpFrame + 1);
        if (dragon.jumpFrame == 20)
            dragon.fluttering = 1;
        dragon.jumpFrame += 1;
    } else {
        // Two frames of grace after leaving an edge before onGround drops.
        if ((double)dragon.fallSpeed >= 0.024)
            dragon.onGround = 0;
        dragon.fallSpeed += 0.012f;
        if (dragon.fallSpeed >= 0.4f) {
            // A long fall swings the camera up to look down on the dragon.
            camera.pitch += 2;
            if (camera.pitch > 80)
                camera.pitch = 80;
            camera.keyUsed = 1;
        }
    }
}

void ApplyFall()
{
    if (dragon.fluttering == 1 && dragon.jumpFrame >= 40)
        dragon.pos.y -= dragon.jumpFrame * 0.0013f;
    dragon.pos.y -= dragon.fallSpeed;
    if (dragon.pos.y < -100) {
        dragon.pos.y = 15;
        dragon.fallSpeed = 0;
    }
}

void ClampToWorld()
{
    bool xInside = dragon.pos.x > -1000 && dragon.pos.x < 1000;
    bool zInside = dragon.pos.z > -1000 && dragon.pos.z < 1000;
    if (!xInside && !zInside)
        dragon.pos = {0, 0, 0};
}

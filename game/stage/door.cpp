// door.cpp -- the exit door rising once both candles burn
#include "stage/door.h"

#include "audio/sound.h"
#include "stage/candles.h"
#include "stage/setup.h"

int doorTimer;
float doorShakeStep = 0.05f;
int doorShakeCount;

static const int kOpeningFrames = 316; // 316 x 0.025 = 7.9 units of rise

Mat4 DoorWorld()
{
    return MatrixScaling(8, 8, 8) * MatrixTranslation(doorPos);
}

void UpdateDoor()
{
    if (candle1Lit == 0 || candle2Lit == 0)
        return;
    if (doorTimer == 0) {
        SetPosition(sndDoor1, doorPos);
        Play(sndDoor1);
    } else if (doorTimer == kOpeningFrames) {
        SetPosition(sndDoor2, doorPos);
        Play(sndDoor2);
    }
    doorTimer += 1;
    if (doorTimer < kOpeningFrames + 1) {
        doorPos.y += 0.025f;
        // The shake flips every second frame; 316 is a multiple of 4, so the door ends
        // where it started sideways, with the shake in its starting phase.
        doorShakeCount += 1;
        if (doorShakeCount == 2) {
            doorShakeStep = -doorShakeStep;
            doorShakeCount = 0;
        }
        doorPos.x += doorShakeStep;
    }
}

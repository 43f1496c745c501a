// door.cpp -- the exit door rising once both candles burn
#include "stage/door.h"

#include "audio/sound.h"
#include "stage/candles.h"
#include "stage/setup.h"

DoorState door;

static const int kOpeningFrames = 316; // 316 x 0.025 = 7.9 units of rise

Mat4 DoorWorld()
{
    return MatrixScaling(8, 8, 8) * MatrixTranslation(door.pos);
}

void UpdateDoor()
{
    if (candles[0].lit == 0 || candles[1].lit == 0)
        return;
    if (door.timer == 0) {
        SetPosition(sndDoor1, door.pos);
        Play(sndDoor1);
    } else if (door.timer == kOpeningFrames) {
        SetPosition(sndDoor2, door.pos);
        Play(sndDoor2);
    }
    door.timer += 1;
    if (door.timer < kOpeningFrames + 1) {
        door.pos.y += 0.025f;
        // The shake flips every second frame; 316 is a multiple of 4, so the door ends
        // where it started sideways, with the shake in its starting phase.
        door.shakeCount += 1;
        if (door.shakeCount == 2) {
            door.shakeStep = -door.shakeStep;
            door.shakeCount = 0;
        }
        door.pos.x += door.shakeStep;
    }
}

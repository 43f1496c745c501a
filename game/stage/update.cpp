// update.cpp -- the stage update: every step that moves the stage, in its order
#include "stage/update.h"

#include "stage/animate.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/falling.h"
#include "stage/ground.h"
#include "stage/jump.h"
#include "stage/locomotion.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/wall.h"

void UpdateStage()
{
    // First half: keys, breath and walking.
    CameraKeys();
    BreathStart();
    SpawnCandleFlames();
    ArrowKeys();
    if (dragon.arrowDown == 0 && fire.breathing == 1)
        AimBreath();
    BreathPose();
    ComputeForward();
    PrepareWallProbes();
    WalkStep();
    if (dragon.walkSpeed > 0) {
        HeadingTurn();
        PushOut();
    }

    // Second half: ground, fire, door, jumping and falling, sounds, the body.
    TakeRayOrigin();
    UpdateGroundContact();
    BurningRay();
    UpdateDoor();
    UpdateJump();
    if (stage.number == 3)
        UpdateFallingBlocks();
    ApplyFall();
    ShiftRootHistory();
    MusicPoll();
    CandleCrackle();
    PlayFootsteps();
    PitchReturn();
    AnimateDragon();
    ClampToWorld();
}

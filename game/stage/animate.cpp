// animate.cpp -- the dragon's oscillators, its matrices, footsteps and the music poll
#include "stage/animate.h"

#include "audio/sound.h"
#include "stage/breath.h"
#include "stage/jump.h"
#include "stage/locomotion.h"

// Moves the dragon's tail, wings, legs and sway one step per call and turns them into the matrices
// its parts are drawn with. AnimateDragon first steps the oscillators, then has PoseDragon build
// the matrices, and stores them in the shared dragon state. PoseDragon works from its arguments
// alone, so another dragon can be posed with it. Footsteps are timed by the leg swing that the
// last step left behind.
static const float kLimbTurn = 0.34906584f; // 20 degrees

void MusicPoll()
{
    // The track is started again only once it has stopped, so this has to be called regularly for
    // the music to go on.
    if (!(GetStatus(sndBgm) & SOUND_PLAYING))
        Play(sndBgm);
}

// Reads the limb swing the previous frame left: it passes beyond 30 for one frame a stride.
void PlayFootsteps()
{
    if (dragon.onGround == 0)
        return;
    // The swing moves in threes, so from 0 it reaches 30, which is silent, then 33, which sounds,
    // and turns back to 30.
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
    // The angle turns around only after passing the limit and is not clamped: walking, a tail at
    // 29 goes to 32, then back to 29.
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
        // Fluttering adds to the other steps: 0.5 a frame at rest, 1.5 walking, 8.5 fluttering,
        // 9.5 for both.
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
            // The sway moves one degree for every three of the legs, so the two stay in step: 33
            // and 11 at the far end.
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
        // With no arrow held the legs return to rest in the same threes, as 6, 3, 0, and the sway
        // returns with them. legDir is kept, so the next walk goes on in the old direction.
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

void PoseDragon(const DragonPose &pose, DragonParts *parts)
{
    float b = pose.bow;
    float leg = (float)pose.leg * kDegToRad;
    Mat4 sway = MatrixRotationY((float)pose.sway * kDegToRad);
    // The leftmost matrix acts first: sway and bow turn the body about its own origin before it is
    // faced and moved into place.
    parts->body =
        sway * MatrixRotationX(b * kDegToRad) * pose.heading * MatrixTranslation(pose.pos);

    parts->tail = MatrixRotationY((float)pose.tail * kDegToRad) * MatrixTranslation(0, 0, -0.95f);
    parts->rWing = MatrixRotationY(pose.wing * kDegToRad) * MatrixTranslation(0.25f, 2.0f, 0.2f);
    parts->lWing = MatrixRotationY(-pose.wing * kDegToRad) * MatrixTranslation(-0.25f, 2.0f, 0.2f);
    // A diagonal gait: the right foot swings with the left hand.
    parts->rFoot =
        MatrixRotationX(-leg) * MatrixRotationY(kLimbTurn) * MatrixTranslation(0.75f, 0.7f, 0);
    // The swing comes before the outward turn and the offset, so each limb swings about its own
    // joint.
    parts->lHand =
        MatrixRotationX(-leg) * MatrixRotationY(kLimbTurn) * MatrixTranslation(-0.65f, 1.5f, 0.7f);
    parts->lFoot =
        MatrixRotationX(leg) * MatrixRotationY(-kLimbTurn) * MatrixTranslation(-0.75f, 0.7f, 0);
    parts->rHand =
        MatrixRotationX(leg) * MatrixRotationY(-kLimbTurn) * MatrixTranslation(0.65f, 1.5f, 0.8f);
    // The head rises against the bow; the jaw, turned back, keeps the body's line.
    parts->head = MatrixRotationX(-1.5f * b * kDegToRad) * MatrixTranslation(0, 2.5f, 0.6f);
    // At a full bow of 30 the head turns by -45 and the jaw by +45 within the head, so the two
    // turns cancel and the jaw only moves along with the head.
    parts->jaw =
        MatrixRotationX(1.5f * b * kDegToRad) * MatrixTranslation(0, 0.15f, 0.7f) * parts->head;
}

void AnimateDragon()
{
    // While breathing fire the tail and wings keep moving, but at their resting pace.
    Oscillate(dragon.arrowDown == 1 && fire.breathing == 0);

    // The values follow the field order of DragonPose; tail, leg and sway are all ints, so
    // swapping them would still compile.
    DragonPose pose = {dragon.pos,      dragon.headingMatrix, fire.pose,       dragon.tailAngle,
                       dragon.legSwing, dragon.bodySway,      dragon.wingAngle};
    DragonParts p;
    PoseDragon(pose, &p);
    dragon.translation = MatrixTranslation(dragon.pos);
    dragon.bodyWorld = p.body;
    // Unlike bodyWorld, this leaves out the sway and the bow.
    dragon.rootMatrix = dragon.headingMatrix * dragon.translation;
    // The part matrices are written afresh on each call, which makes them body-local again after
    // drawing has turned them into world matrices.
    dragon.tailMatrix = p.tail;
    dragon.rWingMatrix = p.rWing;
    dragon.lWingMatrix = p.lWing;
    dragon.rFootMatrix = p.rFoot;
    dragon.lHandMatrix = p.lHand;
    dragon.lFootMatrix = p.lFoot;
    dragon.rHandMatrix = p.rHand;
    dragon.headMatrix = p.head;
    dragon.jawMatrix = p.jaw;
}

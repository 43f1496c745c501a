// game_state.cpp -- the game's state by owner: its reset, and every field the trace writes
#include "shell/game_state.h"

#include "shell/scene.h"
#include "shell/trace.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/dragon.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"
#include "stage/workshop.h"
#include "title/title.h"

// Lists the game's state for the trace as a table of name, kind, address and count, and puts that
// state back to its defaults. Field builds each row, taking the kind from the field's type through
// TraceKindOf, so a row cannot disagree with its field. The rows hold addresses, not values:
// reading through one gives the field as it is at that moment. That works because ResetGameState
// assigns over the same objects and never replaces them. The primary template is left undefined,
// so a field of a type with no kind stops the build.
template <class T> struct TraceKindOf;
// The match is exact, with no conversions: a bool or an int8_t field would need its own
// specialization and a kind to go with it.
template <> struct TraceKindOf<int> {
    static constexpr TraceKind kind = TR_INT;
};
template <> struct TraceKindOf<float> {
    static constexpr TraceKind kind = TR_FLOAT;
};
template <> struct TraceKindOf<Vec3> {
    static constexpr TraceKind kind = TR_VEC3;
};
template <> struct TraceKindOf<Mat4> {
    static constexpr TraceKind kind = TR_MAT4;
};
// The row for scenes.current points at the variable that holds the scene, not at the scene itself,
// so it follows each change of scene.
template <> struct TraceKindOf<SceneFunc> {
    static constexpr TraceKind kind = TR_SCENE;
};
template <> struct TraceKindOf<Light> {
    static constexpr TraceKind kind = TR_LIGHT;
};

// For a single value, marked by a count of 0. The last row of the table has a count of 0 too, so
// its null name is what tells it apart. The reference matters: taken by value, v would be a
// parameter whose address is dead once Field returns.
template <class T> static constexpr TraceVar Field(const char *name, const T &v)
{
    return {name, TraceKindOf<T>::kind, &v, 0};
}
// For arrays, chosen over the one above as the more specialized match. T is the element's type and
// n comes from the declaration, so an array of three ints gives TR_INT and 3, and resizing the
// field needs no edit to its row. One element passed alone, as with stage.mapWorld[0], goes to the
// overload above and is traced as a single matrix.
template <class T, int n> static constexpr TraceVar Field(const char *name, const T (&v)[n])
{
    return {name, TraceKindOf<T>::kind, v, n};
}

// A field the trace writes is one row: its name in the trace, then the field. The rows
// keep the trace's order and names, which are not the fields' own.
const TraceVar traceVars[] = {
    // frame loop and title
    Field("currentScene", scenes.current),
    Field("escLatch", scenes.escapeLatch),
    Field("startRequested", scenes.startRequested),
    Field("fadeAlpha", scenes.fadeAlpha),
    Field("blinkAlpha", title.blinkAlpha),
    Field("blinkStep", title.blinkStep),
    // start-up
    Field("candleLight1", candles[0].light),
    Field("fireLight", fire.light),
    Field("candleLight2", candles[1].light),
    // stage frame and camera
    Field("cameraEye", camera.eye),
    Field("cameraAt", camera.at),
    Field("cameraUp", camera.up),
    Field("rootHistory", camera.rootHistory),
    Field("yawMatrix", camera.yawMatrix),
    // locomotion
    Field("dragonPos", dragon.pos),
    Field("viewPitch", camera.pitch),
    Field("viewYaw", camera.yaw),
    Field("yawSpeed", camera.yawSpeed),
    Field("dragonHeading", dragon.heading),
    Field("headingMatrix", dragon.headingMatrix),
    Field("facingDir", dragon.facing),
    Field("walkSpeed", dragon.walkSpeed),
    Field("walking", dragon.walking),
    Field("walkKeys", dragon.walkArrows),
    Field("walkFrame", dragon.walkFrame),
    Field("walkDivisor", dragon.walkDivisor),
    Field("cameraKeyUsed", camera.keyUsed),
    Field("moveKeyDown", dragon.arrowDown),
    Field("moveDir", dragon.moveDir),
    Field("keyCode", dragon.arrowCode),
    Field("forward", dragon.forward),
    // wall push-out
    Field("mapWorld0", stage.mapWorld[0]),
    Field("probeOrigin", dragon.probeOrigin),
    // breath
    Field("breathing", fire.breathing),
    Field("breathPose", fire.pose),
    Field("rayOrigin", fire.rayOrigin),
    // candles
    Field("candle1Lit", candles[0].lit),
    Field("candle2Lit", candles[1].lit),
    // ground
    Field("shadowWorld", dragon.shadowWorld),
    // jump
    Field("jumping", dragon.jumping),
    Field("jumpFrame", dragon.jumpFrame),
    Field("jumpPower", dragon.jumpPower),
    Field("jumpKeyLatch", dragon.jumpLatch),
    Field("fluttering", dragon.fluttering),
    Field("onGround", dragon.onGround),
    Field("fallSpeed", dragon.fallSpeed),
    // falling blocks
    Field("metalBoxSpeed", workshop.metalBoxSpeed),
    // body animation
    Field("tailAngle", dragon.tailAngle),
    Field("tailDir", dragon.tailDir),
    Field("wingAngle", dragon.wingAngle),
    Field("wingDir", dragon.wingDir),
    Field("legSwing", dragon.legSwing),
    Field("legDir", dragon.legDir),
    Field("bodySway", dragon.bodySway),
    Field("bodyWorld", dragon.bodyWorld),
    Field("tailMatrix", dragon.tailMatrix),
    Field("rWingMatrix", dragon.rWingMatrix),
    Field("lWingMatrix", dragon.lWingMatrix),
    Field("rFootMatrix", dragon.rFootMatrix),
    Field("lHandMatrix", dragon.lHandMatrix),
    Field("lFootMatrix", dragon.lFootMatrix),
    Field("rHandMatrix", dragon.rHandMatrix),
    Field("headMatrix", dragon.headMatrix),
    Field("jawMatrix", dragon.jawMatrix),
    Field("dragonTranslation", dragon.translation),
    Field("rootMatrix", dragon.rootMatrix),
    // door
    Field("doorTimer", door.timer),
    Field("doorShakeStep", door.shakeStep),
    Field("doorShakeCount", door.shakeCount),
    // stage set-up
    Field("stageNo", stage.number),
    Field("doorPos", door.pos),
    Field("mapWorld1", stage.mapWorld[1]),
    Field("mapWorld2", stage.mapWorld[2]),
    Field("candle1Matrix", candles[0].stand),
    Field("candle2Matrix", candles[1].stand),
    Field("metalBoxPos", workshop.metalBoxPos),
    Field("woodBoxPos", workshop.woodBoxPos),
    Field("metalBoxWorld", workshop.metalBoxWorld),
    Field("woodBoxWorld", workshop.woodBoxWorld),
    Field("woodBoxRemain", workshop.woodBoxRemain),
    Field("woodBoxGone", workshop.woodBoxGone),
    Field("ropeWorld", workshop.ropeWorld),
    Field("ropeBurnt", workshop.ropeBurnt),
    Field("fallBlockPos", workshop.fallBlockPos),
    Field("fallBlockWorld", workshop.fallBlockWorld),
    Field("fallBlockSpeed", workshop.fallBlockSpeed),
    // stage drawing
    Field("pendulumAngle", workshop.pendulumAngle),
    Field("pendulumSpeed", workshop.pendulumSpeed),
    Field("pendulumDir", workshop.pendulumDir),
    Field("pendulumMatrix", workshop.pendulumMatrix),
    // particles
    Field("fireAlive", fire.alive),
    Field("fireFrame", fire.frame),
    Field("fireDir", fire.dir),
    Field("fireBase", fire.base),
    Field("flame1Alive", candles[0].flameAlive),
    Field("flame1Frame", candles[0].flameFrame),
    Field("flame1Rise", candles[0].flameRise),
    Field("flame1Base", candles[0].flameBase),
    Field("flame2Alive", candles[1].flameAlive),
    Field("flame2Frame", candles[1].flameFrame),
    Field("flame2Rise", candles[1].flameRise),
    Field("flame2Base", candles[1].flameBase),
    {nullptr, TR_INT, nullptr, 0},
};

// Each owner is overwritten whole by a fresh value, so a field added to one of these structs is
// reset without an edit here, though it is traced only once it has a row. A new state struct does
// need its own line. The random state behind GameRand is not part of this: its sequence runs on
// across a reset.
void ResetGameState()
{
    scenes = SceneState{};
    title = TitleState{};
    camera = CameraState{};
    dragon = DragonState{};
    fire = FireState{};
    // By reference, since a plain copy would reset only the loop's own variable and leave the
    // candles as they were.
    for (Candle &c : candles)
        c = Candle{};
    door = DoorState{};
    stage = StageState{};
    workshop = WorkshopState{};
}

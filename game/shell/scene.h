// scene.h -- what a scene reads and sets: the scene switch, the latches, the fade, the keys
//
// A scene function runs one whole frame; it hands over to the other by storing it in
// scenes.current, which takes effect with the next frame.
#pragma once

#include "platform/keys.h" // the game's keys

typedef void (*SceneFunc)();

// The scene switch and what the two scenes share.
struct SceneState {
    SceneFunc current;  // the scene whose frame the loop calls
    int escapeLatch;    // 1 while the Escape that led to the title is held
    int startRequested; // 1 from Enter on the title until the next return to it
    int fadeAlpha;      // 0..255, the black fade drawn last in every frame
};
extern SceneState scenes;

void TitleFrame(); // title/title.cpp
void StageFrame(); // stage/stage_frame.cpp

// The player's screens over a scene's frame (overlay/overlay.cpp): its last draws, before
// EndScene. They read the game and change nothing of it.
enum OverlayScene { OVERLAY_TITLE, OVERLAY_STAGE };
void DrawOverlays(OverlayScene scene);

bool FrameKeyDown(int gameKey); // the frame's keys (GAME_START .. GAME_FIRE): held in this frame
void LoopQuit(int code);        // the loop leaves after the current frame
void LoopNoteStageLoad();       // the frame running now loads a stage (the timedemo times it)

// loop.h -- the frame loop and the scene switch
#pragma once

#include <string>

typedef void (*SceneFunc)();

extern SceneFunc currentScene; // the scene whose frame the loop calls
extern int escLatch;           // 1 while the Escape that led to the title is held
extern int startRequested;     // 1 from Enter on the title until the next return to it
extern int fadeAlpha;          // 0..255, the black fade drawn last in every frame

extern long frameCount; // frames run so far
extern long frameLimit; // quit after this many frames; 0: no limit

void PostQuitMessage(int code); // the loop leaves after the current frame
int RunLoop();                  // runs frames until quit; returns the exit code

void LoopAddScreenshot(long frame, const std::string &path); // save that frame as PNG
// Times every frame and prints the figures at the end; since: the program's start (Seconds()).
void LoopTimeFrames(long expectedFrames, double since);
void LoopReset(); // a fresh run: no quit queued, no frames, no screenshots, not paused
// What may pause the game: P (and a controller's Start in a stage), and the window
// losing the focus. While paused no game frame runs and every sound holds.
void LoopSetPausing(bool byKey, bool byFocus);
bool LoopPaused();
// The frame running now loads a stage; the timedemo prints those frames' times.
void LoopNoteStageLoad();

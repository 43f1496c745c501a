// loop.h -- the frame loop and the scene switch
#pragma once

#include <string>

#include "shell/scene.h"

extern long frameCount; // frames run so far
extern long frameLimit; // quit after this many frames; 0: no limit

int RunLoop();      // runs frames until quit; returns the exit code
bool LoopInFrame(); // a frame has taken its keys and not yet written its trace line

void LoopAddScreenshot(long frame, const std::string &path); // save that frame as PNG

// An output (trace, recording, screenshot) could not be written: said at once, naming the
// file and the reason, and the game's exit status becomes 1.
void OutputError(const std::string &path, const char *what, const std::string &why);
bool AnyOutputError();
// Times every frame and prints the figures at the end; since: the program's start (Seconds()).
void LoopTimeFrames(double since);
void LoopReset(); // a fresh run: no quit queued, no frames, no screenshots, not paused
// What may pause the game: P (and a controller's Start in a stage), and the window
// losing the focus. While paused no game frame runs and every sound holds.
void LoopSetPausing(bool byKey, bool byFocus);
bool LoopPaused(); // the pause screen is up

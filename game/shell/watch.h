// watch.h -- the best run played back from the title: a demo with the overlays
//
// Watching starts the game afresh and replays the kept demo; the frames before the run
// (the title, and the plays before it in that sitting) run hidden, as fast as they go.
// Escape, or the demo's end, goes back to the title, the game afresh again, so what the
// player plays next is kept as exactly as a run from start-up.
#pragma once

#include "platform/gfx.h"

void WatchReset();     // start-up: nothing watched
bool WatchAvailable(); // on the title, a run kept, the player's own play, no --record
bool WatchStart();     // false when not available
bool Watching();
// Back to the title, the game afresh. byEscape: the player's Escape stays the watch's until
// let go of; else the watched run's ending card stays on the title.
void WatchEnd(bool byEscape);

// The loop's part: frames still to run hidden before the run is shown, at most so many a
// pass of the loop (forty seconds of play; undrawn, 600 take 2 ms on a desktop's core),
// the device that keeps what they load and set and draws nothing of them, and each hidden
// frame counted.
constexpr long kHiddenFramesPerPass = 2400;
long WatchFramesToHide();
double WatchHiddenShare(); // 0..1 of the hidden frames run
Device *WatchHidingDevice(Device *shown);
void WatchFrameHidden();

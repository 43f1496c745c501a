// kept_run.h -- the player's best run: a demo kept in the data folder, its stage times and
// the ghost's path
//
// A run of the player's own play that finishes stage 3 is a demo of every frame's keys
// since the game last started afresh (its start-up, or the end of watching a run), so it
// replays the frames exactly, the run being its last frames. The one with the fewest frames
// is kept as best.demo, its header comments saying where the run begins and how long each
// stage took; best.ghost beside it holds where the dragon was and how it moved in each
// frame of the run. All of it follows the play from the overlays and changes none of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/ghost.h"
#include "shell/input.h"

struct KeptRun {
    std::vector<DemoRun> demo;     // every frame's keys; the run is its last frames
    long first = 0;                // the run's first frame in the demo (1: the demo's first)
    long frames = 0;               // the run's frames; its last is the demo's last
    long shownFrom = 1;            // watching it shows the demo from this frame on
    long stage[3] = {};            // each stage's frames
    std::vector<GhostFrame> ghost; // each frame of the run; empty: no ghost
};

// best.demo's text, and back: false with "name: reason" (or "name:line: reason") when the
// text is no demo, or no run this game kept.
std::string FormatKeptRun(const KeptRun &run);
bool ParseKeptRun(const std::string &text, const char *name, KeptRun *out, std::string *error);
// best.ghost's bytes for a run whose best.demo has these bytes, and back: false with the
// reason when they are not that run's.
uint64_t KeptDemoHash(const std::string &demoText);
std::vector<uint8_t> FormatGhost(const KeptRun &run, uint64_t demoHash);
bool ParseGhost(const std::vector<uint8_t> &bytes, const KeptRun &run, uint64_t demoHash,
                std::vector<GhostFrame> *out, std::string *error);
// At start-up: kept (the player's own play) or not. Kept, the best run is read now: a broken
// or foreign one is ignored with one warning. A kept run better than the settings' best time
// becomes it.
void KeptRunsStart(bool keep);
const KeptRun *KeptRunBest(); // the best run, null when none is kept
bool KeptRunsKept();          // the player's own play: finished runs are kept
void KeptRunsFresh();         // the game starts afresh (watching a run begins or ends)

// Around each frame the loop runs: before it, the ghost it draws (the best run's dragon at
// the same count of frames since the stage began, when shown: the ghost on, or on after a
// finished run, and not in a demo nor a watched run); after it, the play as the screens
// followed it, a finished run kept when it is the best.
void KeptRunBeforeFrame();
void KeptRunAfterFrame();

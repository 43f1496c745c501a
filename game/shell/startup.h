// startup.h -- the program: start-up, the loop and shutdown (GameMain, in game.h, runs them)
#pragma once

struct Backends;
struct Options;

int StartUp(const Options &opt, const Backends &backends); // 0, or the exit code of a failure
bool ShutDown(); // the release sequence after the loop; false when an output failed
// The game as start-up leaves it, on the title: every owner's state fresh, the stands, the
// lights and the dragon placed, every sound stopped and rewound. Between frames only.
void StartGameAfresh();

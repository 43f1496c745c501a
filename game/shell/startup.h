// startup.h -- the program: start-up, the loop and shutdown
#pragma once

struct Backends;
struct Options;

// The program: options, start-up, loop and shutdown, on the platform's backends or,
// with --headless, on the headless ones. Each platform's main calls it.
int GameMain(int argc, char **argv, const Backends &platform, const Backends &headless);
int StartUp(const Options &opt, const Backends &backends); // 0, or the exit code of a failure
bool ShutDown(); // the release sequence after the loop; false when an output failed

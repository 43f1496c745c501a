// options.h -- the command line
#pragma once

#include <cstdio>
#include <string>
#include <vector>

enum DisplayChoice { DISPLAY_ASK, DISPLAY_WINDOW, DISPLAY_FULLSCREEN };

struct ScreenshotRequest {
    long frame;       // 1 is the first frame
    std::string path; // PNG file
};

struct Options {
    DisplayChoice display = DISPLAY_ASK;
    bool headless = false;
    bool help = false;
    bool version = false;
    std::string record;   // empty: no recording
    std::string playdemo; // the demo replayed, by --playdemo or --timedemo
    bool timedemo = false;
    long frames = 0; // 0: no limit
    std::string trace;
    std::string traceOnly; // comma-separated global names; empty: all
    std::vector<ScreenshotRequest> screenshots;
    // Set from the others. The player's own play (no --headless, --playdemo or
    // --timedemo): the settings are read and kept, and losing the window's focus pauses.
    bool live = false;
    // The keys on the title, the stage cards, the HUD and the ending card: in the
    // player's play, and with --overlays also in demos and --headless.
    bool overlays = false;
    bool pauseKey = false; // P pauses: in a window, also a demo shown, but not --timedemo
};

// False with a one-line reason in *error when the arguments are bad.
bool ParseOptions(int argc, char **argv, Options *opt, std::string *error);
void PrintUsage(FILE *f);

// overlay.h -- the game's own screens around the play: the keys on the title and on F1,
// a card as each stage fades in, the HUD, the pause screen, the volume and the ending card
//
// Presentation only: drawn last in a frame, over the game's picture, they read the game's
// state and change none of it, and call no traced sound operation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "shell/scene.h" // DrawOverlays, which the scenes call

// Composes the texts (needs the device). cards: the keys on the title, the stage cards,
// the HUD and the ending card are shown; the pause screen, F1 and the volume always are.
// False (with a warning naming the file) when the letters cannot be read: no overlays.
// live: the player's own play, in which Options open from the title.
bool OverlayStartUp(bool cards, bool live);
void OverlayShutDown();
// Whether Escape on the title quits (the default); in a page it starts the game again at its
// title, and the title's keys, the pause screen and F1 say so. Before OverlayStartUp.
void OverlaySetEscapeQuits(bool quits);
bool OverlayEscapeQuits();
void OverlayFiles(std::vector<const char *> *files); // appends the files it reads
// Appends "path: reason" for each of them that is broken (the pictures are checked with
// the other content).
void OverlayProblems(std::vector<std::string> *problems);

// DrawOverlays (shell/scene.h) also follows the play: its start, its stages, its breaths
// and its end, for the cards and the ending.

// The player's keys around the game (H, F1, the volume keys, M; on the title O and the
// Options menu), once per loop pass; escape: Escape was pressed in it.
void OverlayKeys(bool paused, bool escape);
void OverlaySettingsChanged(bool sound); // kept soon; sound: applied and its levels shown
void OverlayRebuild();                   // every screen again: the language or the keys changed
bool OverlayInStage();                   // the last frame drawn was a stage's
// Whether a click at this picture point is the overlays': a menu shows, or it is on the
// title's Options label.
bool OverlayTakesTap(int x, int y);
// The next DrawOverlays keeps its frame's picture, before any overlay, for the pause screen.
void OverlayHoldFrame();
void DrawPausedFrame(); // a whole presented frame: the held picture dimmed, "Paused", the keys
// A whole presented frame while a watched demo's frames before its run go by: how far.
void DrawWatchCard(double share);
// The game started afresh (watching a run begins or ends): no play followed, no card; the
// ending card stays when kept (a watched run shown to its end).
void OverlayAfresh(bool keepEnding);
// What the last frame did of the play, as the screens followed it; taken once. The kept
// runs follow the play from here.
struct PlayFollowed {
    bool title;    // a title frame
    bool started;  // its fade ended: the play began, stage 1 set up
    int stage;     // a frame of the play, counted for this stage; 0: none
    bool finished; // the last frame of the play, after stage 3
    long frames;   // then, the play's frames
};
PlayFollowed OverlayTakeFollowed();
// The kept run's stage times, which the splits and the ending card show the play's beside
// (null: none kept); taken as a play begins.
void OverlayRaceStages(const long stages[3]);
// The play is the kept run being watched (its splits and ending are the run's own, no best
// time is set); canWatch: the title says how to watch it.
void OverlayWatching(bool watching, bool canWatch);
// For a screen of the overlays that offers to watch the kept run (an item in Options): it
// asks, as V does, when canWatch says it can; the loop takes the ask at its next pass.
bool OverlayCanWatch(); // a run is kept, and it can be watched from here
void OverlayAskToWatch();
bool OverlayTakeWatchAsked();
// A time of a run in its frames, m:ss with `decimals` (1 or 2) digits of the second; h:mm:ss
// past an hour. Cut, not rounded, like a stopwatch.
std::string RunTime(long frames, int decimals);
// A stage's split: "Stage 1 0:31.4  −2.1", its time and the difference from the best run's
// stage (none when bestFrames is 0), and the difference's colour.
std::string SplitLine(int stage, long frames, long bestFrames, uint32_t *diffColor);

// For tests: what is on screen now.
struct OverlayState {
    int cardStage;      // the stage whose card shows, 0: none
    bool hud;           // the candles are drawn
    bool help;          // the keys panel (F1)
    bool titleKeys;     // the keys on the title
    bool ending;        // the ending card
    bool volume;        // the volume display
    long playFrames;    // frames of the play so far (or of the last finished one)
    int breaths;        // fire breaths of that play
    bool compass;       // the hint compass shows
    float compassAngle; // its needle: radians clockwise from straight ahead
    int cardGoal;       // the card's line of what is left to do (a TextId), -1: no card
    int menu;           // the menu shown (a MenuScreen), its row, and whether it waits for a key
    int menuRow;
    bool menuWaiting;
    bool optionsLabel; // the title's Options label, and its middle
    int optionsX, optionsY;
    std::string split; // the stage's split under the candles, empty: none
};
OverlayState OverlayNow();

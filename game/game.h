// game.h -- what a platform's program calls of the game; the rest of the game is its own
#pragma once

struct Backends;

// The game: options, start-up, the loop and shutdown, on the platform's backends or, with
// --headless, on the headless ones. Returns the process's exit status.
int GameMain(int argc, char **argv, const Backends &platform, const Backends &headless);
// Where there is no reader thread: reads the next queued file of the content now, on the
// calling thread, and says whether there was one. The browser calls it in the time its
// paced frames leave.
bool ContentReadAheadStep();
// What the player is doing now, for controls a program draws around the game (the page's
// touch controls): GAME_IN_STAGE while a stage is played, GAME_PAUSED while paused (the
// pause menu shows), GAME_IN_OPTIONS while Options or Keys show, over the title or the
// pause menu.
enum { GAME_IN_STAGE = 1, GAME_PAUSED = 2, GAME_IN_OPTIONS = 4 };
int GamePlayState();
// Whether a tap at this point of the picture (0..639, 0..479) is the game's own: a menu
// shows, or it is on the title's Options label. Such a tap goes to the game as the mouse's
// click does (platform/keys.h); others are the touch controls'.
bool GameTakesTap(int x, int y);
// Whether Escape on the title quits (the default) or, where there is nothing to quit to
// (the page), starts the game again at its title; the game's screens say which.
void GameEscapeQuits(bool quits);

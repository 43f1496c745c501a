// menu.h -- the menus a player drives: the pause menu, Options and Keys
//
// Arrows or the d-pad move, Enter or the south button takes a row, left and right change
// its value, Escape or the east button backs out one level; the mouse (a finger in the
// browser) points at rows and clicks them. Only the player's settings and keys change.
//
// Options are a table (menu.cpp, optionRows): a row is a name of lang.h, a kind (a slider
// 0..10, on and off, a choice among named values, or an action), how to read and set its
// value and, if it is not always there, when it shows. Adding an option is adding a row.
#pragma once

enum MenuScreen { MENU_NONE, MENU_PAUSE, MENU_OPTIONS, MENU_KEYS };
enum MenuAnswer {
    MENU_STAY,          // the menu goes on
    MENU_GO_ON,         // closed: the game goes on
    MENU_BACK_TO_TITLE, // closed as Escape closes a pause: the frame then does what Escape does
};

void MenuStartUp(bool live); // live: the player's own play, whose menus may end it
void MenuBuild();            // the screens' pictures, in the current language and keys
void MenuRelease();
void MenuOpen(int screen,
              bool inStage); // the first level: MENU_PAUSE, or MENU_OPTIONS on the title
void MenuClose();
int MenuShown();    // the screen on top, MENU_NONE when none
int MenuRow();      // the row chosen on it
bool MenuWaiting(); // the Keys screen waits for a key or button to bind
// Where a row of the screen on top is drawn, in picture pixels; false for no such row.
bool MenuRowRect(int index, int *x, int *y, int *w, int *h);
int MenuRowLabel(int index); // the name (overlay/lang.h) it is shown with; -1: none
// Once a pass while a menu shows; escape: Escape (or a controller's Back) was pressed.
MenuAnswer MenuKeys(bool escape);
void DrawMenu(); // between SpriteBegin and SpriteEnd

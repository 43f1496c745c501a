// lang.h -- every text the game shows, in each of its languages
//
// One row a text in lang.cpp, with a column per language; a text is named here. To add
// one: a name below (anywhere before TEXT_COUNT) and its row in lang.cpp, in the same
// place. The content builder reads lang.cpp for the letters the font must hold, so a
// new letter needs nothing more.
#pragma once

#include <string>

enum Language { LANGUAGE_EN, LANGUAGE_JA, LANGUAGE_COUNT };

enum TextId {
    // the start-up's messages
    TX_ERROR,
    TX_WARNING,
    TX_ASK_CAPTION,
    TX_ASK_FULLSCREEN,
    TX_NO_DEVICE,
    TX_NO_DISPLAY,
    TX_NO_WINDOW,
    TX_CONTENT_FATAL,
    TX_CONTENT_PARTLY,
    TX_CONTENT_IN_FOLDER, // where the content lies, in the two above
    TX_CONTENT_IN_PAGE,
    TX_ONE_FILE,
    TX_FILES,
    TX_PLAYS_ON,
    TX_OUT_OF_HANDLES,
    // the title's key strip
    TX_STRIP_WALK,
    TX_STRIP_JUMP,
    TX_STRIP_FIRE,
    TX_STRIP_TURN,
    TX_STRIP_TILT,
    TX_STRIP_PAUSE,
    TX_STRIP_ALL_KEYS,
    TX_STRIP_QUIT,
    TX_STRIP_TITLE,
    TX_STRIP_CONTROLLER,
    TX_STRIP_STICKS,
    TX_STRIP_PAD_JUMP,
    TX_STRIP_PAD_FIRE,
    TX_OPTIONS_LABEL,
    TX_STRIP_WATCH,
    // F1
    TX_HELP_KEYS,
    TX_HELP_KEYBOARD,
    TX_HELP_CONTROLLER,
    TX_HELP_WALK,
    TX_HELP_JUMP,
    TX_HELP_FIRE,
    TX_HELP_TURN,
    TX_HELP_TILT,
    TX_HELP_START,
    TX_HELP_PAUSE,
    TX_HELP_PAUSE_PAD,
    TX_HELP_HUD,
    TX_HELP_HELP,
    TX_HELP_EFFECTS,
    TX_HELP_MUSIC,
    TX_HELP_MUTE,
    TX_HELP_SCREEN,
    TX_HELP_OPTIONS,
    TX_HELP_WATCH,
    TX_HELP_BACK,
    TX_HELP_BACK_PAGE,
    TX_HELP_OR,
    TX_HELP_STICKS_OR_DPAD,
    TX_HELP_RIGHT_STICK,
    // the stage cards
    TX_STAGE_HEADING,
    TX_STAGE_NAME_1,
    TX_STAGE_NAME_2,
    TX_STAGE_NAME_3,
    TX_GOAL_BOTH,
    TX_GOAL_SECOND,
    TX_FIRST_STAGE_HINT,
    TX_THIRD_STAGE_HINT,
    TX_SPLIT, // a stage's time under the candles, as its door leads on
    // pause and the volume
    TX_PAUSED,
    TX_GO_ON,
    TX_OPTIONS,
    TX_KEYS,
    TX_BACK_TO_TITLE,
    TX_QUIT_GAME,
    TX_EFFECTS,
    TX_MUSIC,
    TX_SOUND_OFF,
    // the ending card
    TX_WELL_DONE,
    TX_ALL_THREE,
    TX_TIME_AND_FIRE,
    TX_ONE_BREATH,
    TX_BREATHS,
    TX_BEST_TIME,
    TX_NEW_BEST,
    TX_PLAY_AGAIN,
    TX_END_STAGES,
    TX_END_BEST_RUN,
    // the best run, watched
    TX_BEST_RUN,
    TX_WATCH_AGAIN,
    TX_FINDING_RUN,
    // Options
    TX_OPT_EFFECTS,
    TX_OPT_MUSIC,
    TX_OPT_SOUND,
    TX_OPT_FULLSCREEN,
    TX_OPT_HUD,
    TX_OPT_HINTS,
    TX_OPT_GHOST,
    TX_GHOST_AFTER,
    TX_OPT_WATCH,
    TX_OPT_INVERT_TILT,
    TX_OPT_LANGUAGE,
    TX_OPT_KEYS,
    TX_OPT_BACK,
    TX_ON,
    TX_OFF,
    TX_ENGLISH,
    TX_JAPANESE,
    TX_MENU_HINT,
    // the Keys screen
    TX_ACT_UP,
    TX_ACT_DOWN,
    TX_ACT_LEFT,
    TX_ACT_RIGHT,
    TX_ACT_JUMP,
    TX_ACT_FIRE,
    TX_ACT_CAMERA_LEFT,
    TX_ACT_CAMERA_RIGHT,
    TX_ACT_TILT_UP,
    TX_ACT_TILT_DOWN,
    TX_RESTORE_DEFAULTS,
    TX_PRESS_FOR,
    TX_KEY_RESERVED,
    TX_KEYS_HINT,
    TX_NO_KEY,
    TX_PAD_DPAD,
    TX_PAD_LEFT_STICK,
    TX_PAD_RIGHT_STICK,
    TEXT_COUNT
};

void UseLanguage(int language); // LANGUAGE_EN or LANGUAGE_JA; another is English
int CurrentLanguage();
int LanguageOfCode(const char *code); // "ja" Japanese, anything else English
const char *TextOf(int id);           // in the current language
const char *TextIn(int language, int id);
int TextFace(int id);   // FACE_BODY or FACE_HEADING, as it is set
int TextRowId(int row); // for the check that the rows keep the names' order
// The text with %1 and %2 replaced (their order differs between the languages).
std::string TextFill(int id, const std::string &a, const std::string &b = std::string());

// bindings_test.cpp -- the actions' keys and buttons: their lines in the settings file, the
// map made from them, binding with swaps, and the names
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "overlay/bindings.h"
#include "overlay/settings.h"
#include "platform/keys.h"

namespace {

// Follows a binding from its line in the settings text to the game key it holds: parsing and
// formatting, BindInput with its swaps and refusals, and the map ApplyBindings makes from the
// global settings. Holds probes that map by reporting one raw input and sampling one game key. The
// test that rebinds puts the global settings and the map back at its end, because later tests in
// the same process share them.
TEST(Settings, KeyButtonLanguageAndSwitchLinesAreReadAndABadOneCostsOnlyItself)
{
    // The expected values are the whole outcome for jump and the switches, so a field the text
    // doesn't set must keep its default: X, south, language -1, no inversion, hints on. A refused
    // line leaves its field at the default too, while the lines around it still count.
    struct Case {
        const char *text;
        const char *problem; // part of the one reason given; empty: none
        int jumpKey, jumpPad, language, invert, hints;
    } cases[] = {
        {"key_jump J\npad_jump west\nlanguage ja\ninvert_tilt 1\nhints 0\n", "", 'J', PAD_WEST, 1,
         1, 0},
        {"key_jump j\n", "", 'J', PAD_SOUTH, -1, 0, 1},
        {"key_jump Space\n", "", ' ', PAD_SOUTH, -1, 0, 1},
        {"key_jump f5\npad_jump LEFT_STICK_UP\n", "", KEY_F1 + 4, PAD_LEFT_STICK_UP, -1, 0, 1},
        {"key_jump ;\n", "", ';', PAD_SOUTH, -1, 0, 1},
        {"key_jump Escape\nhints 0\n", "line 1: \"key_jump\": Escape is the game's own", 'X',
         PAD_SOUTH, -1, 0, 0},
        {"key_jump P\n", "the game's own", 'X', PAD_SOUTH, -1, 0, 1},
        {"key_jump Hyper\nlanguage ja\n", "must be a key's name", 'X', PAD_SOUTH, 1, 0, 1},
        {"pad_jump start\n", "the game's own button", 'X', PAD_SOUTH, -1, 0, 1},
        {"pad_jump sideways\nkey_jump J\n", "line 1: \"pad_jump\" must be a controller's", 'J',
         PAD_SOUTH, -1, 0, 1},
        {"language fr\ninvert_tilt 1\n", "\"language\" must be en or ja", 'X', PAD_SOUTH, -1, 1, 1},
        {"hints 2\nkey_jump K\n", "\"hints\" must be a whole number from 0 to 1", 'K', PAD_SOUTH,
         -1, 0, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        Settings s;
        std::vector<std::string> problems;
        ParseSettings(c.text, &s, &problems);
        if (*c.problem) {
            ASSERT_EQ(problems.size(), 1u);
            EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
        } else {
            // The message after << is evaluated only when the check fails, so problems[0] is never
            // read from an empty list.
            EXPECT_TRUE(problems.empty()) << problems[0];
        }
        EXPECT_EQ(s.keys[ACT_JUMP], c.jumpKey);
        EXPECT_EQ(s.pads[ACT_JUMP], c.jumpPad);
        EXPECT_EQ(s.language, c.language);
        EXPECT_EQ(s.invertTilt, c.invert);
        EXPECT_EQ(s.hints, c.hints);
    }
    // Every action's key and button, the language and the switches come back as written; a
    // language left to the system is not written at all.
    Settings s;
    for (int a = 0; a < ACTION_COUNT; a++) {
        // Gives each action a different key, so no two lines collide. O and P belong to the game
        // and can't be bound, so a digit stands in for them: index 8 would be O and becomes '1' +
        // 8 = '9'.
        s.keys[a] = "QWERTYUIOP"[a] == 'P' || "QWERTYUIOP"[a] == 'O' ? '1' + a : "QWERTYUIOP"[a];
        // Eight neighbouring pad inputs starting at the left stick's up are used in turn; index 8
        // would wrap round to the first again.
        s.pads[a] = PAD_LEFT_STICK_UP + a % 8;
    }
    s.language = 1;
    s.invertTilt = 1;
    s.hints = 0;
    Settings back;
    std::vector<std::string> problems;
    std::string text = FormatSettings(s);
    ParseSettings(text, &back, &problems);
    EXPECT_TRUE(problems.empty()) << problems[0];
    // Comparing the two texts covers every setting that is written, without naming each field
    // here.
    EXPECT_EQ(FormatSettings(back), text);
    // Guards against a formatter and parser that agree with each other but not with the file
    // format: jump is action 4, and the fifth letter of the row is T.
    EXPECT_NE(text.find("key_jump T\n"), std::string::npos) << text;
    EXPECT_EQ(FormatSettings(Settings()).find("language"), std::string::npos);
}

// What the map holds: presses of the given keys and buttons, and the game keys they hold.
bool Holds(int input, int gameKey)
{
    // Starts from nothing held, so the answer depends on this one input alone.
    KeysReset(true);
    if (input >= KEY_PAD) {
        PadState pad = {};
        // The order must match the PAD_ values, since the input less KEY_PAD is used as the index:
        // south, east, west, north.
        bool *b[] = {&pad.south, &pad.east, &pad.west, &pad.north};
        if (input - KEY_PAD <= PAD_NORTH)
            *b[input - KEY_PAD] = true;
        else if (input - KEY_PAD == PAD_LEFT_STICK_UP)
            pad.leftY = -30000;
        KeysReportPad(0, pad);
    } else {
        KeysReportKey(input, 1, true, false, false);
    }
    // The sample must be taken before the reset below, which would drop the input again.
    bool held = KeysSample(gameKey);
    KeysReset(true);
    return held;
}

TEST(Bindings, AKeyInUseIsSwappedTheGamesOwnAreRefusedAndTheMapFollows)
{
    // BindInput works on the global settings, so the swaps below are only predictable from the
    // defaults.
    settings = Settings();
    EXPECT_TRUE(BindInput(ACT_JUMP, 'Z')); // fire's key: fire takes jump's old X
    EXPECT_EQ(settings.keys[ACT_JUMP], 'Z');
    EXPECT_EQ(settings.keys[ACT_FIRE], 'X');
    EXPECT_TRUE(BindInput(ACT_JUMP, 'J'));
    EXPECT_EQ(settings.keys[ACT_FIRE], 'X') << "a free key takes nothing from another";
    const int reservedInputs[] = {
        KEY_ESCAPE,          KEY_ENTER,         'P', 'O', 'M', KEY_F1, KEY_F11,
        KEY_PAD + PAD_START, KEY_PAD + PAD_BACK};
    // Fire is the action tried here, and the map checks below also show that it still has X after
    // all the refusals.
    for (int reserved : reservedInputs)
        EXPECT_FALSE(BindInput(ACT_FIRE, reserved)) << reserved;
    EXPECT_TRUE(BindInput(ACT_JUMP, KEY_PAD + PAD_WEST)); // the default's second fire button
    EXPECT_EQ(settings.pads[ACT_JUMP], PAD_WEST);
    EXPECT_EQ(settings.keys[ACT_JUMP], 'J') << "a button binds the button, not the key";
    settings.invertTilt = 1;
    // The inversion was written straight into the settings, so the map has to be made again before
    // Holds can see it.
    ApplyBindings();

    struct Case {
        int input, gameKey;
        bool held;
    } cases[] = {
        {'J', GAME_JUMP, true},
        {'X', GAME_JUMP, false},
        {'X', GAME_FIRE, true},
        {'Z', GAME_FIRE, false},
        {'W', GAME_TILT_DOWN, true}, // inverted
        {'W', GAME_TILT_UP, false},
        {KEY_PAD + PAD_WEST, GAME_JUMP, true},
        {KEY_PAD + PAD_WEST, GAME_FIRE, false}, // taken by jump, it fires no more
        {KEY_PAD + PAD_SOUTH, GAME_JUMP, false},
        {KEY_PAD + PAD_EAST, GAME_FIRE, true},
        {KEY_PAD + PAD_LEFT_STICK_UP, GAME_WALK_UP, true}, // the stick walks as ever
        {KEY_UP, GAME_MENU_UP, true},                      // the menus' keys never move
        {KEY_ENTER, GAME_START, true},
        {'O', GAME_OPTIONS, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Holds(c.input, c.gameKey), c.held) << c.input << " -> " << c.gameKey;

    // With the defaults back, X jumps and the west button fires again, which undoes both the swap
    // and the button taken by jump.
    RestoreDefaultBindings();
    settings.invertTilt = 0;
    ApplyBindings();
    EXPECT_TRUE(Holds('X', GAME_JUMP));
    EXPECT_TRUE(Holds(KEY_PAD + PAD_WEST, GAME_FIRE));
    UseDefaultBindings();
    settings = Settings();
}

TEST(Bindings, EveryKeyAndButtonNameReadsBackAsTheSame)
{
    std::vector<int> keys = {' ', '-', '=', '[', ']', ';', '\'', ',', '.', '/', '\\', '`'};
    // Relies on the named keys from Enter to F12 having consecutive values.
    for (int k = KEY_ENTER; k <= KEY_F12; k++)
        keys.push_back(k);
    // The range also runs over the signs between '9' and 'A'; only characters that are their own
    // key are kept. A sign already listed above may be checked twice, which does no harm.
    for (int c = '0'; c <= 'Z'; c++)
        if (KeyOfCharacter(c) == c)
            keys.push_back(c);
    for (int k : keys)
        EXPECT_EQ(KeyFromName(KeyFileName(k).c_str()), k) << KeyFileName(k);
    for (int p = 0; p < PAD_INPUT_COUNT; p++)
        EXPECT_EQ(PadFromName(PadFileName(p).c_str()), p) << PadFileName(p);
    // Near misses must not be read as the key they resemble: a function key past either end of the
    // row, or a valid name with something after it.
    for (const char *bad : {"", "F13", "F0", "Space2", "none", "Hyper"})
        EXPECT_EQ(KeyFromName(bad), KEY_NONE) << bad;
}

} // namespace

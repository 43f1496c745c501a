// keys_test.cpp -- keys and buttons as every window reports them, made the game's keys
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/keys.h"

namespace {

// Feeds made-up key, controller, touch and focus reports into the key module and checks which game
// keys it then holds, how many presses it counted and what it answers for a report. The module
// keeps its map and key state between calls, so the fixture installs the default map and resets
// that state before each test. The helpers build the reports, and Sampled turns one pass over the
// frame's game keys into a string to compare. Sampling uses up pending taps, so the order and
// number of Sampled calls are part of what each test checks.
const char *const names[GAME_FRAME_KEYS] = {
    "START",       "BACK",         "WALK_LEFT", "WALK_UP", "WALK_RIGHT", "WALK_DOWN",
    "CAMERA_LEFT", "CAMERA_RIGHT", "TILT_DOWN", "TILT_UP", "JUMP",       "FIRE"};

// The frame's game keys a sample finds down, by name.
std::string Sampled()
{
    std::string s;
    // Names come out in game key order, not in the order of the presses: Z and then X held still
    // give "JUMP FIRE".
    for (int k = 0; k < GAME_FRAME_KEYS; k++)
        if (KeysSample(k))
            s += (s.empty() ? "" : " ") + std::string(names[k]);
    return s;
}

// A key pressed or let go of, its physical key the key itself.
KeyReport Down(int key, bool alt = false)
{
    return KeysReportKey(key, (uint32_t)key, true, false, alt);
}
KeyReport Up(int key)
{
    // A release is matched by the second argument, the physical key, so it has to carry the same
    // number that Down gave.
    return KeysReportKey(key, (uint32_t)key, false, false, false);
}

// Negative y is up and negative x is left, so Left(0, -8100) reads as WALK_UP.
PadState Left(int x, int y)
{
    PadState p{};
    p.leftX = x;
    p.leftY = y;
    return p;
}
PadState Right(int x, int y)
{
    PadState p{};
    p.rightX = x;
    p.rightY = y;
    return p;
}

class Keys : public testing::Test {
  protected:
    void SetUp() override
    {
        int n;
        const KeyBinding *map = DefaultKeyMap(&n);
        // The remapping test leaves its own map installed, so the default one has to be set again
        // here for whichever test runs next.
        ASSERT_TRUE(KeysSetMap(map, n));
        KeysReset(true);
    }
    void TearDown() override { KeysReset(true); }
};

TEST_F(Keys, TheDefaultMapHoldsTheGamesKeysFromKeysAndControllers)
{
    struct {
        const char *what;
        std::vector<int> keys;
        const char *held;
    } keyCases[] = {
        {"Enter and the keypad's", {KEY_ENTER, KEY_KEYPAD_ENTER}, "START"},
        {"Escape", {KEY_ESCAPE}, "BACK"},
        {"the arrows", {KEY_UP, KEY_LEFT}, "WALK_LEFT WALK_UP"},
        {"camera keys", {'A', 'D', 'S', 'W'}, "CAMERA_LEFT CAMERA_RIGHT TILT_DOWN TILT_UP"},
        {"a label in lower case", {KeyOfCharacter('x'), KeyOfCharacter('z')}, "JUMP FIRE"},
        {"keys of no frame key", {'P', 'Q', KEY_F1, '+', KEY_LEFT_SHIFT}, ""},
    };
    for (const auto &c : keyCases) {
        KeysReset(true);
        for (int k : c.keys)
            Down(k);
        EXPECT_EQ(Sampled(), c.held) << c.what;
        // A second sample tells a held key from a tap: a tap would show once and be gone here.
        EXPECT_EQ(Sampled(), c.held) << c.what << ", still held";
    }

    // The left stick is pushed fully up, and the d-pad and right stick are added below. Sources
    // add up rather than override each other, so WALK_UP and WALK_DOWN are both expected.
    PadState dpad{}, buttons{}, west{}, mixed = Left(0, -32768);
    dpad.dpadUp = dpad.dpadRight = true;
    buttons.south = buttons.east = buttons.start = buttons.back = true;
    west.west = true;
    mixed.dpadDown = true; // stick up, d-pad down: both held, the game decides
    mixed.rightX = 32767;
    struct {
        const char *what;
        PadState pad;
        const char *held;
    } padCases[] = {
        {"at rest", PadState{}, ""},
        {"drift inside the dead zone", Left(7000, -3000), ""},
        {"right stick drift", Right(-5000, 5000), ""},
        {"just past the dead zone", Left(0, -8100), "WALK_UP"},
        {"left stick full left", Left(-32768, 0), "WALK_LEFT"},
        {"left stick down", Left(0, 32767), "WALK_DOWN"},
        {"left stick diagonal", Left(20000, -20000), "WALK_UP WALK_RIGHT"},
        {"nearly straight up stays up", Left(6000, -30000), "WALK_UP"},
        {"right stick up tilts up", Right(0, -30000), "TILT_UP"},
        {"right stick down tilts down", Right(0, 30000), "TILT_DOWN"},
        {"right stick left swings", Right(-30000, 0), "CAMERA_LEFT"},
        {"right stick right swings", Right(30000, 1000), "CAMERA_RIGHT"},
        {"d-pad", dpad, "WALK_UP WALK_RIGHT"},
        {"south jumps, east fires, start, back", buttons, "START BACK JUMP FIRE"},
        {"west fires too", west, "FIRE"},
        {"both sticks and the d-pad", mixed, "WALK_UP WALK_DOWN CAMERA_RIGHT"},
    };
    for (const auto &c : padCases) {
        KeysReset(true);
        KeysReportPad(3, c.pad);
        EXPECT_EQ(Sampled(), c.held) << c.what;
        EXPECT_EQ(Sampled(), c.held) << c.what << ", still held";
        // The number must be the one the pad was reported under, since it names the controller
        // whose keys are let go of.
        KeysReportPadGone(3);
        EXPECT_EQ(Sampled(), "") << c.what << ": an unplugged controller holds nothing";
    }
}

TEST_F(Keys, ATapBetweenSamplesIsDownOnceAndEveryPressIsCounted)
{
    Down('X');
    Up('X');
    Down('X');
    Up('X');
    // Two full taps came before this sample. They merge into one "down" for the frame, while the
    // press counter below still gives 2, and taking that count sets it back to 0.
    EXPECT_EQ(Sampled(), "JUMP") << "a tap shorter than a frame";
    EXPECT_EQ(Sampled(), "");
    EXPECT_EQ(KeysTakePresses(GAME_JUMP), 2);
    EXPECT_EQ(KeysTakePresses(GAME_JUMP), 0);

    // Auto-repeat is no press; a repeat of a key never seen going down (held as the
    // window got the focus) holds it.
    KeysReportKey('P', 'P', true, false, false);
    KeysReportKey('P', 'P', true, true, false);
    KeysReportKey('Z', 'Z', true, true, false);
    EXPECT_EQ(KeysTakePresses(GAME_PAUSE), 1);
    EXPECT_EQ(KeysTakePresses(GAME_FIRE), 0);
    // P is held as well but does not show, because GAME_PAUSE is not among the frame's keys that
    // Sampled goes through.
    EXPECT_EQ(Sampled(), "FIRE");

    // A controller's Start counts for both of its game keys; the taps not yet sampled
    // can be dropped, all but one.
    PadState start{};
    start.start = true;
    KeysReportPad(0, start);
    KeysReportPad(0, PadState{});
    Down(KEY_ESCAPE);
    Up(KEY_ESCAPE);
    EXPECT_EQ(KeysTakePresses(GAME_STAGE_PAUSE), 1);
    EXPECT_EQ(KeysTakePresses(GAME_START), 1);
    // Start and Escape have both left a tap that no sample has seen. Keeping only BACK drops
    // START, while FIRE stays because Z is still held and is no tap.
    KeysDropTaps(GAME_BACK);
    EXPECT_EQ(Sampled(), "BACK FIRE");
}

TEST_F(Keys, TheEnterThatSwitchedTheScreenIsNeverTheGames)
{
    EXPECT_EQ(Down(KEY_ENTER, true), KEY_SWITCHES_SCREEN);
    EXPECT_EQ(Sampled(), "");
    // Alt let go of first: Enter repeats, still held, still not the game's.
    EXPECT_EQ(KeysReportKey(KEY_ENTER, KEY_ENTER, true, true, false), KEY_USED);
    EXPECT_EQ(Sampled(), "");
    EXPECT_EQ(KeysTakePresses(GAME_START), 0);
    // The release ends the exclusion; until then even a repeat without Alt leaves START up.
    Up(KEY_ENTER);
    EXPECT_EQ(Down(KEY_ENTER), KEY_USED);
    EXPECT_EQ(Sampled(), "START") << "the next Enter is the game's";
    Up(KEY_ENTER);

    EXPECT_EQ(Down(KEY_KEYPAD_ENTER, true), KEY_SWITCHES_SCREEN);
    EXPECT_EQ(Down(KEY_F11), KEY_SWITCHES_SCREEN);
    EXPECT_EQ(KeysReportKey(KEY_F11, KEY_F11, true, true, false), KEY_USED)
        << "no switch on repeat";
    EXPECT_EQ(Down('Q'), KEY_UNUSED);
    // F1 holds no frame key, yet it is reported as used, unlike Q: the answer does not depend on
    // the frame's keys alone.
    EXPECT_EQ(Down(KEY_F1), KEY_USED);
}

TEST_F(Keys, ALostFocusLetsGoOfEveryKeyAndTouch)
{
    Down(KEY_UP);
    KeysHoldGameKey(GAME_JUMP, true);
    // This sample also uses up both taps, so the empty result after the focus is lost shows that
    // the holds themselves were released.
    EXPECT_EQ(Sampled(), "WALK_UP JUMP");
    EXPECT_EQ(KeysTakePresses(GAME_JUMP), 1) << "a touch press counts";
    KeysReportFocus(false);
    EXPECT_FALSE(KeysFocused());
    EXPECT_EQ(Sampled(), "") << "the key-up goes to another window";
    Up(KEY_UP); // it comes here all the same after the focus is back
    KeysReportFocus(true);
    EXPECT_TRUE(KeysFocused());
    EXPECT_EQ(Sampled(), "");
}

TEST_F(Keys, AKeyIsLetGoOfByThePhysicalKeyWhateverItsLabelReadsThen)
{
    // The layout changed meanwhile: the key reads another label, or none.
    for (int label : {(int)'Y', (int)KEY_NONE}) {
        // Physical key 44 goes down reading Z and comes up reading something else. Matching the
        // release by label would leave FIRE held.
        KeysReportKey('Z', 44, true, false, false);
        KeysReportKey(label, 44, false, false, false);
        // Without this call the press would still be pending as a tap, and Sampled would report
        // FIRE although the key is up.
        KeysSample(GAME_FIRE); // the tap
        EXPECT_EQ(Sampled(), "") << label;
    }
    EXPECT_EQ(KeysReportKey(KEY_NONE, 45, true, false, false), KEY_UNUSED);
    EXPECT_EQ(Sampled(), "") << "a key that reads nothing holds nothing";
}

TEST_F(Keys, ARemappedKeyHoldsTheGameKeyAndTheOldOneNoLonger)
{
    int n;
    const KeyBinding *map = DefaultKeyMap(&n);
    // The default map is read-only, so the rows are copied before they are changed.
    std::vector<KeyBinding> rows(map, map + n);
    for (KeyBinding &b : rows)
        if (b.input == 'X')
            b.input = 'J';
    rows.push_back({KEY_PAD + PAD_NORTH, GAME_FIRE});
    ASSERT_TRUE(KeysSetMap(rows.data(), (int)rows.size()));
    Down('X');
    EXPECT_EQ(Sampled(), "");
    Down('J');
    EXPECT_EQ(Sampled(), "JUMP");
    PadState north{};
    north.north = true;
    KeysReportPad(0, north);
    // J has not been released, so JUMP stays beside the new FIRE from the north button.
    EXPECT_EQ(Sampled(), "JUMP FIRE");

    // GAME_KEY_COUNT is one past the last valid game key, and KEY_NONE is no input that could be
    // bound.
    const KeyBinding outOfRange[] = {{'J', GAME_KEY_COUNT}}, noInput[] = {{KEY_NONE, GAME_JUMP}};
    EXPECT_FALSE(KeysSetMap(outOfRange, 1));
    EXPECT_FALSE(KeysSetMap(noInput, 1));
    // The count claims more rows than the vector holds, so it has to be refused before the rows
    // are read.
    EXPECT_FALSE(KeysSetMap(rows.data(), kMaxKeyBindings + 1));
    EXPECT_EQ(Sampled(), "JUMP FIRE") << "a refused map leaves the one in use";
}

} // namespace

// overlay.cpp -- the screens around the play, composed once and drawn as a few sprites
#include "overlay/overlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/image.h"
#include "core/math.h"
#include "core/printable.h"
#include "overlay/bindings.h"
#include "overlay/lang.h"
#include "overlay/menu.h"
#include "overlay/panels.h"
#include "overlay/settings.h"
#include "overlay/text.h"
#include "platform/gfx.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "shell/scene.h"
#include "shell/version.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/door.h"
#include "stage/dragon.h"
#include "stage/setup.h"
#include "stage/stage_frame.h"

// How long things stay, in frames at 60 a second.
static const int kCardFrames = 270;   // a stage's card: over the fade-in and a little after
static const int kEndingFrames = 600; // the ending card, unless Enter comes first
static const int kVolumeFrames = 120; // the volume after a change
static const int kSaveDelay = 90;     // a change is written once the keys rest this long
static const int kFadeOutFrames = 30; // cards fade out over their last half second
static const int kHintFrames = 2400;  // 40 s without a candle lit: the compass shows the way
static const int kSplitFrames = 300;  // a stage's time, from the next stage's fade-in on
static const uint32_t kVersionColor = 0x9A94AE; // the release, on the keys panel
static const uint32_t kAheadColor = 0x8CF08C;   // a stage faster than the best run's
static const uint32_t kBehindColor = 0xFF8C70;  // slower

static bool ready;     // the letters and the screens are there
static bool cardsOn;   // the player's play, or --overlays
static bool helpShown; // F1
static bool escapeQuits = true;
static Sprite titleKeys, titleKeysWatch, titlePad, optionsLabel, help, cards[3][2], volumePanel,
    mutedPanel, hudPlate, compassPlate, ending, split, watchCard;

static OverlayScene lastScene = OVERLAY_TITLE;
static int cardStage, cardLeft, cardLit;
static bool playing; // from the start of stage 1 to the title
static long playFrames;
static int breaths, lastBreathing;
static int endingLeft, endingTop;
static int splitLeft;
static std::string splitText; // the split shown, for tests
static long stageFrames[3];   // the play's frames in each stage so far
static long raceStages[3];    // the kept run's stage times, 0: none kept
static long raced[3];         // those the play races, taken as it began
static bool watchingRun;      // the play is the kept run being watched
static bool watchKey;         // the title shows how to watch the kept run
static bool watchAsked;       // a screen asked to watch it
static PlayFollowed followed; // what the last frame did of the play
static int volumeLeft, saveLeft;
static bool holdNext;
static Texture *held; // the last game picture, for the pause screen
static Image heldImage;
static bool live;
static int hintStage, hintLit;
static long hintFrames; // stage frames since the stage began or a candle was lit
static bool optionsLabelShown;
static int optionsX, optionsY; // where the title's "Options" label was drawn last

// A picture point on the title's Options label, as last drawn.
static bool OnOptionsLabel(int x, int y)
{
    return optionsLabelShown && x >= optionsX && x < optionsX + optionsLabel.width &&
           y >= optionsY && y < optionsY + optionsLabel.height;
}

// ---------------------------------------------------------------------------
// Composing

// Lines of "key, what it does" pairs, each line centred; an empty key ends a line.
struct KeyPair {
    std::string key, action;
};

static int PairsWidth(const KeyPair *p, int n)
{
    int w = 0;
    for (int i = 0; i < n; i++)
        w += (i ? 22 : 0) + TextWidth(FACE_BODY, p[i].key.c_str()) + 7 +
             TextWidth(FACE_BODY, p[i].action.c_str());
    return w;
}

static Sprite KeyStrip(const KeyPair *pairs, int count, int width)
{
    int lineH = TextLineHeight(FACE_BODY), lines = 0;
    for (int i = 0; i < count; i++)
        lines += pairs[i].key.empty();
    Image img = Plate(width, lines * lineH + 12);
    int line = 0, start = 0;
    for (int i = 0; i < count; i++) {
        if (!pairs[i].key.empty())
            continue;
        int x = (width - PairsWidth(pairs + start, i - start)) / 2;
        int baseline = 6 + line * lineH + TextAscent(FACE_BODY) + 2;
        for (int k = start; k < i; k++) {
            ComposeText(&img, FACE_BODY, pairs[k].key.c_str(), x, baseline, kKeyColor);
            x += TextWidth(FACE_BODY, pairs[k].key.c_str()) + 7;
            ComposeText(&img, FACE_BODY, pairs[k].action.c_str(), x, baseline, kTextColor);
            x += TextWidth(FACE_BODY, pairs[k].action.c_str()) + 22;
        }
        line++;
        start = i + 1;
    }
    return MakeSprite(img);
}

// The keys of actions as bound, each by its label, with a space between.
static std::string Keys(std::initializer_list<int> acts)
{
    std::string s;
    for (int a : acts)
        s += (s.empty() ? "" : " ") + KeyLabel(settings.keys[a]);
    return s;
}

// The controller's inputs of actions, or the words for them while they are the defaults.
static std::string Pads(std::initializer_list<int> acts, int defaultsText)
{
    Settings fresh;
    bool defaults = true;
    std::string s;
    for (int a : acts) {
        defaults = defaults && settings.pads[a] == fresh.pads[a];
        s += (s.empty() ? "" : " ") + PadLabel(settings.pads[a]);
    }
    return defaults && defaultsText >= 0 ? TextOf(defaultsText) : s;
}

// Every key, and the controller's, in three columns. Opaque enough that the title's
// picture does not show through its letters.
static Sprite HelpPanel()
{
    bool westFires = true;
    for (int p : settings.pads)
        westFires = westFires && p != PAD_WEST;
    std::string fire = PadLabel(settings.pads[ACT_FIRE]);
    if (westFires && settings.pads[ACT_FIRE] != PAD_WEST)
        fire = TextFill(TX_HELP_OR, fire, PadLabel(PAD_WEST));
    const struct {
        std::string key;
        int action;
        std::string pad;
    } rows[] = {
        {Keys({ACT_LEFT, ACT_UP, ACT_RIGHT, ACT_DOWN}), TX_HELP_WALK,
         Pads({ACT_LEFT, ACT_UP, ACT_RIGHT, ACT_DOWN}, TX_HELP_STICKS_OR_DPAD)},
        {Keys({ACT_JUMP}), TX_HELP_JUMP, PadLabel(settings.pads[ACT_JUMP])},
        {Keys({ACT_FIRE}), TX_HELP_FIRE, fire},
        {Keys({ACT_CAMERA_LEFT, ACT_CAMERA_RIGHT}), TX_HELP_TURN,
         Pads({ACT_CAMERA_LEFT, ACT_CAMERA_RIGHT}, TX_HELP_RIGHT_STICK)},
        {Keys({ACT_TILT_UP, ACT_TILT_DOWN}), TX_HELP_TILT,
         Pads({ACT_TILT_UP, ACT_TILT_DOWN}, TX_HELP_RIGHT_STICK)},
        {"Enter", TX_HELP_START, "Start"},
        {"P", TX_HELP_PAUSE, TextFill(TX_HELP_PAUSE_PAD, "Start")},
        {"O", TX_HELP_OPTIONS, "Y"},
        {"H", TX_HELP_HUD, ""},
        {"F1", TX_HELP_HELP, ""},
        {"F11  Alt+Enter", TX_HELP_SCREEN, ""},
        {"−  +", TX_HELP_EFFECTS, ""},
        {"[  ]", TX_HELP_MUSIC, ""},
        {"M", TX_HELP_MUTE, ""},
        {"V", TX_HELP_WATCH, ""},
        {"Esc", escapeQuits ? TX_HELP_BACK : TX_HELP_BACK_PAGE, "Back"},
    };
    const int width = 610, keyRight = 128, actionLeft = 142, padLeft = 418;
    int lineH = TextLineHeight(FACE_BODY);
    int count = (int)(sizeof rows / sizeof rows[0]);
    int top = 8 + TextLineHeight(FACE_HEADING);
    Image img = Plate(width, top + (count + 1) * lineH + 10, 0.92f);
    const char *heading = TextOf(TX_HELP_KEYS);
    ComposeText(&img, FACE_HEADING, heading, (width - TextWidth(FACE_HEADING, heading)) / 2,
                8 + TextAscent(FACE_HEADING) + 2, 0xFFFFFF);
    // Which release this is, in the top-right corner, for a player's report.
    std::string version = std::string("Quillmoor ") + kGameVersion;
    ComposeText(&img, FACE_BODY, version.c_str(),
                width - 14 - TextWidth(FACE_BODY, version.c_str()), 8 + TextAscent(FACE_BODY) + 2,
                kVersionColor);
    int base = top + TextAscent(FACE_BODY);
    ComposeText(&img, FACE_BODY, TextOf(TX_HELP_KEYBOARD), actionLeft, base, kHintColor);
    ComposeText(&img, FACE_BODY, TextOf(TX_HELP_CONTROLLER), padLeft, base, kHintColor);
    for (int i = 0; i < count; i++) {
        int b = base + (i + 1) * lineH;
        const char *key = rows[i].key.c_str();
        ComposeText(&img, FACE_BODY, key, keyRight - TextWidth(FACE_BODY, key), b, kKeyColor);
        ComposeText(&img, FACE_BODY, TextOf(rows[i].action), actionLeft, b, kTextColor);
        ComposeText(&img, FACE_BODY, rows[i].pad.c_str(), padLeft, b, kKeyColor);
    }
    return MakeSprite(img);
}

static void BuildScreens()
{
    const KeyPair keys[] = {
        {Keys({ACT_LEFT, ACT_UP, ACT_RIGHT, ACT_DOWN}), TextOf(TX_STRIP_WALK)},
        {Keys({ACT_JUMP}), TextOf(TX_STRIP_JUMP)},
        {Keys({ACT_FIRE}), TextOf(TX_STRIP_FIRE)},
        {"", ""},
        {Keys({ACT_CAMERA_LEFT, ACT_CAMERA_RIGHT}), TextOf(TX_STRIP_TURN)},
        {Keys({ACT_TILT_UP, ACT_TILT_DOWN}), TextOf(TX_STRIP_TILT)},
        {"P", TextOf(TX_STRIP_PAUSE)},
        {"F1", TextOf(TX_STRIP_ALL_KEYS)},
        {"Esc", TextOf(escapeQuits ? TX_STRIP_QUIT : TX_STRIP_TITLE)},
        {"", ""},
    };
    titleKeys = KeyStrip(keys, (int)(sizeof keys / sizeof keys[0]), 600);
    // With a run kept, one line more: how to watch it.
    KeyPair withWatch[sizeof keys / sizeof keys[0] + 2];
    int n = 0;
    for (const KeyPair &k : keys)
        withWatch[n++] = k;
    withWatch[n++] = {"V", TextOf(TX_STRIP_WATCH)};
    withWatch[n++] = {"", ""};
    titleKeysWatch = KeyStrip(withWatch, n, 600);
    const KeyPair pad[] = {
        {TextOf(TX_STRIP_CONTROLLER), TextOf(TX_STRIP_STICKS)},
        {PadLabel(settings.pads[ACT_JUMP]), TextOf(TX_STRIP_PAD_JUMP)},
        {PadLabel(settings.pads[ACT_FIRE]), TextOf(TX_STRIP_PAD_FIRE)},
        {"", ""},
    };
    titlePad = KeyStrip(pad, (int)(sizeof pad / sizeof pad[0]), 600);
    const KeyPair options[] = {{"O", TextOf(TX_OPTIONS_LABEL)}, {"", ""}};
    optionsLabel = KeyStrip(options, 2, PairsWidth(options, 1) + 28);
    help = HelpPanel();

    static const int names[3] = {TX_STAGE_NAME_1, TX_STAGE_NAME_2, TX_STAGE_NAME_3};
    for (int s = 0; s < 3; s++)
        for (int lit = 0; lit < 2; lit++) {
            CardLine lines[4] = {
                {FACE_HEADING, 0xFFFFFF,
                 TextFill(TX_STAGE_HEADING, std::to_string(s + 1), TextOf(names[s]))},
                {FACE_BODY, kTextColor, TextOf(lit ? TX_GOAL_SECOND : TX_GOAL_BOTH)},
            };
            int n = 2;
            if (s == 0)
                lines[n++] = {FACE_BODY, kHintColor,
                              TextFill(TX_FIRST_STAGE_HINT, KeyLabel(settings.keys[ACT_FIRE]))};
            if (s == 2)
                lines[n++] = {FACE_BODY, kHintColor, TextOf(TX_THIRD_STAGE_HINT)};
            cards[s][lit] = MakeSprite(Card(lines, n, 460));
        }

    // The volume: two labels beside empty tracks; the levels are drawn over them.
    Image vol = Plate(196, 58);
    for (int i = 0; i < 2; i++) {
        int baseline = 10 + i * 22 + TextAscent(FACE_BODY);
        ComposeText(&vol, FACE_BODY, TextOf(i ? TX_MUSIC : TX_EFFECTS), 10, baseline, kTextColor);
        for (int y = baseline - 9; y < baseline - 1; y++)
            for (int x = 80; x < 184; x++) {
                uint8_t *p = &vol.rgba[((size_t)y * vol.width + x) * 4];
                p[0] = p[1] = p[2] = 50;
                p[3] = 220;
            }
    }
    volumePanel = MakeSprite(vol);
    hudPlate = MakeSprite(Plate(66, 48));
    compassPlate = MakeSprite(Plate(44, 48));
    CardLine muted[] = {{FACE_BODY, kTextColor, TextOf(TX_SOUND_OFF)}};
    mutedPanel = MakeSprite(Card(muted, 1, 240));
    CardLine finding[] = {{FACE_HEADING, 0xFFFFFF, TextOf(TX_BEST_RUN)},
                          {FACE_BODY, kTextColor, TextOf(TX_FINDING_RUN)},
                          {FACE_BODY, kTextColor, ""}}; // the progress bar's room
    watchCard = MakeSprite(Card(finding, 3, 360));
}

static void ReleaseScreens()
{
    Sprite *all[] = {&titleKeys,   &titleKeysWatch, &titlePad,     &optionsLabel,
                     &help,        &cards[0][0],    &cards[0][1],  &cards[1][0],
                     &cards[1][1], &cards[2][0],    &cards[2][1],  &volumePanel,
                     &mutedPanel,  &hudPlate,       &compassPlate, &watchCard};
    for (Sprite *sp : all)
        ReleaseSprite(*sp);
}

static const char kFontMetrics[] = "Texture/font.txt", kFontPicture[] = "Texture/font.png";

void OverlayFiles(std::vector<const char *> *files)
{
    files->push_back(kFontPicture);
    files->push_back(kFontMetrics);
}

static bool fontSaid; // the start-up message named the letters' fault

void OverlayProblems(std::vector<std::string> *problems)
{
    std::string error;
    if (!TextCheckMetrics(kFontMetrics, &error)) {
        problems->push_back(error);
        fontSaid = true;
    }
}

void OverlaySetEscapeQuits(bool quits)
{
    escapeQuits = quits;
}

bool OverlayEscapeQuits()
{
    return escapeQuits;
}

bool OverlayStartUp(bool cards, bool isLive)
{
    OverlayShutDown();
    cardsOn = cards;
    live = isLive;
    MenuStartUp(live);
    std::string error;
    if (!TextLoad(kFontMetrics, kFontPicture, &error)) {
        if (!fontSaid)
            std::fprintf(stderr, "quillmoor: warning: %s; the game shows no keys, cards or HUD\n",
                         Printable(error).c_str());
        TextRelease();
        return false;
    }
    BuildScreens();
    MenuBuild();
    ready = true;
    return true;
}

void OverlayRebuild()
{
    if (!ready)
        return;
    ReleaseScreens();
    BuildScreens();
    MenuBuild();
}

void OverlayShutDown()
{
    ReleaseScreens();
    ReleaseSprite(ending);
    ReleaseSprite(split);
    MenuRelease();
    MenuClose();
    if (held && device)
        device->ReleaseTexture(held);
    held = nullptr;
    heldImage = Image();
    TextRelease();
    ready = false;
    cardsOn = helpShown = playing = holdNext = false;
    lastScene = OVERLAY_TITLE;
    cardStage = cardLeft = cardLit = endingLeft = volumeLeft = saveLeft = splitLeft = 0;
    splitText.clear();
    watchingRun = watchKey = watchAsked = false;
    followed = PlayFollowed();
    OverlayRaceStages(nullptr);
    playFrames = 0;
    breaths = lastBreathing = 0;
    hintStage = hintLit = 0;
    hintFrames = 0;
    optionsLabelShown = false;
}

// ---------------------------------------------------------------------------
// The play, followed from the outside

std::string RunTime(long frames, int decimals)
{
    long long unit = decimals == 1 ? 10 : 100; // parts of a second
    long long t = (long long)frames * unit / 60;
    long long h = t / (3600 * unit), m = t / (60 * unit) % 60, s = t / unit % 60, f = t % unit;
    char text[48];
    if (h)
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld.%0*lld", h, m, s, decimals, f);
    else
        std::snprintf(text, sizeof text, "%lld:%02lld.%0*lld", m, s, decimals, f);
    return text;
}

// m:ss.cc, or h:mm:ss.cc past an hour.
static std::string PlayTime(long frames)
{
    return RunTime(frames, 2);
}

std::string SplitLine(int stage, long frames, long bestFrames, uint32_t *diffColor)
{
    std::string line = TextFill(TX_SPLIT, std::to_string(stage), RunTime(frames, 1));
    if (diffColor)
        *diffColor = kTextColor;
    if (bestFrames <= 0)
        return line;
    // The difference of the times as shown, so that it adds up with them.
    long d = frames * 10 / 60 - bestFrames * 10 / 60, a = d < 0 ? -d : d;
    const char *sign = d < 0 ? "\xE2\x88\x92" : d > 0 ? "+" : "\xC2\xB1"; // − + ±
    if (diffColor)
        *diffColor = d < 0 ? kAheadColor : d > 0 ? kBehindColor : kTextColor;
    char diff[40];
    if (a >= 600)
        std::snprintf(diff, sizeof diff, "%s%ld:%02ld.%ld", sign, a / 600, a / 10 % 60, a % 10);
    else
        std::snprintf(diff, sizeof diff, "%s%ld.%ld", sign, a / 10, a % 10);
    return line + "  " + diff;
}

// A stage's split, under the candles from the next stage's fade-in on.
static void ShowSplit(int s)
{
    uint32_t color;
    std::string line = SplitLine(s, stageFrames[s - 1], raced[s - 1], &color);
    std::string timePart = SplitLine(s, stageFrames[s - 1], 0, nullptr);
    int width = TextWidth(FACE_BODY, line.c_str()) + 20;
    Image img = Plate(width, TextLineHeight(FACE_BODY) + 12);
    int baseline = 6 + TextAscent(FACE_BODY) + 2;
    ComposeText(&img, FACE_BODY, timePart.c_str(), 10, baseline, kTextColor);
    if (line.size() > timePart.size())
        ComposeText(&img, FACE_BODY, line.c_str() + timePart.size(),
                    10 + TextWidth(FACE_BODY, timePart.c_str()), baseline, color);
    ReleaseSprite(split);
    split = MakeSprite(img);
    splitLeft = kSplitFrames;
    splitText = line;
}

static void FinishPlay()
{
    bool watched = watchingRun;
    bool best = !watched && (settings.bestFrames == 0 || playFrames < settings.bestFrames);
    if (best) {
        settings.bestFrames = playFrames;
        SettingsChanged();
        SettingsSave(); // the title is showing: a short write costs no play
    }
    std::string breathText =
        TextFill(breaths == 1 ? TX_ONE_BREATH : TX_BREATHS, std::to_string(breaths));
    std::vector<CardLine> lines = {
        {FACE_HEADING, 0xFFFFFF, TextOf(watched ? TX_BEST_RUN : TX_WELL_DONE)},
        {FACE_BODY, kTextColor, TextOf(TX_ALL_THREE)},
        {FACE_BODY, kTextColor, TextFill(TX_TIME_AND_FIRE, PlayTime(playFrames), breathText)},
    };
    // Each stage's time, and beneath them the best run's.
    std::string stages, bestStages;
    for (int s = 0; s < 3; s++) {
        stages += (s ? "  ·  " : "") + PlayTime(stageFrames[s]);
        bestStages += (s ? "  ·  " : "") + PlayTime(raced[s]);
    }
    lines.push_back({FACE_BODY, kTextColor, TextFill(TX_END_STAGES, stages)});
    if (raced[0] > 0)
        lines.push_back({FACE_BODY, kTextColor, TextFill(TX_END_BEST_RUN, bestStages)});
    if (!watched)
        lines.push_back({FACE_BODY, kHintColor,
                         TextFill(TX_BEST_TIME, PlayTime(settings.bestFrames)) +
                             (best ? TextOf(TX_NEW_BEST) : "")});
    lines.push_back({FACE_BODY, kKeyColor, TextOf(watched ? TX_WATCH_AGAIN : TX_PLAY_AGAIN)});
    ReleaseSprite(ending);
    ending = MakeSprite(Card(lines.data(), (int)lines.size(), 520));
    endingLeft = kEndingFrames;
    // Its foot where the card of four lines had it, clear of the title's prompt.
    endingTop = 188 + TextLineHeight(FACE_BODY) * (4 - ((int)lines.size() - 1));
}

static void FollowPlay(OverlayScene scene)
{
    bool stageNow = scenes.current == StageFrame;
    if (scene == OVERLAY_TITLE) {
        followed.title = true;
        if (stageNow) { // this frame's fade ended and set up stage 1
            playing = true;
            playFrames = 0;
            breaths = lastBreathing = 0;
            cardStage = 1;
            cardLeft = kCardFrames;
            cardLit = candles[0].lit + candles[1].lit > 0;
            endingLeft = splitLeft = 0;
            hintStage = 0; // the clock starts with the stage's first frame
            for (int s = 0; s < 3; s++) {
                stageFrames[s] = 0;
                raced[s] = watchingRun ? 0 : raceStages[s];
            }
            followed.started = true;
        } else {
            playing = false; // an Escape left the stage, or none was played
        }
        return;
    }
    if (playing) {
        playFrames++;
        if (stage.number >= 1 && stage.number <= 3)
            stageFrames[stage.number - 1]++;
        followed.stage = stage.number;
        if (fire.breathing && !lastBreathing)
            breaths++;
        lastBreathing = fire.breathing;
    }
    if (!stageNow) { // the stage drawing went back to the title: stage 3 is done
        if (playing) {
            FinishPlay();
            followed.finished = true;
            followed.frames = playFrames;
        }
        playing = false;
        cardLeft = splitLeft = 0;
        return;
    }
    if (stage.number != cardStage) { // the door led on
        if (playing && ready && cardStage >= 1 && cardStage < stage.number)
            ShowSplit(cardStage);
        cardStage = stage.number;
        cardLeft = kCardFrames;
    }
    // What is left to do, as the stage begins.
    int lit = candles[0].lit + candles[1].lit;
    if (cardLeft == kCardFrames)
        cardLit = lit > 0;
    // The compass's clock: a stage begun or a candle lit starts it again.
    if (stage.number != hintStage || lit > hintLit)
        hintFrames = 0;
    hintStage = stage.number;
    hintLit = lit;
    hintFrames++;
}

PlayFollowed OverlayTakeFollowed()
{
    PlayFollowed f = followed;
    followed = PlayFollowed();
    return f;
}

void OverlayRaceStages(const long stages[3])
{
    for (int s = 0; s < 3; s++)
        raceStages[s] = stages ? stages[s] : 0;
}

void OverlayWatching(bool watching, bool canWatch)
{
    watchingRun = watching;
    watchKey = canWatch;
}

bool OverlayCanWatch()
{
    return watchKey;
}

void OverlayAskToWatch()
{
    watchAsked = watchKey;
}

bool OverlayTakeWatchAsked()
{
    bool asked = watchAsked;
    watchAsked = false;
    return asked;
}

void OverlayAfresh(bool keepEnding)
{
    playing = holdNext = false;
    lastScene = OVERLAY_TITLE;
    cardStage = cardLeft = splitLeft = 0;
    breaths = lastBreathing = 0;
    hintStage = hintLit = 0;
    hintFrames = 0;
    if (!keepEnding)
        endingLeft = playFrames = 0;
}

// ---------------------------------------------------------------------------
// Drawing

// Full, then fading over the last frames.
static int LeftAlpha(int left)
{
    return left >= kFadeOutFrames ? 255 : 255 * left / kFadeOutFrames;
}

static void DrawVolume()
{
    if (volumeLeft <= 0)
        return;
    int alpha = LeftAlpha(volumeLeft);
    if (settings.muted) {
        DrawSprite(mutedPanel, 640 - mutedPanel.width - 10, 10, alpha);
        return;
    }
    int x = 640 - volumePanel.width - 10;
    DrawSprite(volumePanel, x, 10, alpha);
    int levels[2] = {settings.effects, settings.music};
    for (int i = 0; i < 2; i++) {
        int top = 10 + 10 + i * 22 + TextAscent(FACE_BODY) - 9;
        if (levels[i] > 0)
            DrawBox(x + 80, top, 104 * levels[i] / kVolumeSteps, 8,
                    (uint32_t)alpha << 24 | 0xFFC860);
    }
}

// The way to the nearest unlit candle, or to the door once both burn, as the screen shows
// it: 0 straight ahead (up on the screen), growing clockwise, in radians.
static float CompassAngle()
{
    Vec3 target = door.pos;
    float best = -1;
    for (const Candle &c : candles) {
        if (c.lit)
            continue;
        Vec3 at = MatrixGetTranslation(c.stand);
        float dx = at.x - dragon.pos.x, dz = at.z - dragon.pos.z, d = dx * dx + dz * dz;
        if (best < 0 || d < best) {
            best = d;
            target = at;
        }
    }
    float fx = camera.at.x - camera.eye.x, fz = camera.at.z - camera.eye.z;
    float dx = target.x - dragon.pos.x, dz = target.z - dragon.pos.z;
    // Along the view and to its right (x right, z ahead: the right of (fx, fz) is (fz, -fx)).
    float ahead = dx * fx + dz * fz, right = dx * fz - dz * fx;
    return std::atan2(right, ahead);
}

static bool CompassShown()
{
    return ready && cardsOn && settings.hints && scenes.current == StageFrame &&
           lastScene == OVERLAY_STAGE && hintFrames >= kHintFrames;
}

static void DrawHud(int alpha)
{
    if (settings.hud) {
        DrawSprite(hudPlate, 6, 6, alpha);
        DrawIcon(candles[0].lit ? ICON_CANDLE_LIT : ICON_CANDLE_OUT, 12, 10, alpha);
        DrawIcon(candles[1].lit ? ICON_CANDLE_LIT : ICON_CANDLE_OUT, 42, 10, alpha);
    }
    if (!CompassShown())
        return;
    int x = settings.hud ? 6 + hudPlate.width + 2 : 6;
    DrawSprite(compassPlate, x, 6, alpha);
    SourceRect r = IconRect(ICON_COMPASS);
    float half = (r.right - r.left) / 2.0f;
    device->SpriteSetTransform(MatrixTranslation(-half, -half, 0) *
                               MatrixRotationZ(CompassAngle()) *
                               MatrixTranslation(x + compassPlate.width / 2.0f, 30, 0));
    device->SpriteDraw(TextTexture(), r, (uint32_t)alpha << 24 | 0xFFFFFF);
}

void DrawOverlays(OverlayScene scene)
{
    if (holdNext) {
        holdNext = false;
        // The pause screen shows this picture; taken once, when the pause begins.
        if (held)
            device->ReleaseTexture(held);
        held = nullptr;
        if (device->ReadBackBuffer(&heldImage))
            held = device->CreateTexture(heldImage, 1024, 512, FILTER_NONE, 0);
    }
    FollowPlay(scene);
    OverlayScene now = scenes.current == StageFrame ? OVERLAY_STAGE : OVERLAY_TITLE;
    if (now != lastScene)
        helpShown = false; // the keys are asked for where they are wanted
    lastScene = now;
    if (saveLeft > 0 && --saveLeft == 0)
        SettingsSave();
    optionsLabelShown = false;
    if (!ready)
        return;

    // The game's fade takes the screens with it.
    int shown = 255 - (scenes.fadeAlpha < 0 ? 0 : scenes.fadeAlpha > 255 ? 255 : scenes.fadeAlpha);
    device->SpriteBegin();
    if (scene == OVERLAY_STAGE && scenes.current == StageFrame) {
        if (cardsOn)
            DrawHud(shown);
        // The stage's card moves down below a split shown under the candles.
        int cardTop = 64;
        if (cardsOn && splitLeft > 0) {
            int top = settings.hud ? 58 : 6;
            DrawSprite(split, 6, top, LeftAlpha(splitLeft) * shown / 255);
            splitLeft--;
            if (top + split.height + 6 > cardTop)
                cardTop = top + split.height + 6;
        }
        if (cardsOn && cardLeft > 0) {
            const Sprite &c = cards[cardStage - 1][cardLit];
            if (!helpShown)
                DrawSprite(c, (640 - c.width) / 2, cardTop, LeftAlpha(cardLeft));
            cardLeft--;
        }
        if (helpShown)
            DrawSprite(help, (640 - help.width) / 2, (480 - help.height) / 2, 255);
    } else if (scenes.current == TitleFrame) {
        bool endingShown = cardsOn && endingLeft > 0 && scenes.startRequested == 0;
        if (MenuShown() != MENU_NONE) {
            DrawMenu();
        } else if (endingShown) {
            DrawSprite(ending, (640 - ending.width) / 2, endingTop,
                       LeftAlpha(endingLeft) * shown / 255);
            endingLeft--;
        } else if (helpShown) {
            DrawSprite(help, (640 - help.width) / 2, (480 - help.height) / 2, shown);
        } else if (cardsOn) {
            const Sprite &keys = watchKey ? titleKeysWatch : titleKeys;
            int y = 480 - keys.height - 8;
            if (window->ControllerCount() > 0) {
                y -= titlePad.height + 4;
                DrawSprite(titlePad, (640 - titlePad.width) / 2, y + keys.height + 4, shown);
            }
            DrawSprite(keys, (640 - keys.width) / 2, y, shown);
            if (live && !watchingRun) {
                optionsX = (640 + keys.width) / 2 - optionsLabel.width;
                optionsY = y - optionsLabel.height - 4;
                DrawSprite(optionsLabel, optionsX, optionsY, shown);
                optionsLabelShown = shown == 255;
            }
        }
    }
    DrawVolume();
    if (volumeLeft > 0)
        volumeLeft--;
    device->SpriteEnd();
}

void DrawWatchCard(double share)
{
    device->BeginScene();
    device->Clear(0xFF000000, 1.0f);
    device->SpriteSetTransform(MatrixIdentity());
    device->SpriteBegin();
    if (ready) {
        int x = (640 - watchCard.width) / 2, y = (480 - watchCard.height) / 2;
        DrawSprite(watchCard, x, y, 255);
        int barTop = y + watchCard.height - 22, barWidth = watchCard.width - 80;
        double done = share < 0 ? 0 : share > 1 ? 1 : share;
        DrawBox(x + 40, barTop, barWidth, 8, 0xDC323232);
        DrawBox(x + 40, barTop, (int)(barWidth * done), 8, 0xFFFFC860);
    }
    device->SpriteEnd();
    device->EndScene();
    device->Present();
}

void DrawPausedFrame()
{
    device->BeginScene();
    device->Clear(0xFF000000, 1.0f);
    device->SpriteSetTransform(MatrixIdentity());
    device->SpriteBegin();
    if (held)
        device->SpriteDraw(held, {0, 0, 640, 480}, 0xFFFFFFFF);
    if (ready) {
        DrawBox(0, 0, 640, 480, 0x90000000);
        DrawMenu();
        // The keys as bound, beneath the menu.
        if (MenuShown() == MENU_PAUSE)
            DrawSprite(titleKeys, (640 - titleKeys.width) / 2, 480 - titleKeys.height - 12, 255);
        DrawVolume();
    }
    if (volumeLeft > 0)
        volumeLeft--;
    if (saveLeft > 0 && --saveLeft == 0)
        SettingsSave();
    device->SpriteEnd();
    device->EndScene();
    device->Present();
}

// ---------------------------------------------------------------------------
// Keys

static void Step(int *level, int by)
{
    *level += by;
    if (*level < 0)
        *level = 0;
    if (*level > kVolumeSteps)
        *level = kVolumeSteps;
}

void OverlaySettingsChanged(bool sound)
{
    if (sound) {
        SettingsApplyVolume();
        volumeLeft = kVolumeFrames;
    }
    SettingsChanged();
    saveLeft = kSaveDelay;
}

void OverlayKeys(bool paused, bool escape)
{
    int fx = KeysTakePresses(GAME_EFFECTS_UP) - KeysTakePresses(GAME_EFFECTS_DOWN);
    int music = KeysTakePresses(GAME_MUSIC_UP) - KeysTakePresses(GAME_MUSIC_DOWN);
    int mute = KeysTakePresses(GAME_MUTE);
    int hud = KeysTakePresses(GAME_HUD);
    int f1 = KeysTakePresses(GAME_HELP);
    int options = KeysTakePresses(GAME_OPTIONS);
    bool sound = false;
    if (fx || music) {
        Step(&settings.effects, fx);
        Step(&settings.music, music);
        settings.muted = 0; // a level is meant to be heard
        sound = true;
    }
    if (mute % 2) {
        settings.muted = !settings.muted;
        sound = true;
    }
    if (hud % 2)
        settings.hud = !settings.hud;
    if (sound || hud % 2)
        OverlaySettingsChanged(sound);
    if (f1 % 2)
        helpShown = !helpShown;
    if (paused)
        return; // the pause menu is the loop's
    // On the title: O, a controller's north button, or a click on the label opens Options.
    int cx = 0, cy = 0;
    bool onTitle = lastScene == OVERLAY_TITLE && scenes.startRequested == 0;
    if (MenuShown() == MENU_NONE) {
        bool clicked = KeysTakeClicks(&cx, &cy) > 0 && OnOptionsLabel(cx, cy);
        if (ready && live && onTitle && !watchingRun && (options > 0 || clicked)) {
            helpShown = false;
            MenuOpen(MENU_OPTIONS, false);
        }
        return;
    }
    if (!onTitle)
        MenuClose(); // Enter came before the menu (the start's fade runs)
    else
        MenuKeys(escape);
}

bool OverlayInStage()
{
    return lastScene == OVERLAY_STAGE;
}

bool OverlayTakesTap(int x, int y)
{
    return ready && (MenuShown() != MENU_NONE || OnOptionsLabel(x, y));
}

void OverlayHoldFrame()
{
    holdNext = true;
}

OverlayState OverlayNow()
{
    OverlayState s;
    bool stage = lastScene == OVERLAY_STAGE;
    s.cardStage = cardsOn && stage && cardLeft > 0 ? cardStage : 0;
    s.hud = ready && cardsOn && stage && settings.hud;
    s.help = ready && helpShown;
    s.ending = ready && cardsOn && !stage && endingLeft > 0 && scenes.startRequested == 0;
    s.titleKeys = ready && cardsOn && !stage && !s.ending && !helpShown && MenuShown() == MENU_NONE;
    s.compass = CompassShown();
    s.compassAngle = s.compass ? CompassAngle() : 0.0f;
    s.cardGoal = s.cardStage ? (cardLit ? TX_GOAL_SECOND : TX_GOAL_BOTH) : -1;
    s.menu = MenuShown();
    s.menuRow = MenuRow();
    s.menuWaiting = MenuWaiting();
    s.optionsLabel = optionsLabelShown;
    s.optionsX = optionsX + optionsLabel.width / 2;
    s.optionsY = optionsY + optionsLabel.height / 2;
    s.volume = ready && volumeLeft > 0;
    s.playFrames = playFrames;
    s.breaths = breaths;
    s.split = ready && cardsOn && stage && splitLeft > 0 ? splitText : std::string();
    return s;
}

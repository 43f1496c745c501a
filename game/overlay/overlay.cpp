// overlay.cpp -- the screens around the play, composed once and drawn as a few sprites
#include "overlay/overlay.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/image.h"
#include "core/math.h"
#include "core/printable.h"
#include "overlay/settings.h"
#include "overlay/text.h"
#include "platform/gfx.h"
#include "platform/keys.h"
#include "platform/window.h"
#include "shell/scene.h"
#include "shell/version.h"
#include "stage/breath.h"
#include "stage/candles.h"
#include "stage/setup.h"

// How long things stay, in frames at 60 a second.
static const int kCardFrames = 270;   // a stage's card: over the fade-in and a little after
static const int kEndingFrames = 600; // the ending card, unless Enter comes first
static const int kVolumeFrames = 120; // the volume after a change
static const int kSaveDelay = 90;     // a change is written once the keys rest this long
static const int kFadeOutFrames = 30; // cards fade out over their last half second
static const int kSplitFrames = 300;  // a stage's time, from the next stage's fade-in on

static const uint32_t kKeyColor = 0xFFD98A;    // key names
static const uint32_t kTextColor = 0xEEEAF6;   // everything else
static const uint32_t kHintColor = 0xFFB070;   // the stage's extra hint
static const uint32_t kAheadColor = 0x8CF08C;  // a stage faster than the best run's
static const uint32_t kBehindColor = 0xFF8C70; // slower
static const uint32_t kVersionColor = 0x9A94AE; // the release, on the keys panel

// The texts of the best run, its splits and watching it, in one place for translation.
static const struct {
    const char *stage;      // "Stage 1 0:31.4"
    const char *stages;     // the ending card: "Stages  0:23.66  ·  0:20.63  ·  0:45.36"
    const char *bestStages; // beneath them: the best run's
    const char *watchKey;   // the title's keys
    const char *watchHelp;  // the keys panel
    const char *bestRun;    // the ending card's heading after watching it
    const char *finding;    // while the frames before the run go by
    const char *watchEnter; // the ending card's last line after watching it
} kRunTexts = {
    "Stage",
    "Stages",
    "Best run",
    "watch your best run",
    "watch your best run (on the title)",
    "Your best run",
    "Finding where the run begins",
    "Enter plays · R watches it again",
};

struct Sprite {
    Texture *texture = nullptr;
    int width = 0, height = 0;
};

static bool ready;     // the letters and the screens are there
static bool cardsOn;   // the player's play, or --overlays
static bool helpShown; // F1
static bool escapeQuits = true;
static Sprite titleKeys, titleKeysWatch, titlePad, help, cards[3], pausedStage, pausedTitle,
    volumePanel, mutedPanel, hudPlate, ending, split, watchCard;

static OverlayScene lastScene = OVERLAY_TITLE;
static int cardStage, cardLeft;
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

// ---------------------------------------------------------------------------
// Composing

// At the picture's own size: every device the game runs on takes textures of any size
// (OpenGL 3.3, WebGL 2, Direct3D 9 on Windows 10 and 11), and powers of two held the
// panels in up to twice the memory.
static Sprite MakeSprite(const Image &img)
{
    Sprite s;
    s.width = img.width;
    s.height = img.height;
    s.texture = device->CreateTexture(img, img.width, img.height, FILTER_NONE, 0);
    return s;
}

static void ReleaseSprite(Sprite &s)
{
    if (s.texture && device)
        device->ReleaseTexture(s.texture);
    s = Sprite();
}

// A dark translucent plate with rounded corners and a thin warm rim. Only the band along
// the border needs the rounded box's distance; inside, every pixel is the same.
static Image Plate(int width, int height)
{
    Image img;
    img.width = width;
    img.height = height;
    img.rgba.resize((size_t)width * height * 4);
    const float r = 7.0f;
    const int band = 10; // wider than the corner's radius and the rim
    const uint8_t inside[4] = {14, 11, 26, (uint8_t)(255 * 0.66f)};
    for (int y = 0; y < height; y++) {
        bool edgeRow = y < band || y >= height - band;
        for (int x = 0; x < width; x++) {
            uint8_t *p = &img.rgba[((size_t)y * width + x) * 4];
            if (!edgeRow && x >= band && x < width - band) {
                std::memcpy(p, inside, 4);
                continue;
            }
            // Distance outside the rounded box, negative inside.
            float dx = std::fmax(std::fabs(x + 0.5f - width / 2.0f) - (width / 2.0f - r), 0.0f);
            float dy = std::fmax(std::fabs(y + 0.5f - height / 2.0f) - (height / 2.0f - r), 0.0f);
            float d = std::sqrt(dx * dx + dy * dy) - r;
            float cover = std::fmin(1.0f, std::fmax(0.0f, 0.5f - d));
            float rim = std::fmin(1.0f, std::fmax(0.0f, 1.0f - std::fabs(d + 1.5f)));
            float k = rim * 0.8f; // the rim's share of the colour
            p[0] = (uint8_t)(14 + k * (200 - 14));
            p[1] = (uint8_t)(11 + k * (160 - 11));
            p[2] = (uint8_t)(26 + k * (90 - 26));
            p[3] = (uint8_t)(255 * std::fmin(1.0f, cover * 0.66f + rim * cover * 0.3f));
        }
    }
    return img;
}

// Lines of "key, what it does" pairs, each line centred; a null key ends a line.
struct KeyPair {
    const char *key, *action;
};

static int PairsWidth(const KeyPair *p, int n)
{
    int w = 0;
    for (int i = 0; i < n; i++)
        w += (i ? 22 : 0) + TextWidth(FACE_BODY, p[i].key) + 7 + TextWidth(FACE_BODY, p[i].action);
    return w;
}

static Sprite KeyStrip(const KeyPair *pairs, int count, int width)
{
    int lineH = TextLineHeight(FACE_BODY), lines = 0;
    for (int i = 0; i < count; i++)
        lines += pairs[i].key == nullptr;
    Image img = Plate(width, lines * lineH + 12);
    int line = 0, start = 0;
    for (int i = 0; i < count; i++) {
        if (pairs[i].key)
            continue;
        int x = (width - PairsWidth(pairs + start, i - start)) / 2;
        int baseline = 6 + line * lineH + TextAscent(FACE_BODY) + 2;
        for (int k = start; k < i; k++) {
            ComposeText(&img, FACE_BODY, pairs[k].key, x, baseline, kKeyColor);
            x += TextWidth(FACE_BODY, pairs[k].key) + 7;
            ComposeText(&img, FACE_BODY, pairs[k].action, x, baseline, kTextColor);
            x += TextWidth(FACE_BODY, pairs[k].action) + 22;
        }
        line++;
        start = i + 1;
    }
    return MakeSprite(img);
}

// A card: a heading, then lines of text, each centred.
struct CardLine {
    int face;
    uint32_t rgb;
    std::string text;
};

static Image Card(const CardLine *lines, int count, int width)
{
    int height = 14;
    for (int i = 0; i < count; i++)
        height += TextLineHeight(lines[i].face);
    Image img = Plate(width, height);
    int y = 8;
    for (int i = 0; i < count; i++) {
        const CardLine &l = lines[i];
        int x = (width - TextWidth(l.face, l.text.c_str())) / 2;
        ComposeText(&img, l.face, l.text.c_str(), x, y + TextAscent(l.face) + 2, l.rgb);
        y += TextLineHeight(l.face);
    }
    return img;
}

// Every key, and the controller's, in three columns.
static Sprite HelpPanel()
{
    const struct {
        const char *key, *action, *pad;
    } rows[] = {
        {"← ↑ → ↓", "walk, the way the camera looks", "left stick or d-pad"},
        {"X", "jump; hold it to flutter", "A"},
        {"Z", "breathe fire", "B or X"},
        {"A  D", "turn the camera", "right stick"},
        {"W  S", "tilt the camera", "right stick"},
        {"Enter", "start on the title", "Start"},
        {"P", "pause and go on", "Start, in a stage"},
        {"H", "candles shown or hidden", ""},
        {"F1", "these keys", ""},
        {"−  +", "effects quieter, louder", ""},
        {"[  ]", "music quieter, louder", ""},
        {"M", "sound off and on", ""},
        {"R", kRunTexts.watchHelp, ""},
        {"Esc", escapeQuits ? "back to the title; there, quit" : "back to the title", "Back"},
    };
    const int width = 600, keyRight = 118, actionLeft = 132, padLeft = 408;
    int lineH = TextLineHeight(FACE_BODY);
    int count = (int)(sizeof rows / sizeof rows[0]);
    int top = 8 + TextLineHeight(FACE_HEADING);
    Image img = Plate(width, top + (count + 1) * lineH + 10);
    ComposeText(&img, FACE_HEADING, "Keys", (width - TextWidth(FACE_HEADING, "Keys")) / 2,
                8 + TextAscent(FACE_HEADING) + 2, 0xFFFFFF);
    // Which release this is, in the top-right corner, for a player's report.
    std::string version = std::string("Quillmoor ") + kGameVersion;
    ComposeText(&img, FACE_BODY, version.c_str(),
                width - 14 - TextWidth(FACE_BODY, version.c_str()), 8 + TextAscent(FACE_BODY) + 2,
                kVersionColor);
    int base = top + TextAscent(FACE_BODY);
    ComposeText(&img, FACE_BODY, "Keyboard", actionLeft, base, kHintColor);
    ComposeText(&img, FACE_BODY, "Controller", padLeft, base, kHintColor);
    for (int i = 0; i < count; i++) {
        int b = base + (i + 1) * lineH;
        ComposeText(&img, FACE_BODY, rows[i].key, keyRight - TextWidth(FACE_BODY, rows[i].key), b,
                    kKeyColor);
        ComposeText(&img, FACE_BODY, rows[i].action, actionLeft, b, kTextColor);
        ComposeText(&img, FACE_BODY, rows[i].pad, padLeft, b, kKeyColor);
    }
    return MakeSprite(img);
}

static void BuildScreens()
{
    const KeyPair keys[] = {
        {"← ↑ → ↓", "walk"},
        {"X", "jump, hold to flutter"},
        {"Z", "breathe fire"},
        {nullptr, nullptr},
        {"A D", "turn the camera"},
        {"W S", "tilt it"},
        {"P", "pause"},
        {"F1", "all keys"},
        {"Esc", escapeQuits ? "quit" : "title"},
        {nullptr, nullptr},
    };
    titleKeys = KeyStrip(keys, (int)(sizeof keys / sizeof keys[0]), 600);
    // With a run kept, one line more: how to watch it.
    KeyPair withWatch[sizeof keys / sizeof keys[0] + 2];
    int n = 0;
    for (const KeyPair &k : keys)
        withWatch[n++] = k;
    withWatch[n++] = {"R", kRunTexts.watchKey};
    withWatch[n++] = {nullptr, nullptr};
    titleKeysWatch = KeyStrip(withWatch, n, 600);
    static const KeyPair pad[] = {
        {"Controller:", "left stick walks, right stick looks"},
        {"A", "jump"},
        {"B/X", "fire"},
        {nullptr, nullptr},
    };
    titlePad = KeyStrip(pad, (int)(sizeof pad / sizeof pad[0]), 600);
    help = HelpPanel();

    static const char *const names[3] = {"The Hall of Candles", "The Terraces", "The Workshop"};
    for (int s = 0; s < 3; s++) {
        CardLine lines[4] = {
            {FACE_HEADING, 0xFFFFFF, "Stage " + std::to_string(s + 1) + " · " + names[s]},
            {FACE_BODY, kTextColor, "Light both candles to open the door"},
        };
        int n = 2;
        if (s == 0)
            lines[n++] = {FACE_BODY, kHintColor, "Z breathes fire · F1 shows every key"};
        if (s == 2)
            lines[n++] = {FACE_BODY, kHintColor, "Fire burns wood and rope"};
        cards[s] = MakeSprite(Card(lines, n, 460));
    }

    CardLine stagePause[] = {{FACE_HEADING, 0xFFFFFF, "Paused"},
                             {FACE_BODY, kTextColor, "P goes on · Esc goes back to the title"}};
    pausedStage = MakeSprite(Card(stagePause, 2, 360));
    CardLine titlePause[] = {
        {FACE_HEADING, 0xFFFFFF, "Paused"},
        {FACE_BODY, kTextColor, escapeQuits ? "P goes on · Esc quits" : "P goes on · Esc: title"}};
    pausedTitle = MakeSprite(Card(titlePause, 2, 360));

    // The volume: two labels beside empty tracks; the levels are drawn over them.
    Image vol = Plate(196, 58);
    for (int i = 0; i < 2; i++) {
        int baseline = 10 + i * 22 + TextAscent(FACE_BODY);
        ComposeText(&vol, FACE_BODY, i ? "Music" : "Effects", 10, baseline, kTextColor);
        for (int y = baseline - 9; y < baseline - 1; y++)
            for (int x = 80; x < 184; x++) {
                uint8_t *p = &vol.rgba[((size_t)y * vol.width + x) * 4];
                p[0] = p[1] = p[2] = 50;
                p[3] = 220;
            }
    }
    volumePanel = MakeSprite(vol);
    hudPlate = MakeSprite(Plate(66, 48));
    CardLine muted[] = {{FACE_BODY, kTextColor, "Sound off · M turns it on"}};
    mutedPanel = MakeSprite(Card(muted, 1, 240));
    CardLine finding[] = {{FACE_HEADING, 0xFFFFFF, kRunTexts.bestRun},
                          {FACE_BODY, kTextColor, kRunTexts.finding},
                          {FACE_BODY, kTextColor, ""}}; // the progress bar's room
    watchCard = MakeSprite(Card(finding, 3, 360));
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

bool OverlayStartUp(bool cards)
{
    OverlayShutDown();
    cardsOn = cards;
    std::string error;
    if (!TextLoad(kFontMetrics, kFontPicture, &error)) {
        if (!fontSaid)
            std::fprintf(stderr, "quillmoor: warning: %s; the game shows no keys, cards or HUD\n",
                         Printable(error).c_str());
        TextRelease();
        return false;
    }
    BuildScreens();
    ready = true;
    return true;
}

void OverlayShutDown()
{
    Sprite *all[] = {&titleKeys,  &titleKeysWatch, &titlePad,    &help,        &cards[0],
                     &cards[1],   &cards[2],       &pausedStage, &pausedTitle, &volumePanel,
                     &mutedPanel, &hudPlate,       &ending,      &split,       &watchCard};
    for (Sprite *s : all)
        ReleaseSprite(*s);
    if (held && device)
        device->ReleaseTexture(held);
    held = nullptr;
    heldImage = Image();
    TextRelease();
    ready = false;
    cardsOn = helpShown = playing = holdNext = false;
    lastScene = OVERLAY_TITLE;
    cardStage = cardLeft = endingLeft = volumeLeft = saveLeft = splitLeft = 0;
    splitText.clear();
    watchingRun = watchKey = watchAsked = false;
    followed = PlayFollowed();
    OverlayRaceStages(nullptr);
    playFrames = 0;
    breaths = lastBreathing = 0;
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
    std::string line =
        std::string(kRunTexts.stage) + " " + std::to_string(stage) + " " + RunTime(frames, 1);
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
    std::string breathText = std::to_string(breaths) + (breaths == 1 ? " breath" : " breaths");
    std::vector<CardLine> lines = {
        {FACE_HEADING, 0xFFFFFF, watched ? kRunTexts.bestRun : "Well done!"},
        {FACE_BODY, kTextColor, "The little dragon found its way through all three stages."},
        {FACE_BODY, kTextColor, "Time  " + PlayTime(playFrames) + "   ·   Fire  " + breathText},
    };
    // Each stage's time, and beneath them the best run's.
    std::string stages = kRunTexts.stages, bestStages = kRunTexts.bestStages;
    for (int s = 0; s < 3; s++) {
        stages += (s ? "  ·  " : "  ") + PlayTime(stageFrames[s]);
        bestStages += (s ? "  ·  " : "  ") + PlayTime(raced[s]);
    }
    lines.push_back({FACE_BODY, kTextColor, stages});
    if (raced[0] > 0)
        lines.push_back({FACE_BODY, kTextColor, bestStages});
    if (!watched)
        lines.push_back(
            {FACE_BODY, kHintColor,
             "Best time  " + PlayTime(settings.bestFrames) + (best ? "  —  a new best!" : "")});
    lines.push_back({FACE_BODY, kKeyColor, watched ? kRunTexts.watchEnter : "Enter plays again"});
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
            endingLeft = splitLeft = 0;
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
    if (!keepEnding)
        endingLeft = playFrames = 0;
}

// ---------------------------------------------------------------------------
// Drawing

static void DrawSprite(const Sprite &s, int x, int y, int alpha)
{
    if (!s.texture || alpha <= 0)
        return;
    device->SpriteSetTransform(MatrixTranslation((float)x, (float)y, 0));
    device->SpriteDraw(s.texture, {0, 0, s.width, s.height},
                       (uint32_t)(alpha > 255 ? 255 : alpha) << 24 | 0xFFFFFF);
}

static void DrawIcon(int icon, int x, int y, int alpha)
{
    SourceRect r = IconRect(icon);
    device->SpriteSetTransform(MatrixTranslation((float)x, (float)y, 0));
    device->SpriteDraw(TextTexture(), r, (uint32_t)alpha << 24 | 0xFFFFFF);
}

// A rectangle of one colour, from the middle of the white icon.
static void DrawBox(int x, int y, int w, int h, uint32_t argb)
{
    SourceRect r = IconRect(ICON_WHITE);
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    device->SpriteSetTransform(MatrixScaling((float)w, (float)h, 1) *
                               MatrixTranslation((float)x, (float)y, 0));
    device->SpriteDraw(TextTexture(), {cx, cy, cx + 1, cy + 1}, argb);
}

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

static void DrawHud(int alpha)
{
    DrawSprite(hudPlate, 6, 6, alpha);
    DrawIcon(candles[0].lit ? ICON_CANDLE_LIT : ICON_CANDLE_OUT, 12, 10, alpha);
    DrawIcon(candles[1].lit ? ICON_CANDLE_LIT : ICON_CANDLE_OUT, 42, 10, alpha);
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
    if (!ready)
        return;

    // The game's fade takes the screens with it.
    int shown = 255 - (scenes.fadeAlpha < 0 ? 0 : scenes.fadeAlpha > 255 ? 255 : scenes.fadeAlpha);
    device->SpriteBegin();
    if (scene == OVERLAY_STAGE && scenes.current == StageFrame) {
        if (cardsOn && settings.hud)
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
            const Sprite &c = cards[cardStage - 1];
            if (!helpShown)
                DrawSprite(c, (640 - c.width) / 2, cardTop, LeftAlpha(cardLeft));
            cardLeft--;
        }
        if (helpShown)
            DrawSprite(help, (640 - help.width) / 2, (480 - help.height) / 2, 255);
    } else if (scenes.current == TitleFrame) {
        bool endingShown = cardsOn && endingLeft > 0 && scenes.startRequested == 0;
        if (endingShown) {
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
        bool stage = lastScene == OVERLAY_STAGE;
        const Sprite &p = stage ? pausedStage : pausedTitle;
        int top = (480 - p.height - 6 - help.height) / 2;
        DrawSprite(p, (640 - p.width) / 2, top, 255);
        DrawSprite(help, (640 - help.width) / 2, top + p.height + 6, 255);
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

void OverlayKeys()
{
    int fx = KeysTakePresses(GAME_EFFECTS_UP) - KeysTakePresses(GAME_EFFECTS_DOWN);
    int music = KeysTakePresses(GAME_MUSIC_UP) - KeysTakePresses(GAME_MUSIC_DOWN);
    int mute = KeysTakePresses(GAME_MUTE);
    int hud = KeysTakePresses(GAME_HUD);
    int f1 = KeysTakePresses(GAME_HELP);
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
    if (sound) {
        SettingsApplyVolume();
        volumeLeft = kVolumeFrames;
    }
    if (hud % 2)
        settings.hud = !settings.hud;
    if (sound || hud % 2) {
        SettingsChanged();
        saveLeft = kSaveDelay;
    }
    if (f1 % 2)
        helpShown = !helpShown;
}

bool OverlayInStage()
{
    return lastScene == OVERLAY_STAGE;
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
    s.titleKeys = ready && cardsOn && !stage && !s.ending && !helpShown;
    s.volume = ready && volumeLeft > 0;
    s.playFrames = playFrames;
    s.breaths = breaths;
    s.split = ready && cardsOn && stage && splitLeft > 0 ? splitText : std::string();
    return s;
}

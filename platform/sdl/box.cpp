// box.cpp -- message boxes: a small window of our own, lettered with the system's fonts
//
// SDL's own box on X11 letters with the X server's core fonts, which on a fresh machine
// have no Japanese, and answers only to Return, Escape and the mouse. This one asks
// fontconfig for a font that has every character of the text, draws with stb_truetype,
// and answers to the mouse, a button's letter (Y, N, O), Tab and the arrow keys to move
// between the buttons, Enter or Space for the chosen one and Escape. Without such a font
// the question goes to SDL's box after all.
#include "platform/sdl/box.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <stb_truetype.h>
#include <string>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

struct Font {
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

struct Canvas {
    int w = 0, h = 0;
    std::vector<uint32_t> px; // 0xRRGGBB
};

// The box's layout, in pixels.
const int kMargin = 20, kIcon = 32, kTextPx = 17, kButtonPx = 15;
const int kButtonW = 86, kButtonH = 28, kButtonGap = 8, kPanelH = 52;
const uint32_t kBack = 0xFFFFFF, kPanel = 0xF0F0F0, kInk = 0x000000, kFace = 0xE1E1E1;
const uint32_t kEdge = 0xADADAD, kFocus = 0x0078D7, kPressed = 0xCCE4F7;

std::vector<uint32_t> Utf8ToCodepoints(const char *s)
{
    std::vector<uint32_t> out;
    const unsigned char *p = (const unsigned char *)s;
    while (*p) {
        uint32_t c = *p++;
        int more = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
        if (more)
            c &= 0x3F >> more;
        for (; more > 0 && (*p & 0xC0) == 0x80; more--)
            c = c << 6 | (*p++ & 0x3F);
        out.push_back(more ? 0xFFFD : c);
    }
    return out;
}

// A font of the kind named (fontconfig's syntax) with every character of `chars`.
bool FindFont(const char *kind, const std::vector<uint32_t> &chars, Font *font)
{
    if (!FcInit())
        return false;
    FcPattern *want = FcNameParse((const FcChar8 *)kind);
    FcCharSet *need = FcCharSetCreate();
    for (uint32_t c : chars)
        if (c > ' ')
            FcCharSetAddChar(need, c);
    FcPatternAddCharSet(want, FC_CHARSET, need);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result;
    FcPattern *match = FcFontMatch(nullptr, want, &result);
    std::string file;
    int index = 0;
    if (match) {
        FcChar8 *path;
        FcCharSet *has;
        if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
            FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
            FcCharSetIsSubset(need, has)) {
            file = (const char *)path;
            if (FcPatternGetInteger(match, FC_INDEX, 0, &index) != FcResultMatch)
                index = 0;
        }
        FcPatternDestroy(match);
    }
    FcCharSetDestroy(need);
    FcPatternDestroy(want);
    if (file.empty())
        return false;
    FILE *f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    unsigned char chunk[65536];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        font->data.insert(font->data.end(), chunk, chunk + n);
    std::fclose(f);
    int offset = font->data.empty() ? -1 : stbtt_GetFontOffsetForIndex(font->data.data(), index);
    return offset >= 0 && stbtt_InitFont(&font->info, font->data.data(), offset);
}

uint32_t Mix(uint32_t a, uint32_t b, float t) // a toward b by t
{
    uint32_t out = 0;
    for (int s = 0; s < 24; s += 8) {
        float ca = (a >> s) & 255, cb = (b >> s) & 255;
        out |= (uint32_t)std::lround(ca + (cb - ca) * t) << s;
    }
    return out;
}

void Fill(Canvas &c, int x0, int y0, int w, int h, uint32_t rgb)
{
    for (int y = std::max(0, y0); y < std::min(c.h, y0 + h); y++)
        for (int x = std::max(0, x0); x < std::min(c.w, x0 + w); x++)
            c.px[(size_t)y * c.w + x] = rgb;
}

void Frame(Canvas &c, int x, int y, int w, int h, int thick, uint32_t rgb)
{
    Fill(c, x, y, w, thick, rgb);
    Fill(c, x, y + h - thick, w, thick, rgb);
    Fill(c, x, y, thick, h, rgb);
    Fill(c, x + w - thick, y, thick, h, rgb);
}

float Scale(const Font &f, int px)
{
    return stbtt_ScaleForPixelHeight(&f.info, (float)px);
}

int TextWidth(const Font &f, int px, const std::vector<uint32_t> &text)
{
    float s = Scale(f, px), x = 0;
    for (size_t i = 0; i < text.size(); i++) {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&f.info, (int)text[i], &advance, &bearing);
        x += advance * s;
        if (i + 1 < text.size())
            x += s * stbtt_GetCodepointKernAdvance(&f.info, (int)text[i], (int)text[i + 1]);
    }
    return (int)std::ceil(x);
}

// Draws a line of text with its baseline at y.
void Text(Canvas &c, const Font &f, int px, int x0, int y, const std::vector<uint32_t> &text,
          uint32_t rgb)
{
    float s = Scale(f, px), x = (float)x0;
    std::vector<unsigned char> glyph;
    for (size_t i = 0; i < text.size(); i++) {
        int g = stbtt_FindGlyphIndex(&f.info, (int)text[i]);
        int gx0, gy0, gx1, gy1;
        float shift = x - std::floor(x);
        stbtt_GetGlyphBitmapBoxSubpixel(&f.info, g, s, s, shift, 0, &gx0, &gy0, &gx1, &gy1);
        int gw = gx1 - gx0, gh = gy1 - gy0;
        if (gw > 0 && gh > 0) {
            glyph.assign((size_t)gw * gh, 0);
            stbtt_MakeGlyphBitmapSubpixel(&f.info, glyph.data(), gw, gh, gw, s, s, shift, 0, g);
            for (int yy = 0; yy < gh; yy++)
                for (int xx = 0; xx < gw; xx++) {
                    int px_ = (int)std::floor(x) + gx0 + xx, py = y + gy0 + yy;
                    unsigned char a = glyph[(size_t)yy * gw + xx];
                    if (a && px_ >= 0 && py >= 0 && px_ < c.w && py < c.h) {
                        uint32_t &d = c.px[(size_t)py * c.w + px_];
                        d = Mix(d, rgb, a / 255.0f);
                    }
                }
        }
        int advance, bearing;
        stbtt_GetGlyphHMetrics(&f.info, g, &advance, &bearing);
        x += advance * s;
        if (i + 1 < text.size())
            x += s * stbtt_GetCodepointKernAdvance(&f.info, (int)text[i], (int)text[i + 1]);
    }
}

bool Covers(const Font &f, const std::vector<uint32_t> &text)
{
    for (uint32_t c : text)
        if (c > ' ' && !stbtt_FindGlyphIndex(&f.info, (int)c))
            return false;
    return true;
}

struct Box {
    bool question; // a blue question mark, or a red exclamation mark for an error
    // Latin lines and the buttons in a Latin sans-serif; a line it cannot letter, all in a
    // Japanese one (which has Latin too), so no line mixes two fonts.
    Font font, cjk;
    std::vector<const Font *> lineFont;
    std::vector<std::vector<uint32_t>> lines, labels;
    int buttons = 0, focus = 0, pressed = -1, lineH = 0, textTop = 0, ascent = 0;
    Canvas canvas;

    SDL_Rect Button(int i) const
    {
        int x = canvas.w - 12 - (buttons - i) * kButtonW - (buttons - 1 - i) * kButtonGap;
        return {x, canvas.h - kPanelH + (kPanelH - kButtonH) / 2, kButtonW, kButtonH};
    }

    void Layout()
    {
        ascent = 0;
        lineH = kTextPx + 5;
        for (const Font *f : {&font, &cjk}) {
            if (f->data.empty())
                continue;
            float s = Scale(*f, kTextPx);
            int a, d, gap;
            stbtt_GetFontVMetrics(&f->info, &a, &d, &gap);
            ascent = std::max(ascent, (int)std::lround(a * s));
            lineH = std::max(lineH, (int)std::lround((a - d + gap) * s));
        }
        int textW = 0;
        for (size_t i = 0; i < lines.size(); i++)
            textW = std::max(textW, TextWidth(*lineFont[i], kTextPx, lines[i]));
        int textH = (int)lines.size() * lineH;
        canvas.w = std::max({kMargin + kIcon + 14 + textW + 2 * kMargin,
                             buttons * (kButtonW + kButtonGap) + 24, 320});
        canvas.h = kMargin + std::max(kIcon, textH) + kMargin + kPanelH;
        textTop = kMargin + std::max(0, (kIcon - textH) / 2);
        canvas.px.assign((size_t)canvas.w * canvas.h, kBack);
    }

    void Draw()
    {
        Canvas &c = canvas;
        Fill(c, 0, 0, c.w, c.h, kBack);
        // The question mark in its circle.
        float r = kIcon / 2.0f, cx = kMargin + r, cy = kMargin + r;
        for (int y = kMargin; y < kMargin + kIcon; y++)
            for (int x = kMargin; x < kMargin + kIcon; x++) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                float cover = std::min(1.0f, std::max(0.0f, r - d + 0.5f));
                c.px[(size_t)y * c.w + x] =
                    Mix(c.px[(size_t)y * c.w + x], question ? 0x1F6FD0 : 0xC42B1C, cover);
            }
        std::vector<uint32_t> mark = {uint32_t(question ? '?' : '!')};
        Text(c, font, 24, (int)cx - TextWidth(font, 24, mark) / 2, (int)cy + 8, mark, 0xFFFFFF);
        for (size_t i = 0; i < lines.size(); i++)
            Text(c, *lineFont[i], kTextPx, kMargin + kIcon + 14, textTop + (int)i * lineH + ascent,
                 lines[i], kInk);
        Fill(c, 0, c.h - kPanelH, c.w, kPanelH, kPanel);
        for (int i = 0; i < buttons; i++) {
            SDL_Rect b = Button(i);
            Fill(c, b.x, b.y, b.w, b.h, i == pressed ? kPressed : kFace);
            Frame(c, b.x, b.y, b.w, b.h, i == focus ? 2 : 1, i == focus ? kFocus : kEdge);
            int tw = TextWidth(font, kButtonPx, labels[i]);
            Text(c, font, kButtonPx, b.x + (b.w - tw) / 2, b.y + b.h / 2 + kButtonPx * 3 / 10 + 1,
                 labels[i], kInk);
        }
    }

    int ButtonAt(SDL_Point p) const
    {
        int x = p.x, y = p.y;
        for (int i = 0; i < buttons; i++) {
            SDL_Rect b = Button(i);
            if (x >= b.x && y >= b.y && x < b.x + b.w && y < b.y + b.h)
                return i;
        }
        return -1;
    }
};

void Show(SDL_Window *w, const Canvas &c)
{
    SDL_Surface *screen = SDL_GetWindowSurface(w);
    if (!screen)
        return;
    SDL_Surface *src = SDL_CreateRGBSurfaceWithFormatFrom((void *)c.px.data(), c.w, c.h, 32,
                                                          c.w * 4, SDL_PIXELFORMAT_RGB888);
    if (src) {
        SDL_BlitSurface(src, nullptr, screen, nullptr);
        SDL_FreeSurface(src);
    }
    SDL_UpdateWindowSurface(w);
}

// Where the pointer is in the window, asked of the display: a click can come before SDL
// has seen the motion that brought the pointer there. The event's own place otherwise.
SDL_Point PointerIn(SDL_Window *w, int x, int y)
{
    int gx, gy, wx, wy;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(w, &wx, &wy);
    int ww, wh;
    SDL_GetWindowSize(w, &ww, &wh);
    if (gx - wx >= 0 && gy - wy >= 0 && gx - wx < ww && gy - wy < wh)
        return {gx - wx, gy - wy};
    return {x, y};
}

// The box's own loop; the answer, or `cancel` when the box is closed.
int Run(Box &box, const char *caption, int defaultButton, int cancel)
{
    box.Layout();
    SDL_Window *w = SDL_CreateWindow(caption, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     box.canvas.w, box.canvas.h, SDL_WINDOW_HIDDEN);
    if (!w)
        return -1;
    Uint32 id = SDL_GetWindowID(w);
    box.focus = defaultButton;
    box.Draw();
    SDL_ShowWindow(w);
    // Without a window manager nobody gives the box the keyboard: it takes it itself.
    SDL_RaiseWindow(w);
    SDL_SetWindowInputFocus(w);
    Show(w, box.canvas);
    int answer = -1;
    SDL_Scancode armedKey = SDL_SCANCODE_UNKNOWN; // a key answers when it is let go, so that
    int armed = -1;                               // it is no longer down when the game starts
    bool mouseDown = false;
    while (answer < 0) {
        SDL_Event e;
        if (!SDL_WaitEventTimeout(&e, 250))
            continue;
        bool redraw = false;
        switch (e.type) {
        case SDL_QUIT:
            answer = cancel;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID != id)
                break;
            if (e.window.event == SDL_WINDOWEVENT_CLOSE)
                answer = cancel;
            if (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                e.window.event == SDL_WINDOWEVENT_SHOWN)
                Show(w, box.canvas);
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat)
                break;
            SDL_Keycode k = e.key.keysym.sym;
            int n = box.buttons;
            if (k == SDLK_TAB)
                box.focus = (box.focus + ((e.key.keysym.mod & KMOD_SHIFT) ? n - 1 : 1)) % n;
            else if (k == SDLK_LEFT || k == SDLK_UP)
                box.focus = (box.focus + n - 1) % n;
            else if (k == SDLK_RIGHT || k == SDLK_DOWN)
                box.focus = (box.focus + 1) % n;
            else if (k == SDLK_RETURN || k == SDLK_KP_ENTER || k == SDLK_SPACE)
                armed = box.focus;
            else if (k == SDLK_ESCAPE)
                armed = cancel;
            else
                for (int i = 0; i < n; i++)
                    if (k < 128 && !box.labels[i].empty() &&
                        SDL_tolower((int)box.labels[i][0]) == (int)k)
                        armed = i;
            if (armed >= 0 && armedKey == SDL_SCANCODE_UNKNOWN) {
                armedKey = e.key.keysym.scancode;
                box.focus = armed;
                box.pressed = armed;
            }
            redraw = true;
            break;
        }
        case SDL_KEYUP:
            if (armedKey != SDL_SCANCODE_UNKNOWN && e.key.keysym.scancode == armedKey)
                answer = armed;
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT) {
                int b = box.ButtonAt(PointerIn(w, e.button.x, e.button.y));
                mouseDown = true;
                if (b >= 0)
                    box.focus = box.pressed = b;
                redraw = true;
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.windowID == id && e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                int b = box.ButtonAt(PointerIn(w, e.button.x, e.button.y));
                if (b >= 0 && b == box.pressed)
                    answer = b;
                mouseDown = false;
                box.pressed = armedKey != SDL_SCANCODE_UNKNOWN ? armed : -1;
                redraw = true;
            }
            break;
        }
        if (redraw && answer < 0) {
            box.Draw();
            Show(w, box.canvas);
        }
    }
    SDL_DestroyWindow(w);
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    return answer;
}

// SDL's box on X11 runs in a child process it forks. Should the game be killed while the
// box waits, that child would stay on screen: it is told to die with the thread that
// forked it.
volatile bool inSdlBox;

void DieWithParent()
{
    if (!inSdlBox)
        return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() == 1)
        _exit(1); // the parent is gone already
}

int ShowSdlBox(const SDL_MessageBoxData *box, int *answer)
{
    static bool hooked = pthread_atfork(nullptr, nullptr, DieWithParent) == 0;
    (void)hooked;
    inSdlBox = true;
    int result = SDL_ShowMessageBox(box, answer);
    inSdlBox = false;
    return result;
}

} // namespace

static int SdlBoxShown(bool question, const char *caption, const char *text,
                       const char *const *labels, int buttons, int defaultButton, int cancel);

int SdlBox(bool question, const char *caption, const char *text, const char *const *labels,
           int buttons, int defaultButton, int cancel)
{
    // SDL draws the box's window through a renderer of its own, whose OpenGL context
    // becomes the thread's current one: the game's is made current again afterwards, so
    // what the game releases after an error box goes to its own context.
    SDL_Window *glWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext glContext = SDL_GL_GetCurrentContext();
    int answer = SdlBoxShown(question, caption, text, labels, buttons, defaultButton, cancel);
    if (glWindow && glContext)
        SDL_GL_MakeCurrent(glWindow, glContext);
    return answer;
}

static int SdlBoxShown(bool question, const char *caption, const char *text,
                       const char *const *labels, int buttons, int defaultButton, int cancel)
{
    int answer = -1;
    Box box;
    box.question = question;
    box.buttons = buttons;
    std::string rest = text;
    for (size_t start = 0;;) {
        size_t end = rest.find('\n', start);
        box.lines.push_back(Utf8ToCodepoints(rest.substr(start, end - start).c_str()));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::vector<uint32_t> latin = {'?', '!'}, other;
    for (int i = 0; i < buttons; i++) {
        box.labels.push_back(Utf8ToCodepoints(labels[i]));
        latin.insert(latin.end(), box.labels.back().begin(), box.labels.back().end());
    }
    bool found = FindFont("sans-serif:lang=en", latin, &box.font);
    for (const std::vector<uint32_t> &l : box.lines) {
        bool inLatin = found && Covers(box.font, l);
        box.lineFont.push_back(inLatin ? &box.font : &box.cjk);
        if (!inLatin)
            other.insert(other.end(), l.begin(), l.end());
    }
    if (found && !other.empty())
        found = FindFont("sans-serif:lang=ja", other, &box.cjk);
    if (found) {
        answer = Run(box, caption, defaultButton, cancel);
    } else {
        // No font here has the text: SDL's own box, which may still show some of it.
        std::vector<SDL_MessageBoxButtonData> data;
        for (int i = 0; i < buttons; i++) {
            Uint32 flags = (i == defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0) |
                           (i == cancel ? SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT : 0);
            data.push_back({flags, i, labels[i]});
        }
        SDL_MessageBoxData box = {};
        box.flags = (question ? SDL_MESSAGEBOX_INFORMATION : SDL_MESSAGEBOX_ERROR) |
                    SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
        box.title = caption;
        box.message = text;
        box.numbuttons = buttons;
        box.buttons = data.data();
        if (ShowSdlBox(&box, &answer) != 0)
            answer = -1;
    }
    return answer;
}

// media_files_test.cpp -- the built textures, pictures and sounds: sizes, formats, looks, levels
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#include "assets/texture.h"
#include "core/wave_file.h"
#include "platform/gfx.h"
#include "platform/system.h"
#include "tests/temp_folder.h"
#include "tests/wave_open.h"

namespace {

// Measures the built textures, pictures and sounds and compares them with what the game needs of
// them. Load and LoadWave bring files in through the game's readers, while ReadFile gives the raw
// bytes for header checks and comparisons. Both loaders record a failure and still return an empty
// result, so tests that index into pixels or samples first assert a size. The tables of tiling
// textures and sounds are shared by several tests, and the last test runs the builder again and
// compares the files byte by byte.
const std::string gameDir = QM_GAME_DIR;

std::vector<unsigned char> ReadFile(const std::string &path)
{
    // A file that cannot be opened gives an empty vector and no error, so callers have to check
    // the size.
    std::ifstream f(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(f), {});
}

// Pictures come in through the game's own image reader.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Rows follow one another from y = 0 with four bytes a pixel. Nothing checks the range, so x
    // and y must lie inside the picture.
    const unsigned char *At(int x, int y) const { return &rgba[((size_t)y * width + x) * 4]; }
    float Luma(int x, int y) const
    {
        // The weights add up to 1, so the result runs from 0 to 255 like the channels. Alpha is
        // left out.
        const unsigned char *p = At(x, y);
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    }
};

Picture Load(const std::string &name)
{
    Picture pic;
    Image img;
    std::string why;
    bool ok = LoadImageFile((gameDir + "/Texture/" + name).c_str(), &img, &why);
    EXPECT_TRUE(ok) << name << ": " << why;
    // On failure the picture stays 0 by 0 with no pixels.
    if (ok) {
        pic.width = img.width;
        pic.height = img.height;
        pic.rgba.assign(img.rgba.begin(), img.rgba.end());
    }
    return pic;
}

// Reads a little-endian number of up to four bytes: 18 00 in hex gives 24. The caller makes sure
// that the bytes are there.
uint32_t Le(const std::vector<unsigned char> &b, size_t at, int bytes)
{
    uint32_t v = 0;
    for (int i = 0; i < bytes; i++)
        v |= (uint32_t)b[at + i] << (8 * i);
    return v;
}

// A name added here must be 256 by 256, join at its edges, show detail and come out the same from
// a second run of the builder.
const char *tilingTextures[] = {
    "stone_floor.png",    "stone_wall.png", "sand_floor.png", "sand_wall.png", "plank_floor.png",
    "timber_wall.png",    "iron_plate.png", "exit_dark.png",  "door.png",      "wood_box.png",
    "wood_box_burnt.png", "metal_box.png",  "fall_block.png", "rope.png",      "candlestand.png",
};

TEST(MediaTextures, EveryTextureHasItsSizeAndFormat)
{
    struct Case {
        const char *file;
        int width, height;
    } cases[] = {
        {"fire.bmp", 256, 256}, {"fire2.bmp", 256, 256},   {"fade.bmp", 256, 256},
        {"shade.bmp", 32, 32},  {"title.png", 1024, 1024}, {"PUSH ENTER.png", 512, 64},
    };
    for (const Case &c : cases) {
        Picture pic = Load(c.file);
        EXPECT_EQ(pic.width, c.width) << c.file;
        EXPECT_EQ(pic.height, c.height) << c.file;
        std::vector<unsigned char> raw = ReadFile(gameDir + "/Texture/" + c.file);
        // The two BMP headers take 14 + 40 bytes, and the fixed offsets read below all lie within
        // them.
        ASSERT_GT(raw.size(), 54u) << c.file;
        if (std::string(c.file).find(".bmp") != std::string::npos) {
            EXPECT_EQ(raw[0], 'B');
            EXPECT_EQ(raw[1], 'M');
            EXPECT_EQ(Le(raw, 28, 2), 24u) << c.file << ": bits per pixel";
            EXPECT_EQ(Le(raw, 30, 4), 0u) << c.file << ": uncompressed";
            EXPECT_EQ(Le(raw, 2, 4), raw.size()) << c.file << ": file size field";
        } else {
            EXPECT_EQ(raw[1], 'P');
            // In a PNG the colour type is byte 25: 8 bytes of signature, 8 of chunk length and
            // name, 4 each for width and height, 1 for the bit depth.
            EXPECT_EQ(raw[25], 6) << c.file << ": RGBA colour type";
        }
    }
    for (const char *file : tilingTextures) {
        Picture pic = Load(file);
        EXPECT_EQ(pic.width, 256) << file;
        EXPECT_EQ(pic.height, 256) << file;
    }
}

// The step across the wrap must look like any step inside the texture, or a seam shows.
TEST(MediaTextures, TilingTexturesJoinAtTheirEdgesAndCarryDetail)
{
    for (const char *file : tilingTextures) {
        Picture pic = Load(file);
        ASSERT_EQ(pic.width, 256) << file;
        // Mean difference in brightness between two whole columns; rowStep does the same for rows.
        auto colStep = [&](int a, int b) {
            double s = 0;
            for (int y = 0; y < 256; y++)
                s += std::fabs(pic.Luma(a, y) - pic.Luma(b, y));
            return s / 256;
        };
        auto rowStep = [&](int a, int b) {
            double s = 0;
            for (int x = 0; x < 256; x++)
                s += std::fabs(pic.Luma(x, a) - pic.Luma(x, b));
            return s / 256;
        };
        double insideX = 0, insideY = 0;
        // The roughest step inside the texture sets the measure, so a texture with hard lines of
        // its own may have an equally hard step at the wrap.
        for (int i = 0; i < 255; i++) {
            insideX = std::fmax(insideX, colStep(i, i + 1));
            insideY = std::fmax(insideY, rowStep(i, i + 1));
        }
        // If the largest inner step is 10, the seam may be up to 11.5. The added 1 leaves some
        // room for very smooth textures.
        EXPECT_LE(colStep(255, 0), insideX * 1.05 + 1.0) << file << ": seam left-right";
        EXPECT_LE(rowStep(255, 0), insideY * 1.05 + 1.0) << file << ": seam top-bottom";

        double sum = 0, sum2 = 0;
        for (int y = 0; y < 256; y++)
            for (int x = 0; x < 256; x++) {
                double l = pic.Luma(x, y);
                sum += l;
                sum2 += l * l;
            }
        // The spread comes from the mean of the squares less the square of the mean, over 256 *
        // 256 = 65536 pixels.
        double mean = sum / 65536, sd = std::sqrt(sum2 / 65536 - mean * mean);
        EXPECT_GT(sd, 6.0) << file << ": a flat texture";
        EXPECT_GT(mean, 8.0) << file;
    }
}

TEST(MediaTextures, TheThreeStagesLookDifferent)
{
    auto meanColor = [](const char *file) {
        Picture pic = Load(file);
        double c[3] = {0, 0, 0};
        for (size_t i = 0; i < pic.rgba.size(); i += 4)
            for (int k = 0; k < 3; k++)
                c[k] += pic.rgba[i + k];
        // A picture that failed to load has no pixels, so this gives 0 / 0, and the comparison
        // below fails as it should.
        for (double &v : c)
            v /= pic.rgba.size() / 4.0;
        return std::vector<double>(c, c + 3);
    };
    const char *floors[] = {"stone_floor.png", "sand_floor.png", "plank_floor.png"};
    const char *walls[] = {"stone_wall.png", "sand_wall.png", "timber_wall.png"};
    // Floors are compared with floors and walls with walls, three pairs in each set.
    for (const char **set : {floors, walls})
        for (int a = 0; a < 3; a++)
            for (int b = a + 1; b < 3; b++) {
                std::vector<double> ca = meanColor(set[a]), cb = meanColor(set[b]);
                double d = std::sqrt(std::pow(ca[0] - cb[0], 2) + std::pow(ca[1] - cb[1], 2) +
                                     std::pow(ca[2] - cb[2], 2));
                // The distance is taken between mean colours on the 0 to 255 scale, so a change of
                // pattern alone does not count.
                EXPECT_GT(d, 25.0) << set[a] << " and " << set[b];
            }
}

TEST(MediaPictures, TitlePictureFillsOnlyItsCornerAndShowsTheTitle)
{
    Picture pic = Load("title.png");
    ASSERT_EQ(pic.width, 1024);
    int outsideOpaque = 0, insideClear = 0, brightLetters = 0;
    // Wrong pixels are counted and tested once at the end; an expectation per pixel could print a
    // million failures.
    for (int y = 0; y < 1024; y++)
        for (int x = 0; x < 1024; x++) {
            // The picture is the top left 640 by 480 of the square texture. Inside it must be
            // fully opaque, outside fully transparent.
            bool inside = x < 640 && y < 480;
            unsigned a = pic.At(x, y)[3];
            if (inside && a != 255)
                insideClear++;
            if (!inside && a != 0)
                outsideOpaque++;
            if (inside && y < 150 && pic.Luma(x, y) > 200)
                brightLetters++;
        }
    EXPECT_EQ(outsideOpaque, 0);
    EXPECT_EQ(insideClear, 0);
    EXPECT_GT(brightLetters, 3000) << "the title is large and light";
}

TEST(MediaPictures, PushEnterIsLightLettersOutlinedInsideItsArea)
{
    Picture pic = Load("PUSH ENTER.png");
    ASSERT_EQ(pic.width, 512);
    int outside = 0, light = 0, dark = 0, clear = 0;
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 512; x++) {
            unsigned a = pic.At(x, y)[3];
            // The letters may use only the left 420 by 58 pixels; anything visible past that
            // counts as outside.
            if (x >= 420 || y >= 58) {
                outside += a != 0;
                continue;
            }
            // Half-transparent pixels and middle tones at the edges of the letters fall into none
            // of the three counts.
            if (a == 0)
                clear++;
            else if (a == 255 && pic.Luma(x, y) > 200)
                light++;
            else if (a > 200 && pic.Luma(x, y) < 60)
                dark++;
        }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(light, 2000);
    EXPECT_GT(dark, 1000);
    // A third of the area is 8120 pixels.
    EXPECT_GT(clear, 420 * 58 / 3) << "the space around the letters is transparent";
}

TEST(MediaPictures, FireAtlasesFadeFromBrightPuffToWispInsideTheirCells)
{
    // Counts the lit pixels in each row of a cell and keeps the largest count. The atlas has four
    // cells of 64 pixels to a row, so cell 5 starts at (64, 64).
    auto litWidth = [](const Picture &pic, int cell) {
        int ox = (cell % 4) * 64, oy = (cell / 4) * 64, widest = 0;
        for (int y = 0; y < 64; y++) {
            int n = 0;
            for (int x = 0; x < 64; x++)
                n += pic.Luma(ox + x, oy + y) > 40;
            widest = std::max(widest, n);
        }
        return widest;
    };
    for (const char *file : {"fire.bmp", "fire2.bmp"}) {
        Picture pic = Load(file);
        ASSERT_EQ(pic.width, 256) << file;
        double energy[16] = {};
        for (int cell = 0; cell < 16; cell++) {
            int ox = (cell % 4) * 64, oy = (cell / 4) * 64;
            double border = 0;
            for (int y = 0; y < 64; y++)
                for (int x = 0; x < 64; x++) {
                    float l = pic.Luma(ox + x, oy + y);
                    energy[cell] += l;
                    // The border is two pixels wide on each side: 0 and 1, 62 and 63.
                    if (x < 2 || y < 2 || x > 61 || y > 61)
                        border += l;
                }
            // filtering must not carry one cell's flame into the next
            EXPECT_EQ(border, 0.0) << file << " cell " << cell;
        }
        EXPECT_GT(energy[0], 3 * energy[15]) << file << ": young bright, old faint";
        EXPECT_GT(energy[15], 0.0) << file << ": the last cell still holds a wisp";
        // This asks for a mean brightness above 8 over the 64 by 64 pixels of the first cell.
        EXPECT_GT(energy[0], 64 * 64 * 8.0) << file;
    }
    EXPECT_LT(litWidth(Load("fire2.bmp"), 0), litWidth(Load("fire.bmp"), 0))
        << "the candle flame is slimmer than the breath";
}

TEST(MediaPictures, FadeIsBlackAndShadeIsADarkDiscOnTheKeyGrey)
{
    Picture fade = Load("fade.bmp");
    ASSERT_EQ(fade.width, 256);
    // Channels cannot be negative, so a sum of 0 means that all three are 0.
    for (size_t i = 0; i < fade.rgba.size(); i += 4)
        ASSERT_EQ(fade.rgba[i] + fade.rgba[i + 1] + fade.rgba[i + 2], 0);

    Picture shade = Load("shade.bmp");
    ASSERT_EQ(shade.width, 32);
    // Only the exact grey 1E 1E 1E is the key; one level off in a single channel is an ordinary
    // colour.
    auto isKey = [&](int x, int y) {
        const unsigned char *p = shade.At(x, y);
        return p[0] == 0x1E && p[1] == 0x1E && p[2] == 0x1E;
    };
    // The two rounds cover all four corners: 0 checks the top pair and 31 the bottom pair.
    for (int corner : {0, 31})
        EXPECT_TRUE(isKey(corner, corner) && isKey(31 - corner, corner));
    int disc = 0;
    for (int y = 0; y < 32; y++)
        for (int x = 0; x < 32; x++) {
            // Half a texel is added to measure from texel centres, which makes the disc symmetric
            // about the middle of the 32 by 32 picture.
            float d = std::hypot(x + 0.5f - 16, y + 0.5f - 16);
            if (d < 14.0f) {
                // a disc texel equal to the key would punch a hole in the shadow
                EXPECT_FALSE(isKey(x, y)) << x << "," << y;
                disc++;
            }
        }
    EXPECT_GT(disc, 500);
    EXPECT_LT(shade.Luma(16, 16), 10.0f) << "darkest in the middle";
    // The texel at (16, 3) is about 12.5 from the middle, so it still belongs to the disc, near
    // its rim.
    EXPECT_LT(shade.Luma(16, 16), shade.Luma(16, 3));
}

// --- sounds ---

struct Wave {
    int channels = 0, rate = 0, bits = 0, format = 0;
    std::vector<int16_t> samples;
    // Samples of the channels alternate, so 88200 of them in stereo at 44100 last one second. A
    // wave that was not loaded has no channels and gives 0.
    double Seconds() const { return channels ? samples.size() / (double)channels / rate : 0; }
};

// Sounds come in through the game's own WAV reader.
Wave LoadWave(const std::string &name)
{
    Wave w;
    WaveFile file;
    std::string path = gameDir + "/Sound/" + name;
    EXPECT_EQ(OpenWaveFile(file, path), WAVE_OK) << name;
    // Without a format there is nothing to read by, so the wave goes back empty, with 0 channels.
    if (!file.format)
        return w;
    w.format = file.format->formatTag;
    w.channels = file.format->channels;
    w.rate = (int)file.format->samplesPerSec;
    w.bits = file.format->bitsPerSample;
    std::vector<uint8_t> bytes(file.dataChunk.size);
    uint32_t got = 0;
    EXPECT_EQ(file.Read((uint32_t)bytes.size(), bytes.data(), &got), WAVE_OK) << name;
    EXPECT_EQ(got, bytes.size()) << name;
    // Two bytes make one sample, low byte first, and the cast restores the sign: FF FF becomes -1.
    // This holds for 16-bit files only; a leftover odd byte is dropped.
    for (uint32_t i = 0; i + 1 < got; i += 2)
        w.samples.push_back((int16_t)(bytes[i] | bytes[i + 1] << 8));
    return w;
}

// The loops flag decides whether a file is tested for a smooth join or for a quiet start and end.
struct SoundCase {
    const char *file;
    int channels;
    double minSeconds, maxSeconds;
    bool loops;
};

const SoundCase sounds[] = {
    {"TitleBGM.wav", 2, 30, 90, true},  {"StageBGM.wav", 2, 30, 90, true},
    {"Start.wav", 1, 0.5, 1.4, false},  {"fire.wav", 1, 0.3, 1.5, false},
    {"fire1.wav", 1, 1.5, 2.5, true},   {"Walk1.wav", 1, 0.05, 0.5, false},
    {"Walk2.wav", 1, 0.05, 0.5, false}, {"Door1.wav", 1, 4.5, 5.6, false},
    {"Door2.wav", 1, 0.3, 2.0, false},  {"bfall.wav", 1, 0.5, 2.5, false},
    {"jump01.wav", 1, 0.1, 0.6, false},
};

TEST(MediaSounds, EverySoundIsPcm16WithItsChannelsAndLength)
{
    for (const SoundCase &c : sounds) {
        Wave w = LoadWave(c.file);
        EXPECT_EQ(w.format, 1) << c.file;
        EXPECT_EQ(w.bits, 16) << c.file;
        EXPECT_EQ(w.channels, c.channels)
            << c.file << (c.channels == 1 ? ": positioned sounds are mono" : "");
        EXPECT_EQ(w.rate, 44100) << c.file;
        EXPECT_GE(w.Seconds(), c.minSeconds) << c.file;
        EXPECT_LE(w.Seconds(), c.maxSeconds) << c.file;
    }
}

TEST(MediaSounds, NothingClipsAndNothingIsSilent)
{
    for (const SoundCase &c : sounds) {
        Wave w = LoadWave(c.file);
        int peak = 0;
        for (int16_t s : w.samples)
            peak = std::max(peak, std::abs((int)s));
        // One dB below full scale is 32767 * 0.891 = 29204, and 30 dB below is 32767 * 0.0316 =
        // 1036. A file without samples has peak 0 and fails the lower limit.
        EXPECT_LE(peak, 29204) << c.file << ": above -1 dBFS";
        EXPECT_GE(peak, 1036) << c.file << ": below -30 dBFS";
    }
}

TEST(MediaSounds, LoopsJoinWithoutAClick)
{
    for (const SoundCase &c : sounds) {
        if (!c.loops)
            continue;
        Wave w = LoadWave(c.file);
        ASSERT_GT(w.samples.size(), 1000u) << c.file;
        size_t frames = w.samples.size() / w.channels;
        for (int ch = 0; ch < w.channels; ch++) {
            // Picks one channel out of the alternating samples, so that a step is never taken from
            // left to right.
            auto at = [&](size_t f) { return (int)w.samples[f * w.channels + ch]; };
            double local = 0;
            // Adds up 64 steps at the start and 64 at the end, hence the division by 128. The
            // check for 1000 samples above keeps these indices in range.
            for (size_t i = 0; i < 64; i++)
                local +=
                    std::abs(at(i + 1) - at(i)) + std::abs(at(frames - 1 - i) - at(frames - 2 - i));
            local /= 128;
            int seam = std::abs(at(0) - at(frames - 1));
            // The jump from the last frame to the first is held against the usual step nearby:
            // with a mean of 20 it may be 144. The 64 keeps a nearly silent join from failing over
            // tiny steps.
            EXPECT_LE(seam, 4 * local + 64) << c.file << " channel " << ch;
        }
    }
}

// A sound cut off while still loud, or starting on a jump, clicks.
TEST(MediaSounds, OneShotsStartAndEndQuietly)
{
    for (const SoundCase &c : sounds) {
        if (c.loops)
            continue;
        Wave w = LoadWave(c.file);
        // Also keeps the subtraction of 44 below from wrapping round.
        ASSERT_GT(w.samples.size(), 100u) << c.file;
        EXPECT_LE(std::abs((int)w.samples.front()), 1000) << c.file;
        int tail = 0;
        // At 44100 a second, 44 samples of a mono sound are one millisecond. The limit of 330 is
        // about a hundredth of full scale.
        for (size_t i = w.samples.size() - 44; i < w.samples.size(); i++)
            tail = std::max(tail, std::abs((int)w.samples[i]));
        EXPECT_LE(tail, 330) << c.file << ": still sounding in its last millisecond";
    }
}

// Compares neighbouring samples, so it fits mono sounds only. A pure tone crosses zero twice per
// cycle, so 500 Hz gives about 1000.
double CrossingsPerSecond(const Wave &w, double from, double to)
{
    // The end is cut to the length of the sound, and the rate is taken over what is left. The
    // start must lie before the end of the sound, as b - a is unsigned.
    size_t a = (size_t)(from * w.rate), b = std::min(w.samples.size(), (size_t)(to * w.rate));
    int n = 0;
    for (size_t i = a + 1; i < b; i++)
        n += (w.samples[i - 1] < 0) != (w.samples[i] < 0);
    return n / ((b - a) / (double)w.rate);
}

double RmsDb(const Wave &w, double from, double to)
{
    size_t a = (size_t)(from * w.rate), b = std::min(w.samples.size(), (size_t)(to * w.rate));
    double sum = 0;
    for (size_t i = a; i < b; i++)
        sum += (double)w.samples[i] * w.samples[i];
    // Gives the level relative to full scale, with 0 as the loudest. The tiny term keeps the
    // logarithm finite: pure silence comes out at -120.
    return 10 * std::log10(sum / (b - a) / (32768.0 * 32768.0) + 1e-12);
}

// Each effect fits its event: low thuds, a noisy roar, a chirp that rises, sounds that last.
TEST(MediaSounds, EffectsHaveTheirCharacter)
{
    // The crossing rate stands in for pitch and noisiness: low for a thud, high for a hiss.
    struct Band {
        const char *file;
        double from, to, minRate, maxRate; // zero crossings a second
    } bands[] = {
        {"Door2.wav", 0.0, 0.3, 50, 1000},   {"bfall.wav", 0.0, 0.5, 30, 1000},
        {"Walk1.wav", 0.0, 0.1, 50, 2500},   {"fire.wav", 0.05, 0.5, 3000, 20000},
        {"fire1.wav", 0.0, 2.0, 500, 15000}, // white noise crosses 22050 times a second
    };
    for (const Band &b : bands) {
        double r = CrossingsPerSecond(LoadWave(b.file), b.from, b.to);
        EXPECT_GE(r, b.minRate) << b.file;
        EXPECT_LE(r, b.maxRate) << b.file;
    }
    Wave jump = LoadWave("jump01.wav");
    // Compares a later stretch with the first 40 ms; the rate must be more than half as high
    // again.
    EXPECT_GT(CrossingsPerSecond(jump, 0.08, 0.15), 1.5 * CrossingsPerSecond(jump, 0.0, 0.04))
        << "the jump chirp rises";

    // the rumble lasts while the door rises; the crackle never drops out
    struct Steady {
        const char *file;
        double from, to, window, spreadDb;
    } steady[] = {{"Door1.wav", 0.5, 4.5, 0.5, 12}, {"fire1.wav", 0.0, 2.0, 0.25, 8}};
    for (const Steady &s : steady) {
        Wave w = LoadWave(s.file);
        // Both start beyond the levels RmsDb can give at the other end, so the first window
        // replaces them.
        double lo = 0, hi = -200;
        // Each of the two sounds is cut into eight windows. The 1e-9 keeps rounding in t from
        // losing the last one.
        for (double t = s.from; t + s.window <= s.to + 1e-9; t += s.window) {
            double db = RmsDb(w, t, t + s.window);
            lo = std::min(lo, db);
            hi = std::max(hi, db);
        }
        // The spread catches a drop-out in a single window, and the floor below it catches a sound
        // that is evenly too faint.
        EXPECT_LE(hi - lo, s.spreadDb) << s.file;
        EXPECT_GT(lo, -45.0) << s.file;
    }
    EXPECT_NE(ReadFile(gameDir + "/Sound/Walk1.wav"), ReadFile(gameDir + "/Sound/Walk2.wav"))
        << "the two strides sound different";
}

// A gap of silence inside a piece of music would be heard as a drop-out.
TEST(MediaSounds, MusicKeepsPlayingEverySecond)
{
    for (const char *file : {"TitleBGM.wav", "StageBGM.wav"}) {
        Wave w = LoadWave(file);
        ASSERT_EQ(w.channels, 2) << file;
        // Two channels make a second twice the rate in samples, which is why the channel count is
        // asserted first.
        size_t second = (size_t)w.rate * 2;
        // Only whole seconds are measured. The rest at the end, shorter than a second, is left
        // out.
        for (size_t start = 0; start + second <= w.samples.size(); start += second) {
            double sum = 0;
            for (size_t i = start; i < start + second; i++)
                sum += (double)w.samples[i] * w.samples[i];
            double rmsDb = 10 * std::log10(sum / second / (32768.0 * 32768.0) + 1e-12);
            EXPECT_GT(rmsDb, -40.0) << file << " at " << start / second << " s";
        }
    }
}

// The game plays a piece again only when it finds it stopped, a frame or so after its end:
// the piece must have faded out by then, or that pause cuts into a sound.
TEST(MediaSounds, MusicHasFadedOutAtItsLoopPoint)
{
    for (const char *file : {"TitleBGM.wav", "StageBGM.wav"}) {
        Wave w = LoadWave(file);
        ASSERT_EQ(w.channels, 2) << file;
        // The division comes first: 44100 / 40 gives 1102 frames, and times 2 it is 2204 samples,
        // so the tail begins on a whole stereo frame.
        size_t n = w.samples.size(), tail = (size_t)w.rate / 40 * 2; // the last 25 ms
        // The piece must be over a hundred tails long, so the faded end hardly weighs on the level
        // of the whole.
        ASSERT_GT(n, tail * 100) << file;
        auto db = [&](size_t from, size_t to) {
            double sum = 0;
            for (size_t i = from; i < to; i++)
                sum += (double)w.samples[i] * w.samples[i];
            return 10 * std::log10(sum / (to - from) / (32768.0 * 32768.0) + 1e-12);
        };
        // The limit follows the piece's own level: music at -20 dB overall must end below -60.
        EXPECT_LT(db(n - tail, n), db(0, n) - 40) << file;
    }
}

// The builder must give the same bytes on every run, also with its worker threads.
TEST(MediaBuilder, TwoRunsWriteTheSameBytes)
{
    // The builder writes the icons beside the game folder, so that is one level down.
    TempFolder scratch("qm_media_");
    ASSERT_FALSE(scratch.path.empty());
    std::string dir = scratch.path + "/game";
    // The quotes keep a path with spaces in one piece for the shell. Only the standard output is
    // thrown away, so error messages still show.
    std::string cmd = std::string("'") + QM_CONTENT_TOOL + "' '" + dir + "' > /dev/null";
    // Stops here if the builder reports failure, as there would be no complete set to compare.
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::vector<std::string> files;
    for (const char *f : tilingTextures)
        files.push_back(std::string("Texture/") + f);
    for (const char *f :
         {"fire.bmp", "fire2.bmp", "fade.bmp", "shade.bmp", "title.png", "PUSH ENTER.png"})
        files.push_back(std::string("Texture/") + f);
    for (const SoundCase &c : sounds)
        files.push_back(std::string("Sound/") + c.file);
    for (const std::string &f : files) {
        std::vector<unsigned char> a = ReadFile(gameDir + "/" + f), b = ReadFile(dir + "/" + f);
        // Two missing files would both read as empty and compare equal, so the built one must have
        // content.
        EXPECT_FALSE(a.empty()) << f;
        EXPECT_TRUE(a == b) << f << " differs between two runs";
    }
}

} // namespace

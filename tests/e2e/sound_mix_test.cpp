// sound_mix_test.cpp -- the full-game demo played with sound; its mix checked against the trace
//
// OpenAL Soft's wave driver writes what the game mixes to a file, in real time. The
// trace says in which frame each sound was played; saved frames give, by their file
// times, when each frame ended. The title music found at the start of the mix ties the
// two clocks together, and each sound found ties them again from there; the music,
// which covers the quieter sounds, is taken out
// piece by piece, and every other sound must be found in what is left where its frame
// puts it, by normalised cross-correlation with its own file. A headless run of the same
// demo says beforehand which frames play the sounds looked for: those frames are saved
// too, so that where they fell is measured, not guessed from frames around them that a
// loaded machine draws at an uneven pace.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "core/wave_file.h"
#include "tests/test_files.h"
#include "tests/wave_open.h"

namespace {

const int kRate = 22050;    // both sides are averaged down to this
const int kShotStep = 30;   // frames between saved frames
const long kFrames = 3300;  // past the first breaths of fire in stage 3
const double kSlack = 0.35; // seconds either side of where a sound should start
// A frame that sets up a stage is long, and the saved frames around it cannot tell
// where in it the music was started; the music is long and alone, so it is looked
// for wider.
const double kMusicSlack = 1.0;
// OpenAL Soft's wave driver writes the mix to a file, keeping time with the clock. On a
// loaded machine its thread can wait long enough for a sound started meanwhile to land
// early in the mix, so the game runs at a higher priority where it may (as root; else
// nice says so and runs it as it is).
const std::string kMixerConf = "[general]\ndrivers = wave\n[wave]\nfile = ";
const std::string kNice = "nice -n -10 ";

// The file's channels at 44.1 kHz, as floats in -1..1.
bool ReadChannels(const std::string &path, std::vector<std::vector<float>> *out, std::string *why)
{
    WaveFile w;
    if (OpenWaveFile(w, path) != WAVE_OK) {
        *why = w.error ? w.error : "cannot open";
        return false;
    }
    const WAVEFORMATEX &f = *w.format;
    bool isFloat =
        f.bitsPerSample == 32 && (f.formatTag == WAVE_FORMAT_IEEE_FLOAT || f.formatTag == 0xFFFE);
    bool isPcm16 =
        f.bitsPerSample == 16 && (f.formatTag == WAVE_FORMAT_PCM || f.formatTag == 0xFFFE);
    if (f.samplesPerSec != 44100 || !(isFloat || isPcm16) || f.channels < 1) {
        *why = "not 44.1 kHz 16-bit or float";
        return false;
    }
    std::vector<uint8_t> bytes(w.dataChunk.size);
    uint32_t got = 0;
    if (w.Read((uint32_t)bytes.size(), bytes.data(), &got) != WAVE_OK) {
        *why = "cannot read the samples";
        return false;
    }
    size_t step = f.channels * (f.bitsPerSample / 8), n = got / step;
    out->assign(f.channels, std::vector<float>(n));
    for (size_t i = 0; i < n; i++)
        for (int c = 0; c < f.channels; c++) {
            const uint8_t *p = &bytes[i * step + c * (f.bitsPerSample / 8)];
            float v;
            if (isFloat)
                std::memcpy(&v, p, 4);
            else
                v = (int16_t)(p[0] | p[1] << 8) / 32768.0f;
            (*out)[c][i] = v;
        }
    return true;
}

// The file as mono at kRate: channels averaged, sample pairs averaged.
bool ReadMono(const std::string &path, std::vector<float> *out, std::string *why)
{
    std::vector<std::vector<float>> ch;
    if (!ReadChannels(path, &ch, why))
        return false;
    out->assign(ch[0].size() / 2, 0.0f);
    for (size_t i = 0; i < out->size(); i++) {
        double sum = 0;
        for (const std::vector<float> &c : ch)
            sum += (double)c[2 * i] + c[2 * i + 1];
        (*out)[i] = (float)(sum / (2 * ch.size()));
    }
    return true;
}

struct Match {
    double score = 0, at = 0; // the best correlation and where (seconds) it starts
};

// The best normalised correlation of the first `seconds` of src with the mix, for
// starts between from and to (seconds).
Match BestMatch(const std::vector<float> &mix, const std::vector<float> &src, double seconds,
                double from, double to)
{
    size_t len = std::min(src.size(), (size_t)(seconds * kRate));
    double srcEnergy = 0;
    for (size_t i = 0; i < len; i++)
        srcEnergy += (double)src[i] * src[i];
    long a = std::max(0L, (long)(from * kRate)), b = (long)(to * kRate);
    b = std::min(b, (long)mix.size() - (long)len);
    Match best;
    if (srcEnergy <= 0)
        return best;
    double mixEnergy = 0;
    for (size_t i = 0; i < len && a + (long)i < (long)mix.size(); i++)
        mixEnergy += (double)mix[a + i] * mix[a + i];
    for (long lag = a; lag <= b; lag++) {
        if (lag > a) { // slide the window's energy along
            mixEnergy -= (double)mix[lag - 1] * mix[lag - 1];
            mixEnergy += (double)mix[lag + len - 1] * mix[lag + len - 1];
        }
        if (mixEnergy <= 1e-12)
            continue;
        double dot = 0;
        const float *m = &mix[lag];
        for (size_t i = 0; i < len; i++)
            dot += (double)m[i] * src[i];
        double score = dot / std::sqrt(mixEnergy * srcEnergy);
        if (score > best.score) {
            best.score = score;
            best.at = (double)lag / kRate;
        }
    }
    return best;
}

// Finds the sound near `near` (seconds), fits its level over `span` seconds and takes
// it out of the mix.
Match Subtract(std::vector<float> *mix, const std::vector<float> &src, double near, double span)
{
    Match m = BestMatch(*mix, src, 1.0, near - kMusicSlack, near + kMusicSlack);
    long start = std::lround(m.at * kRate);
    long n = std::min({(long)src.size(), (long)(span * kRate), (long)mix->size() - start});
    double num = 0, den = 0;
    for (long i = 0; i < n; i++) {
        num += (double)(*mix)[start + i] * src[i];
        den += (double)src[i] * src[i];
    }
    double gain = den > 0 ? num / den : 0;
    for (long i = 0; i < n; i++)
        (*mix)[start + i] -= (float)(gain * src[i]);
    return m;
}

struct SoundOp {
    long frame;
    std::string op, slot, arg; // arg: the first string argument, if any
};

// The frames in which each slot was played; "burst of fire" the first breath of each
// burst (breaths come every few frames and overlap; a burst's first one stands alone).
std::map<std::string, std::vector<long>> Plays(const std::vector<SoundOp> &ops)
{
    std::map<std::string, std::vector<long>> plays;
    std::vector<long> fire;
    for (const SoundOp &op : ops) {
        if (op.op != "Play")
            continue;
        plays[op.slot].push_back(op.frame);
        if (op.slot.rfind("sndFire[", 0) == 0)
            fire.push_back(op.frame);
    }
    for (size_t i = 0; i < fire.size(); i++)
        if (i == 0 || fire[i] - fire[i - 1] > 40)
            plays["burst of fire"].push_back(fire[i]);
    return plays;
}

struct Check {
    const char *what, *slot, *file;
    int nth;        // which play of that slot
    double seconds; // how much of the file to match
};
const Check checks[] = {
    {"start jingle", "sndStart", "Start", 0, 0.5},
    {"first footstep", "sndWalk2", "Walk2", 0, 0.24},
    {"second footstep", "sndWalk1", "Walk1", 0, 0.24},
    {"a later footstep", "sndWalk2", "Walk2", 5, 0.24},
    {"first burst of fire", "burst of fire", "fire", 0, 0.25},
};
const long kTitleFrame = 40; // on the title, where no footstep is
const long kBeforeFire = 60; // frames before the first breath of fire, where none is

// The sound operations of every frame, from the trace's "sounds".
std::vector<SoundOp> ReadSoundOps(const std::string &path)
{
    std::vector<SoundOp> ops;
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f)
        return ops;
    static char line[1 << 16];
    long frame = 0;
    while (std::fgets(line, sizeof line, f)) {
        frame++;
        const char *s = std::strstr(line, "\"sounds\":[");
        while (s && (s = std::strstr(s, "[\""))) {
            SoundOp op = {frame, "", "", ""};
            std::string *field[] = {&op.op, &op.slot, &op.arg};
            for (std::string *out : field) {
                if (*s == ',')
                    s++;
                if (*s != '"' && std::strncmp(s, "[\"", 2) != 0)
                    break;
                s += *s == '[' ? 2 : 1;
                out->assign(s, std::strcspn(s, "\""));
                s += out->size() + 1;
            }
            ops.push_back(op);
            s = std::strchr(s, ']');
        }
    }
    std::fclose(f);
    return ops;
}

double FileTime(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) != 0)
        return -1;
    return st.st_mtim.tv_sec + st.st_mtim.tv_nsec * 1e-9;
}

TEST(SoundMix, FullGameDemoMixHoldsEachSoundWhereTheTraceStartedIt)
{
#ifdef QM_E2E_SANITIZED
    GTEST_SKIP() << "a sanitized game's frames are too slow and uneven to place in a real-time mix";
#endif
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (DISPLAY is not set)";
    std::string demo = QM_SOURCE_DIR "/demos/full-game.demo";
    if (access(demo.c_str(), R_OK) != 0 || access(QM_GAME_DIR "/Sound/Start.wav", R_OK) != 0)
        GTEST_SKIP() << "no full-game demo or no content yet";

    TempFolder scratch("qm_mix_"); // QM_KEEP_TEST_FILES=1 keeps the mix, trace and frames
    ASSERT_FALSE(scratch.path.empty());
    std::string dir = scratch.path, conf = dir + "/alsoft.conf", wav = dir + "/mix.wav";
    std::string trace = dir + "/trace.jsonl";
    ASSERT_NO_FATAL_FAILURE(WriteFile(conf, kMixerConf + wav + "\n"));

    // The frames that play the sounds looked for, from the same demo played headless.
    std::string ahead = dir + "/headless.jsonl";
    std::string headless = "cd '" QM_GAME_DIR "' && '" QM_GAME_BINARY "' --headless --playdemo '" +
                           demo + "' --frames " + std::to_string(kFrames) + " --trace '" + ahead +
                           "' --trace-only stageNo >/dev/null 2>&1 </dev/null";
    ASSERT_EQ(std::system(headless.c_str()), 0) << headless;
    std::map<std::string, std::vector<long>> planned = Plays(ReadSoundOps(ahead));
    std::set<long> wanted = {1, kTitleFrame};
    for (long f = kShotStep; f <= kFrames; f += kShotStep)
        wanted.insert(f);
    // A sound starts in its frame's update, right after the frame before was shown and
    // before its own is drawn, which on a loaded machine takes long: so the frame
    // before is the one saved.
    for (long f : planned["sndBgm"])
        wanted.insert(f - 1);
    for (const Check &k : checks)
        if (planned[k.slot].size() > (size_t)k.nth)
            wanted.insert(planned[k.slot][k.nth] - 1);
    if (!planned["burst of fire"].empty())
        wanted.insert(planned["burst of fire"].front() - kBeforeFire - 1);
    std::vector<long> shotFrames;
    for (long f : wanted)
        if (f >= 1 && f <= kFrames)
            shotFrames.push_back(f);

    auto shot = [&dir](long frame) { return dir + "/f" + std::to_string(frame) + ".png"; };
    std::string cmd = "cd '" QM_GAME_DIR "' && ALSOFT_CONF='" + conf + "' " + kNice +
                      "'" QM_GAME_BINARY "' --window --playdemo '" + demo + "' --frames " +
                      std::to_string(kFrames) + " --trace '" + trace + "' --trace-only stageNo";
    for (long f : shotFrames)
        cmd += " --screenshot " + std::to_string(f) + ":" + shot(f);
    cmd += " >'" + dir + "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
    int raw = std::system(cmd.c_str());
    std::string err = ReadFile(dir + "/err.txt");
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 1 && err.find("OpenGL") != std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 here: " << err;
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the game failed: " << err;
    if (access(wav.c_str(), R_OK) != 0)
        GTEST_SKIP() << "this OpenAL has no wave driver: " << err;

    // When each saved frame ended, from its file time; frames between are interpolated
    // (the frames that play the sounds looked for are among the saved ones).
    std::vector<double> ends;
    for (long f : shotFrames) {
        double t = FileTime(shot(f));
        ASSERT_GT(t, 0) << "frame " << f << " was not saved";
        ends.push_back(t);
    }
    auto FrameTime = [&](long frame) { // seconds after frame 1
        size_t i = 1;
        while (i + 1 < shotFrames.size() && shotFrames[i] < frame)
            i++;
        double f0 = shotFrames[i - 1], f1 = shotFrames[i];
        return ends[i - 1] - ends[0] + (frame - f0) / (f1 - f0) * (ends[i] - ends[i - 1]);
    };

    std::vector<float> mix;
    std::string why;
    ASSERT_TRUE(ReadMono(wav, &mix, &why)) << wav << ": " << why;
    double mixSeconds = (double)mix.size() / kRate;
    ASSERT_GT(mixSeconds, FrameTime(kFrames) * 0.9) << "the mix is shorter than the run";

    std::map<std::string, std::vector<float>> sources;
    for (const char *name : {"TitleBGM", "Start", "Walk1", "Walk2", "fire"}) {
        std::string path = QM_GAME_DIR "/Sound/" + std::string(name) + ".wav";
        ASSERT_TRUE(ReadMono(path, &sources[name], &why)) << path << ": " << why;
    }
    std::vector<SoundOp> ops = ReadSoundOps(trace);
    std::map<std::string, std::vector<long>> plays = Plays(ops);
    // The game's own sounds come in the same frames (the music's repeats may not: they
    // follow the device's clock).
    for (const Check &k : checks)
        EXPECT_TRUE(plays[k.slot] == planned[k.slot]) << k.what << ": played in other frames";

    // The clocks tied: the title music starts in frame 1, in the first seconds of the mix.
    ASSERT_FALSE(plays["sndBgm"].empty());
    ASSERT_EQ(plays["sndBgm"][0], 1);
    Match title = BestMatch(mix, sources["TitleBGM"], 1.0, 0, 5);
    std::printf("title music (frame 1): best match %.2f at %.3f s\n", title.score, title.at);
    ASSERT_GT(title.score, 0.5) << "no title music in the first seconds of the mix";
    // Where a sound started in a frame falls in the mix, counted from the latest sound
    // found before it. Its frame began when the one before it had ended.
    std::map<long, double> found = {{1, title.at}};
    auto StartTime = [&](long frame) { return FrameTime(std::max(1L, frame - 1)); };
    auto MixTime = [&](long frame) {
        auto it = --found.upper_bound(frame);
        return it->second + StartTime(frame) - StartTime(it->first);
    };

    // The music covers the quieter sounds: each piece is found where it was started,
    // fitted and taken out, up to its next stop or start.
    std::string music;
    for (size_t i = 0; i < ops.size(); i++) {
        const SoundOp &op = ops[i];
        if (op.slot != "sndBgm")
            continue;
        if (op.op == "LoadSound")
            music = op.arg.substr(op.arg.rfind('/') + 1, op.arg.rfind('.') - op.arg.rfind('/') - 1);
        if (op.op != "Play")
            continue;
        long until = kFrames;
        for (size_t j = i + 1; j < ops.size(); j++)
            if (ops[j].slot == "sndBgm" && (ops[j].op == "Stop" || ops[j].op == "Play")) {
                until = ops[j].frame;
                break;
            }
        if (!sources.count(music)) {
            ASSERT_TRUE(ReadMono(QM_GAME_DIR "/Sound/" + music + ".wav", &sources[music], &why))
                << music << ": " << why;
        }
        double t = MixTime(op.frame), span = StartTime(until) - StartTime(op.frame);
        Match m = Subtract(&mix, sources[music], t, span);
        std::printf("%s (frame %ld): expected at %.3f s, best match %.2f at %.3f s\n",
                    music.c_str(), op.frame, t, m.score, m.at);
        EXPECT_GT(m.score, 0.5) << music << " is not in the mix at frame " << op.frame;
        if (m.score > 0.5)
            found[op.frame] = m.at;
    }

    for (const Check &k : checks) {
        ASSERT_GT(plays[k.slot].size(), (size_t)k.nth) << k.what << ": never played";
        long frame = plays[k.slot][k.nth];
        double t = MixTime(frame);
        Match m = BestMatch(mix, sources[k.file], k.seconds, t - kSlack, t + kSlack);
        std::printf("%s (frame %ld): expected at %.3f s, best match %.2f at %.3f s\n", k.what,
                    frame, t, m.score, m.at);
        EXPECT_GT(m.score, 0.5) << k.what << " is not in the mix at frame " << frame;
        if (m.score > 0.5)
            found[frame] = m.at;
    }

    // The same search where a sound was not played finds nothing like it.
    struct Absent {
        const char *what, *file;
        long frame;
        double seconds;
    } absent[] = {
        {"footsteps on the title", "Walk2", kTitleFrame, 0.24},
        {"breath of fire before the first", "fire", plays["burst of fire"].front() - kBeforeFire,
         0.25},
    };
    for (const Absent &k : absent) {
        double t = MixTime(k.frame);
        Match m = BestMatch(mix, sources[k.file], k.seconds, t - kSlack, t + kSlack);
        std::printf("%s (frame %ld): best match %.2f at %.3f s\n", k.what, k.frame, m.score, m.at);
        EXPECT_LT(m.score, 0.5) << k.what << " found in the mix";
    }
}

// Where src starts in the mix at 44.1 kHz, near `around` (samples): the best normalised
// correlation of its first n samples, on one channel.
long Refine(const std::vector<float> &mix, const std::vector<float> &src, long around, long radius,
            long n)
{
    long best = around;
    double bestScore = -2;
    for (long lag = std::max(0L, around - radius); lag <= around + radius; lag++) {
        if (lag + n > (long)mix.size() || n > (long)src.size())
            break;
        double dot = 0, e = 0, es = 0;
        for (long i = 0; i < n; i++) {
            dot += (double)mix[lag + i] * src[i];
            e += (double)mix[lag + i] * mix[lag + i];
            es += (double)src[i] * src[i];
        }
        double score = e > 0 && es > 0 ? dot / std::sqrt(e * es) : -1;
        if (score > bestScore)
            bestScore = score, best = lag;
    }
    return best;
}

// The least-squares gain of src in x from sample `at`, over n samples.
double Gain(const std::vector<float> &x, const std::vector<float> &src, long at, long n)
{
    double num = 0, den = 0;
    for (long i = 0; i < n && at + i < (long)x.size() && i < (long)src.size(); i++) {
        num += (double)x[at + i] * src[i];
        den += (double)src[i] * src[i];
    }
    return den > 0 ? num / den : 0;
}

double RmsDb(const std::vector<std::vector<float>> &ch, long from, long to)
{
    double sum = 0;
    long n = 0;
    for (const std::vector<float> &c : ch)
        for (long i = std::max(0L, from); i < to && i < (long)c.size(); i++, n++)
            sum += (double)c[i] * c[i];
    return 10 * std::log10(n ? sum / n + 1e-20 : 1e-20);
}

// The title left alone past the end of its music, then Enter. The music is restarted by the
// game's poll a frame or so after its end; that pause must not cut into a sound. The start
// jingle, a mono sound without position, plays at its full level on both channels, as the
// stereo music does.
TEST(SoundMix, TitleMusicEndsSoftlyBeforeItRepeatsAndTheJingleIsAtFullLevel)
{
#ifdef QM_E2E_SANITIZED
    GTEST_SKIP() << "a sanitized game's frames are too slow and uneven for a real-time mix";
#endif
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display (DISPLAY is not set)";
    if (access(QM_GAME_DIR "/Sound/TitleBGM.wav", R_OK) != 0)
        GTEST_SKIP() << "no content yet";
    std::string why;
    std::vector<std::vector<float>> music, jingle;
    ASSERT_TRUE(ReadChannels(QM_GAME_DIR "/Sound/TitleBGM.wav", &music, &why)) << why;
    ASSERT_TRUE(ReadChannels(QM_GAME_DIR "/Sound/Start.wav", &jingle, &why)) << why;
    ASSERT_EQ(music.size(), 2u);
    ASSERT_EQ(jingle.size(), 1u);
    const long rate = 44100, musicLen = (long)music[0].size();

    TempFolder scratch("qm_mix_"); // QM_KEEP_TEST_FILES=1 keeps the mix, trace and frames
    ASSERT_FALSE(scratch.path.empty());
    std::string dir = scratch.path, conf = dir + "/alsoft.conf", wav = dir + "/mix.wav";
    std::string demo = dir + "/title.demo";
    ASSERT_NO_FATAL_FAILURE(WriteFile(conf, kMixerConf + wav + "\n"));
    long waitFrames = musicLen * 60 / rate + 80; // over a second past the music's end
    ASSERT_NO_FATAL_FAILURE(WriteFile(demo, std::to_string(waitFrames) + "\n1 RETURN\n100\n"));
    std::string cmd = "cd '" QM_GAME_DIR "' && ALSOFT_CONF='" + conf + "' " + kNice +
                      "'" QM_GAME_BINARY "' --window --playdemo '" + demo + "' >'" + dir +
                      "/out.txt' 2>'" + dir + "/err.txt' </dev/null";
    int raw = std::system(cmd.c_str());
    std::string err = ReadFile(dir + "/err.txt");
    if (WIFEXITED(raw) && WEXITSTATUS(raw) == 1 && err.find("OpenGL") != std::string::npos)
        GTEST_SKIP() << "no OpenGL 3.3 here: " << err;
    ASSERT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << "the game failed: " << err;
    if (access(wav.c_str(), R_OK) != 0)
        GTEST_SKIP() << "this OpenAL has no wave driver: " << err;

    std::vector<std::vector<float>> mix;
    ASSERT_TRUE(ReadChannels(wav, &mix, &why)) << wav << ": " << why;
    ASSERT_EQ(mix.size(), 2u);
    std::vector<float> mixMono, musicMono;
    ASSERT_TRUE(ReadMono(wav, &mixMono, &why));
    ASSERT_TRUE(ReadMono(QM_GAME_DIR "/Sound/TitleBGM.wav", &musicMono, &why));
    ASSERT_GT((long)mix[0].size(), musicLen + 2 * rate) << "the mix is shorter than the run";

    // The first play, in the first seconds, and its repeat about one length later.
    Match first = BestMatch(mixMono, musicMono, 1.0, 0, 5);
    ASSERT_GT(first.score, 0.9) << "no title music at the start of the mix";
    long start1 = Refine(mix[0], music[0], std::lround(first.at * rate), 4, rate);
    double end1 = (start1 + musicLen) / (double)rate;
    Match again = BestMatch(mixMono, musicMono, 1.0, end1 - 0.2, end1 + 1.0);
    ASSERT_GT(again.score, 0.9) << "the title music did not repeat";
    long start2 = Refine(mix[0], music[0], std::lround(again.at * rate), 4, rate);
    long end = start1 + musicLen;
    std::printf("title music at %.3f s, again at %.3f s: a pause of %.1f ms\n",
                start1 / (double)rate, start2 / (double)rate, (start2 - end) * 1000.0 / rate);
    EXPECT_GE(start2, end) << "the repeat began before the end";

    for (int ch = 0; ch < 2; ch++)
        EXPECT_NEAR(Gain(mix[ch], music[ch], start1, 10 * rate), 1.0, 0.03)
            << "music level, channel " << ch;
    // Into the pause the music has faded far below its level.
    double level = RmsDb(mix, start1, end);
    double last = RmsDb(mix, end - rate / 40, end);
    std::printf("music %.1f dB, its last 25 ms %.1f dB\n", level, last);
    EXPECT_LT(last, level - 30) << "the music is still loud when it stops for the repeat";

    // Without the music, what is left is the jingle.
    std::vector<std::vector<float>> rest = mix;
    for (int ch = 0; ch < 2; ch++)
        for (long st : {start1, start2})
            for (long i = 0; i < musicLen && st + i < (long)rest[ch].size(); i++)
                rest[ch][st + i] -= music[ch][i];
    std::vector<float> restMono(rest[0].size() / 2), jingleMono(jingle[0].size() / 2);
    for (size_t i = 0; i < restMono.size(); i++)
        restMono[i] =
            (rest[0][2 * i] + rest[0][2 * i + 1] + rest[1][2 * i] + rest[1][2 * i + 1]) / 4;
    for (size_t i = 0; i < jingleMono.size(); i++)
        jingleMono[i] = (jingle[0][2 * i] + jingle[0][2 * i + 1]) / 2;
    Match j = BestMatch(restMono, jingleMono, 0.5, end1, (double)restMono.size() / kRate);
    ASSERT_GT(j.score, 0.9) << "no start jingle in the mix";
    long js = Refine(rest[0], jingle[0], std::lround(j.at * rate), 4, rate / 2);
    for (int ch = 0; ch < 2; ch++) {
        double g = Gain(rest[ch], jingle[0], js, (long)jingle[0].size());
        std::printf("start jingle at %.3f s, channel %d at %.3f of its level\n", js / (double)rate,
                    ch, g);
        EXPECT_NEAR(g, 1.0, 0.03) << "start jingle level, channel " << ch;
    }
}

} // namespace

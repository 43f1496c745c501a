// sounds.cpp -- the sound effects (all mono, 16-bit), and the music by music.cpp
#include <cmath>
#include <vector>

#include "builder/content.h"
#include "builder/media.h"
#include "builder/rng.h"
#include "builder/synth.h"
#include "builder/tasks.h"
#include "builder/wav_writer.h"

typedef std::vector<float> Mono;

static Mono Silence(float seconds)
{
    return Mono((size_t)(seconds * RATE), 0.0f);
}

static void AddAt(Mono &m, long i, float v)
{
    if (i >= 0 && i < (long)m.size())
        m[i] += v;
}

// A struck piece of metal: a few inharmonic partials dying away.
static void AddClank(Mono &m, float start, float base, float vel, float tau)
{
    static const float ratios[] = {1.0f, 2.76f, 5.40f, 8.93f};
    long s0 = (long)(start * RATE);
    for (int k = 0; k < 4; k++)
        for (int i = 0; i < (int)(tau * 6.0f * RATE); i++) {
            float ts = (float)i / RATE;
            AddAt(m, s0 + i,
                  vel / (k + 1.0f) * Sine(base * ratios[k] * ts) *
                      ExpDecay(ts, tau / (1.0f + 0.6f * k)) * std::fmin(1.0f, ts / 0.0005f));
        }
}

// A dull blow: a sine falling in pitch, with a puff of low noise.
static void AddThud(Mono &m, float start, float fHigh, float fLow, float vel, float tau,
                    uint32_t seed)
{
    long s0 = (long)(start * RATE);
    double phase = 0.0;
    uint32_t ns = seed;
    OnePole lp;
    float coef = OnePoleCoef(500.0f);
    for (int i = 0; i < (int)(tau * 7.0f * RATE); i++) {
        float ts = (float)i / RATE;
        phase += (fLow + (fHigh - fLow) * ExpDecay(ts, tau * 0.3f)) / RATE;
        float body = Sine(phase) * ExpDecay(ts, tau);
        float puff = LowPass(lp, Noise(ns), coef) * 2.5f * ExpDecay(ts, tau * 0.35f);
        AddAt(m, s0 + i, vel * (body + puff) * std::fmin(1.0f, ts / 0.001f));
    }
}

// Little grains of grit or pebbles, a burst of band-passed noise each.
static void AddGrit(Mono &m, float start, float hz, float vel, float tau, uint32_t seed,
                    float q = 3.0f)
{
    long s0 = (long)(start * RATE);
    uint32_t ns = seed;
    Svf f;
    for (int i = 0; i < (int)(tau * 6.0f * RATE); i++) {
        float ts = (float)i / RATE;
        float bp;
        SvfStep(f, Noise(ns), hz, q, nullptr, &bp, nullptr);
        AddAt(m, s0 + i, vel * bp * ExpDecay(ts, tau));
    }
}

static bool Save(const std::string &path, Mono m, float peakDb)
{
    NormalizePeak(m, peakDb);
    return WriteWav(path, m, 1, RATE);
}

// The breath: a roaring whoosh that swells and dies, with a few crackles.
static Mono FireBreath()
{
    Mono m = Silence(0.85f);
    uint32_t ns = 601;
    Svf band, low;
    for (size_t i = 0; i < m.size(); i++) {
        float ts = (float)i / RATE;
        float sweep = 500.0f + 1500.0f * std::sin(std::fmin(1.0f, ts / 0.7f) * (float)M_PI);
        float n = Noise(ns);
        float bp, lp;
        SvfStep(band, n, sweep, 0.9f, nullptr, &bp, nullptr);
        SvfStep(low, n, 180.0f, 0.7f, &lp, nullptr, nullptr);
        float env = SmoothStep01(ts / 0.06f) * ExpDecay(ts - 0.12f, 0.22f);
        if (ts < 0.12f)
            env = SmoothStep01(ts / 0.06f);
        float flutter = 0.8f + 0.2f * Sine(23.0 * ts) * Sine(7.0 * ts + 0.3);
        m[i] = (bp * 0.8f + lp * 1.6f) * env * flutter;
    }
    uint32_t cs = 602;
    for (int k = 0; k < 10; k++)
        AddGrit(m, RandomRange(cs, 0.05f, 0.6f), RandomRange(cs, 1500, 4000), 0.3f, 0.004f,
                603 + k);
    // end in silence
    for (size_t i = m.size() - 2000; i < m.size(); i++)
        m[i] *= (m.size() - i) / 2000.0f;
    return m;
}

// The candle: a soft flutter of flame with little crackles; exactly periodic over 2 s, so it
// repeats without a seam.
static Mono CandleCrackle()
{
    const int n = 2 * RATE;
    Mono noise(n);
    uint32_t ns = 611;
    for (int i = 0; i < n; i++)
        noise[i] = Noise(ns);
    Mono m(n, 0.0f);
    Svf body, hiss;
    OnePole lp;
    float coef = OnePoleCoef(90.0f);
    // two passes: the filters are warm when the kept pass begins, so its end meets its start
    for (int pass = 0; pass < 2; pass++)
        for (int i = 0; i < n; i++) {
            float low, high;
            SvfStep(body, noise[i], 420.0f, 0.6f, &low, nullptr, nullptr);
            SvfStep(hiss, noise[(i * 13) % n], 2500.0f, 0.7f, nullptr, nullptr, &high);
            float rumble = LowPass(lp, noise[(i * 7) % n], coef);
            float ts = (float)i / RATE;
            // flicker made of whole cycles over the loop
            float flicker = 0.7f + 0.15f * Sine(1.5 * ts) + 0.1f * Sine(3.5 * ts + 0.2) +
                            0.05f * Sine(9.5 * ts + 0.7);
            if (pass == 1)
                m[i] = (low * 0.5f + rumble * 1.5f + high * 0.04f) * flicker;
        }
    // crackles: sharp little bursts, mostly faint, now and then a loud pop, some doubled;
    // they wrap round the loop
    uint32_t cs = 612;
    for (int k = 0; k < 45; k++) {
        long s0 = (long)(RandomRange(cs, 0.0f, 2.0f) * RATE);
        float vel = 0.1f + 0.9f * std::pow(RandomUnit(cs), 3.0f);
        int bursts = RandomUnit(cs) < 0.2f ? 2 : 1;
        for (int burst = 0; burst < bursts; burst++) {
            float tau = RandomRange(cs, 0.0004f, 0.0015f);
            long at = s0 + (long)(burst * RandomRange(cs, 0.002f, 0.006f) * RATE);
            float prev = 0.0f;
            for (int i = 0; i < (int)(0.01f * RATE); i++) {
                float x = Noise(cs), hp = x - prev; // a first difference: bright, no thump
                prev = x;
                m[(at + i) % n] +=
                    hp * vel * ExpDecay((float)i / RATE, tau) * (burst ? 0.6f : 1.0f);
            }
        }
    }
    return m;
}

// A footstep on stone: a soft heel thud and the scuff of the sole.
static Mono Footstep(float pitch, uint32_t seed)
{
    Mono m = Silence(0.24f);
    // a padded foot: a soft low pat, then the sole's scuff spread wide over the stone
    AddThud(m, 0.0f, 150.0f * pitch, 80.0f * pitch, 0.7f, 0.03f, seed);
    AddGrit(m, 0.006f, 2600.0f * pitch, 0.3f, 0.02f, seed + 1, 0.7f);
    AddGrit(m, 0.025f, 1600.0f * pitch, 0.18f, 0.035f, seed + 2, 0.8f);
    return m;
}

// The door starts to rise: a clunk of the latch, then a long grinding rumble with the rattle
// of the chain, fading as the door reaches the top (about 5.3 s later the stop is heard).
static Mono DoorRumble()
{
    Mono m = Silence(5.4f);
    AddThud(m, 0.0f, 120.0f, 60.0f, 0.9f, 0.08f, 621);
    AddClank(m, 0.01f, 310.0f, 0.35f, 0.12f);
    uint32_t ns = 622;
    Svf grind, scrape;
    OnePole rough;
    float roughCoef = OnePoleCoef(6.0f);
    for (size_t i = 0; i < m.size(); i++) {
        float ts = (float)i / RATE;
        float n = Noise(ns);
        float low, bp;
        SvfStep(grind, n, 95.0f, 0.8f, &low, nullptr, nullptr);
        SvfStep(scrape, n, 420.0f + 60.0f * Sine(0.7 * ts), 2.5f, nullptr, &bp, nullptr);
        // uneven grinding: a slow random swell
        float r = LowPass(rough, Noise(ns), roughCoef) * 8.0f;
        float env = SmoothStep01((ts - 0.05f) / 0.4f) * (1.0f - SmoothStep01((ts - 4.6f) / 0.75f));
        m[i] += (low * 4.0f * (0.8f + 0.4f * r) + bp * 1.0f * (0.6f + 0.8f * std::fabs(r))) * env;
    }
    // the chain: a link clicks over the gear every so often
    uint32_t cs = 623;
    for (float at = 0.3f; at < 4.9f; at += RandomRange(cs, 0.09f, 0.14f)) {
        float fade = 1.0f - SmoothStep01((at - 4.3f) / 0.6f);
        AddClank(m, at, RandomRange(cs, 900, 1300), 0.05f * fade, 0.012f);
    }
    for (size_t i = m.size() - 2000; i < m.size(); i++)
        m[i] *= (m.size() - i) / 2000.0f;
    return m;
}

// The door comes to rest: a heavy thud and a clunk of iron.
static Mono DoorStop()
{
    Mono m = Silence(1.2f);
    AddThud(m, 0.0f, 90.0f, 48.0f, 1.0f, 0.14f, 631);
    AddClank(m, 0.004f, 220.0f, 0.4f, 0.15f);
    AddClank(m, 0.07f, 340.0f, 0.15f, 0.08f);
    AddGrit(m, 0.0f, 900.0f, 0.6f, 0.04f, 632);
    return m;
}

// The block lands: a deep boom, a crunch, and pebbles settling.
static Mono BlockFall()
{
    Mono m = Silence(1.5f);
    AddThud(m, 0.0f, 75.0f, 36.0f, 1.0f, 0.25f, 641);
    AddGrit(m, 0.0f, 700.0f, 1.2f, 0.05f, 642);
    AddGrit(m, 0.005f, 2000.0f, 0.5f, 0.03f, 643);
    uint32_t cs = 644;
    for (int k = 0; k < 24; k++) {
        float at = 0.05f + std::pow(RandomUnit(cs), 1.6f) * 0.9f;
        AddGrit(m, at, RandomRange(cs, 1800, 5000), RandomRange(cs, 0.05f, 0.25f) * (1.0f - at),
                0.003f, 645 + k);
    }
    return m;
}

// The jump: a quick rising chirp and a flap of the wings.
static Mono JumpChirp()
{
    Mono m = Silence(0.32f);
    double phase = 0.0;
    for (size_t i = 0; i < m.size(); i++) {
        float ts = (float)i / RATE;
        float f = 380.0f * std::pow(3.0f, SmoothStep01(ts / 0.13f));
        phase += f / RATE;
        float env = std::fmin(1.0f, ts / 0.004f) * ExpDecay(ts, 0.07f);
        m[i] = (Sine(phase) + 0.25f * Sine(2.0 * phase)) * env * 0.7f;
    }
    uint32_t ns = 651;
    Svf f;
    for (size_t i = 0; i < (size_t)(0.12f * RATE); i++) {
        float ts = (float)i / RATE;
        float bp;
        SvfStep(f, Noise(ns), 900.0f, 1.2f, nullptr, &bp, nullptr);
        m[i] += bp * 0.5f * SmoothStep01(ts / 0.02f) * ExpDecay(ts, 0.03f);
    }
    return m;
}

bool BuildSounds(const std::string &gameDir)
{
    std::string d = gameDir + "/Sound/";
    PrepareMusic();
    // the music layers are the longest, so they go first
    std::vector<std::function<bool()>> tasks, finish;
    AddMusicTasks(d, tasks, finish);
    std::vector<std::function<bool()>> effects = {
        [d] { return BuildJingle(d); },
        [d] { return Save(d + "fire.wav", FireBreath(), -5.0f); },
        [d] { return Save(d + "fire1.wav", CandleCrackle(), -8.0f); },
        [d] { return Save(d + "Walk1.wav", Footstep(1.0f, 661), -7.0f); },
        [d] { return Save(d + "Walk2.wav", Footstep(0.88f, 671), -7.0f); },
        [d] { return Save(d + "Door1.wav", DoorRumble(), -3.0f); },
        [d] { return Save(d + "Door2.wav", DoorStop(), -2.0f); },
        [d] { return Save(d + "bfall.wav", BlockFall(), -1.5f); },
        [d] { return Save(d + "jump01.wav", JumpChirp(), -6.0f); },
    };
    tasks.insert(tasks.end(), effects.begin(), effects.end());
    return RunTasks(tasks) && RunTasks(finish);
}

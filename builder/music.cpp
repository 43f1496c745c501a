// music.cpp -- the title and stage music and the start jingle, composed as note data
//
// Melodies are written as "note:eighths" tokens ("F#5:3 E5:1 -:2", "-" a rest, "|" a bar
// line for the reader); harmony as one chord name per bar. The game repeats a piece by starting
// it again when it finds it stopped, a frame or so after its end, so each piece fades out over
// its last beat and starts from silence: the short pause falls between two phrases, not into a
// sound.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "builder/media.h"
#include "builder/rng.h"
#include "builder/synth.h"
#include "builder/wav_writer.h"

struct Note {
    float beat, beats; // start and length in beats
    int midi;
};

// "C#5" -> 73; -1 for a rest
static int ParsePitch(const std::string &s)
{
    if (s == "-")
        return -1;
    static const int semis[7] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G
    int pc = semis[s[0] - 'A'];
    size_t i = 1;
    if (i < s.size() && s[i] == '#')
        pc++, i++;
    else if (i < s.size() && s[i] == 'b')
        pc--, i++;
    int octave = std::atoi(s.c_str() + i);
    return 12 * (octave + 1) + pc;
}

static std::vector<Note> ParseMelody(const char *text)
{
    std::vector<Note> notes;
    float beat = 0.0f;
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '|' || *p == '\n')
            p++;
        if (!*p)
            break;
        const char *start = p;
        while (*p && *p != ' ' && *p != '|' && *p != '\n')
            p++;
        std::string tok(start, p);
        size_t colon = tok.find(':');
        int midi = ParsePitch(tok.substr(0, colon));
        float beats = std::atoi(tok.c_str() + colon + 1) * 0.5f;
        if (midi >= 0)
            notes.push_back({beat, beats, midi});
        beat += beats;
    }
    return notes;
}

// A player leans on the first beat of a bar, less on the other beats, least between them.
static float Accent(const Note &n)
{
    float inBar = std::fmod(n.beat, 4.0f);
    if (inBar == 0.0f)
        return 1.08f;
    return inBar == std::floor(inBar) ? 0.97f : 0.86f;
}

// "Am", "F", "G7", "C#m": root pitch class and the chord's tones above it
struct Chord {
    int root;
    int tones[4];
    int count;
};

static std::vector<Chord> ParseChords(const char *text)
{
    std::vector<Chord> chords;
    const char *p = text;
    while (*p) {
        while (*p == ' ' || *p == '|')
            p++;
        if (!*p)
            break;
        const char *start = p;
        while (*p && *p != ' ' && *p != '|')
            p++;
        std::string tok(start, p);
        std::string rootName = tok.substr(0, 1);
        size_t i = 1;
        if (i < tok.size() && (tok[i] == '#' || tok[i] == 'b'))
            rootName += tok[i++];
        Chord c;
        c.root = ParsePitch(rootName + "0") % 12;
        bool minor = i < tok.size() && tok[i] == 'm';
        bool seventh = tok.find('7') != std::string::npos;
        c.tones[0] = 0;
        c.tones[1] = minor ? 3 : 4;
        c.tones[2] = 7;
        c.count = 3;
        if (seventh)
            c.tones[3] = 10, c.count = 4;
        chords.push_back(c);
    }
    return chords;
}

// the chord tone nearest above a pitch floor
static int ChordTone(const Chord &c, int index, int floor)
{
    int octave = index / c.count, k = index % c.count;
    int pc = (c.root + c.tones[k]) % 12;
    int m = floor + ((pc - floor % 12) % 12 + 12) % 12;
    return m + 12 * octave;
}

// --- instruments: each adds one note to a track, start and length in seconds ---

// The last 5 ms of every note fade to nothing, so no note ends in a click.
static float EndFade(int i, int len)
{
    return std::fmin(1.0f, (len - 1 - i) / (0.005f * RATE));
}

// Plucked harp: decaying partials, the higher ones dying sooner.
static void Harp(Track &t, double start, int midi, float vel, float pan, float bright = 1.0f,
                 float ring = 1.0f)
{
    float f = MidiFreq((float)midi);
    float tau = 1.1f * ring * std::pow(220.0f / f, 0.35f);
    int len = (int)(std::fmin(3.0f, tau * 4.5f) * RATE);
    long s0 = (long)(start * RATE);
    // partials above 9 kHz add nothing but cost
    const int partials = std::max(1, std::min(6, (int)(9000.0f / f)));
    float cw[6], sw[6], c[6], s[6];
    float amp[6], decay[6];
    for (int k = 0; k < partials; k++) {
        double w = 2.0 * M_PI * f * (k + 1) * (1.0 + 0.0004 * k * k) / RATE;
        cw[k] = (float)std::cos(w);
        sw[k] = (float)std::sin(w);
        c[k] = 1.0f;
        s[k] = 0.0f;
        amp[k] = vel * std::pow(bright, (float)k) / std::pow((float)(k + 1), 1.4f);
        decay[k] = std::exp(-1.0f / (RATE * tau / (1.0f + 0.7f * k)));
        cw[k] *= decay[k];
        sw[k] *= decay[k];
    }
    float a = std::cos((pan + 1.0f) * 0.25f * (float)M_PI),
          b = std::sin((pan + 1.0f) * 0.25f * (float)M_PI);
    for (int i = 0; i < len; i++) {
        float v = 0.0f;
        // rotate each partial's phasor; the decay rides on the rotation
        for (int k = 0; k < partials; k++) {
            float nc = c[k] * cw[k] - s[k] * sw[k];
            s[k] = c[k] * sw[k] + s[k] * cw[k];
            c[k] = nc;
            v += s[k] * amp[k];
        }
        float attack = (i < 100 ? i / 100.0f : 1.0f) * EndFade(i, len);
        TrackAddLR(t, s0 + i, v * attack * a, v * attack * b);
    }
}

static Wavetable fluteWave, reedWave, padWave;

void PrepareMusic()
{
    static const float flute[] = {1.0f, 0.18f, 0.06f};
    static const float reed[] = {1.0f, 0.3f, 0.45f, 0.05f, 0.22f, 0.03f, 0.1f};
    static const float pad[] = {1.0f, 0.5f, 0.25f, 0.12f};
    MakeWavetable(fluteWave, flute, 3);
    MakeWavetable(reedWave, reed, 7);
    MakeWavetable(padWave, pad, 4);
}

// A breathy wooden flute (title) or a reedy lead (stage): harmonics with vibrato.
static void Lead(Track &t, double start, double dur, int midi, float vel, float pan, bool reedy,
                 uint32_t seed)
{
    float f = MidiFreq((float)midi);
    float release = 0.25f;
    int len = (int)((dur + release) * RATE);
    long s0 = (long)(start * RATE);
    double phase = 0.0;
    uint32_t ns = seed;
    Svf breath;
    float a = std::cos((pan + 1.0f) * 0.25f * (float)M_PI),
          b = std::sin((pan + 1.0f) * 0.25f * (float)M_PI);
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        float vib = SmoothStep01((ts - 0.18f) / 0.4f) * 0.0045f * Sine(5.3 * ts);
        // each note is blown a little flat and settles onto its pitch
        float scoop = -(reedy ? 0.006f : 0.012f) * ExpDecay(ts, 0.03f);
        phase += f * (1.0 + vib + scoop) / RATE;
        float v = Wave(reedy ? reedWave : fluteWave, phase);
        float bp;
        SvfStep(breath, Noise(ns), f * 2.0f, 2.0f, nullptr, &bp, nullptr);
        float env = std::fmin(1.0f, ts / (reedy ? 0.015f : 0.06f));
        env *= 0.82f + 0.18f * ExpDecay(ts, 0.25f);
        if (ts > dur)
            env *= ExpDecay(ts - (float)dur, 0.05f);
        float chiff = ExpDecay(ts, 0.04f) * 0.5f;
        v = v * env + bp * (0.05f + chiff) * env;
        v *= vel * EndFade(i, len);
        TrackAddLR(t, s0 + i, v * a, v * b);
    }
}

// A soft string pad: two detuned voices per note, slow swell.
static void Pad(Track &t, double start, double dur, const std::vector<int> &midis, float vel)
{
    float attack = 0.5f, release = 0.9f;
    int len = (int)((dur + release) * RATE);
    long s0 = (long)(start * RATE);
    for (size_t n = 0; n < midis.size(); n++) {
        float f = MidiFreq((float)midis[n]);
        for (int voice = 0; voice < 2; voice++) {
            double fv = f * (voice ? 1.0035 : 0.9965);
            double phase = voice * 0.37 + n * 0.21;
            float pan = voice ? 0.5f : -0.5f;
            float a = std::cos((pan + 1.0f) * 0.25f * (float)M_PI),
                  b = std::sin((pan + 1.0f) * 0.25f * (float)M_PI);
            for (int i = 0; i < len; i++) {
                float ts = (float)i / RATE;
                phase += fv / RATE;
                float v = Wave(padWave, phase);
                float env = SmoothStep01(ts / attack);
                if (ts > dur)
                    env *= 1.0f - SmoothStep01((ts - (float)dur) / release);
                v *= env * vel;
                TrackAddLR(t, s0 + i, v * a, v * b);
            }
        }
    }
}

// A bowed low voice for the counter-line: slow bow, vibrato, two strings a hair apart.
static void Cello(Track &t, double start, double dur, int midi, float vel, float pan)
{
    float f = MidiFreq((float)midi);
    const float release = 0.5f;
    int len = (int)((dur + release) * RATE);
    long s0 = (long)(start * RATE);
    float a = std::cos((pan + 1.0f) * 0.25f * (float)M_PI),
          b = std::sin((pan + 1.0f) * 0.25f * (float)M_PI);
    double p1 = 0.0, p2 = 0.31;
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        float vib = SmoothStep01((ts - 0.25f) / 0.5f) * 0.004f * Sine(4.8 * ts);
        p1 += f * (1.0 + vib) / RATE;
        p2 += f * (1.002 + vib) / RATE;
        float v = Wave(padWave, p1) + 0.6f * Wave(padWave, p2);
        float env = SmoothStep01(ts / 0.18f) * (0.85f + 0.15f * Sine(0.7 * ts));
        if (ts > dur)
            env *= 1.0f - SmoothStep01((ts - (float)dur) / release);
        v *= env * vel * EndFade(i, len);
        TrackAddLR(t, s0 + i, v * a, v * b);
    }
}

static void Bass(Track &t, double start, double dur, int midi, float vel, float pluck)
{
    float f = MidiFreq((float)midi);
    int len = (int)((dur + 0.08) * RATE);
    long s0 = (long)(start * RATE);
    double phase = 0.0;
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        phase += f / RATE;
        float bright = 0.35f * ExpDecay(ts, 0.08f) * pluck;
        float v =
            Sine(phase) + (0.25f + bright) * Sine(2.0 * phase) + bright * 0.6f * Sine(3.0 * phase);
        float env = std::fmin(1.0f, ts / 0.006f) * (0.6f + 0.4f * ExpDecay(ts, 0.25f));
        if (ts > dur)
            env *= ExpDecay(ts - (float)dur, 0.02f);
        env *= EndFade(i, len);
        TrackAddLR(t, s0 + i, v * env * vel, v * env * vel);
    }
}

// FM bell
static void Bell(Track &t, double start, int midi, float vel, float pan)
{
    float f = MidiFreq((float)midi);
    int len = (int)(2.5 * RATE);
    long s0 = (long)(start * RATE);
    float a = std::cos((pan + 1.0f) * 0.25f * (float)M_PI),
          b = std::sin((pan + 1.0f) * 0.25f * (float)M_PI);
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        float index = 2.2f * ExpDecay(ts, 0.35f);
        float mod = Sine(3.5 * f * ts) * index;
        float v =
            Sine(f * ts + mod / (2.0 * M_PI)) * ExpDecay(ts, 0.8f) * std::fmin(1.0f, ts / 0.002f);
        v *= vel * EndFade(i, len);
        TrackAddLR(t, s0 + i, v * a, v * b);
    }
}

static void Kick(Track &t, double start, float vel)
{
    long s0 = (long)(start * RATE);
    double phase = 0.0;
    const int len = (int)(0.45 * RATE);
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        float f = 45.0f + 110.0f * ExpDecay(ts, 0.03f);
        phase += f / RATE;
        float v = Sine(phase) * ExpDecay(ts, 0.12f) * std::fmin(1.0f, ts / 0.001f) * vel *
                  EndFade(i, len);
        TrackAddLR(t, s0 + i, v, v);
    }
}

static void Snare(Track &t, double start, float vel, uint32_t seed)
{
    long s0 = (long)(start * RATE);
    uint32_t ns = seed;
    Svf f;
    double phase = 0.0;
    const int len = (int)(0.3 * RATE);
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        phase += 185.0 / RATE;
        float bp;
        SvfStep(f, Noise(ns), 3200.0f, 0.9f, nullptr, &bp, nullptr);
        float v =
            (bp * 0.9f * ExpDecay(ts, 0.06f) + Sine(phase) * 0.6f * ExpDecay(ts, 0.04f)) * vel;
        TrackAdd(t, s0 + i, v * EndFade(i, len), 0.1f);
    }
}

static void Hat(Track &t, double start, float vel, float decay, float pan, uint32_t seed)
{
    long s0 = (long)(start * RATE);
    uint32_t ns = seed;
    Svf f;
    const int len = (int)(decay * 6.0f * RATE);
    for (int i = 0; i < len; i++) {
        float ts = (float)i / RATE;
        float hp;
        SvfStep(f, Noise(ns), 7000.0f, 0.8f, nullptr, nullptr, &hp);
        TrackAdd(t, s0 + i, hp * ExpDecay(ts, decay) * vel * EndFade(i, len), pan);
    }
}

static bool WriteTrack(const std::string &path, Track &t, float peakDb)
{
    std::vector<float> pcm = Interleave(t);
    NormalizePeak(pcm, peakDb);
    return WriteWav(path, pcm, 2, RATE);
}

// --- the title: calm, a wooden flute over harp and strings, D major, 88 beats a minute ---

static const char *titleChords = "D A Bm G | D Em G A | Bm G D A | G D Em A";
static const char *titleMelody =
    "F#5:3 E5:1 D5:2 A4:2 | C#5:3 D5:1 E5:4 | D5:3 C#5:1 B4:2 F#4:2 | G4:2 A4:2 B4:4 |"
    "A4:3 B4:1 D5:2 F#5:2 | G5:3 F#5:1 E5:2 B4:2 | D5:3 E5:1 D5:2 B4:2 | C#5:6 -:2 |"
    "B4:2 D5:2 F#5:3 E5:1 | D5:2 B4:2 G4:4 | A4:2 D5:2 F#5:3 A5:1 | G5:2 F#5:2 E5:4 |"
    "D5:3 E5:1 F#5:2 G5:2 | A5:3 F#5:1 D5:4 | E5:2 G5:2 F#5:2 E5:2 | E5:4 C#5:2 -:2";
// the second half gets a low counter-line under the tune
static const char *titleCounter = "-:64 | D4:4 C#4:4 | B3:4 D4:4 | F#4:4 E4:4 | E4:4 C#4:4 |"
                                  "B3:4 D4:4 | A3:4 F#3:4 | G3:4 B3:4 | C#4:4 E4:4";

// layers: 0 harp, 1 strings, bass and bells, 2 the flute
static void TitleLayer(int layer, Track &t)
{
    const double beat = 60.0 / 88.0;
    std::vector<Chord> chords = ParseChords(titleChords);
    uint32_t seed = 401 + 1000 * layer;
    for (int bar = 0; bar < (int)chords.size(); bar++) {
        const Chord &c = chords[bar];
        double t0 = bar * 4 * beat;
        if (layer == 0) {
            // a rolling arpeggio in eighths
            static const int pattern[8] = {0, 1, 2, 3, 4, 3, 2, 1};
            for (int e = 0; e < 8; e++) {
                int m = ChordTone(c, pattern[e], 50);
                float vel = (e == 0 ? 0.18f : 0.125f) * (0.9f + 0.2f * RandomUnit(seed));
                double jitter = RandomRange(seed, 0.0f, 0.008f);
                Harp(t, t0 + e * 0.5 * beat + jitter, m, vel, -0.35f + 0.1f * (e % 3), 0.8f);
            }
        } else if (layer == 1) {
            std::vector<int> voicing = {ChordTone(c, 0, 55), ChordTone(c, 1, 55),
                                        ChordTone(c, 2, 55)};
            Pad(t, t0, 4 * beat, voicing, 0.035f);
            Bass(t, t0, 2 * beat - 0.05, ChordTone(c, 0, 38), 0.3f, 0.3f);
            Bass(t, t0 + 2 * beat, 2 * beat - 0.05, ChordTone(c, bar % 2 ? 2 : 0, 38), 0.22f, 0.3f);
            // a bell at the end of each phrase
            if (bar % 4 == 3)
                Bell(t, t0 + 2 * beat, ChordTone(c, 2, 74), 0.07f, 0.4f);
        }
    }
    if (layer == 1)
        for (const Note &n : ParseMelody(titleCounter))
            Cello(t, n.beat * beat, n.beats * beat - 0.05, n.midi, 0.05f, -0.45f);
    if (layer == 2)
        for (const Note &n : ParseMelody(titleMelody))
            Lead(t, n.beat * beat, n.beats * beat - 0.03, n.midi, 0.42f * Accent(n), 0.1f, false,
                 seed++);
}

// --- the stage: lively, a reed lead over bass, plucks and drums, A minor, 132 a minute ---

static const char *stageChords = "Am F C G | Am F G E | F G Em Am | F G Am E | C G Am F | C G F E";
static const char *stageMelody = "A4:1 C5:1 E5:2 D5:1 C5:1 D5:1 E5:1 | F5:2 E5:1 D5:1 C5:2 A4:2 |"
                                 "G4:1 C5:1 E5:2 G5:2 E5:1 C5:1 | D5:3 B4:1 G4:2 -:2 |"
                                 "A4:1 C5:1 E5:2 A5:2 G5:1 E5:1 | F5:2 A5:1 F5:1 E5:1 D5:1 C5:2 |"
                                 "B4:1 C5:1 D5:2 G5:1 F5:1 D5:1 B4:1 | G#4:2 B4:2 E5:3 -:1 |"
                                 "C5:2 F5:2 A5:2 G5:1 F5:1 | D5:2 G5:2 B5:2 A5:1 G5:1 |"
                                 "E5:2 G5:1 E5:1 B4:2 E5:2 | A5:3 G5:1 E5:2 C5:2 |"
                                 "F5:1 E5:1 F5:1 A5:1 C6:2 A5:2 | B5:1 A5:1 G5:1 B5:1 D6:2 B5:2 |"
                                 "C6:2 B5:1 A5:1 E5:2 A5:2 | G#5:3 A5:1 B5:2 G#5:1 E5:1 |"
                                 "E5:2 G5:2 C6:3 B5:1 | A5:1 G5:1 D5:2 B4:4 |"
                                 "C5:2 E5:2 A5:3 G5:1 | F5:2 E5:1 D5:1 C5:4 |"
                                 "E5:1 F5:1 G5:2 C6:2 G5:2 | B5:2 A5:1 G5:1 D5:4 |"
                                 "A5:2 G5:1 F5:1 E5:2 D5:2 | E5:2 D5:1 C5:1 B4:2 G#4:2";

// layers: 0 drums and bass, 1 plucks, strings and bells, 2 the lead
static void StageLayer(int layer, Track &t)
{
    const double beat = 60.0 / 132.0;
    std::vector<Chord> chords = ParseChords(stageChords);
    uint32_t seed = 501 + 1000 * layer;
    for (int bar = 0; bar < (int)chords.size(); bar++) {
        const Chord &c = chords[bar];
        double t0 = bar * 4 * beat;
        if (layer == 0) {
            for (int b = 0; b < 4; b++) {
                double tb = t0 + b * beat;
                if (b == 0 || b == 2)
                    Kick(t, tb, 0.45f);
                if (b == 2 && bar % 2)
                    Kick(t, tb + 0.5 * beat, 0.3f);
                if (b == 1 || b == 3)
                    Snare(t, tb, 0.32f, seed++);
                for (int h = 0; h < 2; h++)
                    Hat(t, tb + h * 0.5 * beat, h ? 0.13f : 0.08f, bar >= 16 && h ? 0.06f : 0.02f,
                        0.35f, seed++);
            }
            // a roll into each new section
            if (bar % 8 == 7)
                for (int k = 0; k < 4; k++)
                    Snare(t, t0 + 3 * beat + k * 0.25 * beat, 0.12f + 0.05f * k, seed++);
            // bass: bouncing eighths
            static const int bassPattern[8] = {0, 0, 12, 0, 7, 0, 12, 7};
            int root = ChordTone(c, 0, 33);
            for (int e = 0; e < 8; e++)
                Bass(t, t0 + e * 0.5 * beat, 0.42 * beat, root + bassPattern[e],
                     e % 2 ? 0.14f : 0.18f, 1.0f);
        } else if (layer == 1) {
            // plucked chords on the off-beats
            for (int b = 0; b < 4; b++)
                for (int k = 0; k < 3; k++)
                    Harp(t, t0 + (b + 0.5) * beat + k * 0.006, ChordTone(c, k, 57), 0.09f,
                         -0.4f + 0.2f * k, 1.1f, 0.3f);
            std::vector<int> voicing = {ChordTone(c, 0, 52), ChordTone(c, 1, 52),
                                        ChordTone(c, 2, 52)};
            Pad(t, t0, 4 * beat, voicing, 0.02f);
            if (bar >= 16 && bar % 2 == 0)
                Bell(t, t0, ChordTone(c, 0, 76), 0.05f, -0.3f);
            // the middle section sparkles with a running arpeggio
            if (bar >= 8 && bar < 16) {
                static const int run[16] = {0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 4, 5, 4, 2, 1};
                for (int k = 0; k < 16; k++)
                    Harp(t, t0 + k * 0.25 * beat, ChordTone(c, run[k], 64), k % 4 ? 0.035f : 0.05f,
                         0.55f, 1.2f, 0.15f);
            }
        }
    }
    if (layer == 2)
        for (const Note &n : ParseMelody(stageMelody)) {
            Lead(t, n.beat * beat, n.beats * beat - 0.04, n.midi, 0.23f * Accent(n), 0.15f, true,
                 seed++);
            // the last section doubles the tune with bells an octave up
            if (n.beat >= 16 * 4)
                Bell(t, n.beat * beat, n.midi + 12, 0.035f, 0.4f);
        }
}

// A piece: its layers render side by side, then the mix gets its hall and is written.
struct Piece {
    const char *file;
    double seconds;
    double fadeSeconds; // the soft ending before the loop point
    void (*layer)(int, Track &);
    float wet, room, damp;
    double echoSeconds; // a stereo echo on the tune (layer 2); 0 for none
    Track layers[MUSIC_LAYERS];
};

static Piece pieces[] = {
    {"TitleBGM.wav", 16 * 4 * 60.0 / 88.0, 60.0 / 88.0, TitleLayer, 0.9f, 0.86f, 0.35f, 0.0, {}},
    // the echo falls a dotted eighth behind the tune
    {"StageBGM.wav",
     24 * 4 * 60.0 / 132.0,
     60.0 / 132.0,
     StageLayer,
     0.45f,
     0.78f,
     0.4f,
     0.75 * 60.0 / 132.0,
     {}},
};

void AddMusicTasks(const std::string &dir, std::vector<std::function<bool()>> &render,
                   std::vector<std::function<bool()>> &finish)
{
    for (Piece &p : pieces) {
        for (int k = 0; k < MUSIC_LAYERS; k++)
            render.push_back([&p, k] {
                p.layers[k] = NewTrack((int)std::lround(p.seconds * RATE), false);
                p.layer(k, p.layers[k]);
                return true;
            });
        finish.push_back([&p, dir] {
            Track &t = p.layers[0];
            if (p.echoSeconds > 0.0)
                AddEcho(p.layers[2], (int)std::lround(p.echoSeconds * RATE), 0.3f, 3);
            for (int k = 1; k < MUSIC_LAYERS; k++)
                for (int i = 0; i < t.frames; i++) {
                    t.left[i] += p.layers[k].left[i];
                    t.right[i] += p.layers[k].right[i];
                }
            AddReverb(t, p.wet, p.room, p.damp);
            int fade = (int)std::lround(p.fadeSeconds * RATE);
            for (int i = std::max(0, t.frames - fade); i < t.frames; i++) {
                float g = 1.0f - SmoothStep01((float)(i - (t.frames - fade)) / fade);
                t.left[i] *= g;
                t.right[i] *= g;
            }
            SoftenSeam(t, 0.006f);
            bool ok = WriteTrack(dir + p.file, t, -3.0f);
            for (Track &l : p.layers)
                l = Track();
            return ok;
        });
    }
}

// --- the start jingle: a rising arpeggio into a bright chord ---

bool BuildJingle(const std::string &dir)
{
    Track t = NewTrack((int)(1.35 * RATE), false);
    const int notes[] = {62, 66, 69, 74, 78};
    for (int i = 0; i < 5; i++) {
        Harp(t, 0.07 * i, notes[i], 0.3f, 0.0f, 1.0f);
        Bell(t, 0.07 * i, notes[i] + 12, 0.08f, 0.0f);
    }
    for (int m : {74, 78, 81, 86})
        Harp(t, 0.4, m, 0.25f, 0.0f, 1.1f);
    Bell(t, 0.4, 86, 0.15f, 0.0f);
    AddReverb(t, 0.5f, 0.7f, 0.3f);
    // fade out so it is over before the stage begins
    for (int i = 0; i < t.frames; i++) {
        float ts = (float)i / RATE;
        float g = 1.0f - SmoothStep01((ts - 0.9f) / 0.45f);
        t.left[i] *= g;
    }
    std::vector<float> mono(t.left.begin(), t.left.end());
    NormalizePeak(mono, -3.0f);
    return WriteWav(dir + "Start.wav", mono, 1, RATE);
}

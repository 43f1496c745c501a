// synth.cpp -- oscillators, filters and the reverb
#include "builder/synth.h"

#include <algorithm>
#include <cmath>

#include "builder/rng.h"

// Fills the sine table behind Sine and does the work on whole tracks. NewTrack makes a silent
// track, TrackAdd and TrackAddLR mix sounds into it by adding, and the echo, reverb and fade then
// change it in place before Interleave copies it out as one stereo buffer. The effects read what
// is already in the track, so they belong after the sounds they should act on.
float sineTable[SINE_SIZE + 1];

// filled before main runs; nothing reads the table earlier
static struct SineInit {
    SineInit()
    {
        // The loop includes i == SINE_SIZE: Sine reads entry i + 1 to interpolate, which is 4096
        // when i is 4095.
        for (int i = 0; i <= SINE_SIZE; i++)
            sineTable[i] = (float)std::sin(2.0 * M_PI * i / SINE_SIZE);
    }
} sineInit;

void MakeWavetable(Wavetable &w, const float *harmonics, int count)
{
    for (int i = 0; i <= SINE_SIZE; i++) {
        double s = 0.0;
        // harmonics[0] is the fundamental, hence k + 1. The sum is not scaled, so several strong
        // harmonics can peak above 1.
        for (int k = 0; k < count; k++)
            s += harmonics[k] * std::sin(2.0 * M_PI * (k + 1) * i / SINE_SIZE);
        w.v[i] = (float)s;
    }
}

float MidiFreq(float midi)
{
    // Note 69 gives 440 Hz and 81, twelve semitones up, gives 880; fractions of a semitone work
    // too.
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

float Noise(uint32_t &state)
{
    return RandomUnit(state) * 2.0f - 1.0f;
}

float OnePoleCoef(float hz)
{
    return 1.0f - std::exp(-2.0f * (float)M_PI * hz / RATE);
}

Track NewTrack(int frames, bool wrap)
{
    Track t;
    t.frames = frames;
    t.wrap = wrap;
    t.left.assign(frames, 0.0f);
    t.right.assign(frames, 0.0f);
    return t;
}

void TrackAdd(Track &t, long frame, float v, float pan)
{
    // Maps pan -1..1 to an angle of 0..pi/2. In the centre both sides get about 0.707, whose
    // squares add up to 1.
    float a = (pan + 1.0f) * 0.25f * (float)M_PI;
    TrackAddLR(t, frame, v * std::cos(a), v * std::sin(a));
}

namespace {
struct Comb {
    std::vector<float> buf;
    size_t pos = 0;
    float store = 0.0f;
    float Step(float in, float feedback, float damp)
    {
        float out = buf[pos];
        // The low-passed store, not the raw output, is fed back, so high notes die away sooner as
        // damp grows.
        store = out * (1.0f - damp) + store * damp;
        buf[pos] = in + store * feedback;
        if (++pos == buf.size())
            pos = 0;
        return out;
    }
};
struct Allpass {
    std::vector<float> buf;
    size_t pos = 0;
    float Step(float in)
    {
        float b = buf[pos];
        float out = b - in;
        buf[pos] = in + b * 0.5f;
        if (++pos == buf.size())
            pos = 0;
        return out;
    }
};
} // namespace

void AddReverb(Track &t, float wet, float room, float damp)
{
    static const int combLen[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static const int apLen[4] = {556, 441, 341, 225};
    const int spread = 23;
    Comb combs[2][8];
    Allpass aps[2][4];
    for (int c = 0; c < 2; c++) {
        // The right side's delays are 23 samples longer (1116 against 1139), so the two sides
        // differ although both get the same mono input.
        for (int i = 0; i < 8; i++)
            combs[c][i].buf.assign(combLen[i] + c * spread, 0.0f);
        for (int i = 0; i < 4; i++)
            aps[c][i].buf.assign(apLen[i] + c * spread, 0.0f);
    }
    std::vector<float> outL(t.frames), outR(t.frames);
    // a wrapping track first runs its last seconds through, so the tail rings into the start
    int preroll = t.wrap ? std::min(t.frames, 6 * RATE) : 0;
    for (int j = -preroll; j < t.frames; j++) {
        int i = j < 0 ? j + t.frames : j;
        float in = (t.left[i] + t.right[i]) * 0.015f;
        float o[2];
        for (int c = 0; c < 2; c++) {
            float s = 0.0f;
            for (int k = 0; k < 8; k++)
                s += combs[c][k].Step(in, room, damp);
            for (int k = 0; k < 4; k++)
                s = aps[c][k].Step(s);
            o[c] = s;
        }
        if (j >= 0) {
            outL[i] = o[0];
            outR[i] = o[1];
        }
    }
    for (int i = 0; i < t.frames; i++) {
        t.left[i] += outL[i] * wet;
        t.right[i] += outR[i] * wet;
    }
}

void AddEcho(Track &t, int delay, float gain, int taps)
{
    // The repeats are taken from copies, since TrackAddLR changes the track while the loop still
    // reads it.
    std::vector<float> dryL = t.left, dryR = t.right;
    float g = gain;
    for (int k = 1; k <= taps; k++, g *= gain)
        for (int i = 0; i < t.frames; i++) {
            long j = (long)i + (long)k * delay;
            // odd repeats cross over to the other side
            float l = k % 2 ? dryR[i] : dryL[i], r = k % 2 ? dryL[i] : dryR[i];
            TrackAddLR(t, j, l * g, r * g);
        }
}

void SoftenSeam(Track &t, float seconds)
{
    int n = (int)(seconds * RATE);
    for (int i = 0; i < n && i < t.frames; i++) {
        // The gain is 0 at i = 0, so the first and last samples become silent.
        float g = 0.5f - 0.5f * std::cos((float)M_PI * i / n);
        t.left[i] *= g;
        t.right[i] *= g;
        t.left[t.frames - 1 - i] *= g;
        t.right[t.frames - 1 - i] *= g;
    }
}

std::vector<float> Interleave(const Track &t)
{
    std::vector<float> out((size_t)t.frames * 2);
    for (int i = 0; i < t.frames; i++) {
        out[2 * i] = t.left[i];
        out[2 * i + 1] = t.right[i];
    }
    return out;
}

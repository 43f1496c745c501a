// synth.h -- oscillators, filters, envelopes and a reverb for the builder's music and effects
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

const int RATE = 44100;

// sin(2 pi phase), phase in cycles, from a table
const int SINE_SIZE = 4096;
extern float sineTable[SINE_SIZE + 1];
inline float Sine(double phase)
{
    double x = (phase - (double)(long long)phase) * SINE_SIZE;
    if (x < 0.0)
        x += SINE_SIZE;
    int i = (int)x;
    float f = (float)(x - i);
    return sineTable[i] + (sineTable[i + 1] - sineTable[i]) * f;
}

// One cycle of a fixed spectrum (harmonic amplitudes from the first), looked up like Sine.
struct Wavetable {
    float v[SINE_SIZE + 1];
};
void MakeWavetable(Wavetable &w, const float *harmonics, int count);
inline float Wave(const Wavetable &w, double phase)
{
    double x = (phase - (double)(long long)phase) * SINE_SIZE;
    if (x < 0.0)
        x += SINE_SIZE;
    int i = (int)x;
    float f = (float)(x - i);
    return w.v[i] + (w.v[i + 1] - w.v[i]) * f;
}
float MidiFreq(float midi);
// white noise -1..1 from the builder's generator
float Noise(uint32_t &state);
// e^x for envelopes (x <= 0 mostly): a few parts in 10^5, much cheaper than expf
inline float FastExp(float x)
{
    if (x < -80.0f)
        return 0.0f;
    float y = x * 1.44269504f; // to base 2
    float fl = (float)(int)y;
    if (fl > y)
        fl -= 1.0f;
    float f = y - fl;
    // 2^f on 0..1, times 2^fl built straight into the exponent bits
    float p =
        1.0f + f * (0.69314718f +
                    f * (0.24022650f + f * (0.05550411f + f * (0.00961813f + f * 0.00133336f))));
    uint32_t bits = (uint32_t)((int)fl + 127) << 23;
    float scale;
    std::memcpy(&scale, &bits, sizeof scale);
    return p * scale;
}
// exp(-t / tau), 0 before t = 0 starts
inline float ExpDecay(float t, float tau)
{
    return t < 0.0f ? 0.0f : FastExp(-t / tau);
}
// smooth 0..1 ramp of x over 0..1, clamped outside
inline float SmoothStep01(float x)
{
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    return x * x * (3.0f - 2.0f * x);
}

struct OnePole {
    float z = 0.0f;
};
// coef from a cutoff in Hz
float OnePoleCoef(float hz);
inline float LowPass(OnePole &f, float x, float coef)
{
    return f.z += coef * (x - f.z);
}

// State-variable filter (two poles); returns low, band and high pass of one step.
struct Svf {
    float low = 0.0f, band = 0.0f;
    float hz = -1.0f, k = 0.0f; // the tuning of the last step, kept while it stays
};
inline void SvfStep(Svf &f, float in, float hz, float q, float *low, float *band, float *high)
{
    if (hz != f.hz) {
        f.hz = hz;
        f.k = 2.0f * std::sin(3.14159265f * std::fmin(hz, RATE * 0.2f) / RATE);
    }
    f.low += f.k * f.band;
    float hp = in - f.low - f.band / q;
    f.band += f.k * hp;
    if (low)
        *low = f.low;
    if (band)
        *band = f.band;
    if (high)
        *high = hp;
}

// A stereo track; with wrap set, whatever runs past the end comes round to the start, so the
// track loops without a seam.
struct Track {
    int frames = 0;
    bool wrap = false;
    std::vector<float> left, right;
};
Track NewTrack(int frames, bool wrap);
// equal-power pan: -1 left .. 1 right
void TrackAdd(Track &t, long frame, float v, float pan);
inline void TrackAddLR(Track &t, long frame, float l, float r)
{
    if (frame < 0)
        return;
    if (frame >= t.frames) {
        if (!t.wrap)
            return;
        frame %= t.frames;
    }
    t.left[frame] += l;
    t.right[frame] += r;
}
// Adds a stereo hall to the track; a wrapping track is run through it twice, so the tail of
// its end rings on into its start.
void AddReverb(Track &t, float wet, float room, float damp);
// Repeats of the track, delay frames apart, each gain times the last and swapped between
// left and right (a wrapping track echoes round into its start).
void AddEcho(Track &t, int delay, float gain, int taps);
// A short fade to silence on both sides of the loop point, so a restart after a pause joins
// without a click.
void SoftenSeam(Track &t, float seconds);
std::vector<float> Interleave(const Track &t);

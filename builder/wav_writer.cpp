// wav_writer.cpp -- RIFF/WAVE PCM 16-bit writer
#include "builder/wav_writer.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

short ToPcm16(float v)
{
    float s = std::floor(v * 32767.0f + 0.5f);
    // Written as a negated test so that NaN, which fails every comparison, also lands here instead
    // of reaching the cast.
    if (!(s > -32767.0f))
        return -32767;
    if (s > 32767.0f)
        return 32767;
    return (short)s;
}

void NormalizePeak(std::vector<float> &samples, float peakDb)
{
    float peak = 0.0f;
    for (float v : samples)
        peak = std::fmax(peak, std::fabs(v));
    // An empty or silent buffer has no peak to divide by and stays as it is.
    if (peak <= 0.0f)
        return;
    // Decibels to amplitude: -6 dB is about 0.501, so a peak of 0.25 gets a gain near 2.
    float gain = std::pow(10.0f, peakDb / 20.0f) / peak;
    for (float &v : samples)
        v *= gain;
}

static void PutLe(std::vector<unsigned char> &out, uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        out.push_back((unsigned char)(v >> (8 * i)));
}

bool WriteWav(const std::string &path, const std::vector<float> &samples, int channels, int rate)
{
    // The vector counts the values of all channels together, so channels is not a factor here.
    uint32_t dataBytes = (uint32_t)samples.size() * 2;
    std::vector<unsigned char> out;
    out.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'})
        out.push_back((unsigned char)c);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36.
    PutLe(out, 36 + dataBytes, 4);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '})
        out.push_back((unsigned char)c);
    PutLe(out, 16, 4);
    PutLe(out, 1, 2); // PCM
    PutLe(out, (uint32_t)channels, 2);
    PutLe(out, (uint32_t)rate, 4);
    PutLe(out, (uint32_t)(rate * channels * 2), 4);
    PutLe(out, (uint32_t)(channels * 2), 2);
    PutLe(out, 16, 2);
    for (char c : {'d', 'a', 't', 'a'})
        out.push_back((unsigned char)c);
    PutLe(out, dataBytes, 4);
    size_t head = out.size();
    out.resize(head + dataBytes);
    for (size_t i = 0; i < samples.size(); i++) {
        uint16_t v = (uint16_t)ToPcm16(samples[i]);
        out[head + 2 * i] = (unsigned char)(v & 0xFF);
        out[head + 2 * i + 1] = (unsigned char)(v >> 8);
    }
    FILE *f = std::fopen(path.c_str(), "wb");
    bool ok = f && std::fwrite(out.data(), 1, out.size(), f) == out.size();
    // Closing flushes buffered bytes, so a late write error may show only here.
    if (f && std::fclose(f) != 0)
        ok = false;
    if (!ok)
        std::fprintf(stderr, "qm_content: cannot write %s\n", path.c_str());
    return ok;
}

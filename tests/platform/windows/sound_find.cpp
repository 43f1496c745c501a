// sound_find.cpp -- finds the game's sounds in a mix captured from Wine's ALSA output
//
// sound_find MIX.raw RATE SOUND_DIR NAME[:LIMIT]...: the mix is 32-bit float stereo at
// RATE. The music is found first and taken out, piece by piece (it covers the quieter
// sounds); then each named sound must be found in what is left, by normalised
// cross-correlation with its own file, with a score of at least LIMIT (0.5 if none is
// given). Names are file names in SOUND_DIR without ".wav"; a name of the form A|B
// is found when either is, and -NAME must not be found: its score must stay below
// LIMIT (a sound the game never played, as a check that a score is no accident).
// Prints each score; fails when one is on the wrong side of its limit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/wave_file.h"

namespace {

const int kRate = 11025; // both sides are brought down to this

// A mono signal at `from` Hz brought to kRate: box-averaged, then linearly resampled.
std::vector<float> ToWorkRate(const std::vector<float> &in, int from)
{
    int box = std::max(1, from / kRate);
    std::vector<float> avg(in.size() / box);
    for (size_t i = 0; i < avg.size(); i++) {
        double s = 0;
        for (int k = 0; k < box; k++)
            s += in[i * box + k];
        avg[i] = (float)(s / box);
    }
    double step = (double)from / box / kRate;
    std::vector<float> out((size_t)(avg.size() / step));
    for (size_t i = 0; i < out.size(); i++) {
        double x = i * step;
        size_t j = (size_t)x;
        double f = x - j;
        out[i] = (float)(avg[j] * (1 - f) + (j + 1 < avg.size() ? avg[j + 1] : 0) * f);
    }
    return out;
}

bool ReadSound(const std::string &path, std::vector<float> *out)
{
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)),
                               std::istreambuf_iterator<char>());
    WaveFile w;
    if (bytes.empty() || w.Open(std::move(bytes)) != WAVE_OK || w.format->bitsPerSample != 16)
        return false;
    std::vector<int16_t> s(w.dataChunk.size / 2);
    uint32_t got = 0;
    if (w.Read((uint32_t)s.size() * 2, (uint8_t *)s.data(), &got) != WAVE_OK)
        return false;
    int ch = w.format->channels;
    std::vector<float> mono(got / 2 / ch);
    for (size_t i = 0; i < mono.size(); i++) {
        double sum = 0;
        for (int c = 0; c < ch; c++)
            sum += s[i * ch + c] / 32768.0;
        mono[i] = (float)(sum / ch);
    }
    *out = ToWorkRate(mono, (int)w.format->samplesPerSec);
    return true;
}

struct Match {
    double score = 0;
    long at = 0;
};

// The best normalised correlation of src[0 .. len) with the mix, over starts a .. b.
Match Best(const std::vector<float> &mix, const float *src, long len, long a, long b)
{
    Match best;
    a = std::max(0L, a);
    b = std::min(b, (long)mix.size() - len);
    double srcEnergy = 0;
    for (long i = 0; i < len; i++)
        srcEnergy += (double)src[i] * src[i];
    if (srcEnergy <= 0 || a > b)
        return best;
    double mixEnergy = 0;
    for (long i = 0; i < len; i++)
        mixEnergy += (double)mix[a + i] * mix[a + i];
    for (long lag = a; lag <= b; lag++) {
        if (lag > a) {
            mixEnergy -= (double)mix[lag - 1] * mix[lag - 1];
            mixEnergy += (double)mix[lag + len - 1] * mix[lag + len - 1];
        }
        if (mixEnergy <= 1e-12)
            continue;
        double dot = 0;
        for (long i = 0; i < len; i++)
            dot += (double)mix[lag + i] * src[i];
        double score = dot / std::sqrt(mixEnergy * srcEnergy);
        if (score > best.score) {
            best.score = score;
            best.at = lag;
        }
    }
    return best;
}

// Takes every piece of the music out of the mix: each second of the file is found near
// where the one before it ended, fitted in level and subtracted. Returns the score of
// the first piece.
double TakeOutMusic(std::vector<float> *mix, const std::vector<float> &music)
{
    Match first = Best(*mix, music.data(), kRate, 0, (long)mix->size());
    if (first.score < 0.5)
        return first.score;
    long at = first.at;
    for (long piece = 0; piece + kRate <= (long)music.size() && at < (long)mix->size();
         piece += kRate) {
        Match m = Best(*mix, &music[piece], kRate, at - kRate / 20, at + kRate / 20);
        if (m.score < 0.3)
            break; // the music stopped (a new scene's began)
        double num = 0, den = 0;
        for (long i = 0; i < kRate; i++) {
            num += (double)(*mix)[m.at + i] * music[piece + i];
            den += (double)music[piece + i] * music[piece + i];
        }
        double gain = den > 0 ? num / den : 0;
        for (long i = 0; i < kRate; i++)
            (*mix)[m.at + i] -= (float)(gain * music[piece + i]);
        at = m.at + kRate;
    }
    return first.score;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: sound_find MIX.raw RATE SOUND_DIR NAME[:LIMIT]...\n");
        return 2;
    }
    FILE *f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "sound_find: cannot open %s\n", argv[1]);
        return 2;
    }
    std::vector<float> raw;
    float buf[4096];
    size_t n;
    while ((n = std::fread(buf, sizeof(float), 4096, f)) > 0)
        raw.insert(raw.end(), buf, buf + n);
    std::fclose(f);
    std::vector<float> mono(raw.size() / 2);
    for (size_t i = 0; i < mono.size(); i++)
        mono[i] = 0.5f * (raw[2 * i] + raw[2 * i + 1]);
    std::vector<float> mix = ToWorkRate(mono, std::atoi(argv[2]));
    std::printf("sound_find: %.1f s of mix\n", (double)mix.size() / kRate);

    std::string dir = argv[3];
    bool ok = true;
    for (int i = 4; i < argc; i++) {
        std::string arg = argv[i];
        bool absent = arg[0] == '-';
        if (absent)
            arg.erase(0, 1);
        std::string names = arg.substr(0, arg.find(':'));
        double limit =
            arg.find(':') == std::string::npos ? 0.5 : std::atof(&arg[arg.find(':') + 1]);
        bool music = names.find("BGM") != std::string::npos;
        double best = 0;
        for (size_t p = 0; p <= names.size();) {
            size_t q = std::min(names.find('|', p), names.size());
            std::string name = names.substr(p, q - p);
            p = q + 1;
            std::vector<float> src;
            if (!ReadSound(dir + "/" + name + ".wav", &src)) {
                std::fprintf(stderr, "sound_find: cannot read %s/%s.wav\n", dir.c_str(),
                             name.c_str());
                return 2;
            }
            double score;
            if (music)
                score = TakeOutMusic(&mix, src);
            else
                // The first fifth of a second: the next breath of fire starts a third of
                // a second after the one before, and overlapping copies blur the match.
                score = Best(mix, src.data(), std::min((long)src.size(), (long)kRate / 5), 0,
                             (long)mix.size())
                            .score;
            std::printf("sound_find: %s %.3f\n", name.c_str(), score);
            best = std::max(best, score);
        }
        if (!absent && best < limit) {
            std::printf("sound_find: %s not found (best %.3f, needs %.2f)\n", names.c_str(), best,
                        limit);
            ok = false;
        }
        if (absent && best >= limit) {
            std::printf("sound_find: %s found though never played (%.3f, limit %.2f)\n",
                        names.c_str(), best, limit);
            ok = false;
        }
    }
    return ok ? 0 : 1;
}

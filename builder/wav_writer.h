// wav_writer.h -- RIFF/WAVE PCM 16-bit files from float samples
#pragma once

#include <string>
#include <vector>

// samples interleaved by channel, -1..1; values beyond are clamped
bool WriteWav(const std::string &path, const std::vector<float> &samples, int channels, int rate);
// Scales the samples so that the loudest one sits at peakDb (negative, below full scale).
void NormalizePeak(std::vector<float> &samples, float peakDb);
// The 16-bit value a float sample becomes.
short ToPcm16(float v);

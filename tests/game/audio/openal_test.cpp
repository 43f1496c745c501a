// openal_test.cpp -- the OpenAL Soft backend, heard through its wave-file driver
//
// OpenAL Soft reads the config file named by ALSOFT_CONF when first used; with the wave
// driver it mixes to a stereo 44.1 kHz 32-bit float WAV file in real time.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

#include "audio/sound.h"
#include "core/wave_file.h"
#include "platform/openal/openal_sound.h"
#include "tests/game/audio/wav_fixture.h"
#include "tests/wave_open.h"

namespace {

struct Loudness {
    double left, right;
};

// RMS of each channel over the middle of the sounding part of the mix.
bool MixLoudness(const std::string &path, Loudness *out)
{
    WaveFile wf;
    if (OpenWaveFile(wf, path) != WAVE_OK || wf.format->channels != 2 ||
        wf.format->bitsPerSample != 32)
        return false;
    std::vector<float> mix(wf.dataChunk.size / 4);
    uint32_t n = 0;
    if (wf.Read(uint32_t(mix.size() * 4), reinterpret_cast<uint8_t *>(mix.data()), &n) != WAVE_OK)
        return false;
    size_t frames = n / 8, first = frames, last = 0;
    for (size_t i = 0; i < frames; i++) {
        if (std::fabs(mix[2 * i]) + std::fabs(mix[2 * i + 1]) > 1e-3f) {
            first = std::min(first, i);
            last = i;
        }
    }
    if (first >= last || last - first < 4410)
        return false;
    size_t from = first + (last - first) / 5, to = last - (last - first) / 5;
    double l = 0, r = 0;
    for (size_t i = from; i < to; i++) {
        l += double(mix[2 * i]) * mix[2 * i];
        r += double(mix[2 * i + 1]) * mix[2 * i + 1];
    }
    out->left = std::sqrt(l / double(to - from));
    out->right = std::sqrt(r / double(to - from));
    return true;
}

class OpenALWave : public testing::Test {
  protected:
    std::string out, tone;

    void SetUp() override
    {
        out = WriteTemp("mix.wav", "");
        std::string conf =
            WriteTemp("alsoft.conf", "[general]\ndrivers = wave\n\n[wave]\nfile = " + out + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        std::vector<int16_t> s(44100);
        for (size_t i = 0; i < s.size(); i++)
            s[i] = int16_t(12000 * std::sin(2 * M_PI * 440 * double(i) / 44100));
        tone = WriteTemp("tone.wav", MonoWav(44100, s));
    }

    // One session: the listener at `ear` facing `front`, the tone at `at`; the mix's loudness.
    Loudness Hear(Vec3 ear, Vec3 front, Vec3 at)
    {
        unlink(out.c_str());
        testing::internal::CaptureStderr();
        bool ok = SoundStartup(OpenALSoundOpen);
        testing::internal::GetCapturedStderr();
        if (!ok)
            return {-1, -1};
        LoadSound3D(sndFire1A, tone.c_str());
        ListenerSetPosition(ear);
        ListenerSetOrientation(front, {0, 1, 0});
        SetPosition(sndFire1A, at);
        Play(sndFire1A);
        std::this_thread::sleep_for(std::chrono::milliseconds(350));
        bool playing = GetStatus(sndFire1A) & SOUND_PLAYING;
        SoundShutdown();
        EXPECT_TRUE(playing);
        Loudness l = {-1, -1};
        if (!MixLoudness(out, &l))
            return {-1, -1};
        return l;
    }
};

TEST_F(OpenALWave, SourceOnTheListenersRightIsLouderOnTheRightAndDistanceAttenuates)
{
    // Facing between +x and +z in the game's left-handed world, the listener's right is
    // (1, 0, -1) / sqrt 2 and its left the opposite.
    Vec3 ear = {5, 1, 5}, front = {0.70710678f, 0, 0.70710678f};
    Loudness right = Hear(ear, front, {7, 1, 3});
    if (right.left < 0)
        GTEST_SKIP() << "OpenAL could not open its wave device";
    EXPECT_GT(right.right, 4 * right.left) << right.left << " " << right.right;

    Loudness left = Hear(ear, front, {3, 1, 7});
    ASSERT_GE(left.left, 0);
    EXPECT_GT(left.left, 4 * left.right) << left.left << " " << left.right;

    // Straight ahead at distance 1 and 21: gain 1 and 1 / (1 + 0.1 * 20).
    Loudness near = Hear(ear, {1, 0, 0}, {6, 1, 5});
    Loudness far = Hear(ear, {1, 0, 0}, {26, 1, 5});
    ASSERT_GT(near.left, 0);
    ASSERT_GE(far.left, 0);
    EXPECT_NEAR(far.left / near.left, 1.0 / 3.0, 0.03);
    EXPECT_NEAR(far.right / near.right, 1.0 / 3.0, 0.03);
    EXPECT_NEAR(near.left, near.right, 0.05 * near.left);
}

// Play once, no restart while playing, Stop and rewind, and a new start after the end.
TEST_F(OpenALWave, PlaybackStatesFollowTheGamesRules)
{
    testing::internal::CaptureStderr();
    bool ok = SoundStartup(OpenALSoundOpen);
    testing::internal::GetCapturedStderr();
    if (!ok)
        GTEST_SKIP() << "OpenAL could not open its wave device";
    std::string blip = WriteTemp("blip.wav", MonoWav(44100, std::vector<int16_t>(4410, 3000)));
    LoadSound(sndStart, blip.c_str());
    EXPECT_EQ(GetStatus(sndStart), 0u);
    Play(sndStart);
    Play(sndStart);
    EXPECT_EQ(GetStatus(sndStart), uint32_t(SOUND_PLAYING));
    Stop(sndStart);
    EXPECT_EQ(GetStatus(sndStart), 0u);
    SetCurrentPosition(sndStart, 0);
    EXPECT_EQ(GetStatus(sndStart), 0u);
    Play(sndStart);
    EXPECT_EQ(GetStatus(sndStart), uint32_t(SOUND_PLAYING));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (GetStatus(sndStart) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(GetStatus(sndStart), 0u); // the 0.1 s sound has played to its end
    Play(sndStart);                     // and the music poll's Play starts it again
    EXPECT_EQ(GetStatus(sndStart), uint32_t(SOUND_PLAYING));
    SoundShutdown();
}

} // namespace

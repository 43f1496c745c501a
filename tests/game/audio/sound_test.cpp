// sound_test.cpp -- the sound slots on the headless device: playback rules, loading, the log
#include <algorithm>
#include <gtest/gtest.h>
#include <string>

#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"
#include "tests/game/audio/wav_fixture.h"

namespace {

// Half a second at 22050 Hz: 11025 frames.
std::string HalfSecondWav()
{
    // The static makes the first call write the file; later calls only return its path. At 60
    // frames a second the sound lasts exactly 30 presented frames, 367.5 sample frames each, and
    // the expected numbers below rest on that.
    static std::string path =
        WriteTemp("half.wav", MonoWav(22050, std::vector<int16_t>(11025, 1000)));
    return path;
}

// Gives each test a freshly started headless device with an empty log. Time on this device moves
// only when SoundFramePresented is called, so Frames(n) advances playback by exactly n / 60 s and
// offsets can be compared exactly, without sleeping.
class HeadlessSound : public testing::Test {
  protected:
    void SetUp() override
    {
        // If start-up fails, the fatal assertion makes gtest skip the test body, though TearDown
        // still runs.
        ASSERT_TRUE(SoundStartup(HeadlessSoundOpen));
        SoundLogClear();
    }
    void TearDown() override { SoundShutdown(); }
    static void Frames(int n)
    {
        for (int i = 0; i < n; i++)
            SoundFramePresented();
    }
};

// The offset and the play count are both checked: a restart would put the offset back to 0, and a
// second start would raise the count to 2.
TEST_F(HeadlessSound, PlayOnAPlayingBufferChangesNothing)
{
    LoadSound(sndStart, HalfSecondWav().c_str());
    Play(sndStart);
    Frames(10);
    uint32_t at = HeadlessSoundOffset(sndStart.buffer);
    EXPECT_EQ(at, 3675u); // 10 frames of 1/60 s at 22050 Hz
    Play(sndStart);       // Enter held: the jingle goes on
    EXPECT_EQ(HeadlessSoundOffset(sndStart.buffer), at);
    EXPECT_EQ(HeadlessSoundPlayCount(sndStart.buffer), 1);
    EXPECT_EQ(GetStatus(sndStart), uint32_t(SOUND_PLAYING));
}

// Stop and rewind are separate steps: Stop alone leaves the offset in place, and only
// SetCurrentPosition moves it.
TEST_F(HeadlessSound, StopKeepsThePositionAndRewindGoesBackToTheStart)
{
    LoadSound3D(sndDoor1, HalfSecondWav().c_str());
    Play(sndDoor1);
    Frames(12);
    Stop(sndDoor1);
    EXPECT_EQ(GetStatus(sndDoor1), 0u);
    Frames(5);
    // 12 frames * 367.5 = 4410; the five frames presented after Stop add nothing.
    EXPECT_EQ(HeadlessSoundOffset(sndDoor1.buffer), 4410u);
    Play(sndDoor1); // resumes where it stopped
    Frames(1);
    // One frame is worth 367.5 sample frames and the offset is reported as a whole number, so
    // 4777.5 reads as 4777.
    EXPECT_EQ(HeadlessSoundOffset(sndDoor1.buffer), 4410u + 367u);
    Stop(sndDoor1);
    SetCurrentPosition(sndDoor1, 0);
    EXPECT_EQ(HeadlessSoundOffset(sndDoor1.buffer), 0u);
    SetCurrentPosition(sndDoor1, 200); // bytes: 100 mono 16-bit frames
    EXPECT_EQ(HeadlessSoundOffset(sndDoor1.buffer), 100u);
}

// Checks both sides of the end: after 29 frames the offset is 10657.5 of 11025 and the sound still
// plays, after 30 it is exactly 11025 and the sound has stopped by itself, with no call to Stop.
TEST_F(HeadlessSound, HalfSecondSoundStopsThirtyFramesAfterItsStart)
{
    LoadSound3D(sndJump, HalfSecondWav().c_str());
    Play(sndJump);
    Frames(29);
    EXPECT_EQ(GetStatus(sndJump), uint32_t(SOUND_PLAYING));
    Frames(1);
    EXPECT_EQ(GetStatus(sndJump), 0u);
    EXPECT_EQ(HeadlessSoundOffset(sndJump.buffer), 0u); // the next Play starts from the beginning
}

// The title and stage frames poll the music and start it again once it has stopped.
TEST_F(HeadlessSound, MusicPollRestartsItInTheFrameAfterItEnds)
{
    LoadSound(sndBgm, HalfSecondWav().c_str());
    std::vector<int> starts;
    // The order within a frame matters: poll first, then present. The start in frame 0 is used up
    // by the presents of frames 0 to 29, so the poll of frame 30 is the first to see silence. 95
    // frames take in the starts at 0, 30, 60 and 90 but not the next one at 120.
    for (int frame = 0; frame < 95; frame++) {
        int before = HeadlessSoundPlayCount(sndBgm.buffer);
        if (!(GetStatus(sndBgm) & SOUND_PLAYING))
            Play(sndBgm);
        // A changed play count marks the frames where the poll really started the music, and such
        // a start must be from the beginning.
        if (HeadlessSoundPlayCount(sndBgm.buffer) != before) {
            starts.push_back(frame);
            EXPECT_EQ(HeadlessSoundOffset(sndBgm.buffer), 0u);
        }
        SoundFramePresented();
    }
    EXPECT_EQ(starts, (std::vector<int>{0, 30, 60, 90}));
}

TEST_F(HeadlessSound, TenFireBuffersOverlapAndAnEleventhFindsNone)
{
    for (SoundSlot &s : sndFire)
        LoadSound3D(s, HalfSecondWav().c_str());
    int started = 0;
    // No frame is presented between breaths, so no sound can end and free its slot. Breath 0 takes
    // sndFire[0], breath 1 takes sndFire[1] and so on; breath 10 finds all ten playing and starts
    // nothing.
    for (int breath = 0; breath < 11; breath++) {
        for (SoundSlot &s : sndFire) {
            if (!(GetStatus(s) & SOUND_PLAYING)) {
                SetPosition(s, {float(breath), 0, 0});
                Play(s);
                started++;
                break;
            }
        }
    }
    EXPECT_EQ(started, 10);
    // The last slot still has the position of breath 9: the breath that found no idle slot did not
    // move a playing one.
    EXPECT_EQ(HeadlessSoundPosition(sndFire[9].buffer).x, 9.0f);
}

// Slots filled by LoadSound3D take a position, those filled by LoadSound ignore it. The listener's
// values are read back from the device itself.
TEST_F(HeadlessSound, PositionsGoToPositionedSlotsAndTheListener)
{
    LoadSound3D(sndWalk1, HalfSecondWav().c_str());
    LoadSound(sndStart, HalfSecondWav().c_str());
    SetPosition(sndWalk1, {1.5f, 2, -3});
    EXPECT_EQ(HeadlessSoundPosition(sndWalk1.buffer), (Vec3{1.5f, 2, -3}));
    SetPosition(sndStart, {4, 5, 6}); // a plain buffer has no position
    EXPECT_EQ(HeadlessSoundPosition(sndStart.buffer), (Vec3{0, 0, 0}));
    ListenerSetPosition({7, 8, 9});
    ListenerSetOrientation({0, 0, 1}, {0, 1, 0});
    const HeadlessListener *l = HeadlessSoundListener();
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->position, (Vec3{7, 8, 9}));
    EXPECT_EQ(l->front, (Vec3{0, 0, 1}));
    EXPECT_EQ(l->rolloff, 0.1f); // set by start-up
}

TEST_F(HeadlessSound, LoadingIntoASlotReplacesWhatItHeld)
{
    LoadSound(sndBgm, HalfSecondWav().c_str());
    Play(sndBgm);
    // The second file has twice as many frames as the first, so the frame count tells which of
    // them the slot holds.
    std::string longer = WriteTemp("second.wav", MonoWav(11025, std::vector<int16_t>(22050, 5)));
    LoadSound(sndBgm, longer.c_str());
    ASSERT_NE(HeadlessSoundInfo(sndBgm.buffer), nullptr);
    EXPECT_EQ(HeadlessSoundInfo(sndBgm.buffer)->frames, 22050u);
    // Playing belongs to the buffer, not the slot: the new sound stays silent until its own Play,
    // although the old one was playing when it was replaced.
    EXPECT_FALSE(HeadlessSoundPlaying(sndBgm.buffer));
    LoadSound(sndBgm, "/nonexistent/StageBGM.wav"); // a failed load leaves the slot empty
    EXPECT_EQ(sndBgm.buffer, 0);
}

// Switching the music back (to the title's after the stages) takes the buffer it was
// loaded over, rewound, with no reading; a file changed on disk meanwhile is read again.
TEST_F(HeadlessSound, MusicLoadedOverIsKeptUntilItsFileChanges)
{
    std::string title = WriteTemp("title.wav", MonoWav(22050, std::vector<int16_t>(11025, 7)));
    std::string stage = WriteTemp("stage.wav", MonoWav(22050, std::vector<int16_t>(4410, 9)));
    LoadSound(sndBgm, title.c_str());
    int titleBuffer = sndBgm.buffer;
    Play(sndBgm);
    Frames(3);
    Stop(sndBgm);
    // Stop keeps the offset reached after three frames, so it is rewound here before the music is
    // switched.
    SetCurrentPosition(sndBgm, 0);
    LoadSound(sndBgm, stage.c_str());
    int stageBuffer = sndBgm.buffer;
    // Were the two handles equal, the later comparisons with titleBuffer would prove nothing,
    // hence the fatal check.
    ASSERT_NE(stageBuffer, titleBuffer);
    LoadSound(sndBgm, title.c_str());
    EXPECT_EQ(sndBgm.buffer, titleBuffer);
    ASSERT_NE(HeadlessSoundInfo(titleBuffer), nullptr);
    // 11025 frames are the title's and 4410 the stage's, so this shows that the kept buffer still
    // holds the title's samples.
    EXPECT_EQ(HeadlessSoundInfo(titleBuffer)->frames, 11025u);
    EXPECT_EQ(HeadlessSoundOffset(titleBuffer), 0u);
    EXPECT_FALSE(HeadlessSoundPlaying(titleBuffer));
    // The title's file is rewritten longer while the stage plays.
    LoadSound(sndBgm, stage.c_str());
    EXPECT_EQ(sndBgm.buffer, stageBuffer);
    // Same path, new contents: 22050 frames instead of 11025, so a kept copy handed out by path
    // alone would show the old length.
    WriteTemp("title.wav", MonoWav(22050, std::vector<int16_t>(22050, 7)));
    LoadSound(sndBgm, title.c_str());
    ASSERT_NE(HeadlessSoundInfo(sndBgm.buffer), nullptr);
    EXPECT_EQ(HeadlessSoundInfo(sndBgm.buffer)->frames, 22050u);
}

// One file and what the device must hold after loading it. channels and samples describe the
// decoded 16-bit buffer, not the file, so a stereo file in a positioned slot expects one channel.
struct DecodeCase {
    const char *name;
    std::string fmtAndData; // the chunks of the form
    bool positioned;
    int channels;
    std::vector<int16_t> samples;
};

TEST_F(HeadlessSound, SamplesAreDecodedAndStereoIsMixedDownForPositionedSlots)
{
    // Expected results follow a scale of 32767 after clamping to -1..1: 0.5 gives 16383.5, rounded
    // to 16384, -1.5 becomes -32767 and 1.0 becomes 32767.
    float f[3] = {0.5f, -1.5f, 1.0f};
    std::string floats(reinterpret_cast<const char *>(f), sizeof f);
    std::string stereo =
        Chunk("fmt ", FmtHead(1, 2, 22050, 16)) + Chunk("data", Pcm16({1000, 3000, -7, -8}));
    // Mixing down averages each pair and drops the fraction towards zero: (1000 + 3000) / 2 =
    // 2000, and (-7 - 8) / 2 = -7.5 gives -7. 8-bit samples are unsigned around 128: (0xFF - 128)
    // * 256 = 32512. 24-bit samples are little-endian and lose their lowest byte, so 11 34 12
    // becomes 0x1234. In the last case five data bytes hold two whole 16-bit frames, and the odd
    // byte is ignored.
    const DecodeCase cases[] = {
        {"stereo positioned", stereo, true, 1, {2000, -7}},
        {"stereo plain", stereo, false, 2, {1000, 3000, -7, -8}},
        {"8-bit",
         Chunk("fmt ", FmtHead(1, 1, 8000, 8)) + Chunk("data", "\x80\xFF\x01"),
         true,
         1,
         {0, 32512, -32512}},
        {"24-bit",
         Chunk("fmt ", FmtHead(1, 1, 8000, 24)) + Chunk("data", "\x11\x34\x12\xFF\xFF\xFF"),
         true,
         1,
         {0x1234, -1}},
        {"float clamped",
         Chunk("fmt ", FmtHead(3, 1, 8000, 32)) + Chunk("data", floats),
         true,
         1,
         {16384, -32767, 32767}},
        {"partial frame dropped",
         Chunk("fmt ", FmtHead(1, 1, 8000, 16)) + Chunk("data", Pcm16({5, 6}) + "x"),
         true,
         1,
         {5, 6}},
    };
    for (const DecodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case rewrites the same decode.wav, so samples left over from the case before would
        // fail the comparison.
        std::string path = WriteTemp("decode.wav", Riff(c.fmtAndData));
        SoundSlot &slot = c.positioned ? sndWalk2 : sndStart;
        // The loader and the slot are chosen by the same flag, as it is the loader that decides
        // whether stereo is mixed down.
        c.positioned ? LoadSound3D(slot, path.c_str()) : LoadSound(slot, path.c_str());
        const HeadlessSoundBuffer *b = HeadlessSoundInfo(slot.buffer);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->channels, c.channels);
        EXPECT_EQ(b->samples, c.samples);
    }
}

// A broken file warns once, naming the file and the reason, and leaves a silent slot.
TEST_F(HeadlessSound, BrokenFilesWarnAndLeaveTheSlotEmptyAndSilent)
{
    // bytes is the complete file, and reason a fragment the warning must contain. Apart from the
    // first, which is plain text, the files are well-formed RIFF up to the one fault they are
    // named for.
    const struct {
        const char *file;
        std::string bytes;
        const char *reason;
    } cases[] = {
        {"notwave.wav", "hello, this is not a sound", "not a RIFF"},
        {"nodata.wav", Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16))), "no \"data\" chunk"},
        {"claims.wav",
         Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16)) + Chunk("data", "abcd", 0x7FFFFFF0)),
         "claims more bytes"},
        {"adpcm.wav", Riff(Chunk("fmt ", FmtHead(2, 1, 22050, 4) + U16(0)) + Chunk("data", "abcd")),
         "unsupported sample format"},
        {"quad.wav",
         Riff(Chunk("fmt ", FmtHead(1, 4, 22050, 16)) + Chunk("data", std::string(16, 'a'))),
         "4 channels"},
        {"empty.wav", Riff(Chunk("fmt ", FmtHead(1, 1, 22050, 16)) + Chunk("data", "")),
         "no sample data"},
        {"rate0.wav", Riff(Chunk("fmt ", FmtHead(1, 1, 0, 16)) + Chunk("data", "abcd")),
         "sample rate 0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = WriteTemp(c.file, c.bytes);
        // Only the load is captured, so the single newline counted below belongs to the load's
        // warning and not to the calls made on the empty slot afterwards.
        testing::internal::CaptureStderr();
        LoadSound3D(sndBfall, path.c_str());
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path), std::string::npos) << err;
        EXPECT_NE(err.find(c.reason), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
        // Buffer 0 means an empty slot; Play and SetPosition on it must do nothing and its status
        // stays 0.
        EXPECT_EQ(sndBfall.buffer, 0);
        Play(sndBfall);
        SetPosition(sndBfall, {1, 2, 3});
        EXPECT_EQ(GetStatus(sndBfall), 0u);
    }
}

TEST(SoundWithoutDevice, EverySlotIsSilentAndTheGameGoesOn)
{
    // This test has no fixture, so it closes any device itself; the call must also work when none
    // is open.
    SoundShutdown();
    LoadSound(sndBgm, HalfSecondWav().c_str());
    // The file is valid, but without a device there is nothing to hold it, and the slot stays
    // empty as after a failed load.
    EXPECT_EQ(sndBgm.buffer, 0);
    Play(sndBgm);
    Stop(sndBgm);
    SetCurrentPosition(sndBgm, 0);
    ListenerSetPosition({1, 2, 3});
    SoundFramePresented();
    EXPECT_EQ(GetStatus(sndBgm), 0u);
}

// Each call is logged under its name with the slot's name, array index included, or "listener",
// then its arguments. Loads are logged whether or not they succeed, and GetStatus is logged
// although it changes nothing.
TEST(SoundLog, WritesEachCallAsAJsonArray)
{
    SoundShutdown(); // the log does not depend on a device
    SoundLogClear();
    EXPECT_STREQ(SoundLogJson(), "[]");
    LoadSound(sndBgm, "Sound/TitleBGM.wav");
    Play(sndStart);
    SetPosition(sndFire[3], {1.5f, 2, 3});
    SetCurrentPosition(sndBgm, 0);
    GetStatus(sndBgm);
    Stop(sndFire1A);
    // Values picked for number formatting: 0.1f must print as 0.1 and not as its longer exact
    // value, small and large ones use an exponent, and the -0.0f below keeps its sign.
    ListenerSetPosition({0.1f, -2.5e-7f, 1e9f});
    ListenerSetOrientation({0, 0, 1}, {-0.0f, 1, 0});
    ListenerSetRolloffFactor(0.1f);
    LoadSound3D(sndWalk1, "Sound/we\"ird\\.wav");
    EXPECT_STREQ(SoundLogJson(),
                 "[[\"LoadSound\",\"sndBgm\",\"Sound/TitleBGM.wav\"],[\"Play\",\"sndStart\"],"
                 "[\"SetPosition\",\"sndFire[3]\",[1.5,2,3]],[\"SetCurrentPosition\",\"sndBgm\",0],"
                 "[\"GetStatus\",\"sndBgm\"],[\"Stop\",\"sndFire1A\"],"
                 "[\"SetPosition\",\"listener\",[0.1,-2.5e-07,1e+09]],"
                 "[\"SetOrientation\",\"listener\",[0,0,1],[-0,1,0]],"
                 "[\"SetRolloffFactor\",\"listener\",0.1],"
                 "[\"LoadSound3D\",\"sndWalk1\",\"Sound/we\\\"ird\\\\.wav\"]]");
    // Reading the log twice gives the same text; calls after it are appended.
    EXPECT_EQ(std::string(SoundLogJson()).back(), ']');
    Play(sndJump);
    // The earlier text ended in "]]" when it was read; now a comma follows the previous call's
    // bracket. Closing the array for a reader must therefore not stop later calls from being
    // added.
    EXPECT_NE(std::string(SoundLogJson()).find("],[\"Play\",\"sndJump\"]]"), std::string::npos);
    SoundLogClear();
    EXPECT_STREQ(SoundLogJson(), "[]");
}

// The second round logs the very same calls, so it needs no more room than the first.
// SoundLogClear has to keep the storage for this to hold.
TEST(SoundLog, LoggingAWarmFrameDoesNotMoveTheBuffer)
{
    SoundLogClear();
    for (int i = 0; i < 40; i++)
        SetPosition(sndFire[i % 10], {1.25f * i, -3.5f, 1e-3f * i});
    const char *warm = SoundLogJson();
    SoundLogClear();
    for (int i = 0; i < 40; i++)
        SetPosition(sndFire[i % 10], {1.25f * i, -3.5f, 1e-3f * i});
    // Compares the two pointers, not the text: an equal address means the buffer was not allocated
    // anew.
    EXPECT_EQ(SoundLogJson(), warm);
}

} // namespace

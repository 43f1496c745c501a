// pause_test.cpp -- pause holds the game and its sounds; the volume reaches every buffer
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "overlay/settings.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_sound.h"
#include "tests/game/shell/shell_fixture.h"

namespace {

using Pause = HeadlessGame;

// 300 title frames: the blink, and a one-second music that the title restarts every
// second, so a sound clock that moved while paused would show in the trace.
TEST_F(Pause, NoFrameRunsWhilePausedAndTheGameGoesOnExactlyWhereItStopped)
{
    // The same 300-frame run with no keys held is played for the reference and for every case, so
    // only the window events differ.
    const std::vector<DemoRun> demo = {{300, 0}};
    std::string reference = Temp("pause_reference.jsonl");
    ASSERT_TRUE(TraceOpen(reference.c_str(), "blinkAlpha,blinkStep,fadeAlpha"));
    HeadlessWindowScript({});
    InputPlayRuns(demo);
    ASSERT_EQ(RunLoop(), 0);
    TraceClose();
    std::string expected = ReadFile(reference);
    // Without this sound call in the reference, equal traces would say nothing about the sound
    // clock.
    ASSERT_NE(expected.find("[\"Play\",\"sndBgm\"]"), std::string::npos);

    const int P = 'P', F = HEADLESS_FOCUS_LOST, B = HEADLESS_FOCUS_BACK, E = KEY_ESCAPE,
              S = HEADLESS_PAD_START;
    // A pause from pass a to pass b presents b - a - 1 extra times: P at 100 and again at 160
    // gives 59. Events that arrive during a pause without ending it don't change the count, so
    // focus lost at 50 and again at 60, with P at 80, gives 29. Two separate pauses add up, as in
    // 9 + 4.
    struct Case {
        const char *name;
        bool byKey, byFocus;
        std::vector<HeadlessWindowEvent> events;
        int pausedPasses;
    } cases[] = {
        {"P, then P", true, true, {{100, P}, {160, P}}, 59},
        {"focus lost, then P", true, true, {{50, F}, {90, P}}, 39},
        {"focus lost, then Escape", true, true, {{50, F}, {75, E}}, 24},
        {"focus lost twice, P once", true, true, {{50, F}, {55, B}, {60, F}, {80, P}}, 29},
        {"focus back does not go on", true, true, {{50, F}, {55, B}, {90, P}}, 39},
        {"focus lost again after P",
         true,
         true,
         {{50, F}, {55, B}, {60, P}, {70, F}, {75, P}},
         9 + 4},
        {"Start on the title is Enter", true, true, {{50, S}, {60, S}}, 0},
        {"Start goes on after a lost focus", true, true, {{50, F}, {55, B}, {70, S}}, 19},
        {"P in a demo shown", true, false, {{50, F}, {55, B}, {70, P}, {81, P}}, 10},
        {"not in --headless", false, false, {{50, P}, {60, F}, {70, P}}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the fixture by hand, since all cases share one test and each must begin from
        // the same fresh state as the reference.
        TearDown();
        SetUp();
        std::string path = Temp("pause_case.jsonl");
        ASSERT_TRUE(TraceOpen(path.c_str(), "blinkAlpha,blinkStep,fadeAlpha"));
        LoopSetPausing(c.byKey, c.byFocus);
        HeadlessWindowScript(c.events);
        InputPlayRuns(demo);
        ASSERT_EQ(RunLoop(), 0);
        TraceClose();
        EXPECT_EQ(frameCount, 300);
        EXPECT_EQ(dev->framesPresented - frameCount, c.pausedPasses)
            << "each pass while paused presents the pause screen, and runs no frame";
        // Compared as a plain truth value, so a mismatch doesn't print two whole traces.
        EXPECT_TRUE(ReadFile(path) == expected) << "the trace differs from the one without pause";
        std::remove(path.c_str());
    }
    // Pausing and the scripted events outlive this test, so both are switched off for the next
    // one.
    LoopSetPausing(false, false);
    HeadlessWindowScript({});
    std::remove(reference.c_str());
}

TEST_F(Pause, SoundsHoldWherePausedAndOnlyThosePlayingGoOn)
{
    // Loaded but never played, to show later that going on doesn't start a sound that was silent
    // before the pause.
    LoadSound3D(sndJump, SilentWav().c_str());
    Play(sndBgm);
    Play(sndStart);
    // Each presented frame moves the headless sound clock, which gives the music a position to
    // hold.
    for (int i = 0; i < 30; i++)
        SoundFramePresented();
    Stop(sndStart); // stopped by the game: must stay stopped
    uint32_t bgmAt = HeadlessSoundOffset(sndBgm.buffer);
    // At offset 0 the checks below couldn't tell a held sound from one that was rewound.
    ASSERT_GT(bgmAt, 0u);
    // Empties the log so that whatever it holds at the end could only come from pausing and going
    // on.
    SoundLogClear();

    SoundPauseAll(true);
    EXPECT_FALSE(HeadlessSoundPlaying(sndBgm.buffer));
    // The clock is driven as before while paused, yet the music's offset must not move.
    for (int i = 0; i < 30; i++)
        SoundFramePresented();
    EXPECT_EQ(HeadlessSoundOffset(sndBgm.buffer), bgmAt);
    SoundPauseAll(false);
    EXPECT_TRUE(HeadlessSoundPlaying(sndBgm.buffer));
    EXPECT_EQ(HeadlessSoundOffset(sndBgm.buffer), bgmAt) << "music goes on from where it stopped";
    EXPECT_FALSE(HeadlessSoundPlaying(sndStart.buffer));
    EXPECT_FALSE(HeadlessSoundPlaying(sndJump.buffer));
    EXPECT_STREQ(SoundLogJson(), "[]") << "the game's sound calls are not touched";
}

TEST_F(Pause, VolumeLevelsReachMusicAndEffectsAndSurviveAReload)
{
    LoadSound3D(sndJump, SilentWav().c_str());
    // The gain is the square of the level out of 10, so effects at 5 give 0.5 * 0.5 = 0.25. Muting
    // overrides both levels: 3 and 7 both end at 0. The start sound and the 3D jump sound follow
    // the effects level, and only the music follows its own.
    struct Case {
        int effects, music, muted;
        float effectsGain, musicGain;
    } cases[] = {
        {10, 10, 0, 1.0f, 1.0f},
        {5, 10, 0, 0.25f, 1.0f},
        {10, 0, 0, 1.0f, 0.0f},
        {3, 7, 1, 0.0f, 0.0f},
    };
    for (const Case &c : cases) {
        settings.effects = c.effects;
        settings.music = c.music;
        settings.muted = c.muted;
        SettingsApplyVolume();
        EXPECT_FLOAT_EQ(HeadlessSoundInfo(sndBgm.buffer)->gain, c.musicGain);
        EXPECT_FLOAT_EQ(HeadlessSoundInfo(sndStart.buffer)->gain, c.effectsGain);
        EXPECT_FLOAT_EQ(HeadlessSoundInfo(sndJump.buffer)->gain, c.effectsGain);
        // The level must be applied on loading as well, because SettingsApplyVolume isn't called
        // again before the next check.
        LoadSound(sndBgm, SilentWav().c_str()); // the music is reloaded at every switch
        EXPECT_FLOAT_EQ(HeadlessSoundInfo(sndBgm.buffer)->gain, c.musicGain);
    }
    // Leaves the default levels in the settings and in the loaded buffers, since the last case
    // ended muted.
    settings = Settings();
    SettingsApplyVolume();
}

} // namespace

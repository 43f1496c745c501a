// shell_fixture.h -- a headless game with the title's resources, driven frame by frame
#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "audio/sound.h"
#include "platform/headless/headless_gfx.h"
#include "platform/headless/headless_sound.h"
#include "platform/window.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/trace.h"
#include "title/title.h"

// Runs the shell's title scene frame by frame without a real display, so that tests can check what
// a frame drew and played. A list of key codes becomes a bit mask in demoKeyCodes order, and Frame
// feeds that mask to the input as a run one frame long before it calls the current scene. The
// sprites drawn are then looked up in the device's draw records.
inline uint16_t Keys(std::initializer_list<int> vks)
{
    uint16_t mask = 0;
    for (int vk : vks)
        for (int i = 0; i < DEMO_KEY_COUNT; i++)
            if (demoKeyCodes[i] == vk)
                mask |= (uint16_t)(1u << i);
    return mask;
}

struct HeadlessGame : ::testing::Test {
    HeadlessDevice *dev = nullptr;

    void SetUp() override
    {
        WindowSetHeadless(true);
        ASSERT_TRUE(WindowCreate(true, false, "Quillmoor"));
        device = CreateHeadlessDevice();
        dev = AsHeadless(device);
        SoundStartup(true);
        LoadSound(sndBgm, QM_GAME_DIR "/Sound/TitleBGM.wav");
        LoadSound(sndStart, QM_GAME_DIR "/Sound/Start.wav");
        SoundLogClear();
        LoopReset();
        currentScene = TitleFrame;
        escLatch = startRequested = fadeAlpha = 0;
        blinkAlpha = 0;
        blinkStep = 1;
    }

    void TearDown() override
    {
        InputClose();
        TraceClose();
        SoundShutdown();
        delete device;
        device = nullptr;
        WindowDestroy();
    }

    // One frame as the loop runs it, with these keys held.
    void Frame(uint16_t keys)
    {
        InputPlayRuns({{1, keys}});
        ASSERT_TRUE(InputBeginFrame());
        // Cleared before the scene runs, so that after Frame the log starts with this frame's own
        // calls.
        SoundLogClear();
        currentScene();
        SoundFramePresented();
    }

    // The nth sprite draw of the frame (0: title, 1: PUSH ENTER, 2: fade).
    const DrawRecord *Sprite(int n)
    {
        // Other kinds of draw leave n alone: with n = 1 the first sprite lowers it to 0 and the
        // second is returned.
        for (const DrawRecord &d : dev->draws)
            if (d.kind == DRAW_SPRITE && n-- == 0)
                return &d;
        return nullptr;
    }
};

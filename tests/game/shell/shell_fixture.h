// shell_fixture.h -- a headless game with the title's resources, driven frame by frame
#pragma once

#include <cstdio>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "assets/mesh_asset.h"
#include "audio/sound.h"
#include "platform/headless/headless.h"
#include "platform/headless/headless_gfx.h"
#include "platform/headless/headless_sound.h"
#include "platform/window.h"
#include "shell/game_state.h"
#include "shell/input.h"
#include "shell/loop.h"
#include "shell/trace.h"
#include "tests/test_files.h"
#include "title/title.h"

inline uint16_t Keys(std::initializer_list<int> gameKeys)
{
    uint16_t mask = 0;
    for (int k : gameKeys)
        mask |= (uint16_t)(1u << k);
    return mask;
}

// A second of mono 16-bit silence, so the title's sounds have buffers to play.
inline std::string SilentWav()
{
    static std::string path;
    if (!path.empty())
        return path;
    path = Temp("silence.wav");
    const uint32_t rate = 22050, bytes = rate * 2;
    auto u32 = [](std::string &s, uint32_t v) {
        for (int i = 0; i < 4; i++)
            s.push_back((char)(v >> (8 * i)));
    };
    auto u16 = [](std::string &s, uint16_t v) {
        s.push_back((char)v);
        s.push_back((char)(v >> 8));
    };
    std::string w = "RIFF";
    u32(w, 36 + bytes);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1); // PCM
    u16(w, 1); // mono
    u32(w, rate);
    u32(w, rate * 2);
    u16(w, 2);
    u16(w, 16);
    w += "data";
    u32(w, bytes);
    w.append(bytes, '\0');
    WriteFile(path, w);
    return path;
}

struct HeadlessGame : ::testing::Test {
    HeadlessDevice *dev = nullptr;
    char cwd[4096] = "";

    void SetUp() override
    {
        // Stage 1 starts at the end of the fade and reads its map from the game folder.
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        ASSERT_EQ(chdir(QM_GAME_DIR), 0);
        window = HeadlessWindow();
        ASSERT_TRUE(window->Create(false, "Quillmoor"));
        device = CreateHeadlessDevice();
        dev = AsHeadless(device);
        SoundStartup(HeadlessSoundOpen);
        LoadSound(sndBgm, SilentWav().c_str());
        LoadSound(sndStart, SilentWav().c_str());
        SoundLogClear();
        LoopReset();
        ResetGameState();
        scenes.current = TitleFrame;
    }

    void TearDown() override
    {
        ReleaseMesh(meshMap0);
        EXPECT_EQ(chdir(cwd), 0);
        InputClose();
        TraceClose();
        SoundShutdown();
        delete device;
        device = nullptr;
        window->Destroy();
    }

    // One frame as the loop runs it, with these keys held.
    void Frame(uint16_t keys)
    {
        InputPlayRuns({{1, keys}});
        ASSERT_TRUE(InputBeginFrame());
        SoundLogClear();
        scenes.current();
        SoundFramePresented();
    }

    // The nth sprite draw of the frame (0: title, 1: PUSH ENTER, 2: fade).
    const DrawRecord *Sprite(int n)
    {
        for (const DrawRecord &d : dev->draws)
            if (d.kind == DRAW_SPRITE && n-- == 0)
                return &d;
        return nullptr;
    }
};

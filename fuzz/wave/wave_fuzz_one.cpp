// wave_fuzz_one.cpp -- one input through the WAV reader and the sound loaders
#include "fuzz/wave/wave_fuzz_one.h"

#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "audio/sound.h"
#include "core/wave_file.h"
#include "platform/headless/headless.h"
#include "platform/sound.h"

// Feeds one input to the reader twice: straight from memory in uneven steps, then as a file path
// through the loaders. The descriptor and path are static, so all inputs share one file, which has
// to be cut to nothing before each write or a shorter input would keep the tail of a longer one.
// The sound device is likewise started once and kept.
static std::string ScratchPath()
{
    // An in-memory file, rewritten for every input: fast, and nothing left on disk.
    static int fd = memfd_create("qm_wave_fuzz", 0);
    static std::string path = "/proc/self/fd/" + std::to_string(fd);
    return fd >= 0 ? path : std::string();
}

void WaveFuzzOne(const uint8_t *data, size_t size)
{
    std::string path = ScratchPath();
    int fd = std::stoi(path.substr(path.rfind('/') + 1));
    if (ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != ssize_t(size))
        return;

    WaveFile wf;
    if (wf.Open(data, size) == WAVE_OK) {
        std::vector<uint8_t> buf(4099);
        uint32_t step = 1;
        for (int i = 0; i < 1000; i++) {
            uint32_t n = 0;
            if (wf.Read(step, buf.data(), &n) != WAVE_OK || n == 0)
                break;
            // Steps run 1, 4, 13, 40 and so on, and stay within 1 to 4099, which is the size of
            // buf.
            step = step * 3 % 4099 + 1;
        }
    }
    wf.Close();

    if (!soundDevice)
        SoundStartup(HeadlessSoundOpen);
    LoadSound(sndBgm, path.c_str());
    LoadSound3D(sndFire[0], path.c_str());
    Play(sndFire[0]);
    SoundFramePresented();
    SoundLogClear();
}

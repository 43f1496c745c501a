// linux.cpp -- the program on Linux: an SDL window, the OpenGL device, OpenAL Soft sound
#include <malloc.h>

#include "game/game.h"
#include "platform/backends.h"
#include "platform/gl/gl_device.h"
#include "platform/headless/headless.h"
#include "platform/openal/openal_sound.h"
#include "platform/sdl/sdl_window.h"

int main(int argc, char **argv)
{
    // The files read whole and the pictures decoded at start-up are large and short-lived:
    // mapped, each goes back to the system when freed instead of staying in the heap.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    GlLimitSoftwareThreads();
    const Backends desktop = {SdlWindowBackend(), CreateGLDevice, OpenALSoundOpen};
    return GameMain(argc, argv, desktop, HeadlessBackends());
}

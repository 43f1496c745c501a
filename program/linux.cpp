// linux.cpp -- the program on Linux: an SDL window, the OpenGL device, OpenAL Soft sound
#include "platform/backends.h"
#include "platform/gl/gl_device.h"
#include "platform/headless/headless.h"
#include "platform/openal/openal_sound.h"
#include "platform/sdl/sdl_window.h"
#include "shell/startup.h"

int main(int argc, char **argv)
{
    GlLimitSoftwareThreads();
    const Backends desktop = {SdlWindowBackend(), CreateGLDevice, OpenALSoundOpen};
    return GameMain(argc, argv, desktop, HeadlessBackends());
}

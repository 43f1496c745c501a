// windows.cpp -- the program on Windows: a Win32 window, Direct3D 9, DirectSound 8
// clang-format off
#include <windows.h> // first: the other system headers build on it
// clang-format on
#include <objbase.h>
#include <shellapi.h>
#include <string>
#include <vector>

#include "game/game.h"
#include "platform/backends.h"
#include "platform/d3d9/d3d9_device.h"
#include "platform/dsound/dsound_sound.h"
#include "platform/headless/headless.h"
#include "platform/win32/win32_window.h"

// A program without a console of its own: started from one, its messages go there.
static void AttachParentConsole()
{
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    if (err && err != INVALID_HANDLE_VALUE)
        return; // already written somewhere (a pipe, a file, Wine's terminal)
    if (AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::freopen("CONOUT$", "w", stdout);
        std::freopen("CONOUT$", "w", stderr);
    }
}

int main()
{
    AttachParentConsole();
    // The arguments as UTF-8, whatever the code page.
    int argc = 0;
    wchar_t **wargv = CommandLineToArgvW(GetCommandLineW(), &argc);
    std::vector<std::string> args;
    for (int i = 0; i < argc; i++)
        args.push_back(WideToUtf8(wargv[i]));
    LocalFree(wargv);
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const Backends desktop = {Win32WindowBackend(), CreateD3D9Device, DSoundOpen, PrepareD3D9};
    int code = GameMain(argc, argv.data(), desktop, HeadlessBackends());
    CoUninitialize();
    return code;
}

// system.cpp -- Windows: the clock, files, Ctrl-C and closing the console, peak memory
#include "platform/system.h"

// clang-format off
#include <windows.h> // first: the other system headers build on it
// clang-format on
#include <cstdio>
#include <psapi.h>

#include "platform/win32/win32_window.h"

double Seconds()
{
    static LARGE_INTEGER frequency, start;
    if (!frequency.QuadPart) {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

static HANDLE OpenForReading(const char *path)
{
    std::wstring w = Utf8ToWide(path);
    return CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool FileReadable(const char *path)
{
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok =
        GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    if (ok && (info.nFileSizeHigh || info.nFileSizeLow)) {
        char byte;
        DWORD got = 0;
        ok = ReadFile(h, &byte, 1, &got, nullptr) && got == 1;
    }
    CloseHandle(h);
    return ok;
}

bool IdentifyFile(const char *path, FileIdentity *id)
{
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    BY_HANDLE_FILE_INFORMATION info;
    bool ok =
        GetFileInformationByHandle(h, &info) && !(info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    CloseHandle(h);
    if (!ok)
        return false;
    id->volume = info.dwVolumeSerialNumber;
    id->file = (uint64_t)info.nFileIndexHigh << 32 | info.nFileIndexLow;
    id->size = (int64_t)((uint64_t)info.nFileSizeHigh << 32 | info.nFileSizeLow);
    id->modified = (int64_t)((uint64_t)info.ftLastWriteTime.dwHighDateTime << 32 |
                             info.ftLastWriteTime.dwLowDateTime); // 100 ns units
    return true;
}

// Ctrl-C, Ctrl-Break and closing the console come on a thread of their own; in the loop
// the first is only noted, so the game quits through its shutdown. Returning FALSE
// lets the system end the process at once.
static volatile LONG interrupted, inLoop, catching;

static BOOL WINAPI OnConsoleEvent(DWORD)
{
    if (!catching || !inLoop || interrupted)
        return FALSE;
    InterlockedExchange(&interrupted, 1);
    return TRUE;
}

void CatchInterrupts(bool on)
{
    static bool installed;
    if (!installed) {
        SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
        installed = true;
    }
    if (on)
        InterlockedExchange(&interrupted, 0);
    InterlockedExchange(&catching, on ? 1 : 0);
}

void InterruptsInLoop(bool on)
{
    InterlockedExchange(&inLoop, on ? 1 : 0);
}

bool InterruptPending()
{
    return interrupted != 0;
}

double PeakMemoryMB()
{
    PROCESS_MEMORY_COUNTERS pmc;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc))
        return 0;
    return pmc.PeakWorkingSetSize / (1024.0 * 1024.0);
}

void ReadProcessCounters(ProcessCounters *c)
{
    // Windows counts soft and hard faults together and keeps no count of preemptions.
    PROCESS_MEMORY_COUNTERS pmc;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof pmc)) {
        *c = {0, 0, 0};
        return;
    }
    *c = {(long)pmc.PageFaultCount, 0, 0};
}

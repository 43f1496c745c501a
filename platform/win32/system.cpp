// system.cpp -- Windows: the clock, files, Ctrl-C and closing the console, peak memory,
// the settings file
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

// The player's settings: %APPDATA%\quillmoor\settings.
static std::wstring SettingsDirW()
{
    wchar_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", buf, MAX_PATH);
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(buf, n) + L"\\quillmoor";
}

std::string SettingsLocation()
{
    std::wstring dir = SettingsDirW();
    return dir.empty() ? std::string() : WideToUtf8((dir + L"\\settings").c_str());
}

static std::string LastError(const char *what)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s (Windows error %lu)", what, (unsigned long)GetLastError());
    return text;
}

SettingsResult ReadSettingsText(std::string *text, std::string *why)
{
    text->clear();
    std::wstring dir = SettingsDirW();
    if (dir.empty())
        return SETTINGS_NONE;
    HANDLE h = CreateFileW((dir + L"\\settings").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return SETTINGS_NONE;
        *why = LastError("cannot open it");
        return SETTINGS_FAILED;
    }
    SettingsResult result = SETTINGS_READ;
    LARGE_INTEGER size;
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileSizeEx(h, &size)) {
        *why = "it is not a regular file";
        result = SETTINGS_FAILED;
    } else if (size.QuadPart > (LONGLONG)kSettingsMaxBytes) {
        *why = "it is too large (" + std::to_string((long long)size.QuadPart) + " bytes, at most " +
               std::to_string(kSettingsMaxBytes) + ")";
        result = SETTINGS_FAILED;
    } else {
        char buf[kSettingsMaxBytes];
        DWORD got = 0;
        if (!ReadFile(h, buf, (DWORD)size.QuadPart, &got, nullptr)) {
            *why = LastError("cannot read it");
            result = SETTINGS_FAILED;
        } else {
            text->assign(buf, got);
        }
    }
    CloseHandle(h);
    return result;
}

bool WriteSettingsText(const std::string &text, std::string *why)
{
    std::wstring dir = SettingsDirW();
    if (dir.empty()) {
        *why = "APPDATA names no folder";
        return false;
    }
    if (!CreateDirectoryW(dir.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS) {
        *why = LastError("cannot make its folder");
        return false;
    }
    std::wstring path = dir + L"\\settings";
    std::wstring temp = path + L"." + std::to_wstring(GetCurrentProcessId()) + L".tmp";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        *why = LastError("cannot write beside it");
        return false;
    }
    DWORD put = 0;
    bool ok = WriteFile(h, text.data(), (DWORD)text.size(), &put, nullptr) && put == text.size();
    if (!ok)
        *why = LastError("cannot write it");
    // On the disk before the name moves, so the new name never points at nothing.
    if (ok && !FlushFileBuffers(h)) {
        *why = LastError("cannot flush it");
        ok = false;
    }
    CloseHandle(h);
    if (ok && !MoveFileExW(temp.c_str(), path.c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        *why = LastError("cannot rename it into place");
        ok = false;
    }
    if (!ok)
        DeleteFileW(temp.c_str());
    return ok;
}

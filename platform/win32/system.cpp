// system.cpp -- Windows: the clock, reading and writing files, Ctrl-C and closing the console,
// peak memory, the settings file
#include "platform/system.h"

// clang-format off
#include <windows.h> // first: the other system headers build on it
// clang-format on
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <psapi.h>
#include <string>

#include "platform/shared/output_buffer.h"
#include "platform/win32/win32_window.h"

bool ContentFromPage()
{
    return false;
}

// Wraps the Win32 calls behind plain functions that take UTF-8 paths, widen them for the system
// and report failure through a result and, in many cases, a text in why. Output to disk runs in
// order: OutputOpen creates a temporary file beside the target, OutputWrite fills its buffer, and
// then OutputCommit renames it into place or OutputDiscard deletes it; both free the OutputFile.
// Reading checks type and size before taking any bytes. Interrupts pass from the console's thread
// to the game through three shared flags, set with interlocked exchanges.
double Seconds()
{
    static LARGE_INTEGER frequency, start;
    // A zero frequency marks the first call, which also fixes the starting point, so times count
    // from there and not from the start of the process. With 10,000,000 counts a second, a
    // difference of 25,000,000 gives 2.5.
    if (!frequency.QuadPart) {
        QueryPerformanceFrequency(&frequency);
        QueryPerformanceCounter(&start);
    }
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return (double)(now.QuadPart - start.QuadPart) / (double)frequency.QuadPart;
}

static bool outOfHandles;

bool OutOfFileHandles()
{
    return outOfHandles;
}

static HANDLE OpenForReading(const char *path)
{
    std::wstring w = Utf8ToWide(path);
    HANDLE h = CreateFileW(w.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() == ERROR_TOO_MANY_OPEN_FILES) {
        outOfHandles = true;
        SetLastError(ERROR_TOO_MANY_OPEN_FILES); // for the caller's message
    }
    return h;
}

// Kind, size and write time of an open file, and its index on its volume. Under Wine the
// volume's serial number, which GetFileInformationByHandle gives with them, costs most of a
// millisecond a file (as long as a stage's whole set-up, for its dozen files); these take
// microseconds.
struct OpenInfo {
    bool directory;
    int64_t size, written;
    uint64_t index;
};

typedef LONG(WINAPI *QueryInformationFile)(HANDLE, void *status, void *info, ULONG size, int what);

static uint64_t FileIndex(HANDLE h)
{
    static QueryInformationFile query =
        reinterpret_cast<QueryInformationFile>(reinterpret_cast<void *>(
            GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationFile")));
    struct {
        void *status;
        ULONG_PTR information;
    } done = {};
    LARGE_INTEGER index = {};
    const int kFileInternalInformation = 6;
    if (!query || query(h, &done, &index, sizeof index, kFileInternalInformation) < 0)
        return 0;
    return (uint64_t)index.QuadPart;
}

static bool InfoOf(HANDLE h, OpenInfo *out)
{
    FILE_STANDARD_INFO standard;
    FILE_BASIC_INFO basic;
    if (!GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard) ||
        !GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic))
        return false;
    out->directory = standard.Directory != 0;
    out->size = standard.EndOfFile.QuadPart;
    out->written = basic.LastWriteTime.QuadPart; // 100 ns units
    out->index = FileIndex(h);
    return true;
}

bool FileReadable(const char *path)
{
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    OpenInfo info;
    bool ok = InfoOf(h, &info) && !info.directory;
    if (ok && info.size > 0) {
        char byte;
        DWORD got = 0;
        ok = ReadFile(h, &byte, 1, &got, nullptr) && got == 1;
    }
    CloseHandle(h);
    return ok;
}

// The same path looked at again: its volume is no question, its index tells a replaced
// file (IdentifyPath, which tells different paths apart, takes the volume too).
bool IdentifyFile(const char *path, FileIdentity *id)
{
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    OpenInfo info;
    bool ok = InfoOf(h, &info) && !info.directory;
    CloseHandle(h);
    if (!ok)
        return false;
    id->volume = 0;
    id->file = info.index;
    id->size = info.size;
    id->modified = info.written;
    return true;
}

// Call it straight after the failed call, as a later system call may replace the error code. The
// code is likewise saved first here, before FormatMessageW can change it.
static std::string LastError(const char *what)
{
    DWORD code = GetLastError();
    wchar_t text[256];
    DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, 256, nullptr);
    // System messages end in a full stop and a line break; these are cut so the text can stand
    // inside a longer line. Where no message is found, n is 0 and the code itself is shown, as in
    // "cannot open: error 1234".
    while (n > 0 && (text[n - 1] == L'\r' || text[n - 1] == L'\n' || text[n - 1] == L'.'))
        text[--n] = 0;
    return std::string(what) + ": " + (n ? WideToUtf8(text) : "error " + std::to_string(code));
}

// Only files on a disk: a pipe, the console or a device name (CON, NUL, COM1) is refused,
// and a directory does not open without backup semantics.
static bool OnDisk(HANDLE h, std::string *why)
{
    DWORD type = GetFileType(h);
    if (type == FILE_TYPE_DISK)
        return true;
    *why = type == FILE_TYPE_PIPE   ? "not a regular file (a pipe)"
           : type == FILE_TYPE_CHAR ? "not a regular file (a device)"
                                    : "not a regular file";
    return false;
}

// On failure data is empty and *why holds the reason; on success data holds what was read, which
// may be nothing for an empty file.
bool ReadInputFile(const char *path, size_t limit, std::vector<uint8_t> *data, std::string *why)
{
    data->clear();
    HANDLE h = OpenForReading(path);
    if (h == INVALID_HANDLE_VALUE) {
        *why = LastError("cannot open");
        return false;
    }
    LARGE_INTEGER size = {};
    bool ok = OnDisk(h, why);
    if (ok && !GetFileSizeEx(h, &size)) {
        *why = LastError("cannot read");
        ok = false;
    }
    // The size is checked before the resize, so an oversized file costs no memory. The message
    // rounds the limit down to whole MB: 67108864 >> 20 is 64.
    if (ok && (uint64_t)size.QuadPart > limit) {
        *why = "too large: " + std::to_string((long long)size.QuadPart) + " bytes, at most " +
               std::to_string(limit >> 20) + " MB";
        ok = false;
    }
    // A size within the limit can still be more than memory allows; catching that here keeps the
    // handle from leaking and turns it into an ordinary failure.
    try {
        if (ok)
            data->resize((size_t)size.QuadPart);
    } catch (const std::bad_alloc &) {
        *why = "out of memory";
        ok = false;
    }
    size_t got = 0;
    while (ok && got < data->size()) {
        // ReadFile counts in 32 bits, so a request is held to 1 GB and the loop goes on from got.
        // A file that grows meanwhile is read only up to the size measured above.
        DWORD n = 0, want = (DWORD)std::min<size_t>(data->size() - got, 1u << 30);
        if (!ReadFile(h, data->data() + got, want, &n, nullptr)) {
            *why = LastError("read error");
            ok = false;
        } else if (n == 0) {
            break; // cut short meanwhile: what is there
        }
        got += n;
    }
    CloseHandle(h);
    if (!ok) {
        data->clear();
        return false;
    }
    // Drops the zero bytes left at the end if the file turned out shorter than measured.
    data->resize(got);
    return true;
}

// Identity of an open handle: the volume's serial number and the file's index.
static bool HandleIdentity(HANDLE h, uint64_t *volume, uint64_t *file)
{
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info))
        return false;
    *volume = info.dwVolumeSerialNumber;
    *file = (uint64_t)info.nFileIndexHigh << 32 | info.nFileIndexLow;
    return true;
}

// Asks for no access rights, which is enough to query identity and works on files that may not be
// read. Backup semantics let folders open too, which IdentifyPath needs.
static HANDLE OpenAny(const std::string &path)
{
    std::wstring w = Utf8ToWide(path.c_str());
    return CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Makes keys that compare equal when two paths mean the same place, even before the file exists.
// An existing path is known by its own identity with an empty name; a missing one by its folder's
// identity plus its name.
bool IdentifyPath(const char *path, PathKey *key)
{
    HANDLE h = OpenAny(path);
    if (h != INVALID_HANDLE_VALUE) {
        bool ok = HandleIdentity(h, &key->volume, &key->file);
        CloseHandle(h);
        key->name.clear();
        return ok;
    }
    // Not there yet: its folder, and its name as Windows compares names (any case).
    std::string p = path;
    size_t slash = p.find_last_of("/\\");
    // The slash stays with the folder, so "/a" gives "/" and not an empty path. "saves/Run.txt"
    // splits into "saves/" and "Run.txt", keyed as "run.txt"; a bare "Run.txt" belongs to ".". A
    // missing path that ends in a slash has no name and fails below.
    std::string folder = slash == std::string::npos ? "." : p.substr(0, slash + 1);
    std::string name = slash == std::string::npos ? p : p.substr(slash + 1);
    if (name.empty())
        return false;
    h = OpenAny(folder);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    bool ok = HandleIdentity(h, &key->volume, &key->file);
    CloseHandle(h);
    std::wstring w = Utf8ToWide(name.c_str());
    CharLowerBuffW(&w[0], (DWORD)w.size());
    key->name = WideToUtf8(w.c_str());
    return ok;
}

bool IdentifyProgram(PathKey *key)
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD n = GetModuleFileNameW(nullptr, &path[0], (DWORD)path.size());
        if (n == 0)
            return false;
        if (n < path.size()) {
            path.resize(n);
            break;
        }
        path.resize(path.size() * 2); // cut short: a longer path
    }
    return IdentifyPath(WideToUtf8(path.c_str()).c_str(), key);
}

// Owned by the caller from OutputOpen until OutputCommit or OutputDiscard, which delete it; the
// pointer must not be used after either.
struct OutputFile {
    HANDLE h = INVALID_HANDLE_VALUE;
    std::string path, temp; // temp empty: written directly (a device)
    OutputBuffer buffer;
};

OutputFile *OutputOpen(const char *path, std::string *why)
{
    OutputFile *f = new OutputFile;
    f->path = path;
    std::wstring w = Utf8ToWide(path);
    // A device (NUL, CON) is written as it is; a file goes through a temporary one.
    HANDLE existing = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // Opening with OPEN_EXISTING does not truncate, so probing a disk file leaves its contents as
    // they were. For a device temp stays empty, which later tells the commit and discard steps
    // that there is nothing to rename or delete.
    if (existing != INVALID_HANDLE_VALUE && GetFileType(existing) != FILE_TYPE_DISK) {
        f->h = existing;
        return f;
    }
    if (existing != INVALID_HANDLE_VALUE)
        CloseHandle(existing);
    // For "out.txt" in process 4312 the names tried are "out.txt.4312.part", then
    // "out.txt.4312-1.part" and so on. CREATE_NEW refuses a name already taken, so no other file
    // is overwritten; an error other than that ends the search, since another name would not help.
    for (int n = 0; n < 100 && f->h == INVALID_HANDLE_VALUE; n++) {
        f->temp = std::string(path) + "." + std::to_string((long)GetCurrentProcessId()) +
                  (n ? "-" + std::to_string(n) : std::string()) + ".part";
        std::wstring t = Utf8ToWide(f->temp.c_str());
        f->h = CreateFileW(t.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (f->h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            break;
    }
    if (f->h == INVALID_HANDLE_VALUE) {
        *why = LastError("cannot write");
        delete f;
        return nullptr;
    }
    return f;
}

// Writes straight to the handle, past f->buffer, and repeats after a partial write. A write that
// succeeds with no bytes counts as an error, or the loop would never end.
bool OutputWriteAll(OutputFile *f, const char *data, size_t size, std::string *why)
{
    size_t done = 0;
    while (done < size) {
        DWORD n = 0;
        if (!WriteFile(f->h, data + done, (DWORD)(size - done), &n, nullptr) || n == 0) {
            *why = LastError("write error");
            return false;
        }
        done += n;
    }
    return true;
}

bool OutputWrite(OutputFile *f, const void *data, size_t size, std::string *why)
{
    return OutputBufferWrite(&f->buffer, f, data, size, why);
}

bool OutputFlush(OutputFile *f, std::string *why)
{
    return OutputBufferFlush(&f->buffer, f, why);
}

// Frees f whether or not it succeeds, so OutputDiscard must not follow. If any step fails, the old
// file at the path stays and the temporary one is removed.
bool OutputCommit(OutputFile *f, std::string *why)
{
    bool ok = OutputFlush(f, why);
    // The close must come before the rename, because the temporary file was opened without delete
    // sharing and cannot be moved while open. A close error is reported only if the flush went
    // well, so the first reason is kept.
    if (!CloseHandle(f->h) && ok) {
        *why = LastError("cannot finish writing");
        ok = false;
    }
    f->h = INVALID_HANDLE_VALUE;
    std::wstring t = Utf8ToWide(f->temp.c_str()), p = Utf8ToWide(f->path.c_str());
    if (ok && !f->temp.empty() && !MoveFileExW(t.c_str(), p.c_str(), MOVEFILE_REPLACE_EXISTING)) {
        *why = LastError("cannot put the file in place");
        ok = false;
    }
    if (!ok && !f->temp.empty())
        DeleteFileW(t.c_str());
    delete f;
    return ok;
}

// Accepts null. Bytes still in the buffer are dropped, and the handle is closed first because an
// open temporary file could not be deleted.
void OutputDiscard(OutputFile *f)
{
    if (!f)
        return;
    if (f->h != INVALID_HANDLE_VALUE)
        CloseHandle(f->h);
    if (!f->temp.empty())
        DeleteFileW(Utf8ToWide(f->temp.c_str()).c_str());
    delete f;
}

// Ctrl-C, Ctrl-Break and closing the console come on a thread of their own; in the loop
// the first is only noted, so the game quits through its shutdown. Returning FALSE
// lets the system end the process at once.
static volatile LONG interrupted, inLoop, catching;

static BOOL WINAPI OnConsoleEvent(DWORD)
{
    // A second event while the first is still noted returns FALSE, so pressing Ctrl-C again ends a
    // game that does not get round to quitting.
    if (!catching || !inLoop || interrupted)
        return FALSE;
    InterlockedExchange(&interrupted, 1);
    return TRUE;
}

// The handler is installed once and stays; switching off only makes it decline events. Switching
// on clears the old interrupt before catching starts, so one that arrives just after is not wiped
// out.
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

// Asking does not clear the flag: it stays set until CatchInterrupts(true).
bool InterruptPending()
{
    return interrupted != 0;
}

// The heap keeps its free pages committed; compacting it decommits what it can.
void ReturnFreedMemory()
{
    HeapCompact(GetProcessHeap(), 0);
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

// The player's settings: %APPDATA%\quillmoor\settings.
static std::wstring SettingsDirW()
{
    wchar_t buf[MAX_PATH];
    DWORD n = GetEnvironmentVariableW(L"APPDATA", buf, MAX_PATH);
    // When the value does not fit, the call returns the size it needs instead of the length
    // copied, so n of MAX_PATH or more means buf is not usable.
    if (n == 0 || n >= MAX_PATH)
        return std::wstring();
    return std::wstring(buf, n) + L"\\quillmoor";
}

std::string SettingsLocation()
{
    std::wstring dir = SettingsDirW();
    return dir.empty() ? std::string() : WideToUtf8((dir + L"\\settings").c_str());
}

// A missing folder or file is SETTINGS_NONE, an ordinary first start, while a file that exists but
// cannot be read is SETTINGS_FAILED with a reason. An empty file is SETTINGS_READ with empty text.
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
    LARGE_INTEGER size = {};
    if (!OnDisk(h, why) || !GetFileSizeEx(h, &size)) {
        if (why->empty())
            *why = LastError("cannot read it");
        result = SETTINGS_FAILED;
    } else if (size.QuadPart > (LONGLONG)kSettingsMaxBytes) {
        *why = "it is too large (" + std::to_string((long long)size.QuadPart) + " bytes, at most " +
               std::to_string(kSettingsMaxBytes) + ")";
        result = SETTINGS_FAILED;
    } else {
        // The size check above keeps the read within this buffer; a file of exactly
        // kSettingsMaxBytes still fits. The text is taken by count, as buf has no closing zero.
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

// A write cut short at the rename (the game killed, the machine off) leaves its
// "NAME.PID.part" behind: removed at the next save of NAME once that game is gone.
static void RemoveStaleParts(const std::wstring &dir, const std::wstring &file)
{
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dir + L"\\" + file + L".*.part").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        const wchar_t *digits = found.cFileName + file.size() + 1; // past "NAME."
        wchar_t *end = nullptr;
        unsigned long pid = wcstoul(digits, &end, 10);
        if (end == digits || (*end != L'-' && *end != L'.') || pid == GetCurrentProcessId())
            continue;
        HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, (DWORD)pid);
        bool gone = !process && GetLastError() == ERROR_INVALID_PARAMETER;
        if (process) {
            gone = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
            CloseHandle(process);
        }
        if (gone)
            DeleteFileW((dir + L"\\" + found.cFileName).c_str());
    } while (FindNextFileW(find, &found));
    FindClose(find);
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
    std::string path = SettingsLocation();
    DWORD attributes = GetFileAttributesW(Utf8ToWide(path.c_str()).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = "a folder stands in its place";
        return false;
    }
    RemoveStaleParts(dir, L"settings");
    // Written beside it and renamed over it, as every file the game writes.
    return OutputWriteWhole(path.c_str(), text.data(), text.size(), why);
}

// The files the game keeps for the player: beside the settings, in %APPDATA%\quillmoor.
std::string KeptFileLocation(const char *name)
{
    std::wstring dir = SettingsDirW();
    return dir.empty() ? std::string() : WideToUtf8(dir.c_str()) + "\\" + name;
}

SettingsResult ReadKeptFile(const char *name, size_t limit, std::vector<uint8_t> *data,
                            std::string *why)
{
    data->clear();
    std::string path = KeptFileLocation(name);
    if (path.empty())
        return SETTINGS_NONE;
    if (GetFileAttributesW(Utf8ToWide(path.c_str()).c_str()) == INVALID_FILE_ATTRIBUTES) {
        DWORD e = GetLastError();
        if (e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND)
            return SETTINGS_NONE;
    }
    return ReadInputFile(path.c_str(), limit, data, why) ? SETTINGS_READ : SETTINGS_FAILED;
}

bool WriteKeptFile(const char *name, const void *data, size_t size, std::string *why)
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
    std::string path = KeptFileLocation(name);
    DWORD attributes = GetFileAttributesW(Utf8ToWide(path.c_str()).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        *why = "a folder stands in its place";
        return false;
    }
    RemoveStaleParts(dir, Utf8ToWide(name));
    return OutputWriteWhole(path.c_str(), data, size, why);
}

// The zip is played where it was unpacked, from its own folder: no installed one.
std::string InstalledGameFolder()
{
    return "";
}

bool EnterFolder(const std::string &folder, std::string *why)
{
    if (SetCurrentDirectoryW(Utf8ToWide(folder.c_str()).c_str()))
        return true;
    *why = LastError("cannot enter it");
    return false;
}

std::string AbsolutePath(const std::string &path)
{
    std::wstring w = Utf8ToWide(path.c_str());
    wchar_t full[MAX_PATH * 4];
    DWORD n = GetFullPathNameW(w.c_str(), sizeof full / sizeof full[0], full, nullptr);
    if (n == 0 || n >= sizeof full / sizeof full[0])
        return path;
    return WideToUtf8(full);
}

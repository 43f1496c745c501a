// system.h -- the operating system's services the game relies on
//
// One implementation per platform (platform/posix, platform/win32; the browser's
// platform/web with posix's files). The window, the device and the sound device are
// backends of their own (window.h, gfx.h, sound.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

double Seconds(); // monotonic clock, from an arbitrary start

// The game reads its content (XFile/, Texture/, Sound/) from the working directory: the
// build's game folder, an unpacked zip, a test's own folder. An installed game is started
// from anywhere, so when the working directory is no game folder (all three folders), this
// is the installed game folder beside the program (/usr/share/games/quillmoor for
// /usr/games/quillmoor), if there is one; empty otherwise.
std::string InstalledGameFolder();
bool EnterFolder(const std::string &folder, std::string *why); // the working directory
std::string AbsolutePath(const std::string &path); // from the working directory as it is now

// Files the game reads: its content and the demo it replays. Only regular files are
// read, and they are opened without waiting, so a FIFO, a device or a folder is refused
// by name ("not a regular file (a FIFO)") and never hangs the game. More than `limit`
// bytes is refused too ("too large: N bytes, at most M MB"). False with the reason in
// *why; the caller names the file.
bool ReadInputFile(const char *path, size_t limit, std::vector<uint8_t> *data, std::string *why);
bool FileReadable(const char *path); // a regular file whose first byte can be read
// Whether opening a file has failed since the start because the process (or the system)
// had no file handle left: then "cannot open" says nothing of the file itself.
bool OutOfFileHandles();
struct FileIdentity {
    uint64_t volume, file; // which file: a replaced file differs here
    int64_t size;
    int64_t modified; // modification time, in the system's finest unit
};
// False when path is no regular file. Equal identities: the same file, unchanged.
bool IdentifyFile(const char *path, FileIdentity *id);
inline bool operator==(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.file == b.file && a.size == b.size && a.modified == b.modified;
}
// Which file a path names, or would name once written: an existing file by its volume
// and file number (so "./a", "a", a hard link and a symbolic link to it are the same),
// one still to be made by its folder's and its own name. False when neither can be told.
struct PathKey {
    uint64_t volume, file;
    std::string name; // empty for an existing file
};
bool IdentifyPath(const char *path, PathKey *key);
// The file the running program was started from, which no output may replace. False
// where it cannot be told, or where the program is no file the game could write (the
// browser's page).
bool IdentifyProgram(PathKey *key);
inline bool operator==(const PathKey &a, const PathKey &b)
{
    return a.volume == b.volume && a.file == b.file && a.name == b.name;
}

// Files the game writes (trace, recording, screenshots). A regular file is written into a
// temporary file beside it (NAME.PID.part), which OutputCommit renames into place once
// complete, so a failed or cut-short output never replaces what was there; a device or a
// pipe (/dev/stdout) is written directly. Every call reports failure with the reason in
// *why, the caller names the file; after a failure only OutputDiscard remains.
struct OutputFile;
OutputFile *OutputOpen(const char *path, std::string *why); // null: cannot be written
bool OutputWrite(OutputFile *f, const void *data, size_t size, std::string *why);
bool OutputFlush(OutputFile *f, std::string *why);  // handed to the system: a kill keeps it
bool OutputCommit(OutputFile *f, std::string *why); // flushed, closed, in place; f is freed
void OutputDiscard(OutputFile *f); // closed, the temporary file removed; f is freed
// A whole output at once, the same way: in place when all of it is written.
inline bool OutputWriteWhole(const char *path, const void *data, size_t size, std::string *why)
{
    OutputFile *f = OutputOpen(path, why);
    if (!f)
        return false;
    if (!OutputWrite(f, data, size, why)) {
        OutputDiscard(f);
        return false;
    }
    return OutputCommit(f, why);
}

// Ctrl-C, kill and a closed terminal (SIGINT, SIGTERM, SIGHUP; the platform's own where
// it has others). While caught, one that comes during the frame loop is only noted, so
// the loop quits as if the window was closed; if the loop has not quit a few seconds on,
// or a second one comes, or one comes outside the loop (a message box may be waiting),
// the program stops at once. A write to a closed pipe fails instead of killing it.
void CatchInterrupts(bool on); // off: they stop the program
void InterruptsInLoop(bool inLoop);
bool InterruptPending(); // one came in the loop since CatchInterrupts(true)

double PeakMemoryMB(); // the process's largest resident size so far; 0 when unknown
// The heap's freed pages back to the system (start-up's short-lived buffers, a megabyte);
// nothing where the heap cannot.
void ReturnFreedMemory();

// Where the game's content comes from, for the message that lists what is missing or
// broken there: its content package in a page (true), else its game folder.
bool ContentFromPage();

// What the whole process has met so far, for the timedemo's slow frames: page faults
// (memory touched for the first time or paged back), those that had to read the disk,
// and the times one of its threads was made to give the CPU to another program.
struct ProcessCounters {
    long pageFaults, diskFaults, preemptions;
};
void ReadProcessCounters(ProcessCounters *c); // all zero when unknown

// Reading content ahead of need. Runs `job` on one background thread and returns true;
// false on a platform without threads, where the caller does the work when it needs it
// (the synchronous twin). At most one job at a time.
bool StartBackgroundJob(void (*job)());
void JoinBackgroundJob(); // waits for the job to return; nothing when none runs

// The player's settings: one small text the game writes and reads itself, kept per user
// ($XDG_CONFIG_HOME/quillmoor/settings, or ~/.config/quillmoor/settings, on Linux).
enum SettingsResult { SETTINGS_READ, SETTINGS_NONE, SETTINGS_FAILED };
// The whole text (at most kSettingsMaxBytes); SETTINGS_NONE when there is none yet,
// SETTINGS_FAILED with the reason in *why when it is there but cannot be read.
SettingsResult ReadSettingsText(std::string *text, std::string *why);
// Replaces the stored text whole: written beside it under another name, flushed, then
// renamed over it, so a failure or a crash leaves the old one. False with the reason.
bool WriteSettingsText(const std::string &text, std::string *why);
std::string SettingsLocation(); // where they are kept, for messages; empty when nowhere
constexpr size_t kSettingsMaxBytes = 4096;

// The player's kept files (the best run: best.demo, best.ghost), whole files by name in the
// game's data folder: $XDG_DATA_HOME/quillmoor/ (~/.local/share/quillmoor/ without it) on
// Linux, %APPDATA%\quillmoor\ on Windows, the page's storage in the browser. Read and
// replaced whole, the way the settings are; a name is letters, digits and dots.
// SETTINGS_NONE when there is no such file yet, SETTINGS_FAILED with the reason (more than
// `limit` bytes, not a regular file, unreadable).
SettingsResult ReadKeptFile(const char *name, size_t limit, std::vector<uint8_t> *data,
                            std::string *why);
bool WriteKeptFile(const char *name, const void *data, size_t size, std::string *why);
std::string KeptFileLocation(const char *name); // for messages; empty when nowhere

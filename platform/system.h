// system.h -- the operating system's services the game relies on
//
// One implementation per platform (platform/posix). The window, the device and the
// sound device are backends of their own (window.h, gfx.h, sound.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

double Seconds(); // monotonic clock, from an arbitrary start

// Files. Content is read with the C++ library; these answer what it cannot.
struct FileIdentity {
    uint64_t volume, file; // which file: a replaced file differs here
    int64_t size;
    int64_t modified; // modification time, in the system's finest unit
};
bool FileReadable(const char *path); // a regular file whose first byte can be read
// False when path is no regular file. Equal identities: the same file, unchanged.
bool IdentifyFile(const char *path, FileIdentity *id);
inline bool operator==(const FileIdentity &a, const FileIdentity &b)
{
    return a.volume == b.volume && a.file == b.file && a.size == b.size && a.modified == b.modified;
}

// Ctrl-C and kill. While caught, one that comes during the frame loop is only noted, so
// the loop quits as if the window was closed; a second one, or one outside the loop (a
// message box may be waiting), stops the program at once.
void CatchInterrupts(bool on); // off: they stop the program
void InterruptsInLoop(bool inLoop);
bool InterruptPending(); // one came in the loop since CatchInterrupts(true)

double PeakMemoryMB(); // the process's largest resident size so far; 0 when unknown

// Reading content ahead of need. Runs `job` on one background thread at the lowest
// priority and returns true; false on a platform without threads, where the caller does
// the work when it needs it (the synchronous twin). At most one job at a time.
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

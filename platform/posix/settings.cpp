// settings.cpp -- POSIX: the player's settings under the XDG config home, and the files the
// game keeps for the player under the XDG data home
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/system.h"

// $var/quillmoor, or ~/underHome/quillmoor; a relative $var is ignored, as the XDG rules
// say. Empty without either.
static std::string XdgDir(const char *var, const char *underHome)
{
    const char *xdg = std::getenv(var);
    if (xdg && xdg[0] == '/')
        return std::string(xdg) + "/quillmoor";
    const char *home = std::getenv("HOME");
    if (home && home[0] == '/')
        return std::string(home) + "/" + underHome + "/quillmoor";
    return "";
}

static std::string SettingsDir()
{
    return XdgDir("XDG_CONFIG_HOME", ".config");
}

std::string SettingsLocation()
{
    std::string dir = SettingsDir();
    return dir.empty() ? dir : dir + "/settings";
}

static std::string Reason(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

SettingsResult ReadSettingsText(std::string *text, std::string *why)
{
    text->clear();
    std::string path = SettingsLocation();
    if (path.empty())
        return SETTINGS_NONE;
    // Not blocking: something other than a file in its place must not hang the start.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT || errno == ENOTDIR)
            return SETTINGS_NONE;
        *why = Reason("cannot open it");
        return SETTINGS_FAILED;
    }
    struct stat st;
    SettingsResult result = SETTINGS_READ;
    if (fstat(fd, &st) != 0) {
        *why = Reason("cannot look at it");
        result = SETTINGS_FAILED;
    } else if (!S_ISREG(st.st_mode)) {
        *why = "it is not a regular file";
        result = SETTINGS_FAILED;
    } else if (st.st_size > (off_t)kSettingsMaxBytes) {
        *why = "it is too large (" + std::to_string((long long)st.st_size) + " bytes, at most " +
               std::to_string(kSettingsMaxBytes) + ")";
        result = SETTINGS_FAILED;
    } else {
        char buf[kSettingsMaxBytes + 1];
        size_t got = 0;
        for (;;) {
            ssize_t n = read(fd, buf + got, sizeof buf - got);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                *why = Reason("cannot read it");
                result = SETTINGS_FAILED;
                break;
            }
            if (n == 0)
                break;
            got += (size_t)n;
            if (got > kSettingsMaxBytes) { // grew since fstat
                *why = "it is too large";
                result = SETTINGS_FAILED;
                break;
            }
        }
        if (result == SETTINGS_READ)
            text->assign(buf, got);
    }
    close(fd);
    return result;
}

// Makes each missing folder of dir, private to the player as the XDG rules ask.
static bool MakeDirs(const std::string &dir, std::string *why)
{
    for (size_t at = 1; at <= dir.size(); at++) {
        if (at < dir.size() && dir[at] != '/')
            continue;
        std::string part = dir.substr(0, at);
        if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
            *why = Reason(("cannot make the folder " + part).c_str());
            return false;
        }
    }
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        *why = dir + " is not a folder";
        return false;
    }
    return true;
}

// A write cut short at the rename (the game killed, the machine off) leaves its
// "NAME.PID.part" behind: removed at the next save of NAME once that game is gone.
static void RemoveStaleParts(const std::string &dir, const std::string &file)
{
    std::string prefixText = file + ".";
    DIR *d = opendir(dir.c_str());
    while (dirent *e = d ? readdir(d) : nullptr) {
        const char *name = e->d_name, *prefix = prefixText.c_str(), *suffix = ".part";
        size_t n = std::strlen(name), p = std::strlen(prefix), q = std::strlen(suffix);
        if (n <= p + q || std::strncmp(name, prefix, p) != 0 || std::strcmp(name + n - q, suffix))
            continue;
        char *end = nullptr;
        long pid = std::strtol(name + p, &end, 10);
        if (end == name + p || (*end != '-' && *end != '.') || pid <= 0)
            continue;
        if (pid != (long)getpid() && kill((pid_t)pid, 0) != 0 && errno == ESRCH)
            unlink((dir + "/" + name).c_str());
    }
    if (d)
        closedir(d);
}

bool WriteSettingsText(const std::string &text, std::string *why)
{
    std::string dir = SettingsDir();
    if (dir.empty()) {
        *why = "neither XDG_CONFIG_HOME nor HOME names a folder";
        return false;
    }
    if (!MakeDirs(dir, why))
        return false;
    std::string path = dir + "/settings";
    // Something else in its place is neither replaced nor written through.
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = path + " is not a regular file";
        return false;
    }
    RemoveStaleParts(dir, "settings");
    // Written beside it and renamed over it, as every file the game writes.
    return OutputWriteWhole(path.c_str(), text.data(), text.size(), why);
}

static std::string KeptDir()
{
    return XdgDir("XDG_DATA_HOME", ".local/share");
}

std::string KeptFileLocation(const char *name)
{
    std::string dir = KeptDir();
    return dir.empty() ? dir : dir + "/" + name;
}

SettingsResult ReadKeptFile(const char *name, size_t limit, std::vector<uint8_t> *data,
                            std::string *why)
{
    data->clear();
    std::string path = KeptFileLocation(name);
    struct stat st;
    if (path.empty() || (lstat(path.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR)))
        return SETTINGS_NONE;
    // Opened without waiting and only as a regular file, as every file the game reads.
    return ReadInputFile(path.c_str(), limit, data, why) ? SETTINGS_READ : SETTINGS_FAILED;
}

bool WriteKeptFile(const char *name, const void *data, size_t size, std::string *why)
{
    std::string dir = KeptDir();
    if (dir.empty()) {
        *why = "neither XDG_DATA_HOME nor HOME names a folder";
        return false;
    }
    if (!MakeDirs(dir, why))
        return false;
    std::string path = dir + "/" + name;
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *why = path + " is not a regular file";
        return false;
    }
    RemoveStaleParts(dir, name);
    return OutputWriteWhole(path.c_str(), data, size, why);
}

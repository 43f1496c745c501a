// files.cpp -- POSIX: reading input files safely, which file a path names, writing outputs
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/shared/output_buffer.h"
#include "platform/system.h"

static std::string Errno(const char *what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

static const char *KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    return "not a plain file";
}

// A regular file opened for reading, or -1 with the reason. O_NONBLOCK makes opening a
// FIFO return at once instead of waiting for a writer; fstat on the open file then
// refuses it, with no gap in which the path could be swapped.
static bool outOfHandles;

bool OutOfFileHandles()
{
    return outOfHandles;
}

static int OpenRegular(const char *path, struct stat *st, std::string *why)
{
    int fd;
    do
        fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE)
            outOfHandles = true;
        *why = Errno("cannot open");
        return -1;
    }
    if (fstat(fd, st) != 0 || !S_ISREG(st->st_mode)) {
        *why = std::string("not a regular file (") + KindOf(st->st_mode) + ")";
        close(fd);
        return -1;
    }
    return fd;
}

bool ReadInputFile(const char *path, size_t limit, std::vector<uint8_t> *data, std::string *why)
{
    data->clear();
    struct stat st = {};
    int fd = OpenRegular(path, &st, why);
    if (fd < 0)
        return false;
    bool ok = true;
    if ((uint64_t)st.st_size > limit) {
        *why = "too large: " + std::to_string((long long)st.st_size) + " bytes, at most " +
               std::to_string(limit >> 20) + " MB";
        ok = false;
    }
    try {
        if (ok)
            data->resize((size_t)st.st_size);
    } catch (const std::bad_alloc &) {
        *why = "out of memory";
        ok = false;
    }
    // As long as the file was when it was opened: one that grows meanwhile is read as
    // far as that, so the limit holds.
    size_t got = 0;
    while (ok && got < data->size()) {
        ssize_t n = read(fd, data->data() + got, data->size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            *why = Errno("read error");
            ok = false;
        } else if (n == 0) {
            break; // cut short meanwhile: what is there
        } else {
            got += (size_t)n;
        }
    }
    close(fd);
    if (!ok) {
        data->clear();
        return false;
    }
    data->resize(got);
    return true;
}

bool FileReadable(const char *path)
{
    struct stat st;
    std::string why;
    int fd = OpenRegular(path, &st, &why);
    if (fd < 0)
        return false;
    char c;
    ssize_t n;
    do
        n = read(fd, &c, 1);
    while (n < 0 && errno == EINTR);
    close(fd);
    return n >= 0;
}

bool IdentifyFile(const char *path, FileIdentity *id)
{
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    id->volume = (uint64_t)st.st_dev;
    id->file = (uint64_t)st.st_ino;
    id->size = (int64_t)st.st_size;
    id->modified = (int64_t)st.st_mtim.tv_sec * 1000000000 + st.st_mtim.tv_nsec;
    return true;
}

// The folder part of a path ("." for a bare name) and the name after it.
static void SplitPath(const char *path, std::string *folder, std::string *name)
{
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    size_t slash = p.rfind('/');
    if (slash == std::string::npos) {
        *folder = ".";
        *name = p;
    } else {
        *folder = slash == 0 ? "/" : p.substr(0, slash);
        *name = p.substr(slash + 1);
    }
}

bool IdentifyPath(const char *path, PathKey *key)
{
    struct stat st;
    if (stat(path, &st) == 0) {
        *key = {(uint64_t)st.st_dev, (uint64_t)st.st_ino, std::string()};
        return true;
    }
    if (errno != ENOENT)
        return false;
    std::string folder, name;
    SplitPath(path, &folder, &name);
    if (name.empty() || stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    *key = {(uint64_t)st.st_dev, (uint64_t)st.st_ino, name};
    return true;
}

// ---------------------------------------------------------------------------
// Outputs

struct OutputFile {
    int fd = -1;
    std::string path; // where it ends up
    std::string temp; // the temporary file, empty when written directly
    OutputBuffer buffer;
};

OutputFile *OutputOpen(const char *path, std::string *why)
{
    OutputFile *f = new OutputFile;
    f->path = path;
    struct stat st;
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
        // A device or a pipe is not replaced, only written.
        if (S_ISDIR(st.st_mode)) {
            *why = "is a folder";
            delete f;
            return nullptr;
        }
        f->fd = open(path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (f->fd < 0) {
            *why = Errno("cannot open");
            delete f;
            return nullptr;
        }
        return f;
    }
    // Beside the file, so the rename stays within its file system. The mode is the one a
    // plain create would give (0666 less the umask).
    for (int n = 0; n < 100 && f->fd < 0; n++) {
        f->temp = std::string(path) + "." + std::to_string((long)getpid()) +
                  (n ? "-" + std::to_string(n) : std::string()) + ".part";
        f->fd = open(f->temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
        if (f->fd < 0 && errno != EEXIST)
            break;
    }
    if (f->fd < 0) {
        *why = Errno("cannot write");
        delete f;
        return nullptr;
    }
    return f;
}

bool OutputWriteAll(OutputFile *f, const char *data, size_t size, std::string *why)
{
    size_t done = 0;
    while (done < size) {
        ssize_t n = write(f->fd, data + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *why = n < 0 ? Errno("write error") : "write error";
            return false;
        }
        done += (size_t)n;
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

bool OutputCommit(OutputFile *f, std::string *why)
{
    bool ok = OutputFlush(f, why);
    int fd = f->fd;
    f->fd = -1;
    if (close(fd) != 0 && ok) {
        *why = Errno("cannot finish writing");
        ok = false;
    }
    if (ok && !f->temp.empty() && rename(f->temp.c_str(), f->path.c_str()) != 0) {
        *why = Errno("cannot put the file in place");
        ok = false;
    }
    if (!ok && !f->temp.empty())
        unlink(f->temp.c_str());
    delete f;
    return ok;
}

void OutputDiscard(OutputFile *f)
{
    if (!f)
        return;
    if (f->fd >= 0)
        close(f->fd);
    if (!f->temp.empty())
        unlink(f->temp.c_str());
    delete f;
}

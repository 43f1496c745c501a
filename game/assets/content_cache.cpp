// content_cache.cpp -- the read-ahead job and the cache of pictures and parsed X files
#include "assets/content_cache.h"

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>

#include "assets/mesh_file.h"
#include "assets/texture.h"
#include "game.h"
#include "platform/system.h"

namespace {

enum EntryKind { ENTRY_IMAGE, ENTRY_MESH };
enum EntryState { QUEUED, READING, DONE, FAILED, TAKEN };

struct Entry {
    std::string path;
    EntryKind kind;
    EntryState state = QUEUED;
    bool named = false; // queued as a texture an X file names
    FileIdentity id = {};
    std::string why;    // when FAILED
    int64_t texels = 0; // of the picture, kept once it is handed over
    Image image;
    bool mipChain = false;   // a mesh's texture: its mip chain is made ahead too
    std::vector<Image> mips; // levels 1 .. n of image, when mipChain
    Mesh mesh;
    std::vector<XMaterial> materials;
};

std::mutex lock;
std::condition_variable changed;             // an entry finished reading
std::condition_variable work;                // entries were queued, or the reader must stop
std::vector<std::unique_ptr<Entry>> entries; // in reading order
size_t nextEntry;                            // the first the thread has not looked at
bool stopping;
bool readerRunning; // false on a platform without threads: entries are read when asked for

bool EndsWith(const std::string &s, const char *tail)
{
    size_t n = std::strlen(tail);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; i++)
        if (std::tolower((unsigned char)s[s.size() - n + i]) != tail[i])
            return false;
    return true;
}

Entry *Find(const char *path)
{
    for (auto &e : entries)
        if (e->path == path)
            return e.get();
    return nullptr;
}

// Adds path at `at` in the reading order unless it is already there; true when added.
bool Queue(const std::string &path, size_t at, bool named)
{
    EntryKind kind;
    if (EndsWith(path, ".x"))
        kind = ENTRY_MESH;
    else if (EndsWith(path, ".png") || EndsWith(path, ".bmp"))
        kind = ENTRY_IMAGE;
    else
        return false;
    if (Find(path.c_str()))
        return false;
    std::unique_ptr<Entry> e(new Entry);
    e->path = path;
    e->kind = kind;
    e->named = named;
    entries.insert(entries.begin() + (ptrdiff_t)at, std::move(e));
    return true;
}

// Reads the entry's file into it, without the lock; the caller has marked it READING.
void Read(Entry *e)
{
    FileIdentity id = {};
    std::string why;
    bool ok;
    IdentifyFile(e->path.c_str(), &id); // before reading: a change meanwhile shows later
    try {
        if (e->kind == ENTRY_IMAGE) {
            ok = LoadImageFile(e->path.c_str(), &e->image, &why);
            if (ok && e->mipChain)
                BuildMipChain(e->image, &e->mips);
            e->texels = ok ? (int64_t)e->image.width * e->image.height : 0;
        } else {
            Mesh *m = ReadMeshFile(e->path.c_str(), &e->materials, &why);
            ok = m != nullptr;
            if (m)
                e->mesh = std::move(*m);
            delete m;
        }
    } catch (const std::bad_alloc &) {
        ok = false;
        why = e->path + ": out of memory";
    }
    e->id = id;
    e->state = ok ? DONE : FAILED;
    e->why = ok ? std::string() : why;
    if (!ok) {
        e->image = Image();
        e->mips.clear();
        e->mesh = Mesh();
        e->materials.clear();
    }
}

// A mesh's textures are wanted right after it: they go first in what is left to read,
// in the order of its materials. With the lock held.
void QueueTextures(const Entry *e)
{
    size_t at = nextEntry;
    if (e->kind != ENTRY_MESH || e->state != DONE)
        return;
    for (const XMaterial &m : e->materials) {
        if (m.textureFilename.empty())
            continue;
        if (Queue(m.textureFilename, at, true))
            at++;
        // Meshes' textures are mipmapped: the chain is made with the picture.
        if (Entry *t = Find(m.textureFilename.c_str()))
            if (t->state == QUEUED)
                t->mipChain = true;
    }
}

// Reads e here and now, on the calling thread, with the lock held on entry and exit.
void ReadHere(std::unique_lock<std::mutex> &hold, Entry *e)
{
    e->state = READING;
    hold.unlock();
    Read(e);
    hold.lock();
    QueueTextures(e);
    changed.notify_all();
    work.notify_all();
}

void ReaderThread()
{
    std::unique_lock<std::mutex> hold(lock);
    for (;;) {
        while (nextEntry < entries.size() && entries[nextEntry]->state != QUEUED)
            nextEntry++;
        if (stopping)
            return;
        if (nextEntry == entries.size()) {
            work.wait(hold);
            continue;
        }
        ReadHere(hold, entries[nextEntry].get());
    }
}

void StopReader()
{
    {
        std::lock_guard<std::mutex> hold(lock);
        stopping = true;
    }
    work.notify_all();
    if (readerRunning)
        JoinBackgroundJob();
    readerRunning = false;
    stopping = false;
}

// The program's exit must not leave the thread running.
struct JoinAtExit {
    ~JoinAtExit() { StopReader(); }
} joinAtExit;

// The entry for path, read and current, or null; with the lock held.
Entry *Current(std::unique_lock<std::mutex> &hold, const char *path, EntryKind kind)
{
    Entry *e = Find(path);
    if (!e || e->kind != kind)
        return nullptr;
    while (e->state == READING)
        changed.wait(hold);
    FileIdentity id = {};
    bool same = IdentifyFile(path, &id) && e->state == DONE && id == e->id;
    // Not read yet, or changed on disk since: read it here and now.
    if (e->state == QUEUED || (e->state == DONE && !same))
        ReadHere(hold, e);
    return e->state == DONE ? e : nullptr;
}

} // namespace

void PrefetchContent(const char *const *paths, int count)
{
    std::lock_guard<std::mutex> hold(lock);
    for (int i = 0; i < count; i++)
        Queue(paths[i], entries.size(), false);
    if (!readerRunning)
        readerRunning = StartBackgroundJob(ReaderThread);
    work.notify_all();
}

bool ContentReadAheadStep()
{
    std::unique_lock<std::mutex> hold(lock);
    if (readerRunning)
        return false; // the thread does it
    while (nextEntry < entries.size() && entries[nextEntry]->state != QUEUED)
        nextEntry++;
    if (nextEntry == entries.size())
        return false;
    ReadHere(hold, entries[nextEntry].get());
    return true;
}

void ContentProblems(std::vector<ContentProblem> *problems)
{
    problems->clear();
    std::unique_lock<std::mutex> hold(lock);
    // Reading a mesh adds its textures, anywhere in the order: look again until a whole
    // pass finds nothing left to read.
    for (bool pending = true; pending;) {
        pending = false;
        for (size_t i = 0; i < entries.size(); i++) {
            Entry *e = entries[i].get();
            if (e->state == READING) {
                changed.wait(hold);
                pending = true;
                break;
            }
            if (e->state == QUEUED) {
                ReadHere(hold, e);
                pending = true;
                break;
            }
        }
    }
    int64_t texels = 0;
    std::vector<const Entry *> pictures;
    for (const auto &e : entries) {
        if (e->state == FAILED)
            problems->push_back({e->path, e->why, e->named, e->kind == ENTRY_MESH});
        texels += e->texels;
        if (e->texels)
            pictures.push_back(e.get());
    }
    if (texels <= kMaxContentTexels)
        return;
    // Every picture with its share, the largest first (in reading order among equals): the
    // one to make smaller is seldom the only one.
    std::stable_sort(pictures.begin(), pictures.end(),
                     [](const Entry *a, const Entry *b) { return a->texels > b->texels; });
    std::string why = pictures[0]->path +
                      ": the game's pictures together are too large: " + std::to_string(texels) +
                      " pixels, at most " + std::to_string(kMaxContentTexels) +
                      "; the pictures, the largest first:";
    for (size_t i = 0; i < pictures.size(); i++)
        why += std::string(i ? "," : "") + " " + pictures[i]->path + " (" +
               std::to_string(pictures[i]->texels) + ")";
    problems->push_back({pictures[0]->path, why, false, true});
}

bool TakeCachedImage(const char *path, Image *out, std::vector<Image> *mips)
{
    std::unique_lock<std::mutex> hold(lock);
    Entry *e = Current(hold, path, ENTRY_IMAGE);
    if (!e)
        return false;
    *out = std::move(e->image);
    *mips = std::move(e->mips);
    e->image = Image();
    e->mips.clear();
    e->state = TAKEN;
    return true;
}

Mesh *TakeCachedMesh(const char *path, std::vector<XMaterial> *materials)
{
    std::unique_lock<std::mutex> hold(lock);
    Entry *e = Current(hold, path, ENTRY_MESH);
    if (!e)
        return nullptr;
    Mesh *m = new Mesh(std::move(e->mesh));
    if (materials)
        *materials = std::move(e->materials);
    e->mesh = Mesh();
    e->materials.clear();
    e->state = TAKEN;
    return m;
}

void ContentCacheClear()
{
    StopReader();
    std::lock_guard<std::mutex> hold(lock);
    entries.clear();
    nextEntry = 0;
}

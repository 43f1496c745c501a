// content_cache.h -- decoded pictures and parsed X files read ahead off the frame, by path
//
// Decoding a stage's textures and parsing its maps takes tens of milliseconds; done at
// the stage change it makes that frame stutter. PrefetchContent hands a list of files to
// one background thread, which reads them in order (an X file's textures right after
// it) into the cache; the loaders take what is there. A loader takes an entry whole: the
// cache keeps nothing of what it handed over, so a picture is held once, by the cache or
// by the device. Each entry remembers the file's identity (device, inode, size,
// modification time) and is used only while the file on disk still matches, so the
// results are always those of reading the file now. Failures are kept with their reason
// for ContentProblems. On a platform without threads nothing is read ahead: a queued
// file is read when asked for.
#pragma once

#include <string>
#include <vector>

#include "core/image.h"
#include "core/mesh.h"

// All the game's pictures together, decoded, at most: 16 M texels is 64 MB (85 MB with
// the mip chains), six times what the game's own content takes. The count of pictures
// is open (every material of an X file may name another), so each picture's own size
// limit alone would not bound the memory.
constexpr int64_t kMaxContentTexels = (int64_t)16 << 20;

// Queues the files (.x, .png, .bmp; others are ignored) for the reader thread.
void PrefetchContent(const char *const *paths, int count);

struct ContentProblem {
    std::string path;
    std::string why; // the whole message, "path: reason"
    bool named;      // a texture named by an X file, not a file of the game's own lists
    bool fatal;      // a mesh or a map, or the pictures' budget: the game cannot go on
};
// Waits until every queued file and every texture their X files name has been read (on a
// platform without threads, reads them now), then gives the ones that could not be, in
// reading order, and a picture-budget problem naming every picture, the largest first,
// when the pictures together exceed kMaxContentTexels.
void ContentProblems(std::vector<ContentProblem> *problems);

// Hands over the picture of `path` read ahead, with its mip chain (BuildMipChain) in
// *mips when it is a mesh's texture, else mips left empty. A file queued but not yet
// read is read now on the calling thread; one being read is waited for. False when the
// cache does not hold it: not queued, failed, changed on disk, or handed over already.
bool TakeCachedImage(const char *path, Image *out, std::vector<Image> *mips);

// The parse of `path` read ahead (not yet finished: no subsets, structure or upload),
// handed over as for TakeCachedImage; null when the cache does not hold it.
Mesh *TakeCachedMesh(const char *path, std::vector<XMaterial> *materials);

// Stops the reader and empties the cache (tests; the program's exit does it too).
void ContentCacheClear();

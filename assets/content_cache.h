// content_cache.h -- decoded pictures and parsed X files kept by path, read ahead off the frame
//
// Decoding a stage's textures and parsing its maps takes tens of milliseconds; done at
// the stage change it makes that frame stutter. PrefetchContent hands a list of files to
// one background thread, which reads them in order (an X file's textures right after
// it) into the cache; the loaders take what is there. Each entry remembers the file's
// identity (device, inode, size, modification time) and is used only while the file on
// disk still matches, so the results are always those of reading the file now. Failures
// are not kept: a broken file is read again by the loader, which reports it. On a
// platform without threads nothing is read ahead: a queued file is read when asked for.
#pragma once

#include <string>
#include <vector>

#include "core/image.h"
#include "core/mesh.h"

// Queues the files (.x, .png, .bmp; others are ignored) for the reader thread.
void PrefetchContent(const char *const *paths, int count);

// The cached picture of `path`, or null. A file queued but not yet read is read now on
// the calling thread; one being read is waited for. Only files given to PrefetchContent
// (and the textures their X files name) are cached. A mesh's texture comes with its mip
// chain (BuildMipChain) in *mips, else *mips is null. The pointers stay valid until the
// next cache call.
const Image *CachedImage(const char *path, const std::vector<Image> **mips = nullptr);

// A copy of the cached parse of `path` (not yet finished: no subsets, structure or
// upload), or null, as for CachedImage.
Mesh *CachedMesh(const char *path, std::vector<XMaterial> *materials);

// Where there is no reader thread: reads the next queued file now, on the calling thread,
// and says whether there was one. The browser calls it in the time its paced frames leave.
bool ContentReadAheadStep();

// Stops the reader and empties the cache (tests; the program's exit does it too).
void ContentCacheClear();

// mesh_file.h -- X files loaded for the game: read ahead or read now, subsets, upload, drawing
#pragma once

#include <string>
#include <vector>

#include "core/mesh.h"

// Reads an X file (text or binary) of at most kMaxXFileBytes, a regular file opened
// without waiting, with no subsets or structure yet. Null on failure with *error naming
// the file, the line or byte offset and the reason.
Mesh *ReadMeshFile(const char *path, std::vector<XMaterial> *materials, std::string *error);
// Reads an X file (text or binary), from the read-ahead cache when it holds it, builds
// its subsets and search structure and uploads it to `device` when there is one. Null
// on failure with *error naming the file, the line or byte offset and the reason.
Mesh *LoadMeshFromX(const char *path, std::vector<XMaterial> *materials, std::string *error,
                    bool search = true);
// The same from memory; `name` is used in error messages.
Mesh *LoadMeshFromXMemory(const char *data, size_t size, const char *name,
                          std::vector<XMaterial> *materials, std::string *error);
// Given vertices, indices, attributes and materialCount: builds the subsets and the
// search structure and uploads to `device` when there is one. The loaders call it;
// meshes built by hand (tests, tools) call it too.
void FinishMesh(Mesh *m, bool search = true); // search: the ray search structure too
void ReleaseMeshObject(Mesh *m); // frees the buffers, the structure and the mesh; null is fine
void DrawSubset(Mesh *m, uint32_t subset); // the faces with attribute `subset`, face order

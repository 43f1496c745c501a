// probe_bench.cpp -- the wall probe with the tree against the loop over all faces, and the reader
//
// Run with --benchmark_repetitions=10 for medians. The labyrinth is generated; the
// stage-3 map is measured as well when the content builder has made it.
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "assets/mesh_file.h"
#include "assets/probe.h"
#include "xwrite.h"

namespace {

struct Ray {
    Vec3 o, d;
};

struct Scene {
    MeshAsset tree = {}, loop = {};
    Mat4 world;
    std::vector<Ray> rays;
    std::string text;
    bool ok = false;
};

// Whether a ray from `o` meets the front of the nearest face (or nothing); `n` gets
// that face's normal and `t` its distance.
bool MeetsFront(const Scene &s, Vec3 o, Vec3 d, Vec3 *n, float *t)
{
    Mat4 inv;
    MatrixInverse(&inv, s.world);
    const Mesh *m = s.tree.mesh;
    uint32_t f;
    if (!IntersectMesh(m, Vec3TransformCoord(o, inv), Vec3TransformNormal(d, inv), &f, t)) {
        *n = {0, 0, 0};
        return true;
    }
    Vec3 p0 = m->vertices[m->indices[3 * f]].pos, p1 = m->vertices[m->indices[3 * f + 1]].pos,
         p2 = m->vertices[m->indices[3 * f + 2]].pos;
    *n = Vec3Normalize(Vec3TransformNormal(Vec3Cross(p1 - p0, p2 - p0), s.world));
    return Vec3Dot(*n, d) < 0;
}

// Wall probes and camera rays as stage frames cast them: sixteen from each of many
// places a little above a floor and outside every wall.
void MakeRays(Scene &s)
{
    const Mesh *m = s.tree.mesh;
    Vec3 lo = {INFINITY, INFINITY, INFINITY}, hi = {-INFINITY, -INFINITY, -INFINITY};
    for (const MeshVertex &v : m->vertices) {
        Vec3 p = Vec3TransformCoord(v.pos, s.world);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    std::mt19937 rng(5);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    for (int tries = 0; s.rays.size() < 4096 && tries < 1000000; tries++) {
        Vec3 o = {uni(lo.x, hi.x), uni(lo.y, hi.y), uni(lo.z, hi.z)};
        Vec3 n;
        float t;
        if (!MeetsFront(s, o, {0, -1, 0}, &n, &t) || n.y < 0.7f || t < 2 || t > 12)
            continue;
        bool outside = true;
        for (Vec3 d : {Vec3{1, 0, 0}, Vec3{-1, 0, 0}, Vec3{0, 0, 1}, Vec3{0, 0, -1}})
            outside = outside && MeetsFront(s, o, d, &n, &t);
        if (!outside)
            continue;
        // A frame's probes from one place: horizontal rays all round for the walls, a
        // few rising back toward the camera.
        float a0 = uni(0, 6.2831853f);
        for (int k = 0; k < 16; k++) {
            float a = a0 + k * 0.39269908f;
            Vec3 d = {std::sin(a), 0, std::cos(a)};
            if (k % 4 == 3)
                d = Vec3Normalize({d.x, 0.3f, d.z});
            s.rays.push_back({o, d});
        }
    }
}

void Fill(Scene &s, const std::string &text, const char *name, Mat4 world)
{
    std::string err;
    s.text = text;
    s.tree.mesh = LoadMeshFromXMemory(text.data(), text.size(), name, nullptr, &err);
    s.loop.mesh = LoadMeshFromXMemory(text.data(), text.size(), name, nullptr, &err);
    if (!s.tree.mesh || !s.loop.mesh)
        return;
    // Without its tree a mesh is intersected by the loop over all faces.
    FreeMeshAccel(s.loop.mesh->accel);
    s.loop.mesh->accel = nullptr;
    s.world = world;
    MakeRays(s);
    s.ok = true;
}

Scene &LabyrinthScene()
{
    static Scene s;
    if (!s.ok)
        Fill(s, XText(Labyrinth(24, 11)), "labyrinth.x", MatrixScaling(8, 8, 8));
    return s;
}

Scene *StageMap()
{
    static Scene s;
    static bool tried = false;
    if (!tried) {
        tried = true;
        std::ifstream f(std::string(QM_GAME_DIR) + "/XFile/map4-00.x", std::ios::binary);
        if (f) {
            std::stringstream ss;
            ss << f.rdbuf();
            Fill(s, ss.str(), "map4-00.x", MatrixScaling(8, 8, 8));
        }
    }
    return s.ok ? &s : nullptr;
}

void Probe(benchmark::State &state, Scene *s, bool tree)
{
    if (!s) {
        state.SkipWithError("no stage-3 map yet");
        return;
    }
    const MeshAsset &asset = tree ? s->tree : s->loop;
    size_t i = 0, n = s->rays.size();
    for (auto _ : state) {
        const Ray &r = s->rays[i];
        i = i + 1 == n ? 0 : i + 1;
        float d;
        Vec3 push = ProbeMesh(r.o, r.d, 3.0f, asset, s->world, &d);
        benchmark::DoNotOptimize(push);
        benchmark::DoNotOptimize(d);
    }
    state.counters["triangles"] = asset.mesh->FaceCount();
}

// The search alone, on the same rays brought into the mesh's space.
void BM_IntersectLabyrinth(benchmark::State &state)
{
    Scene &s = LabyrinthScene();
    Mat4 inv;
    MatrixInverse(&inv, s.world);
    std::vector<Ray> local;
    for (const Ray &r : s.rays)
        local.push_back({Vec3TransformCoord(r.o, inv), Vec3TransformNormal(r.d, inv)});
    size_t i = 0, n = local.size();
    for (auto _ : state) {
        const Ray &r = local[i];
        i = i + 1 == n ? 0 : i + 1;
        uint32_t face;
        float d;
        benchmark::DoNotOptimize(IntersectMesh(s.tree.mesh, r.o, r.d, &face, &d));
        benchmark::DoNotOptimize(d);
    }
}

void BM_ProbeLabyrinthTree(benchmark::State &st)
{
    Probe(st, &LabyrinthScene(), true);
}
void BM_ProbeLabyrinthAllFaces(benchmark::State &st)
{
    Probe(st, &LabyrinthScene(), false);
}
void BM_ProbeStage3Tree(benchmark::State &st)
{
    Probe(st, StageMap(), true);
}
void BM_ProbeStage3AllFaces(benchmark::State &st)
{
    Probe(st, StageMap(), false);
}

void ReadAll(benchmark::State &state, const std::vector<std::string> &files)
{
    int64_t bytes = 0;
    for (const std::string &f : files)
        bytes += (int64_t)f.size();
    for (auto _ : state) {
        for (const std::string &f : files) {
            std::string err;
            Mesh *m = LoadMeshFromXMemory(f.data(), f.size(), "bench.x", nullptr, &err);
            if (!m) {
                state.SkipWithError(err.c_str());
                return;
            }
            benchmark::DoNotOptimize(m);
            ReleaseMeshObject(m);
        }
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

// The labyrinth as exporters write it: six decimals, a separator after every number.
void BM_ReadTextX(benchmark::State &state)
{
    static std::vector<std::string> files = {XText(Labyrinth(24, 11), "%f")};
    ReadAll(state, files);
}

// Every mesh the content builder made, when it has.
void BM_ReadGameFiles(benchmark::State &state)
{
    static std::vector<std::string> files;
    if (files.empty()) {
        for (const char *n :
             {"map1-00.x",       "map2-00.x",       "map2-01.x",       "map2-02.x",
              "map4-00.x",       "map4-01.x",       "map4-02.x",       "doragon_body.x",
              "doragon_head.x",  "doragon_tail.x",  "doragon_jaw.x",   "doragon_Lfoot.x",
              "doragon_Rfoot.x", "doragon_Lhand.x", "doragon_Rhand.x", "doragon_Lwing.x",
              "doragon_Rwing.x", "candlestand.x",   "door.x",          "rope.x"}) {
            std::ifstream f(std::string(QM_GAME_DIR) + "/XFile/" + n, std::ios::binary);
            if (!f)
                continue;
            std::stringstream ss;
            ss << f.rdbuf();
            files.push_back(ss.str());
        }
    }
    if (files.empty()) {
        state.SkipWithError("no game meshes yet");
        return;
    }
    ReadAll(state, files);
}

BENCHMARK(BM_ProbeLabyrinthTree);
BENCHMARK(BM_IntersectLabyrinth);
BENCHMARK(BM_ProbeLabyrinthAllFaces);
BENCHMARK(BM_ProbeStage3Tree);
BENCHMARK(BM_ProbeStage3AllFaces);
BENCHMARK(BM_ReadTextX)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGameFiles)->Unit(benchmark::kMillisecond);

} // namespace

// reach.cpp -- where the dragon can get to
#include "reach.h"

#include <algorithm>
#include <cmath>
#include <deque>

// Turns the stage's triangles into columns of stacked floors on a half-unit grid, then spreads
// from a start point over the floors that walking and jumping can get to. BuildReachMap samples
// the triangles and leaves the marks clear, Flood sets marks in that same map, and Reached reads
// them, so the calls must come in that order. Flood only adds marks, so a second flood on one map
// adds to the first.
const ReachRules surely = {0.8, 2.0, 8.0, false};
const ReachRules atMost = {1.0, 2.75, 0, true};

static const double headroom = 2.0;

void BuildReachMap(const WorldStage &w, ReachMap &r)
{
    r.step = 0.5;
    // Samples sit in the middle of half-unit squares, eight to a 4-unit cell, which keeps them off
    // the cell borders.
    r.x0 = w.minX + 0.25, r.z0 = w.minZ + 0.25;
    r.nx = (int)(w.cellsX * 4 / r.step), r.nz = (int)(w.cellsZ * 4 / r.step);
    size_t n = (size_t)r.nx * r.nz;
    r.floors.assign(n, {});
    r.tops.assign(n, {});
    r.reached.assign(n, {});
    for (int i = 0; i < r.nx; i++)
        for (int k = 0; k < r.nz; k++) {
            double x = r.x0 + i * r.step, z = r.z0 + k * r.step;
            int a = (int)((x - w.minX) / 4), b = (int)((z - w.minZ) / 4);
            if (a >= w.cellsX || b >= w.cellsZ)
                continue;
            std::vector<std::pair<double, bool>> hits; // height, faces up
            for (int ti : w.buckets[(size_t)a * w.cellsZ + b]) {
                const WorldTri &t = w.tris[ti];
                if (std::fabs(t.n[1]) < 0.2f)
                    continue;
                // Point-in-triangle on the xz plane, then the height there.
                double e1x = t.p[1][0] - t.p[0][0], e1z = t.p[1][2] - t.p[0][2];
                double e2x = t.p[2][0] - t.p[0][0], e2z = t.p[2][2] - t.p[0][2];
                double det = e1x * e2z - e1z * e2x;
                // Seen from above this triangle is a line, and the division below would fail.
                if (std::fabs(det) < 1e-12)
                    continue;
                double px = x - t.p[0][0], pz = z - t.p[0][2];
                // The point is corner 0 plus u times one edge plus v times the other. A point on
                // an edge shared by two triangles counts as inside both.
                double u = (px * e2z - pz * e2x) / det, v = (e1x * pz - e1z * px) / det;
                if (u < 0 || v < 0 || u + v > 1)
                    continue;
                double y = t.p[0][1] + u * (t.p[1][1] - t.p[0][1]) + v * (t.p[2][1] - t.p[0][1]);
                // A negative normal y counts as facing up here.
                hits.push_back({y, t.n[1] < 0});
            }
            // Rising order lets the search for the next face above stop at its first match, and
            // leaves the floors sorted for Enter.
            std::sort(hits.begin(), hits.end());
            size_t c = (size_t)i * r.nz + k;
            for (size_t h = 0; h < hits.size(); h++) {
                if (!hits[h].second)
                    continue;
                // A face laid on another (a box on a box) is no floor: solid goes on above.
                bool covered = false;
                // With one box at 0..4 and another at 4..8, the top at 4 meets the underside at 4
                // and is dropped; only 8 stays a floor.
                for (const auto &o : hits)
                    covered = covered || (!o.second && std::fabs(o.first - hits[h].first) < 1e-6);
                if (covered)
                    continue;
                double above = 1e9;
                for (size_t g = h + 1; g < hits.size(); g++)
                    if (hits[g].first > hits[h].first + 1e-6) {
                        above = hits[g].first;
                        break;
                    }
                if (above - hits[h].first < headroom)
                    continue;
                // Double hits from a shared edge are neighbours after the sort, so comparing with
                // the last floor kept is enough.
                if (!r.floors[c].empty() && std::fabs(r.floors[c].back() - hits[h].first) < 1e-6)
                    continue;
                r.floors[c].push_back(hits[h].first);
                r.tops[c].push_back(above);
            }
            r.reached[c].assign(r.floors[c].size(), 0);
        }
}

// The floor the dragon ends on when it moves at height h into column c: the highest one
// at most `up` above h with room above it; -1 when something solid is in the way or there
// is no floor below (a pit).
static int Enter(const ReachMap &r, size_t c, double h, double up)
{
    const std::vector<double> &f = r.floors[c];
    for (int i = (int)f.size() - 1; i >= 0; i--) {
        if (f[i] > h + up)
            continue;
        // Room is measured from the higher of the floor and h. Coming in at 8 over a floor at 0
        // with a face at 9 above it needs 10, so the way is blocked. The depth of the drop itself
        // has no limit.
        return r.tops[c][i] >= std::max(f[i], h) + headroom ? i : -1;
    }
    return -1;
}

// Frames of a held jump until the feet have sunk `drop` below the top (2.55 up), times the
// walking speed.
static double GlideRange(double drop)
{
    double fell = 0;
    // Counting starts at 40 because the frames of the rise also carry the dragon forward. A drop
    // of 2.75 is passed at frame 76 (0.0013 * 2146 = 2.79), which gives 76 / 5.2 + 2, about 16.6.
    int k = 40;
    while (fell < drop && k < 2000)
        fell += 0.0013 * k++;
    return (k - 1) * (1 / 5.2) + 2.0; // and a little for the run-up
}

// Is there a height the flight can pass column c at, between lowest and highest?
static bool Passable(const ReachMap &r, size_t c, double lowest, double highest)
{
    const std::vector<double> &f = r.floors[c];
    if (f.empty())
        return true;
    for (size_t i = 0; i < f.size(); i++) {
        // The feet may be 0.2 below the floor's height and need 1 free above them. For a flight at
        // exactly 8, a wall topped at 12 gives lo 11.8 against hi 8 and blocks.
        double lo = std::max(f[i] - 0.2, lowest), hi = std::min(r.tops[c][i] - 1, highest);
        if (lo <= hi)
            return true;
    }
    return false;
}

void Flood(ReachMap &r, const ReachRules &rules, double x, double y, double z)
{
    std::deque<std::pair<size_t, int>> queue;
    int si = (int)std::lround((x - r.x0) / r.step), sk = (int)std::lround((z - r.z0) / r.step);
    size_t sc = (size_t)si * r.nz + sk;
    int sf = Enter(r, sc, y + 0.01, 0.5);
    if (sf < 0)
        return;
    // Floors are marked when queued, not when taken out, so each enters the queue once and the
    // flood ends.
    r.reached[sc][sf] = 1;
    queue.push_back({sc, sf});
    const int di[4] = {1, -1, 0, 0}, dk[4] = {0, 0, 1, -1};
    while (!queue.empty()) {
        size_t c = queue.front().first;
        int fi = queue.front().second;
        queue.pop_front();
        int ci = (int)(c / r.nz), ck = (int)(c % r.nz);
        double h = r.floors[c][fi];
        bool edge = false;
        for (int d = 0; d < 4; d++) {
            int ni = ci + di[d], nk = ck + dk[d];
            if (ni < 0 || nk < 0 || ni >= r.nx || nk >= r.nz) {
                edge = true;
                continue;
            }
            size_t nc = (size_t)ni * r.nz + nk;
            int nf = Enter(r, nc, h, rules.stepUp);
            // A neighbour more than 0.6 higher or lower makes an edge even if it can be walked
            // onto: 0.7 up passes a stepUp of 0.8 and still lets jumps start here.
            if (nf < 0 || std::fabs(r.floors[nc][nf] - h) > 0.6)
                edge = true;
            if (nf >= 0 && !r.reached[nc][nf]) {
                r.reached[nc][nf] = 1;
                queue.push_back({nc, nf});
            }
        }
        if (!edge)
            continue;
        // Jumps from the edge of a floor.
        double range = rules.jumpRange > 0 ? rules.jumpRange : GlideRange(h + 2.55 + 0.2 + 1);
        int span = (int)(range / r.step) + 1;
        for (int ni = std::max(0, ci - span); ni <= std::min(r.nx - 1, ci + span); ni++)
            for (int nk = std::max(0, ck - span); nk <= std::min(r.nz - 1, ck + span); nk++) {
                size_t nc = (size_t)ni * r.nz + nk;
                double dx = (ni - ci) * r.step, dz = (nk - ck) * r.step;
                double dist = std::sqrt(dx * dx + dz * dz);
                for (size_t nf = 0; nf < r.floors[nc].size(); nf++) {
                    double ht = r.floors[nc][nf];
                    if (r.reached[nc][nf] || ht > h + rules.jumpUp)
                        continue;
                    // A lower landing leaves more time to glide, so the range depends on the
                    // floor. One level with the take-off is a drop of 2.75.
                    double reach =
                        rules.jumpRange > 0 ? rules.jumpRange : GlideRange(h + 2.55 - (ht - 0.2));
                    if (dist > reach)
                        continue;
                    bool clear = true;
                    int samples = (int)(dist / (r.step * 0.5));
                    for (int s = 1; s < samples && clear; s++) {
                        double t = (double)s / samples;
                        int pi = (int)std::lround(ci + (ni - ci) * t);
                        int pk = (int)std::lround(ck + (nk - ck) * t);
                        size_t pc = (size_t)pi * r.nz + pk;
                        if (pc == c || pc == nc)
                            continue;
                        double high = std::max(h, ht);
                        // Without glideOverWalls the flight must be clear at the height of the
                        // higher floor; with it, a gap anywhere from just under the landing to the
                        // top of the jump will do.
                        clear = rules.glideOverWalls ? Passable(r, pc, ht - 0.2, h + 2.55)
                                                     : Passable(r, pc, high, high);
                    }
                    if (!clear)
                        continue;
                    r.reached[nc][nf] = 1;
                    queue.push_back({nc, (int)nf});
                }
            }
    }
}

bool Reached(const ReachMap &r, double x, double y, double z)
{
    for (int i = 0; i < r.nx; i++)
        for (int k = 0; k < r.nz; k++) {
            double cx = r.x0 + i * r.step, cz = r.z0 + k * r.step;
            if (std::fabs(cx - x) > 0.75 || std::fabs(cz - z) > 0.75)
                continue;
            size_t c = (size_t)i * r.nz + k;
            for (size_t f = 0; f < r.floors[c].size(); f++)
                if (r.reached[c][f] && std::fabs(r.floors[c][f] - y) < 0.1)
                    return true;
        }
    return false;
}

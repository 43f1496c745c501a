// textures.cpp -- the tiling textures of the maps and the props
//
// Each texture is a height field and an albedo painted per pixel from tiling noise and block
// layouts, then lit by ShadeRelief; everything wraps at 256, so the textures tile cleanly.
#include <cmath>
#include <functional>

#include "builder/content.h"
#include "builder/media.h"
#include "builder/paint.h"
#include "builder/rng.h"
#include "builder/tasks.h"

// Paints the surface and prop textures in code and writes them out as PNG files, together with the
// title pictures, the overlay font and the fire textures. BuildTextures is the way in: it loads
// the title fonts, makes a list of tasks and hands it to RunTasks. A tiling task calls its maker
// from the table; the maker gives PaintRelief a function that paints one texel, and ShadeRelief
// turns the filled relief into the image. The makers share no changing state and use fixed seeds,
// so they can run side by side in any order.
static const int N = 256;

// Calls paint(x, y, u, v, height, albedo) for every texel of a fresh relief.
static Relief
PaintRelief(const std::function<void(int, int, float, float, float &, Color &)> &paint)
{
    Relief r = NewRelief(N);
    for (int y = 0; y < N; y++)
        for (int x = 0; x < N; x++) {
            size_t i = (size_t)y * N + x;
            // x and y are whole texels for the block layouts, u and v the texel's centre in 0..1
            // for the noise: x = 0 gives u = 0.5 / 256. Height and albedo are references into the
            // relief, so what the painter assigns is stored directly.
            paint(x, y, (x + 0.5f) / N, (y + 0.5f) / N, r.height[i], r.albedo[i]);
        }
    return r;
}

static float Hash01(uint32_t id, uint32_t salt)
{
    // The shift leaves 24 bits, which a float holds exactly, so the result stays below 1.
    // Different salts draw separate values for the same block, so its tint, brightness and cracks
    // do not go together.
    return (HashInt(id ^ (salt * 0x9E3779B9U)) >> 8) / 16777216.0f;
}

// Thin dark lines of cracks: where the two nearest cell points are nearly equally far.
static float Cracks(float u, float v, int cells, uint32_t seed, float width)
{
    float f1, f2;
    uint32_t id;
    TileCells(u, v, cells, seed, &f1, &f2, &id);
    // Gives 1 on the line where both distances are equal and falls to 0 once they differ by width.
    return 1.0f - SmoothStep(0.0f, width, f2 - f1);
}

// --- stage 1: stone and moss ---

static Image StoneFloor()
{
    // The four rows add up to 256, so the last course ends where the first begins again.
    auto rows = RandomRows(N, {64, 64, 64, 64}, 60, 120, 11);
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            // a little wobble so the joints are not ruler-straight
            float wx = (TileNoise(u, v, 8, 3) - 0.5f) * 5.0f;
            float wy = (TileNoise(u, v, 8, 4) - 0.5f) * 5.0f;
            BlockHit b = FindBlock(rows, N, x + wx, y + wy);
            float grain = TileFbm(u, v, 16, 4, 5);
            float mottle = TileFbm(u, v, 4, 3, 6);
            float tint = Hash01(b.id, 1);
            Color stone = Mix(Hex(0x7d7b76), Hex(0x6c7078), tint);
            stone = stone * (0.82f + 0.3f * Hash01(b.id, 2));
            stone = stone * (0.8f + 0.4f * mottle) * (0.9f + 0.2f * grain);
            // About three stones in ten are cracked. The stone's id is the seed, so a crack
            // pattern stops at the joint instead of running on into the neighbour.
            float crack = Hash01(b.id, 3) < 0.3f ? Cracks(u, v, 5, b.id, 0.035f) * 0.5f : 0.0f;
            float top = SmoothStep(1.5f, 7.0f, b.edge);
            // worn stones: the middle dips a little
            h = top * (3.0f + 1.5f * grain) - crack * 1.5f - 0.8f * SmoothStep(8.0f, 30.0f, b.edge);
            Color mortar =
                Mix(Hex(0x4c4840), Hex(0x3f4a2e), SmoothStep(0.5f, 0.7f, TileFbm(u, v, 8, 3, 7)));
            mortar = mortar * (0.8f + 0.4f * grain);
            // The colour changes from mortar to stone within 2.5 texels of the edge while the
            // height climbs until 7, so the rounded shoulder already has the stone's colour.
            a = Mix(mortar, stone, SmoothStep(1.0f, 2.5f, b.edge));
            a = a * (1.0f - 0.3f * crack);
        }),
        0.9f);
}

// Coursed stone with moss laid over it. The stone and mortar are finished first; the moss then
// covers their colour and adds its own height, so it also fills the joints it grows across.
static Image StoneWall()
{
    auto rows = RandomRows(N, {48, 56, 48, 52, 52}, 56, 110, 21);
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            // Only x is shifted: the upright joints waver while the courses stay level.
            float wx = (TileNoise(u, v, 8, 13) - 0.5f) * 4.0f;
            BlockHit b = FindBlock(rows, N, x + wx, y);
            float grain = TileFbm(u, v, 16, 4, 15);
            float chip = TileFbm(u, v, 32, 2, 16);
            float tint = Hash01(b.id, 1);
            Color stone =
                Mix(Hex(0x77746c), Hex(0x686c70), tint) * (0.8f + 0.35f * Hash01(b.id, 2));
            stone = stone * (0.85f + 0.3f * grain);
            // rough-hewn faces: the border band is chipped
            float edge = b.edge - 3.0f * chip;
            float top = SmoothStep(1.0f, 6.0f, edge);
            // b.id % 7 picks one of seven noise seeds, so neighbouring stones mostly bulge
            // differently.
            h = top * (4.0f + 2.0f * grain + 1.5f * TileFbm(u, v, 4, 2, 17 + b.id % 7));
            // moss gathers on the tops of joints and spreads in damp patches
            float damp = TileFbm(u, v, 4, 4, 18);
            // y runs downwards, so b.h - b.ly is the distance to the block's lower edge: 1 at that
            // edge, 0 from 14 texels above it.
            float nearBottom = 1.0f - SmoothStep(0.0f, 14.0f, b.h - b.ly);
            // With damp at 0.5, the middle of a face reaches 0.4 and stays bare, while a joint at
            // the foot of a block reaches 0.5 + 0.25 + 0.25 - 0.1 = 0.9 and is fully overgrown. An
            // open face needs damp above 0.62.
            float mossAmount =
                SmoothStep(0.52f, 0.68f, damp + 0.25f * nearBottom + 0.25f * (1.0f - top) - 0.1f);
            float tufts = TileFbm(u, v, 32, 3, 19);
            Color moss = Mix(Hex(0x3d5a1e), Hex(0x70913a), tufts) * (0.8f + 0.3f * grain);
            Color mortar = Hex(0x4a463e) * (0.8f + 0.4f * grain);
            a = Mix(mortar, stone, SmoothStep(0.5f, 2.0f, edge));
            // dark water streaks under the moss
            a = a * (1.0f - 0.25f * SmoothStep(0.45f, 0.7f, damp));
            // Thin tufts let the stone show through: tufts at 0.1 give no moss and at 0.4 the full
            // amount, so a patch has a ragged border.
            float m = mossAmount * SmoothStep(0.3f, 0.6f, tufts + 0.2f);
            a = Mix(a, moss, m);
            h += m * 2.5f * tufts;
        }),
        0.8f);
}

// --- stage 2: sandstone ---

static Image SandFloor()
{
    // square slabs laid in a grid, unlike the walls' courses
    std::vector<BlockRow> rows;
    // Every row starts its slabs at the same four positions, so the joints line up in both
    // directions.
    for (int r = 0; r < 4; r++)
        rows.push_back({r * 64, 64, {0, 64, 128, 192}});
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            float wx = (TileNoise(u, v, 8, 31) - 0.5f) * 3.0f;
            BlockHit b = FindBlock(rows, N, x + wx, y);
            float grain = TileFbm(u, v, 32, 3, 32);
            float swirl = TileFbm(u, v, 4, 4, 33);
            // slabs cut from paler and redder beds of the stone
            float bed = Hash01(b.id, 1);
            // The one hash splits the slabs into roughly 30, 40 and 30 percent of the three
            // colours.
            Color stone = bed < 0.3f ? Hex(0xd9bc8a) : bed < 0.7f ? Hex(0xc9a46b) : Hex(0xbf8e62);
            // faint strata of the stone, bent by noise
            float strata = 0.5f + 0.5f * std::sin((b.ly * 0.25f + swirl * 9.0f));
            stone = stone * (0.9f + 0.1f * strata) * (0.88f + 0.2f * grain);
            float f1, f2;
            uint32_t id;
            TileCells(u, v, 16, 35, &f1, &f2, &id);
            // The hash is of the cell's id, so all texels of a cell agree on whether it holds a
            // pit; about one in ten does. The grain added to the distance makes the rim uneven.
            float pit =
                (Hash01(id, 4) < 0.1f) ? 1.0f - SmoothStep(0.08f, 0.25f, f1 + 0.2f * grain) : 0.0f;
            float top = SmoothStep(1.0f, 5.0f, b.edge);
            h = top * 2.5f + grain * 1.2f - pit * 1.2f;
            // sand blown into the joints and along the edges
            float drift = SmoothStep(0.55f, 0.75f, TileFbm(u, v, 4, 3, 36));
            Color sand = Hex(0xe0c28c) * (0.9f + 0.2f * TileNoise(u, v, 128, 37));
            a = Mix(sand * 0.85f, stone, SmoothStep(1.0f, 3.0f, b.edge));
            a = a * (1.0f - 0.25f * pit);
            // Drifted sand comes last and covers at most half, so slabs, joints and pits still
            // show through it.
            a = Mix(a, sand, drift * 0.5f);
        }),
        0.7f);
}

// Large sandstone blocks with worn edges. The erosion noise is used twice, to eat into the block
// edges and to roughen the pits, so both look cut by the same wind.
static Image SandWall()
{
    auto rows = RandomRows(N, {64, 64, 64, 64}, 90, 160, 41);
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            float erosion = TileFbm(u, v, 16, 3, 42);
            BlockHit b = FindBlock(rows, N, x, y);
            // soft stone wears round at the edges
            float edge = b.edge - 5.0f * erosion;
            float grain = TileFbm(u, v, 64, 2, 43);
            float speck = TileNoise(u, v, 128, 45);
            float cloud = TileFbm(u, v, 4, 4, 44);
            // faint bedding layers, a few to a block
            float layer = 0.5f + 0.5f * std::sin(y * 0.16f + cloud * 8.0f + Hash01(b.id, 2) * 6.0f);
            Color light = Hex(0xe2bd84), dark = Hex(0xbf8a52);
            // The weight starts at 0.3, so even the darkest block is partly the light colour.
            Color stone = Mix(dark, light, 0.3f + 0.4f * cloud + 0.3f * Hash01(b.id, 3));
            // now and then a block from a redder bed
            if (Hash01(b.id, 5) < 0.12f)
                stone = stone * Color{0.97f, 0.88f, 0.8f};
            stone =
                stone * (0.94f + 0.08f * layer) * (0.9f + 0.2f * grain) * (0.95f + 0.1f * speck);
            // wind-cut pits
            float f1, f2;
            uint32_t id;
            TileCells(u, v, 20, 46, &f1, &f2, &id);
            float pit =
                Hash01(id, 4) < 0.12f ? 1.0f - SmoothStep(0.1f, 0.3f, f1 + 0.15f * erosion) : 0.0f;
            float top = SmoothStep(0.5f, 8.0f, edge);
            h = top * (4.0f + grain * 0.8f + cloud) - pit * 1.5f - layer * 0.3f;
            Color mortar = Hex(0xa07a4c) * (0.85f + 0.3f * grain);
            a = Mix(mortar, stone, SmoothStep(0.5f, 2.5f, edge));
            a = a * (1.0f - 0.2f * pit);
            // weathering: darker at the foot of each block
            a = a * (1.0f - 0.15f * SmoothStep(b.h - 18.0f, b.h, b.ly));
        }),
        0.7f);
}

// --- stage 3: timber and iron ---

// Wood grain along x over a plank of height ph starting at y0; seed per plank.
static float WoodGrain(float u, float v, float along, uint32_t seed, float *knotOut)
{
    // The noise has 2 cells along the grain and 8 across it, so the rings bend in long, slow
    // waves. For upright boards the callers swap u and v, which turns the grain with them.
    float warp = TileFbmXY(u, v, 2, 8, 3, seed) * 6.0f;
    // along is the position across the plank in texels. A ring comes every pi texels, about 3,
    // before the warp pushes it about.
    float rings = 0.5f + 0.5f * std::sin(along * 2.0f + warp * 3.0f);
    // fine streaks, kept soft: the textures have no mip levels, so sharp detail would shimmer
    float fine = TileNoiseXY(u, v, 4, 64, seed + 7);
    // one knot here and there
    float f1, f2;
    uint32_t id;
    TileCells(u, v, 4, seed + 9, &f1, &f2, &id);
    // About a third of the cells get a knot, a round spot that fades out at 0.12 from the cell
    // point.
    float knot = (Hash01(id, 5) < 0.35f) ? 1.0f - SmoothStep(0.0f, 0.12f, f1) : 0.0f;
    if (knotOut)
        *knotOut = knot;
    // Without a knot the sum lies in 0.15..1; a knot takes off up to 0.5 and could make it
    // negative, hence the clamp.
    return Clamp01(0.15f + 0.6f * rings + 0.25f * fine - 0.5f * knot);
}

// Eight rows of planks, two to a row. Each plank's id drives its tint, its ring offset and its
// grain seed, so neighbours do not look like one long board.
static Image PlankFloor()
{
    uint32_t s = 51;
    std::vector<BlockRow> rows;
    for (int r = 0; r < 8; r++) {
        // The second joint lies half a tile after the first, so each plank is 128 long wherever c0
        // falls. c0 + 128 can pass the tile's edge, so these planks wrap round.
        int c0 = RandomInt(s, 0, 128);
        rows.push_back({r * 32, 32, {c0, c0 + 128}});
    }
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            BlockHit b = FindBlock(rows, N, x, y);
            float knot;
            float grain = WoodGrain(u, v, b.ly + Hash01(b.id, 1) * 30.0f, 52 + b.id % 13, &knot);
            Color wood = Mix(Hex(0x9a6a3c), Hex(0xd4a468), grain);
            wood = wood * (0.8f + 0.35f * Hash01(b.id, 2));
            float gap = SmoothStep(0.5f, 1.8f, b.edge);
            // nails near each plank end
            float ex = std::fmin(b.lx, b.w - b.lx);
            float nail = 0.0f;
            for (float ny : {8.0f, 24.0f}) {
                float d = std::sqrt((ex - 7.0f) * (ex - 7.0f) + (b.ly - ny) * (b.ly - ny));
                nail = std::fmax(nail, 1.0f - SmoothStep(1.2f, 2.4f, d));
            }
            h = gap * 2.0f + grain * 0.6f - knot * 0.4f + nail * 1.5f;
            a = Mix(Hex(0x2e1e10), wood, gap);
            a = Mix(a, Hex(0x3a3836), nail);
            // scuffs of feet
            a = a * (0.9f + 0.15f * TileFbm(u, v, 8, 3, 53));
        }),
        0.8f);
}

// Upright boards behind a level beam. The layers go on in order: boards, beam, then bolts, each
// covering the colour of the one before.
static Image TimberWall()
{
    uint32_t s = 61;
    // vertical boards: rows of the transposed layout
    std::vector<BlockRow> boards;
    for (int r = 0; r < 8; r++) {
        // One joint per board, so each is as long as the whole tile and only the place of its end
        // varies.
        int c = RandomInt(s, 0, 256);
        boards.push_back({r * 32, 32, {c}});
    }
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            // x and y are swapped for the lookup, so b.ly measures across a board and b.lx along
            // it. The grain call below swaps u and v to match.
            BlockHit b = FindBlock(boards, N, y, x);
            float knot;
            float grain = WoodGrain(v, u, b.ly + Hash01(b.id, 1) * 40.0f, 62 + b.id % 11, &knot);
            Color wood = Mix(Hex(0x6a4630), Hex(0xa07450), grain) * (0.8f + 0.3f * Hash01(b.id, 2));
            float gap = SmoothStep(0.5f, 2.0f, b.edge);
            // a heavy cross beam with bolts holds the boards
            float beamD = std::fabs(y - 208.0f);
            // The beam is solid to 17 texels from its centre line and gone at 19, so it covers
            // about y = 190 to 226.
            float beam = 1.0f - SmoothStep(17.0f, 19.0f, beamD);
            // A fixed seed and no offset per board: the beam has to look like a single piece
            // across all the boards.
            float beamGrain = WoodGrain(u, v, y * 1.0f, 69, nullptr);
            Color beamWood = Mix(Hex(0x3a2616), Hex(0x6a4a30), beamGrain);
            // Bolts sit in the middle of each 64-texel stretch, at x = 32, 96, 160 and 224.
            float bx = WrapF(x, 64.0f) - 32.0f, by = y - 208.0f;
            float bolt = 1.0f - SmoothStep(3.0f, 4.5f, std::sqrt(bx * bx + by * by));
            // A dome about 1.8 high that reaches 0 at a radius of 4.47, just where the bolt's
            // colour ends. fmax keeps the root from a negative number outside it.
            float boltH = std::sqrt(std::fmax(0.0f, 20.0f - (bx * bx + by * by))) * 0.4f;
            h = gap * 2.0f + grain * 0.5f - knot * 0.3f;
            a = Mix(Hex(0x140c06), wood, gap);
            float beamEdge = SmoothStep(15.0f, 18.0f, beamD);
            // The beam replaces the boards' height instead of adding to it, or the gaps between
            // the boards would show through. Its own height goes from 5 in the middle to 2 at the
            // rim.
            h = Lerp(h, 5.0f - 3.0f * beamEdge + beamGrain * 0.5f, beam);
            a = Mix(a, beamWood * (1.0f - 0.5f * beamEdge), beam);
            h += bolt * boltH;
            a = Mix(a, Hex(0x48484a), bolt);
            a = a * (0.9f + 0.15f * TileFbm(u, v, 4, 3, 63));
        }),
        0.8f);
}

// A domed rivet: height and coverage at distance d from its centre
static float RivetHeight(float d, float r)
{
    // Half a sphere: r high at the centre and 0 at the rim. The test also keeps the root from a
    // negative number.
    return d < r ? std::sqrt(r * r - d * d) : 0.0f;
}

// Four riveted plates of 128 x 128 to a tile. Steel, rust and rivet heads are laid on in that
// order, so the heads stay bright where rust has spread round them.
static Image IronPlate()
{
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            float px = WrapF(x, 128.0f), py = WrapF(y, 128.0f);
            float edge = std::fmin(std::fmin(px, 128.0f - px), std::fmin(py, 128.0f - py));
            // Numbers the plates 0 to 3: x = 200, y = 10 gives 1, and x = 200, y = 200 gives 3.
            // The number picks the plate's brush pattern and tint.
            uint32_t plate = (uint32_t)(x / 128) + 2U * (uint32_t)(y / 128);
            float brushed = TileNoiseXY(u, v, 2, 256, 71 + plate);
            float grime = TileFbm(u, v, 4, 4, 72);
            Color steel =
                Mix(Hex(0x5f656c), Hex(0x7c838a), brushed) * (0.9f + 0.15f * Hash01(plate, 1));
            // rust creeps from the seams
            float rust =
                SmoothStep(0.6f, 0.8f, grime + 0.25f * (1.0f - SmoothStep(0.0f, 16.0f, edge)));
            Color rustC = Mix(Hex(0x6a3518), Hex(0x9a5a2a), TileNoise(u, v, 64, 73));
            float seam = SmoothStep(0.5f, 2.0f, edge);
            // rivets along the plate border
            float rv = 0.0f;
            // The rivets follow the nearer side: next to an upright seam they are counted along y,
            // next to a level one along x.
            float along = (std::fmin(px, 128.0f - px) < std::fmin(py, 128.0f - py)) ? py : px;
            float across = std::fmin(std::fmin(px, 128.0f - px), std::fmin(py, 128.0f - py));
            // A rivet every 16 texels, 7 in from the seam. 128 is a multiple of 16, so the row
            // comes out even at each corner.
            float ra = WrapF(along, 16.0f) - 8.0f;
            float d = std::sqrt(ra * ra + (across - 7.0f) * (across - 7.0f));
            rv = RivetHeight(d, 3.5f);
            h = seam * 2.0f + rv * 0.9f + rust * TileNoise(u, v, 64, 74) * 0.8f;
            a = Mix(Hex(0x1a1a1c), steel, seam);
            a = Mix(a, rustC, rust * 0.85f);
            a = Mix(a, Hex(0x8a8f95) * (0.8f + 0.1f * rv), SmoothStep(3.6f, 3.0f, d));
            a = a * (0.85f + 0.2f * grime);
        }),
        0.9f);
}

// --- objects ---

static Image ExitDark()
{
    auto rows = RandomRows(N, {64, 64, 64, 64}, 64, 128, 81);
    return ShadeRelief(PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
                           BlockHit b = FindBlock(rows, N, x, y);
                           float grain = TileFbm(u, v, 16, 4, 82);
                           // Stone and joint are both nearly black, so the blocks are told apart
                           // mainly by this relief and the small tint per block.
                           h = SmoothStep(1.0f, 6.0f, b.edge) * 3.0f + grain;
                           Color stone = Hex(0x1e2026) * (0.8f + 0.4f * grain) *
                                         (0.85f + 0.3f * Hash01(b.id, 1));
                           a = Mix(Hex(0x08090b), stone, SmoothStep(1.0f, 3.0f, b.edge));
                       }),
                       0.6f);
}

// Eight upright planks of 32 texels with two iron bands across them. The bands are applied in a
// loop over the finished wood, and each pass changes only the texels its own band covers.
static Image Door()
{
    return ShadeRelief(PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
                           int plank = x / 32;
                           float lx = WrapF(x, 32.0f);
                           float gap = SmoothStep(0.5f, 2.0f, std::fmin(lx, 32.0f - lx));
                           float knot;
                           // Eleven texels of offset and a seed of its own per plank keep the
                           // grain from repeating from plank to plank.
                           float grain = WoodGrain(v, u, lx + plank * 11.0f, 91 + plank, &knot);
                           Color oak = Mix(Hex(0x3e2614), Hex(0x6e4526), grain) *
                                       (0.85f + 0.25f * Hash01(plank, 1));
                           h = gap * 2.0f + grain * 0.5f - knot * 0.3f;
                           a = Mix(Hex(0x120a05), oak, gap);
                           // two iron bands with studs
                           for (float cy : {52.0f, 180.0f}) {
                               float d = std::fabs(y - cy);
                               float band = 1.0f - SmoothStep(12.0f, 13.5f, d);
                               float pit = TileFbm(u, v, 32, 2, 92);
                               Color iron = Mix(Hex(0x2c2c30), Hex(0x4a4a50), pit);
                               // A stud sits in the middle of every plank, on the band's centre
                               // line.
                               float sx = WrapF(x, 32.0f) - 16.0f, sy = y - cy;
                               float sd = std::sqrt(sx * sx + sy * sy);
                               float stud = RivetHeight(sd, 6.0f);
                               // Outside the band the factor is 0, so both the blend and the stud
                               // leave the wood as it was. The band's rim slopes down by 1.5 to
                               // look bevelled.
                               h = Lerp(h, 4.0f + pit * 0.5f - SmoothStep(10.0f, 13.0f, d) * 1.5f,
                                        band) +
                                   stud * 0.8f * band;
                               a = Mix(a, iron * (1.0f + 0.04f * stud), band);
                           }
                           a = a * (0.9f + 0.15f * TileFbm(u, v, 4, 3, 93));
                       }),
                       0.9f);
}

// A crate face: a frame, boards and a diagonal brace; burnt turns it into cracked charcoal.
static Image WoodBox(bool burnt)
{
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            // The half texel makes both sides equal: x = 0 and x = 255 are each 0.5 from their
            // edge.
            float fx = std::fmin(x + 0.5f, N - x - 0.5f), fy = std::fmin(y + 0.5f, N - y - 0.5f);
            float frameD = std::fmin(fx, fy);
            bool frame = frameD < 28.0f;
            // brace from lower left to upper right
            float braceD = std::fabs((x + 0.5f) + (y + 0.5f) - N) / 1.41421356f;
            bool brace = !frame && braceD < 16.0f;
            float knot, grain;
            float edge;
            uint32_t part;
            if (frame) {
                // The nearer side decides which beam a corner texel belongs to, which splits the
                // corner along its diagonal like a mitred frame.
                bool vertical = fx < fy;
                grain = vertical ? WoodGrain(v, u, fx * 1.5f, 101, &knot)
                                 : WoodGrain(u, v, fy * 1.5f, 102, &knot);
                edge = std::fmin(frameD, 28.0f - frameD);
                if (vertical)
                    edge = std::fmin(edge, fy > 28.0f ? 99.0f : std::fabs(fy - fx));
                part = vertical ? 1 : 2;
            } else if (brace) {
                // Along the brace u - v changes and u + v stays the same, so the grain follows the
                // diagonal.
                grain = WoodGrain((u - v) * 0.5f + 0.5f, u + v, braceD, 103, &knot);
                edge = 16.0f - braceD;
                part = 3;
            } else {
                // The panel inside the frame runs from y = 28 to 227, 200 texels, which makes four
                // boards of 50, numbered 0 to 3.
                int board = (int)((y - 28) / 50.0f);
                float ly = (y - 28) - board * 50.0f;
                grain = WoodGrain(u, v, ly * 1.3f + board * 17.0f, 104 + board, &knot);
                edge = std::fmin(std::fmin(ly, 50.0f - ly), frameD - 28.0f);
                edge = std::fmin(edge, braceD - 16.0f);
                // Boards count from 10, clear of the frame's 1 and 2 and the brace's 3, so each
                // piece of wood gets its own tint.
                part = 10 + board;
            }
            float gap = SmoothStep(0.5f, 2.0f, edge);
            float raise = frame ? 3.0f : (brace ? 2.5f : 1.0f);
            // nails where the brace and the frame cross the boards
            float nail = 0.0f;
            // One nail in each corner, 14 texels from both sides, the middle of the 28-texel
            // frame.
            for (float cx : {14.0f, N - 14.0f})
                for (float cy : {14.0f, N - 14.0f}) {
                    float d = std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
                    nail = std::fmax(nail, RivetHeight(d, 3.5f) / 3.5f);
                }
            h = raise * gap + grain * 0.6f - knot * 0.4f + nail * 1.5f;
            if (!burnt) {
                Color pine =
                    Mix(Hex(0x8e6234), Hex(0xc89a60), grain) * (0.85f + 0.25f * Hash01(part, 1));
                a = Mix(Hex(0x2a1a0c), pine, gap);
                a = Mix(a, Hex(0x505054), nail > 0.0f ? 1.0f : 0.0f);
                a = a * (0.9f + 0.15f * TileFbm(u, v, 4, 3, 105));
            } else {
                // charcoal in scales, embers glowing in the deepest cracks
                float scales = Cracks(u, v, 10, 106, 0.08f);
                float fine = Cracks(u, v, 22, 107, 0.05f);
                float ash = TileFbm(u, v, 8, 4, 108);
                Color coal = Mix(Hex(0x100c0a), Hex(0x2e2620), grain * 0.6f + ash * 0.4f);
                // A product of two masks: embers glow only where a deep crack crosses a warm
                // patch, so most of the crate stays black.
                float glow = SmoothStep(0.5f, 0.9f, scales) *
                             SmoothStep(0.45f, 0.7f, TileFbm(u, v, 4, 3, 109));
                Color ember = Mix(Hex(0x7a1a04), Hex(0xff7a1e), glow);
                // Fire flattens the carpentry to 0.7 of its height, and the cracks are then cut
                // into what remains.
                h = h * 0.7f - scales * 2.0f - fine * 0.8f;
                a = Mix(Hex(0x050403), coal, gap);
                a = a * (1.0f - 0.5f * fine);
                float flake = TileFbm(u, v, 32, 2, 110);
                a = Mix(a, Hex(0x77726c) * (0.7f + 0.3f * ash),
                        SmoothStep(0.6f, 0.8f, ash) * SmoothStep(0.5f, 0.7f, flake) * 0.45f);
                // The embers go on after the ash, so pale flakes cannot hide the glow.
                a = Mix(a, ember, glow * 0.9f);
            }
        }),
        0.8f);
}

// A steel crate with a riveted frame round an embossed X. It has the same half-texel edge
// distances as the wooden box, so it is symmetrical on all four sides.
static Image MetalBox()
{
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            float fx = std::fmin(x + 0.5f, N - x - 0.5f), fy = std::fmin(y + 0.5f, N - y - 0.5f);
            float frameD = std::fmin(fx, fy);
            float brushed = TileNoiseXY(u, v, 256, 3, 111);
            float grime = TileFbm(u, v, 4, 4, 112);
            Color steel = Mix(Hex(0x68707a), Hex(0x8a929c), brushed);
            float frame = 1.0f - SmoothStep(22.0f, 24.0f, frameD);
            // an embossed X across the panel
            float d1 = std::fabs((x + 0.5f) - (y + 0.5f)) / 1.41421356f;
            float d2 = std::fabs((x + 0.5f) + (y + 0.5f) - N) / 1.41421356f;
            float rib = 1.0f - SmoothStep(8.0f, 11.0f, std::fmin(d1, d2));
            // A round profile, 1 on the diagonal and 0 at 11 texels, where the rib's mask ends
            // too. fmax keeps the root valid further out.
            float ribRound =
                std::sqrt(std::fmax(0.0f, 1.0f - std::pow(std::fmin(d1, d2) / 11.0f, 2.0f)));
            float rv = 0.0f;
            // Rivets are spaced along the nearer side, one every 32 texels, and sit 11 in from it,
            // the middle of the frame.
            float along = fx < fy ? y + 0.5f : x + 0.5f;
            float ra = WrapF(along, 32.0f) - 16.0f;
            float rd = std::sqrt(ra * ra + (frameD - 11.0f) * (frameD - 11.0f));
            rv = RivetHeight(rd, 4.0f);
            float outer = SmoothStep(0.5f, 3.0f, frameD);
            // The factor 1 - frame ends the X at the frame, so the ribs do not cross it.
            h = outer * 2.0f + frame * 3.0f + (1.0f - frame) * rib * ribRound * 3.0f + rv * 0.8f;
            // Hair-thin slanting lines, one every 37 units and bent by noise. The second factor
            // keeps them to a few patches instead of ruling the whole face.
            float scratch =
                (1.0f -
                 SmoothStep(
                     0.0f, 0.6f,
                     std::fabs(WrapF(x * 0.7f + y * 0.3f + TileNoise(u, v, 4, 113) * 40.0f, 37.0f) -
                               18.0f))) *
                SmoothStep(0.6f, 0.7f, TileNoise(u, v, 8, 114));
            float rust = SmoothStep(0.65f, 0.85f, grime + 0.3f * (1.0f - outer));
            a = steel * (0.85f + 0.2f * grime);
            a = Mix(a, Hex(0x2a2c30), 1.0f - outer);
            a = Mix(a, a * 0.82f, frame * 0.5f);
            a = Mix(a, Hex(0xb4bcc4), scratch * 0.5f);
            a = Mix(a, Hex(0x7a4220), rust * 0.7f);
        }),
        0.9f);
}

// A granite block with iron brackets on its corners. Granite is painted everywhere first; a
// bracket then replaces height and colour together, and the rivets are added on top.
static Image FallBlock()
{
    return ShadeRelief(
        PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
            float fx = std::fmin(x + 0.5f, N - x - 0.5f), fy = std::fmin(y + 0.5f, N - y - 0.5f);
            float border = std::fmin(fx, fy);
            // speckled granite
            float f1, f2;
            uint32_t id;
            // 128 cells across 256 texels make specks about 2 texels wide. Only the id is used, so
            // a speck has one even shade.
            TileCells(u, v, 128, 121, &f1, &f2, &id);
            float speck = Hash01(id, 1);
            float cloud = TileFbm(u, v, 4, 4, 122);
            Color granite = Mix(Hex(0x4e4c52), Hex(0x6c6a70), cloud) *
                            (0.92f + 0.16f * TileNoise(u, v, 64, 124));
            // About one speck in five is darkened and one in twelve turns pale.
            if (speck < 0.2f)
                granite = granite * 0.7f;
            else if (speck > 0.92f)
                granite = Mix(granite, Hex(0xb0aca6), 0.45f);
            float bevel = SmoothStep(0.0f, 14.0f, border);
            h = bevel * 4.0f + cloud * 1.5f + (speck > 0.9f ? 0.3f : 0.0f);
            a = granite * (0.7f + 0.3f * bevel);
            // iron corner brackets, riveted
            float cx = std::fmin(fx, 52.0f), cy = std::fmin(fy, 52.0f);
            // An L with arms 52 long and 16 wide. fx and fy are distances to the nearest sides, so
            // one test covers all four corners.
            bool bracket = (fx < 52.0f && fy < 52.0f) && (fx < 16.0f || fy < 16.0f);
            if (bracket) {
                // Distance to the bracket's rim. The larger of the two arm distances counts, since
                // a texel needs to be inside only one arm: fx = 4, fy = 30 gives min(22, 12) = 12.
                float be =
                    std::fmin(std::fmin(52.0f - cx, 52.0f - cy), std::fmax(16.0f - fx, 16.0f - fy));
                float pit = TileFbm(u, v, 32, 2, 123);
                h = 6.0f + pit * 0.6f - (1.0f - SmoothStep(0.0f, 2.0f, be)) * 1.5f;
                a = Mix(Hex(0x2a2a2e), Hex(0x4c4a4a), pit) *
                    (0.75f + 0.25f * SmoothStep(0.0f, 2.0f, be));
            }
            for (float rx : {8.0f, 40.0f})
                for (float ry : {8.0f}) {
                    float d1 = std::sqrt((fx - rx) * (fx - rx) + (fy - ry) * (fy - ry));
                    // The same rivet with its coordinates swapped, so each corner has three: at
                    // (8, 8), (40, 8) and (8, 40).
                    float d2 = std::sqrt((fx - ry) * (fx - ry) + (fy - rx) * (fy - rx));
                    float d = std::fmin(d1, d2);
                    if (d < 4.0f) {
                        h += RivetHeight(d, 4.0f) * 0.8f;
                        a = Hex(0x5a585a);
                    }
                }
        }),
        0.9f);
}

static Image Rope()
{
    return ShadeRelief(PaintRelief([&](int, int, float u, float v, float &h, Color &a) {
                           // three pale strands twisted round, with a red strand among them
                           // that spirals up: marked, so it shows from across the hall
                           float s = WrapF(u * 3.0f + v * 6.0f, 1.0f);
                           float ridge = std::sin(s * 3.14159265f);
                           // Counts the strands 0, 1, 2 and round again. 3 and 6 are multiples of
                           // 3, so the red strand, number 0, also meets itself at the tile's edge.
                           int strand = (int)WrapF(std::floor(u * 3.0f + v * 6.0f), 3.0f);
                           float fibre = TileNoiseXY(u * 3.0f + v * 6.0f, 2.0f * u - v, 3, 96, 131);
                           float fuzz = TileFbm(u, v, 32, 2, 132);
                           h = ridge * 6.0f + fibre * 0.8f + fuzz * 0.4f;
                           Color hemp = Mix(Hex(0xd8b468), Hex(0xfff0c0),
                                            0.3f + 0.5f * fibre + 0.2f * ridge);
                           Color red = Mix(Hex(0xb02010), Hex(0xf04a24), 0.4f + 0.6f * fibre);
                           a = strand == 0 ? red : hemp;
                           a = a * (0.6f + 0.4f * SmoothStep(0.0f, 0.5f, ridge));
                       }),
                       0.6f);
}

static Image CandleStand()
{
    return ShadeRelief(PaintRelief([&](int x, int y, float u, float v, float &h, Color &a) {
                           // cast bronze with grooved rings and a braided band, green in the
                           // recesses
                           float ry = WrapF(y, 64.0f);
                           float groove = 1.0f - SmoothStep(1.0f, 3.0f, std::fabs(ry - 4.0f));
                           float bandD = std::fabs(ry - 36.0f);
                           float band = 1.0f - SmoothStep(10.0f, 11.0f, bandD);
                           // Two slanting waves multiplied give crossing strands. 0.098 is close
                           // to 8 pi / 256, so eight repeats fill the width and the braid joins at
                           // the tile's edge.
                           float braid = std::fabs(std::sin((x * 0.098f + (ry - 36.0f) * 0.2f))) *
                                         std::fabs(std::sin((x * 0.098f - (ry - 36.0f) * 0.2f)));
                           float cast = TileFbm(u, v, 8, 4, 141);
                           // In a groove the green starts at a noise of 0.32 instead of 0.62, so
                           // it gathers there first.
                           float patina =
                               SmoothStep(0.62f, 0.8f, TileFbm(u, v, 4, 4, 142) + 0.3f * groove);
                           h = -groove * 2.0f + band * (1.5f + braid * 2.0f) + cast * 0.8f;
                           Color bronze = Mix(Hex(0x7a5526), Hex(0xc09048),
                                              0.4f + 0.4f * cast + 0.2f * band * braid);
                           Color green = Mix(Hex(0x3f6a58), Hex(0x5f8a70), cast);
                           a = Mix(bronze, green, patina * 0.75f);
                           a = a * (1.0f - 0.35f * groove);
                       }),
                       0.9f);
}

struct TextureFile {
    const char *name;
    // A plain function pointer without arguments, which is why the two states of the wooden box
    // need the small wrappers below.
    Image (*make)();
};

static Image WoodBoxFresh()
{
    return WoodBox(false);
}
static Image WoodBoxBurnt()
{
    return WoodBox(true);
}

// Each name is the file written under Texture/. Stage3Layout uses the same names without the
// ending for its surfaces, so a rename has to be made in both places.
static const TextureFile tilingTextures[] = {
    {"stone_floor.png", StoneFloor},
    {"stone_wall.png", StoneWall},
    {"sand_floor.png", SandFloor},
    {"sand_wall.png", SandWall},
    {"plank_floor.png", PlankFloor},
    {"timber_wall.png", TimberWall},
    {"iron_plate.png", IronPlate},
    {"exit_dark.png", ExitDark},
    {"door.png", Door},
    {"wood_box.png", WoodBoxFresh},
    {"wood_box_burnt.png", WoodBoxBurnt},
    {"metal_box.png", MetalBox},
    {"fall_block.png", FallBlock},
    {"rope.png", Rope},
    {"candlestand.png", CandleStand},
};

bool BuildTextures(const std::string &gameDir)
{
    std::string dir = gameDir + "/Texture/";
    // Done before any thread starts, so a failure here ends the build before a single task has
    // run.
    if (!LoadTitleFonts())
        return false;
    std::vector<std::function<bool()>> tasks = {
        [dir] { return BuildTitlePicture(dir); },
        [dir] { return BuildPushEnter(dir); },
        [dir] { return BuildOverlayFont(dir); },
        [dir] { return BuildFireTextures(dir); },
    };
    // Each task holds its own copy of dir and a reference to an entry of the static table, which
    // outlives the tasks. The result of WritePng decides whether the task succeeded.
    for (const TextureFile &t : tilingTextures)
        tasks.push_back([dir, &t] { return WritePng(dir + t.name, t.make()); });
    return RunTasks(tasks);
}

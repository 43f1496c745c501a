// picture_scale.cpp -- the picture scaled by how much of each pixel a screen pixel covers
#include "platform/shared/picture_scale.h"

#include <algorithm>
#include <cstring>

// Screen pixel i of n covers picture pixels i * src / n to (i + 1) * src / n. Scaled up, that
// span holds at most one picture pixel's edge: the pixel the span ends in (index) takes
// the part of it past that edge, the one before the rest.
static void SetUpAxis(ScaleAxis *a, int src, int n)
{
    a->index.resize((size_t)n);
    a->before.resize((size_t)n);
    a->weight.resize((size_t)n);
    for (int i = 0; i < n; i++) {
        long long end = (long long)(i + 1) * src; // the span's end, in picture pixels times n
        int k = (int)(end / n);
        long long past = std::min(end - (long long)k * n, (long long)src);
        a->index[(size_t)i] = std::min(k, src - 1);
        a->before[(size_t)i] = std::max(k - 1, 0);
        a->weight[(size_t)i] = (uint16_t)((past * 256 + src / 2) / src);
    }
}

void ScalerSetUp(PictureScaler *s, int srcW, int srcH, int dstW, int dstH)
{
    if (s->srcW == srcW && s->srcH == srcH && s->dstW == dstW && s->dstH == dstH)
        return;
    s->srcW = srcW;
    s->srcH = srcH;
    s->dstW = dstW;
    s->dstH = dstH;
    SetUpAxis(&s->cols, srcW, dstW);
    SetUpAxis(&s->rows, srcH, dstH);
    for (std::vector<uint32_t> &row : s->across)
        row.resize((size_t)dstW);
}

// a and b mixed, b taking w of 256, two channels at a time.
static inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w)
{
    uint32_t v = 256 - w;
    uint32_t rb = (((a & 0x00FF00FFu) * v + (b & 0x00FF00FFu) * w) >> 8) & 0x00FF00FFu;
    uint32_t ag = (((a >> 8) & 0x00FF00FFu) * v + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return rb | ag;
}

// Picture row y (top first) scaled across the part's columns, into one of the two rows
// kept; keep names the one the caller still needs.
static const uint32_t *Across(PictureScaler *s, const uint32_t *src, int srcStride, bool bottomUp,
                              int y, int x0, int x1, int keep)
{
    for (int i = 0; i < 2; i++)
        if (s->acrossRow[i] == y)
            return s->across[i].data();
    int slot = s->acrossRow[0] == keep ? 1 : 0;
    const uint32_t *in = src + (size_t)(bottomUp ? s->srcH - 1 - y : y) * (size_t)srcStride;
    uint32_t *out = s->across[slot].data();
    const int *index = s->cols.index.data(), *before = s->cols.before.data();
    const uint16_t *weight = s->cols.weight.data();
    for (int x = x0; x < x1; x++) {
        uint32_t w = weight[x];
        out[x] = w == 256 ? in[index[x]]
                 : w == 0 ? in[before[x]]
                          : Mix(in[before[x]], in[index[x]], w);
    }
    s->acrossRow[slot] = y;
    return out;
}

void ScalePicture(PictureScaler *s, const uint32_t *src, int srcStride, bool bottomUp,
                  uint32_t *dst, int dstStride, PictureRect part)
{
    int x0 = std::max(part.x, 0), x1 = std::min(part.x + part.w, s->dstW);
    int y0 = std::max(part.y, 0), y1 = std::min(part.y + part.h, s->dstH);
    if (x1 <= x0 || y1 <= y0)
        return;
    s->acrossRow[0] = s->acrossRow[1] = -1; // rows scaled for another part
    size_t bytes = (size_t)(x1 - x0) * 4;
    for (int y = y0; y < y1; y++) {
        uint32_t w = s->rows.weight[(size_t)y];
        int k = s->rows.index[(size_t)y], b = s->rows.before[(size_t)y];
        uint32_t *out = dst + (size_t)y * (size_t)dstStride;
        if (w == 256 || w == 0) {
            const uint32_t *row = Across(s, src, srcStride, bottomUp, w ? k : b, x0, x1, -1);
            std::memcpy(out + x0, row + x0, bytes);
            continue;
        }
        const uint8_t *lo =
            (const uint8_t *)(Across(s, src, srcStride, bottomUp, b, x0, x1, k) + x0);
        const uint8_t *hi =
            (const uint8_t *)(Across(s, src, srcStride, bottomUp, k, x0, x1, b) + x0);
        uint8_t *o = (uint8_t *)(out + x0);
        const unsigned v = 256 - w;
        for (size_t i = 0; i < bytes; i++)
            o[i] = (uint8_t)((lo[i] * v + hi[i] * w) >> 8);
    }
}

PictureRect ScaledPart(const PictureScaler &s, PictureRect srcPart)
{
    if (s.srcW <= 0 || s.srcH <= 0 || srcPart.w <= 0 || srcPart.h <= 0)
        return {0, 0, 0, 0};
    // A screen pixel beyond each edge may take some of the part.
    auto span = [](int a, int n, int src, int size, int *from, int *to) {
        *from = std::max((int)((long long)a * size / src) - 1, 0);
        *to = std::min((int)(((long long)(a + n) * size + src - 1) / src) + 1, size);
    };
    int x0, x1, y0, y1;
    span(srcPart.x, srcPart.w, s.srcW, s.dstW, &x0, &x1);
    span(srcPart.y, srcPart.h, s.srcH, s.dstH, &y0, &y1);
    return {x0, y0, x1 - x0, y1 - y0};
}

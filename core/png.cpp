// png.cpp -- PNG decoding and encoding through libpng
//
// libpng reports errors by longjmp, so the functions that call it hold no C++ objects
// that a jump could skip: the state lives in a plain record, and the C++ buffers are
// made between the calls.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <png.h>

#include "core/image_codecs.h"

namespace {

struct PngRead {
    png_structp png;
    png_infop info;
    const uint8_t *data;
    size_t size, pos;
    char message[160]; // what libpng said when it stopped
};

void OnError(png_structp png, png_const_charp text)
{
    PngRead *r = static_cast<PngRead *>(png_get_error_ptr(png));
    std::snprintf(r->message, sizeof r->message, "%s", text);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {} // a warning never stops the picture

void ReadBytes(png_structp png, png_bytep dst, size_t n)
{
    PngRead *r = static_cast<PngRead *>(png_get_io_ptr(png));
    if (n > r->size - r->pos)
        png_error(png, "the file ends before the picture does");
    std::memcpy(dst, r->data + r->pos, n);
    r->pos += n;
}

// The header, and the conversions that make every kind of PNG come out as 8-bit RGBA:
// palettes and low bit depths widened, transparency made alpha, grey made RGB, 16-bit
// channels cut to their high byte. No gamma or colour-profile correction: D3DX makes none.
bool ReadHeader(PngRead *r, png_uint_32 *w, png_uint_32 *h)
{
    if (setjmp(png_jmpbuf(r->png)))
        return false;
    png_read_info(r->png, r->info);
    *w = png_get_image_width(r->png, r->info);
    *h = png_get_image_height(r->png, r->info);
    if (*w > (png_uint_32)kMaxTextureSize || *h > (png_uint_32)kMaxTextureSize)
        return true; // the caller says why
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
    if (png_get_rowbytes(r->png, r->info) != (size_t)*w * 4)
        png_error(r->png, "unexpected row layout");
    return true;
}

// Every pass of every row into pixels, then the chunks after the picture.
bool ReadRows(PngRead *r, uint8_t *pixels, png_uint_32 w, png_uint_32 h)
{
    if (setjmp(png_jmpbuf(r->png)))
        return false;
    int passes = png_set_interlace_handling(r->png);
    for (int pass = 0; pass < passes; pass++)
        for (png_uint_32 y = 0; y < h; y++)
            png_read_row(r->png, pixels + (size_t)y * w * 4, nullptr);
    png_read_end(r->png, nullptr);
    return true;
}

} // namespace

bool DecodePng(const uint8_t *data, size_t size, Image *out, std::string *why)
{
    PngRead r = {};
    r.data = data;
    r.size = size;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &r, OnError, OnWarning);
    r.info = r.png ? png_create_info_struct(r.png) : nullptr;
    if (!r.info) {
        png_destroy_read_struct(&r.png, nullptr, nullptr);
        *why = "out of memory";
        return false;
    }
    png_set_read_fn(r.png, &r, ReadBytes);
    // The picture's own size is checked here, not by libpng's limits, so that it is
    // reported as too large; a chunk may not ask for more than a few megabytes.
    png_set_user_limits(r.png, 0x7fffffff, 0x7fffffff);
    png_set_chunk_malloc_max(r.png, 4u << 20);
    png_set_chunk_cache_max(r.png, 256);
    // A chunk larger than the limit is an error, not a warning libpng reads past: with
    // warnings allowed it would first allocate the size a text chunk claims.
    png_set_benign_errors(r.png, 0);
    // The ancillary chunks that change no pixel the game shows are skipped unread.
    static const png_byte ignored[] = "bKGD\0cHRM\0eXIf\0gAMA\0hIST\0iCCP\0iTXt\0oFFs\0"
                                      "pCAL\0pHYs\0sBIT\0sCAL\0sPLT\0sRGB\0tEXt\0tIME\0zTXt";
    png_set_keep_unknown_chunks(r.png, PNG_HANDLE_CHUNK_NEVER, ignored, (int)(sizeof ignored / 5));
#ifdef FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION
    // A fuzzer's mutations would all end at the checksums; let them reach the decoding.
    png_set_crc_action(r.png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
    png_set_option(r.png, PNG_IGNORE_ADLER32, PNG_OPTION_ON);
#endif
    png_uint_32 w = 0, h = 0;
    bool ok = ReadHeader(&r, &w, &h);
    if (ok && (w > (png_uint_32)kMaxTextureSize || h > (png_uint_32)kMaxTextureSize)) {
        png_destroy_read_struct(&r.png, &r.info, nullptr);
        *why = TooLargeReason(w, h);
        return false;
    }
    if (ok) {
        try {
            out->rgba.resize((size_t)w * h * 4);
        } catch (const std::bad_alloc &) {
            png_destroy_read_struct(&r.png, &r.info, nullptr);
            *why = "out of memory";
            return false;
        }
        ok = ReadRows(&r, out->rgba.data(), w, h);
    }
    png_destroy_read_struct(&r.png, &r.info, nullptr);
    if (!ok) {
        out->rgba.clear();
        *why = std::string("cannot decode the PNG: ") + r.message;
        return false;
    }
    out->width = (int)w;
    out->height = (int)h;
    return true;
}

namespace {

struct PngWrite {
    png_structp png;
    png_infop info;
    std::vector<uint8_t> *out;
    bool failed; // memory ran out
};

void OnWriteError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void WriteBytes(png_structp png, png_bytep src, size_t n)
{
    PngWrite *wr = static_cast<PngWrite *>(png_get_io_ptr(png));
    try {
        wr->out->insert(wr->out->end(), src, src + n);
    } catch (const std::bad_alloc &) {
        wr->failed = true;
        png_error(png, "out of memory");
    }
}

void FlushBytes(png_structp) {}

bool WriteRows(PngWrite *wr, const Image &img)
{
    if (setjmp(png_jmpbuf(wr->png)))
        return false;
    png_set_IHDR(wr->png, wr->info, (png_uint_32)img.width, (png_uint_32)img.height, 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(wr->png, 6);
    png_write_info(wr->png, wr->info);
    for (int y = 0; y < img.height; y++)
        png_write_row(wr->png, img.rgba.data() + (size_t)y * img.width * 4);
    png_write_end(wr->png, nullptr);
    return true;
}

} // namespace

bool EncodePng(const Image &img, std::vector<uint8_t> *out)
{
    out->clear();
    if (img.width <= 0 || img.height <= 0 || img.rgba.size() < (size_t)img.width * img.height * 4)
        return false;
    PngWrite wr = {};
    wr.out = out;
    wr.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &wr, OnWriteError, OnWarning);
    wr.info = wr.png ? png_create_info_struct(wr.png) : nullptr;
    bool ok = wr.info != nullptr;
    if (ok) {
        png_set_write_fn(wr.png, &wr, WriteBytes, FlushBytes);
        ok = WriteRows(&wr, img);
    }
    png_destroy_write_struct(&wr.png, &wr.info);
    if (!ok)
        out->clear();
    return ok;
}

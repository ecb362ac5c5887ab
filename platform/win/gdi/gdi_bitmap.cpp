// Device-dependent bitmaps (32-bit or monochrome surfaces), device-independent
// bitmaps in and out, BMP files and images, and PNG files through libpng.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <iterator>

#include "gdi_internal.h"
#include "kv/le_bytes.h"
#include "stock_pictures.h"
#include "win/kernel.h"
#include "win/pictures.h"

using namespace win::detail;

namespace {

// Sizes from 1 to 32767 on each side are accepted and anything else gives a 0 handle. Whatever
// depth is asked for, the result is either 1 (monochrome) or 32, the two depths the rest of this
// code tells apart.
HBITMAP NewBitmap(int w, int h, int bitsPixel) {
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767) return 0;
    auto bm = std::make_unique<BitmapObj>();
    // A new bitmap holds black pixels until painted, as on the screen driver.
    bm->surface = std::make_shared<win::Surface>(w, h, 0);
    bm->bitsPixel = bitsPixel == 1 ? 1 : 32;
    return AddGdi(std::move(bm));
}

// Looks up a bitmap handle under the Bitmap kind. Callers test the result for null before they
// touch the surface.
BitmapObj* B(HBITMAP h) { return GdiGet<BitmapObj>(h, GdiKind::Bitmap); }

// Header facts that ParseDibHeader extracts and DecodePixels works from, the same for both header
// forms.
struct DibInfo {
    int width = 0, height = 0, bits = 0;
    // Set when the header's height was negative; height itself is then stored positive, so row
    // arithmetic needs no sign checks.
    bool topDown = false;
    uint32_t compression = 0;
    std::vector<uint32_t> palette;  // 0x00RRGGBB
    // Red, green and blue bit masks, in that order. They are filled only for compression 3 and
    // stay zero otherwise.
    uint32_t masks[3] = {0, 0, 0};
};

// Reads a BITMAPINFOHEADER (or the older BITMAPCOREHEADER) and its colours;
// returns the number of bytes they take, 0 when malformed.
size_t ParseDibHeader(const uint8_t* p, size_t size, DibInfo* info) {
    // Twelve bytes is the smaller of the two header forms, so the size field and every core field
    // can be read after this test.
    if (size < 12) return 0;
    uint32_t hsize = kv::LoadU32(p);
    size_t used = 0;
    int colorBytes = 4;
    size_t colors = 0;
    if (hsize == 12) {
        info->width = kv::LoadU16(p + 4);
        // The 16-bit height is sign-extended, so a negative value reaches the top-down handling
        // below just as a 32-bit one does.
        info->height = static_cast<int16_t>(kv::LoadU16(p + 6));
        info->bits = kv::LoadU16(p + 10);
        // The older header is followed by 3-byte colours, the newer one by 4-byte colours; both
        // store blue first.
        colorBytes = 3;
        used = 12;
        if (info->bits <= 8) colors = size_t(1) << info->bits;
    } else if (hsize >= 40 && size >= hsize) {
        info->width = static_cast<int32_t>(kv::LoadU32(p + 4));
        info->height = static_cast<int32_t>(kv::LoadU32(p + 8));
        info->bits = kv::LoadU16(p + 14);
        info->compression = kv::LoadU32(p + 16);
        uint32_t used32 = kv::LoadU32(p + 32);
        used = hsize;
        // A zero colour count means the full table for the depth, so 4 bits give 16 entries. Above
        // 8 bits no colours are read.
        if (info->bits <= 8) colors = used32 ? used32 : size_t(1) << info->bits;
        // With a 40-byte header the three masks come after it, making 52 bytes before any colours.
        // Longer headers hold the masks inside themselves at the same offset 40, so nothing is
        // added to the used size.
        if (info->compression == 3 /* BI_BITFIELDS */ && hsize == 40) {
            if (size < 52) return 0;
            for (int i = 0; i < 3; ++i) info->masks[i] = kv::LoadU32(p + 40 + 4 * i);
            used += 12;
        } else if (info->compression == 3) {
            for (int i = 0; i < 3; ++i) info->masks[i] = kv::LoadU32(p + 40 + 4 * i);
        }
    } else {
        return 0;
    }
    if (info->height < 0) {
        info->topDown = true;
        info->height = -info->height;
    }
    // Runs after the sign of the height has been removed, so both orientations meet the same
    // limits as NewBitmap.
    if (info->width <= 0 || info->height <= 0 || info->width > 32767 || info->height > 32767) return 0;
    // The count is tested first, which keeps the product small, and the whole table must lie
    // inside the given size before the loop reads it. A 40-byte header with 256 colours needs 1064
    // bytes.
    if (colors > 256 || used + colors * size_t(colorBytes) > size) return 0;
    for (size_t i = 0; i < colors; ++i) {
        const uint8_t* c = p + used + i * size_t(colorBytes);
        info->palette.push_back(uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | c[0]);
    }
    return used + colors * size_t(colorBytes);
}

// Counts the zero bits below the lowest set bit: 0x7C00 gives 10. A zero mask gives 0, since the
// loop would otherwise never end.
int MaskShift(uint32_t m) {
    int s = 0;
    while (m && !(m & 1)) {
        m >>= 1;
        ++s;
    }
    return s;
}

// Extracts one colour channel and scales it to 0..255. With mask 0x7C00 and value 0x4000 the shift
// is 10, x is 16 and max is 31, giving 16 * 255 / 31 = 131. A channel without a mask reads as 0.
uint32_t MaskValue(uint32_t v, uint32_t m) {
    if (!m) return 0;
    uint32_t x = (v & m) >> MaskShift(m), max = m >> MaskShift(m);
    return max ? x * 255 / max : 0;
}

// Decodes the pixels of a DIB into `out` (resized), rows top to bottom.
bool DecodePixels(const DibInfo& info, const uint8_t* bits, size_t size, win::Surface* out) {
    int w = info.width, h = info.height;
    out->width = w;
    out->height = h;
    // Everything starts black, so pixels that run-length data skips or never reaches stay black.
    // The surface is already resized when a later check fails, so callers must not use it after a
    // false result.
    out->pixels.assign(size_t(w) * size_t(h), 0);
    // An index beyond the colour table gives black instead of reading past the vector.
    auto pal = [&](size_t i) { return i < info.palette.size() ? info.palette[i] : 0u; };
    // Takes rows in file order and flips them for bottom-up data: with height 10, file row 0 lands
    // on y = 9. Run-length data can move the position outside the image, and such pixels are
    // dropped here.
    auto put = [&](int x, int row, uint32_t v) {
        if (x < 0 || x >= w || row < 0 || row >= h) return;
        int y = info.topDown ? row : h - 1 - row;
        out->At(x, y) = v;
    };
    if (info.compression == BI_RLE8 || info.compression == BI_RLE4) {
        size_t i = 0;
        int x = 0, row = 0;
        bool four = info.compression == BI_RLE4;
        // Codes come in byte pairs. Data that stops without an end marker is accepted, and what
        // was decoded so far is kept.
        while (i + 1 < size) {
            uint8_t n = bits[i], c = bits[i + 1];
            i += 2;
            if (n) {
                // A run of n pixels. In the 4-bit form the two halves of the byte alternate, high
                // half first: n = 5 with c = 0x12 writes indices 1, 2, 1, 2, 1.
                for (int k = 0; k < n; ++k) put(x++, row, pal(four ? ((k & 1) ? c & 0x0F : c >> 4) : c));
                continue;
            }
            // After a zero count the second byte is a command: 0 ends the row, 1 ends the picture,
            // 2 moves the position right and onward by the next two bytes, and 3 or more announces
            // that many literal pixels.
            if (c == 0) {
                x = 0;
                ++row;
            } else if (c == 1) {
                break;
            } else if (c == 2) {
                if (i + 1 >= size) return false;
                x += bits[i];
                row += bits[i + 1];
                i += 2;
            } else {
                // Two literal pixels share a byte in the 4-bit form, and an odd count rounds up: 5
                // pixels take 3 bytes.
                size_t bytes = four ? (c + 1u) / 2 : c;
                if (i + bytes > size) return false;
                for (int k = 0; k < c; ++k) {
                    uint8_t b = four ? bits[i + size_t(k / 2)] : bits[i + size_t(k)];
                    put(x++, row, pal(four ? ((k & 1) ? b & 0x0F : b >> 4) : b));
                }
                // Literal data is padded to an even length, so 3 bytes advance the position by 4.
                // Without this the following pairs would be read one byte out of step.
                i += (bytes + 1) & ~size_t(1);
            }
        }
        return true;
    }
    if (info.compression != BI_RGB && info.compression != 3) return false;
    // Rows are padded to 32 bits. A 24-bit row 10 pixels wide has 240 bits, which rounds up to 8
    // words, or 32 bytes.
    size_t stride = (size_t(w) * size_t(info.bits) + 31) / 32 * 4;
    // This one test covers every row read below, as each row stays within its stride.
    if (stride * size_t(h) > size) return false;
    for (int row = 0; row < h; ++row) {
        const uint8_t* r = bits + stride * size_t(row);
        for (int x = 0; x < w; ++x) {
            uint32_t v = 0;
            switch (info.bits) {
            case 1:
                // The leftmost pixel is in the highest bit, so x = 0 shifts by 7 and x = 7 by 0.
                v = pal((r[x / 8] >> (7 - x % 8)) & 1);
                break;
            case 4:
                v = pal((x & 1) ? r[x / 2] & 0x0F : r[x / 2] >> 4);
                break;
            case 8:
                v = pal(r[x]);
                break;
            case 16: {
                uint16_t p = kv::LoadU16(r + 2 * x);
                if (info.compression == 3)
                    v = MaskValue(p, info.masks[0]) << 16 | MaskValue(p, info.masks[1]) << 8 |
                        MaskValue(p, info.masks[2]);
                else
                    v = ((p >> 10) & 31) * 255 / 31 << 16 | ((p >> 5) & 31) * 255 / 31 << 8 | (p & 31) * 255 / 31;
                break;
            }
            case 24:
                v = uint32_t(r[3 * x + 2]) << 16 | uint32_t(r[3 * x + 1]) << 8 | r[3 * x];
                break;
            case 32: {
                uint32_t p = kv::LoadU32(r + 4 * x);
                if (info.compression == 3)
                    v = MaskValue(p, info.masks[0]) << 16 | MaskValue(p, info.masks[1]) << 8 |
                        MaskValue(p, info.masks[2]);
                else
                    v = p & 0xFFFFFF;
                break;
            }
            default:
                return false;
            }
            put(x, row, v);
        }
    }
    return true;
}

// Decides whether a DIB can become a monochrome bitmap without losing colour. A 1-bit picture
// with, say, red in its table fails and is kept as 32-bit.
bool IsBlackWhite(const DibInfo& info) {
    if (info.bits != 1) return false;
    for (uint32_t c : info.palette)
        if (c != 0 && c != 0xFFFFFF) return false;
    return true;
}

// A DIB given as header (with colours) and separate pixel bits.
bool DecodeInfoAndBits(const BITMAPINFO* bmi, const void* bits, win::Surface* out, DibInfo* info) {
    if (!bmi || !bits) return false;
    // The caller passes no length, so room for the largest header and table read here, 40 bytes
    // plus 256 colours, is assumed. The parser reads only as many colours as the header calls for.
    size_t headerSize = ParseDibHeader(reinterpret_cast<const uint8_t*>(bmi), 40 + 256 * 4, info);
    if (!headerSize) return false;
    size_t stride = (size_t(info->width) * size_t(info->bits) + 31) / 32 * 4;
    // Headers read from files need not be aligned.
    BITMAPINFOHEADER h;
    std::memcpy(&h, bmi, sizeof h);
    // Compressed data has no length that follows from the dimensions, so the header's image size
    // is used when it is given. Uncompressed data uses stride times height and ignores that field.
    size_t size = h.biSizeImage && info->compression != BI_RGB ? h.biSizeImage : stride * size_t(info->height);
    return DecodePixels(*info, static_cast<const uint8_t*>(bits), size, out);
}

// Encodes rows bottom-up in 1, 8 (grey), 24 or 32 bits.
std::vector<uint8_t> EncodeRows(const win::Surface& s, int bits, int first, int lines) {
    size_t stride = (size_t(s.width) * size_t(bits) + 31) / 32 * 4;
    std::vector<uint8_t> out(stride * size_t(lines), 0);
    for (int k = 0; k < lines; ++k) {
        int y = s.height - 1 - (first + k);
        if (y < 0 || y >= s.height) continue;
        uint8_t* r = out.data() + stride * size_t(k);
        for (int x = 0; x < s.width; ++x) {
            uint32_t p = s.At(x, y);
            switch (bits) {
            case 1:
                // Bits are only ever set, which relies on the output vector starting at zero.
                if (MonoOf(p)) r[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
                break;
            case 24:
                r[3 * x] = p & 0xFF;
                r[3 * x + 1] = (p >> 8) & 0xFF;
                r[3 * x + 2] = (p >> 16) & 0xFF;
                break;
            default:
                r[4 * x] = p & 0xFF;
                r[4 * x + 1] = (p >> 8) & 0xFF;
                r[4 * x + 2] = (p >> 16) & 0xFF;
                r[4 * x + 3] = 0;
                break;
            }
        }
    }
    return out;
}

// Carries the jump target to the libpng error handler. It must outlive the png struct, which keeps
// a pointer to it.
struct PngError {
    std::jmp_buf jump;
};

// libpng requires that an error handler does not return, so this jumps back to the setjmp in
// SavePng or ReadPng. That setjmp must have run before any call that can fail through here.
void PngFail(png_structp png, png_const_charp) {
    std::longjmp(static_cast<PngError*>(png_get_error_ptr(png))->jump, 1);
}
// Warnings are dropped so that libpng does not print them; reading or writing carries on.
void PngWarn(png_structp, png_const_charp) {}

}  // namespace

namespace win {

bool DecodeBmp(const void* data, size_t size, Surface* out, int* bitsPixel) {
    if (!data || !out) return false;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    const uint8_t* header = p;
    size_t headerRoom = size;
    size_t pixelOffset = 0;
    // The 14-byte file header is optional: files have it, while bitmap resources start directly
    // with the DIB header. Without it, pixelOffset stays 0 and the pixels are taken to follow the
    // colours.
    if (size >= 14 && p[0] == 'B' && p[1] == 'M') {
        pixelOffset = kv::LoadU32(p + 10);
        header = p + 14;
        headerRoom = size - 14;
    }
    DibInfo info;
    size_t used = ParseDibHeader(header, headerRoom, &info);
    if (!used) return false;
    const uint8_t* bits = pixelOffset ? p + pixelOffset : header + used;
    if (bits < p || bits > p + size) return false;
    // The size passed on is what remains after the pixel start, so the decoder's own length checks
    // end at the end of the input.
    if (!DecodePixels(info, bits, size - size_t(bits - p), out)) return false;
    if (bitsPixel) *bitsPixel = IsBlackWhite(info) ? 1 : 32;
    return true;
}

HBITMAP ReadBmpImage(const void* data, size_t size) {
    Surface s;
    int bits = 32;
    if (!DecodeBmp(data, size, &s, &bits)) return 0;
    HBITMAP h = NewBitmap(s.width, s.height, bits);
    // The pixels are moved into the existing Surface object rather than replacing the shared
    // pointer, so the bitmap keeps the same surface.
    if (BitmapObj* bm = B(h)) *bm->surface = std::move(s);
    return h;
}

HBITMAP ReadBmpFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return 0;
    // The whole file is read first. An empty file gives size 0, which the header check turns into
    // a 0 handle.
    std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadBmpImage(data.data(), data.size());
}

bool WriteBmpFile(HBITMAP bitmap, const std::string& path) {
    BitmapObj* bm = B(bitmap);
    if (!bm) return false;
    const Surface& s = *bm->surface;
    // Colour bitmaps are written with 24 bits, as the top byte of a surface pixel carries no
    // colour.
    int bits = bm->bitsPixel == 1 ? 1 : 24;
    std::vector<uint8_t> rows = EncodeRows(s, bits, 0, s.height);
    uint32_t colors = bits == 1 ? 2 : 0;
    // Pixel data starts at 14 + 40 = 54 for colour, or at 62 when the two 4-byte colours of a
    // monochrome file come in between. The fields appended below must add up to this.
    uint32_t offset = 14 + 40 + colors * 4;
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    kv::AppendU32(file, offset + static_cast<uint32_t>(rows.size()));
    kv::AppendU32(file, 0);
    kv::AppendU32(file, offset);
    kv::AppendU32(file, 40);
    kv::AppendU32(file, static_cast<uint32_t>(s.width));
    // The positive height marks the file as bottom-up, which matches the row order of EncodeRows.
    kv::AppendU32(file, static_cast<uint32_t>(s.height));
    kv::AppendU16(file, 1);
    kv::AppendU16(file, static_cast<uint16_t>(bits));
    kv::AppendU32(file, BI_RGB);
    kv::AppendU32(file, static_cast<uint32_t>(rows.size()));
    kv::AppendU32(file, 3780);  // 96 pixels per inch
    kv::AppendU32(file, 3780);
    kv::AppendU32(file, colors);
    kv::AppendU32(file, colors);
    if (bits == 1) {
        // Black is entry 0 and white entry 1, so a set bit from EncodeRows means white.
        kv::AppendU32(file, 0x000000);
        kv::AppendU32(file, 0xFFFFFF);
    }
    file.insert(file.end(), rows.begin(), rows.end());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

// The caller shares ownership, so the surface stays alive even if the bitmap is deleted while the
// pointer is held.
std::shared_ptr<Surface> BitmapSurface(HBITMAP bitmap) {
    BitmapObj* bm = B(bitmap);
    return bm ? bm->surface : nullptr;
}

bool SavePng(const Surface& s, const std::string& path) {
    if (s.width <= 0 || s.height <= 0) return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    PngError err;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &err, PngFail, PngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated before setjmp, so an error jump cannot skip its construction or destruction.
    std::vector<uint8_t> row(size_t(s.width) * 3);
    bool ok = false;
    if (png && info) {
        // A libpng error returns here with a nonzero value. `ok` is then still false, because it
        // is set only after the last libpng call, and control falls through to the shared cleanup.
        if (setjmp(err.jump) == 0) {
            png_init_io(png, f);
            png_set_IHDR(png, info, static_cast<png_uint_32>(s.width), static_cast<png_uint_32>(s.height), 8,
                         PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
            png_write_info(png, info);
            for (int y = 0; y < s.height; ++y) {
                for (int x = 0; x < s.width; ++x) {
                    uint32_t p = s.At(x, y);
                    row[size_t(3 * x)] = (p >> 16) & 0xFF;
                    row[size_t(3 * x + 1)] = (p >> 8) & 0xFF;
                    row[size_t(3 * x + 2)] = p & 0xFF;
                }
                png_write_row(png, row.data());
            }
            png_write_end(png, nullptr);
            ok = true;
        }
    }
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // Buffered data may only reach the disk on closing, so a failed close counts as a failed save.
    // The close comes first in the expression so that it happens even when `ok` is false.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

bool ReadPng(const std::string& path, Surface* out) {
    if (!out) return false;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    PngError err;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &err, PngFail, PngWarn);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    bool ok = false;
    if (png && info) {
        if (setjmp(err.jump) == 0) {
            png_init_io(png, f);
            // The transforms bring palette, grey, 16-bit and transparent pictures to one layout of
            // three 8-bit channels, which the copy loop depends on.
            png_read_png(png, info,
                         PNG_TRANSFORM_STRIP_16 | PNG_TRANSFORM_PACKING | PNG_TRANSFORM_EXPAND |
                             PNG_TRANSFORM_STRIP_ALPHA | PNG_TRANSFORM_GRAY_TO_RGB,
                         nullptr);
            int w = static_cast<int>(png_get_image_width(png, info)),
                h = static_cast<int>(png_get_image_height(png, info));
            png_bytepp rows = png_get_rows(png, info);
            // The copy steps 3 bytes per pixel, so any other channel count is refused. `out` is
            // touched only from here on and keeps its old contents when reading fails.
            if (png_get_channels(png, info) == 3 && rows) {
                out->width = w;
                out->height = h;
                out->pixels.assign(size_t(w) * size_t(h), 0);
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x) {
                        const png_byte* p = rows[y] + 3 * x;
                        out->At(x, y) = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                    }
                ok = true;
            }
        }
    }
    png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    std::fclose(f);
    return ok;
}

// An empty capture fails before any file is opened.
bool SaveWindowPng(HWND hwnd, const std::string& path) {
    Surface s = CaptureWindow(hwnd);
    return s.width > 0 && SavePng(s, path);
}

}  // namespace win

extern "C" {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPixel, const void* bits) {
    bool mono = planes == 1 && bitsPixel == 1;
    HBITMAP h = NewBitmap(width, height, mono ? 1 : 32);
    BitmapObj* bm = B(h);
    // Without pixel data the new bitmap is returned black, and a failed creation returns its 0
    // handle.
    if (!bm || !bits) return h;
    const uint8_t* p = static_cast<const uint8_t*>(bits);
    // Device-dependent rows are padded to 16 bits.
    if (mono) {
        // A width of 17 takes 4 bytes per row here.
        size_t stride = size_t((width + 15) / 16 * 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                bm->surface->At(x, y) = (p[stride * size_t(y) + size_t(x / 8)] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
    } else if (bitsPixel == 24 || bitsPixel == 32) {
        // The same 16-bit padding for colour rows: 3 pixels of 24 bits are 9 bytes, rounded up to
        // 10.
        size_t bpp = bitsPixel / 8, stride = (size_t(width) * bpp + 1) & ~size_t(1);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* q = p + stride * size_t(y) + size_t(x) * bpp;
                bm->surface->At(x, y) = uint32_t(q[2]) << 16 | uint32_t(q[1]) << 8 | q[0];
            }
    }
    return h;
}

HBITMAP CreateBitmapIndirect(const BITMAP* b) {
    return b ? CreateBitmap(b->bmWidth, b->bmHeight, b->bmPlanes, b->bmBitsPixel, b->bmBits) : 0;
}

// Without a valid DC the bitmap is 32-bit.
HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height) {
    DcObj* dc = GetDc(hdc);
    // Compatible with a memory DC means the format of the bitmap selected in it.
    return NewBitmap(width, height, dc && IsMonoDc(*dc) ? 1 : 32);
}

HBITMAP CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info,
                       UINT) {
    if (!header) return 0;
    BITMAPINFOHEADER hdr;
    std::memcpy(&hdr, header, sizeof hdr);
    DcObj* dc = GetDc(hdc);
    int h = hdr.biHeight < 0 ? -hdr.biHeight : hdr.biHeight;
    HBITMAP bmp = NewBitmap(hdr.biWidth, h, dc && IsMonoDc(*dc) ? 1 : 32);
    BitmapObj* bm = B(bmp);
    // Without CBM_INIT only the dimensions of the header matter, and the bits are not looked at.
    if (!bm || !(init & CBM_INIT)) return bmp;
    win::Surface s;
    DibInfo di;
    // When no separate info is given, the header itself is parsed, and its colours are expected
    // right behind it.
    if (!DecodeInfoAndBits(info ? info : reinterpret_cast<const BITMAPINFO*>(header), bits, &s, &di)) {
        // The bitmap already exists at this point, so it is deleted to avoid leaking the handle.
        DeleteObject(bmp);
        return 0;
    }
    // Decoded pixels may have any colour, so they are reduced before they go into a monochrome
    // bitmap.
    if (bm->bitsPixel == 1)
        for (uint32_t& p : s.pixels) p = MonoOf(p);
    *bm->surface = std::move(s);
    return bmp;
}

int SetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info, UINT) {
    BitmapObj* bm = B(bitmap);
    if (!bm) return 0;
    win::Surface s;
    DibInfo di;
    if (!DecodeInfoAndBits(info, bits, &s, &di)) return 0;
    // Scan line `start` counts from the bottom of a bottom-up DIB.
    int copied = 0;
    for (UINT k = 0; k < lines; ++k) {
        int fromBottom = static_cast<int>(start + k);
        int sy = di.topDown ? fromBottom : s.height - 1 - fromBottom;
        int dy = bm->surface->height - 1 - fromBottom;
        if (sy < 0 || sy >= s.height || dy < 0) continue;
        // Only the width common to both is copied; columns of the bitmap beyond the DIB keep their
        // pixels.
        for (int x = 0; x < std::min(s.width, bm->surface->width); ++x) {
            uint32_t p = s.At(x, sy);
            bm->surface->At(x, dy) = bm->bitsPixel == 1 ? MonoOf(p) : p;
        }
        ++copied;
    }
    return copied;
}

int GetDIBits(HDC, HBITMAP bitmap, UINT start, UINT lines, void* bits, BITMAPINFO* info, UINT) {
    BitmapObj* bm = B(bitmap);
    if (!bm || !info) return 0;
    BITMAPINFOHEADER& h = info->bmiHeader;
    const win::Surface& s = *bm->surface;
    // A zero bit count asks for the header to be filled in, and so does a null buffer. With a null
    // buffer the call ends there and returns the height; otherwise it continues and copies in the
    // depth just chosen.
    if (h.biBitCount == 0 || !bits) {
        int bitCount = h.biBitCount ? h.biBitCount : (bm->bitsPixel == 1 ? 1 : 24);
        h.biSize = 40;
        h.biWidth = s.width;
        h.biHeight = s.height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitCount);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>((size_t(s.width) * size_t(bitCount) + 31) / 32 * 4 * size_t(s.height));
        h.biClrUsed = h.biClrImportant = 0;
        if (!bits) return s.height;
    }
    if (h.biBitCount != 1 && h.biBitCount != 24 && h.biBitCount != 32) return 0;
    if (start >= static_cast<UINT>(s.height)) return 0;
    // The start was checked against the height above, so the subtraction cannot wrap. With height
    // 10, start 8 and 5 lines asked for, 2 are copied.
    lines = std::min<UINT>(lines, static_cast<UINT>(s.height) - start);
    std::vector<uint8_t> rows = EncodeRows(s, h.biBitCount, static_cast<int>(start), static_cast<int>(lines));
    // The buffer must hold the clamped line count times the 32-bit padded stride, which comes from
    // the bitmap's own width and not from the width in the caller's header.
    std::memcpy(bits, rows.data(), rows.size());
    if (h.biBitCount == 1) {
        info->bmiColors[0] = {0, 0, 0, 0};
        // The structure declares a single colour, so the second is reached through a pointer, and
        // the caller must have allocated room for two.
        RGBQUAD* colors = info->bmiColors;
        colors[1] = {255, 255, 255, 0};
    }
    return static_cast<int>(lines);
}

LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits) {
    BitmapObj* bm = B(bitmap);
    if (!bm || !bits) return 0;
    const win::Surface& s = *bm->surface;
    std::vector<uint8_t> out;
    if (bm->bitsPixel == 1) {
        // Uses the top-down, 16-bit padded layout that CreateBitmap reads, so monochrome bits can
        // go from one to the other.
        size_t stride = size_t((s.width + 15) / 16 * 2);
        out.assign(stride * size_t(s.height), 0);
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (s.At(x, y)) out[stride * size_t(y) + size_t(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
    } else {
        // Each pixel becomes four little-endian bytes: blue, green, red and the top byte.
        for (uint32_t p : s.pixels) kv::AppendU32(out, p);
    }
    // A negative size counts as 0, and a short buffer gets the leading bytes; the return value
    // tells how many were copied.
    size_t n = std::min(out.size(), static_cast<size_t>(std::max<LONG>(0, size)));
    std::memcpy(bits, out.data(), n);
    return static_cast<LONG>(n);
}

DWORD GetBitmapDimension(HBITMAP) { return 0; }

HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) {
    win::Surface s;
    // A null instance with an integer name means a stock picture, which is turned into BMP data in
    // memory and decoded like any other. All other names are looked up as bitmap resources.
    if (!instance && IS_INTRESOURCE(name)) {
        const StockPicture* stock = FindStockBitmap(static_cast<WORD>(reinterpret_cast<uintptr_t>(name)));
        if (!stock) return 0;
        std::vector<uint8_t> data = win::BitmapFromPicture(stock->rows);
        if (!win::DecodeBmp(data.data(), data.size(), &s)) return 0;
    } else {
        size_t size = 0;
        const void* data = win::FindResourceData(instance, RT_BITMAP, name, &size);
        if (!data || !win::DecodeBmp(data, size, &s)) return 0;
    }
    // Loaded bitmaps are compatible with the screen: colour.
    HBITMAP h = NewBitmap(s.width, s.height, 32);
    if (BitmapObj* bm = B(h)) *bm->surface = std::move(s);
    return h;
}

}  // extern "C"

// Text pictures to .CUR, .ICO and BMP data, and their registration as
// resources.
#include "win/pictures.h"

#include <cstring>
#include <deque>
#include <string>

#include "kv/le_bytes.h"
#include "win/kernel.h"

namespace win {

namespace {

// The kind decides, not the colour: ' ' and '~' carry colour 0 but do not count as black, because
// the cursor code tests for transparent and inverted cells itself.
const PictureColour kCursorPalette[] = {
    {'#', 0x000000},
    {'.', 0xFFFFFF},
    {' ', 0, PictureColour::kTransparent},
    {'~', 0, PictureColour::kInverted},
};

// BitmapFromPicture numbers the colour entries in this order, so '#' becomes index 0 and '.' index
// 15. With '#' first, a space in a bitmap comes out black.
const PictureColour kVgaPalette[] = {
    {'#', RGB(0, 0, 0)},
    {'r', RGB(128, 0, 0)},
    {'g', RGB(0, 128, 0)},
    {'y', RGB(128, 128, 0)},
    {'b', RGB(0, 0, 128)},
    {'m', RGB(128, 0, 128)},
    {'c', RGB(0, 128, 128)},
    {'+', RGB(192, 192, 192)},
    {'-', RGB(128, 128, 128)},
    {'R', RGB(255, 0, 0)},
    {'G', RGB(0, 255, 0)},
    {'Y', RGB(255, 255, 0)},
    {'B', RGB(0, 0, 255)},
    {'M', RGB(255, 0, 255)},
    {'C', RGB(0, 255, 255)},
    {'.', RGB(255, 255, 255)},
    {' ', 0, PictureColour::kTransparent},
};

// One pixel of a picture: its palette entry, or null (transparent).
const PictureColour* Lookup(std::span<const PictureColour> palette, char c) {
    // The first entry with the key wins. The result points into the palette, which must outlive
    // it.
    for (const PictureColour& p : palette)
        if (p.key == c) return &p;
    return nullptr;
}

// Cells run row by row from the top, while DIB rows are written bottom-up, hence the height - 1 -
// y in the loops that use At. At does no range check.
struct Grid {
    int width = 0, height = 0;
    std::vector<const PictureColour*> cells;
    const PictureColour* At(int x, int y) const { return cells[size_t(y) * size_t(width) + size_t(x)]; }
};

Grid Read(std::span<const char* const> rows, std::span<const PictureColour> palette) {
    Grid g;
    g.height = static_cast<int>(rows.size());
    // The first row sets the width. A longer row is cut; a shorter or null one leaves its
    // remaining cells null, which means transparent.
    g.width = rows.empty() || !rows[0] ? 0 : static_cast<int>(std::strlen(rows[0]));
    g.cells.assign(size_t(g.width) * size_t(g.height), nullptr);
    for (int y = 0; y < g.height; ++y) {
        const char* row = rows[size_t(y)];
        size_t n = row ? std::strlen(row) : 0;
        for (int x = 0; x < g.width && size_t(x) < n; ++x)
            g.cells[size_t(y) * size_t(g.width) + size_t(x)] = Lookup(palette, row[x]);
    }
    return g;
}

// Accepts null, so once it has returned false p may be dereferenced.
bool Transparent(const PictureColour* p) { return !p || p->kind == PictureColour::kTransparent; }
bool Inverted(const PictureColour* p) { return p && p->kind == PictureColour::kInverted; }

// Writes a 40-byte BITMAPINFOHEADER. A positive height marks the rows as bottom-up; the icon and
// cursor callers pass twice the picture's height. The caller appends the colour table, if it has
// one, right after.
void InfoHeader(std::vector<uint8_t>& v, int width, int height, int bits, uint32_t colours, uint32_t imageSize) {
    kv::AppendU32(v, 40);
    kv::AppendU32(v, static_cast<uint32_t>(width));
    kv::AppendU32(v, static_cast<uint32_t>(height));
    kv::AppendU16(v, 1);
    kv::AppendU16(v, static_cast<uint16_t>(bits));
    kv::AppendU32(v, 0);  // BI_RGB
    kv::AppendU32(v, imageSize);
    kv::AppendU32(v, 0);
    kv::AppendU32(v, 0);
    kv::AppendU32(v, colours);
    kv::AppendU32(v, 0);
}

// DIB rows are padded to 32 bits: 18 pixels at 8 bits are 144 bits, (144 + 31) / 32 = 5 words, so
// 20 bytes.
size_t Stride(int width, int bits) { return (size_t(width) * size_t(bits) + 31) / 32 * 4; }

// The AND mask, bottom-up: 1 where the screen shows through (or is inverted).
std::vector<uint8_t> AndMask(const Grid& g) {
    size_t stride = Stride(g.width, 1);
    std::vector<uint8_t> out(stride * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // The leftmost pixel is the high bit: x = 10 sets 0x80 >> 2 = 0x20 in byte 1 of its
            // row.
            const PictureColour* p = g.At(x, y);
            if (Transparent(p) || Inverted(p))
                out[stride * size_t(g.height - 1 - y) + size_t(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    return out;
}

// .CUR or .ICO: one directory entry, then the DIB twice as high as the image.
std::vector<uint8_t> IconFile(const Grid& g, int type, int hotX, int hotY, int bits, const std::vector<uint8_t>& dib) {
    std::vector<uint8_t> out;
    kv::AppendU16(out, 0);
    kv::AppendU16(out, static_cast<uint16_t>(type));
    kv::AppendU16(out, 1);
    // Each size has one byte: 256 is stored as 0, which the format reads as 256.
    out.push_back(static_cast<uint8_t>(g.width));
    out.push_back(static_cast<uint8_t>(g.height));
    out.push_back(bits == 1 ? 2 : 0);
    out.push_back(0);
    // The meaning of these two fields depends on the type: a cursor (2) keeps its hot spot here,
    // an icon its plane count and bits per pixel.
    kv::AppendU16(out, static_cast<uint16_t>(type == 2 ? hotX : 1));
    kv::AppendU16(out, static_cast<uint16_t>(type == 2 ? hotY : bits));
    kv::AppendU32(out, static_cast<uint32_t>(dib.size()));
    kv::AppendU32(out, 6 + 16);
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// A deque keeps references to its elements valid while emplace_back adds more, and the object is
// never deleted, so the bytes outlast static destructors too.
std::deque<std::vector<uint8_t>>& Kept() {
    static auto* kept = new std::deque<std::vector<uint8_t>>;
    return *kept;
}

// Moves the data into Kept before taking its address, so the pointer given to RegisterResource
// stays valid after this call. Registering a name again adds another entry and frees nothing.
void Register(HINSTANCE module, LPCSTR type, LPCSTR name, std::vector<uint8_t> data) {
    std::vector<uint8_t>& kept = Kept().emplace_back(std::move(data));
    RegisterResource(module, type, name, kept.data(), kept.size());
}

}  // namespace

std::span<const PictureColour> CursorPalette() { return kCursorPalette; }
std::span<const PictureColour> VgaPalette() { return kVgaPalette; }

// The two masks give four results: black is AND 0 XOR 0, white AND 0 XOR 1, transparent AND 1 XOR
// 0, inverted AND 1 XOR 1. Other colours are reduced by the sum of their parts: (128, 128, 128)
// reaches 384 and turns white, (255, 0, 0) stays black.
std::vector<uint8_t> CursorFromPicture(std::span<const char* const> rows, int hotX, int hotY,
                                       std::span<const PictureColour> palette) {
    Grid g = Read(rows, palette);
    size_t stride = Stride(g.width, 1);
    std::vector<uint8_t> dib;
    std::vector<uint8_t> xorBits(stride * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const PictureColour* p = g.At(x, y);
            // White, and inverted (white over the AND mask), set the XOR bit.
            bool white = Inverted(p) || (!Transparent(p) &&
                                         (GetRValue(p->colour) + GetGValue(p->colour) + GetBValue(p->colour)) >= 384);
            if (white)
                xorBits[stride * size_t(g.height - 1 - y) + size_t(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    std::vector<uint8_t> andBits = AndMask(g);
    // Height and size cover both masks: a 32 x 32 picture gives height 64 and 128 + 128 = 256
    // bytes.
    InfoHeader(dib, g.width, 2 * g.height, 1, 2, static_cast<uint32_t>(xorBits.size() + andBits.size()));
    kv::AppendU32(dib, 0x000000);
    kv::AppendU32(dib, 0xFFFFFF);
    // The format wants the XOR bits first, then the AND bits.
    dib.insert(dib.end(), xorBits.begin(), xorBits.end());
    dib.insert(dib.end(), andBits.begin(), andBits.end());
    return IconFile(g, 2, hotX, hotY, 1, dib);
}

std::vector<uint8_t> IconFromPicture(std::span<const char* const> rows, std::span<const PictureColour> palette) {
    Grid g = Read(rows, palette);
    size_t stride = Stride(g.width, 32);
    std::vector<uint8_t> xorBits(stride * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const PictureColour* p = g.At(x, y);
            // The order matters: p->colour is read only after Transparent has ruled out null.
            // White under a set AND bit inverts the screen, 0 leaves it as it is.
            uint32_t c = Inverted(p) ? 0xFFFFFF : Transparent(p) ? 0 : p->colour;
            uint8_t* at = xorBits.data() + stride * size_t(g.height - 1 - y) + size_t(4 * x);
            // Pixels are stored blue, green, red. The fourth byte stays 0; the AND mask carries
            // the transparency.
            at[0] = GetBValue(c);
            at[1] = GetGValue(c);
            at[2] = GetRValue(c);
        }
    std::vector<uint8_t> andBits = AndMask(g);
    std::vector<uint8_t> dib;
    InfoHeader(dib, g.width, 2 * g.height, 32, 0, static_cast<uint32_t>(xorBits.size() + andBits.size()));
    dib.insert(dib.end(), xorBits.begin(), xorBits.end());
    dib.insert(dib.end(), andBits.begin(), andBits.end());
    return IconFile(g, 1, 0, 0, 32, dib);
}

std::vector<uint8_t> BitmapFromPicture(std::span<const char* const> rows, std::span<const PictureColour> palette) {
    Grid g = Read(rows, palette);
    std::vector<PictureColour> table;
    // The cap keeps every index within a byte. Transparent and inverted entries get no place in
    // the table.
    for (const PictureColour& p : palette)
        if (p.kind == PictureColour::kColour && table.size() < 256) table.push_back(p);
    // At 8 bits a colour count of 0 in the header would mean a full table of 256, so a palette
    // without colours gets one black entry.
    if (table.empty()) table.push_back({'#', 0});
    size_t stride = Stride(g.width, 8);
    std::vector<uint8_t> pixels(stride * size_t(g.height), 0);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            const PictureColour* p = g.At(x, y);
            // Null, transparent and inverted cells keep index 0, the first colour, since a BMP has
            // no mask.
            uint8_t index = 0;
            for (size_t i = 0; p && i < table.size(); ++i)
                if (table[i].key == p->key) index = static_cast<uint8_t>(i);
            pixels[stride * size_t(g.height - 1 - y) + size_t(x)] = index;
        }
    // With the VGA palette the pixels start at 14 + 40 + 16 * 4 = 118.
    uint32_t offset = 14 + 40 + static_cast<uint32_t>(table.size()) * 4;
    std::vector<uint8_t> out{'B', 'M'};
    kv::AppendU32(out, offset + static_cast<uint32_t>(pixels.size()));
    kv::AppendU32(out, 0);
    kv::AppendU32(out, offset);
    InfoHeader(out, g.width, g.height, 8, static_cast<uint32_t>(table.size()), static_cast<uint32_t>(pixels.size()));
    for (const PictureColour& p : table) {
        out.push_back(GetBValue(p.colour));
        out.push_back(GetGValue(p.colour));
        out.push_back(GetRValue(p.colour));
        out.push_back(0);
    }
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

// The resource holds the complete .CUR file, directory included, not just the DIB.
void RegisterCursorPicture(HINSTANCE module, LPCSTR name, std::span<const char* const> rows, int hotX, int hotY,
                           std::span<const PictureColour> palette) {
    Register(module, RT_CURSOR, name, CursorFromPicture(rows, hotX, hotY, palette));
}

void RegisterIconPicture(HINSTANCE module, LPCSTR name, std::span<const char* const> rows,
                         std::span<const PictureColour> palette) {
    Register(module, RT_ICON, name, IconFromPicture(rows, palette));
}

void RegisterBitmapPicture(HINSTANCE module, LPCSTR name, std::span<const char* const> rows,
                           std::span<const PictureColour> palette) {
    Register(module, RT_BITMAP, name, BitmapFromPicture(rows, palette));
}

}  // namespace win

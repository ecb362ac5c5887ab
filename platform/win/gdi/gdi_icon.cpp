// Icons and cursors: the stock ones (cursors drawn here, icons in
// stock_pictures.cpp, 32x32 like Windows' own) and those a module registers as
// resources in .ICO/.CUR file layout.
#include <cstring>

#include "gdi_internal.h"
#include "kv/le_bytes.h"
#include "stock_pictures.h"
#include "win/kernel.h"
#include "win/pictures.h"

namespace win::detail {

namespace {

// A cursor drawn as text on a 16x16 grid. MakeStock turns it into a mask and an image when its id
// is first asked for.
struct StockShape {
    WORD id;
    const char* name;
    // Counted in grid cells, not pixels. MakeStock doubles them along with the picture, so 8,8
    // becomes pixel 16,16.
    int hotX, hotY;
    // 16 rows of 16 characters, scaled by 2: '#' black, '.' white, ' ' transparent.
    const char* rows[16];
};

// Each entry needs 16 strings of 16 characters, because MakeStock indexes them without checking
// lengths; an omitted row would be a null pointer. FindStock takes the first entry whose id
// matches, so ids must stay unique.
const StockShape kCursors[] = {
    {32512,
     "IDC_ARROW",
     0,
     0,
     {"#               ", "##              ", "#.#             ", "#..#            ", "#...#           ",
      "#....#          ", "#.....#         ", "#......#        ", "#.......#       ", "#....#####      ",
      "#.#..#          ", "##  #..#        ", "#   #..#        ", "     #..#       ", "     #..#       ",
      "      ##        "}},
    {32513,
     "IDC_IBEAM",
     8,
     8,
     {"   ### ###      ", "      #         ", "      #         ", "      #         ", "      #         ",
      "      #         ", "      #         ", "      #         ", "      #         ", "      #         ",
      "      #         ", "      #         ", "      #         ", "      #         ", "      #         ",
      "   ### ###      "}},
    {32514,
     "IDC_WAIT",
     8,
     8,
     {"  ###########   ", "  #.........#   ", "   #.......#    ", "   #.......#    ", "    #.....#     ",
      "     #...#      ", "      #.#       ", "       #        ", "      #.#       ", "     #...#      ",
      "    #.....#     ", "   #.......#    ", "   #.......#    ", "  #.........#   ", "  ###########   ",
      "                "}},
    {32515,
     "IDC_CROSS",
     8,
     8,
     {"       #        ", "       #        ", "       #        ", "       #        ", "       #        ",
      "       #        ", "       #        ", "############### ", "       #        ", "       #        ",
      "       #        ", "       #        ", "       #        ", "       #        ", "       #        ",
      "                "}},
    {32516,
     "IDC_UPARROW",
     8,
     0,
     {"       #        ", "      #.#       ", "     #...#      ", "    #.....#     ", "   #.......#    ",
      "  ####...####   ", "     #...#      ", "     #...#      ", "     #...#      ", "     #...#      ",
      "     #...#      ", "     #...#      ", "     #####      ", "                ", "                ",
      "                "}},
    {32640,
     "IDC_SIZE",
     8,
     8,
     {"       #        ", "      ###       ", "     # # #      ", "       #        ", "   #   #   #    ",
      "  ##   #   ##   ", " ############## ", "  ##   #   ##   ", "   #   #   #    ", "       #        ",
      "     # # #      ", "      ###       ", "       #        ", "                ", "                ",
      "                "}},
    {32641,
     "IDC_ICON",
     8,
     8,
     {"################", "#..............#", "#..............#", "#..............#", "#..............#",
      "#..............#", "#..............#", "#..............#", "#..............#", "#..............#",
      "#..............#", "#..............#", "#..............#", "#..............#", "#..............#",
      "################"}},
    {32642,
     "IDC_SIZENWSE",
     8,
     8,
     {"#####           ", "##              ", "# #             ", "#  #            ", "#   #           ",
      "     #          ", "      #         ", "       #        ", "        #       ", "         #      ",
      "          #   # ", "           #  # ", "            # # ", "             ## ", "          ##### ",
      "                "}},
    {32643,
     "IDC_SIZENESW",
     8,
     8,
     {"          ##### ", "             ## ", "            # # ", "           #  # ", "          #   # ",
      "         #      ", "        #       ", "       #        ", "      #         ", "     #          ",
      "#   #           ", "#  #            ", "# #             ", "##              ", "#####           ",
      "                "}},
    {32644,
     "IDC_SIZEWE",
     8,
     8,
     {"                ", "                ", "                ", "                ", "   #       #    ",
      "  ##       ##   ", " ############## ", "  ##       ##   ", "   #       #    ", "                ",
      "                ", "                ", "                ", "                ", "                ",
      "                "}},
    {32645,
     "IDC_SIZENS",
     8,
     8,
     {"       #        ", "      ###       ", "     #####      ", "       #        ", "       #        ",
      "       #        ", "       #        ", "       #        ", "       #        ", "       #        ",
      "       #        ", "     #####      ", "      ###       ", "       #        ", "                ",
      "                "}},
};

HICON MakeStock(const StockShape& shape, bool cursor) {
    auto icon = std::make_unique<IconObj>();
    icon->stock = true;
    icon->cursor = cursor;
    icon->name = shape.name;
    icon->hotX = shape.hotX * 2;
    icon->hotY = shape.hotY * 2;
    icon->image = Surface(32, 32, 0);
    // Starts fully transparent: a true mask bit keeps the screen pixel, and the zero image then
    // changes nothing in DrawIcon's XOR. Drawn cells clear their bits below.
    icon->mask.assign(32 * 32, true);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            // Halving the indices turns each cell into a 2x2 block: pixels 6 and 7 both read
            // character 3.
            char c = shape.rows[y / 2][x / 2];
            if (c == ' ') continue;
            icon->mask[size_t(y * 32 + x)] = false;
            icon->image.At(x, y) = c == '#' ? 0 : 0xFFFFFF;
        }
    return AddGdi(std::move(icon));
}

// Makes each shape at most once per map and then returns the same handle for that id. An unknown
// id gives 0 and leaves the map untouched.
template <size_t N>
HICON FindStock(const StockShape (&shapes)[N], std::map<WORD, HICON>& made, WORD id, bool cursor) {
    if (auto it = made.find(id); it != made.end()) return it->second;
    for (const StockShape& s : shapes)
        if (s.id == id) return made[id] = MakeStock(s, cursor);
    return 0;
}

}  // namespace

HICON StockCursor(WORD id) {
    // Cursors and icons keep separate maps, so the same number can stand for one of each.
    static std::map<WORD, HICON> made;
    return FindStock(kCursors, made, id, true);
}

HICON StockIcon(WORD id) {
    static std::map<WORD, HICON> made;
    if (auto it = made.find(id); it != made.end()) return it->second;
    const StockPicture* picture = FindStockIcon(id);
    if (!picture) return 0;
    // The picture is packed into resource layout so that stock icons go through the same decoder
    // as a module's own. The decoder copies what it needs, so this buffer can go when the function
    // returns.
    std::vector<uint8_t> data = win::IconFromPicture(picture->rows);
    HICON icon = IconFromResource(data.data(), data.size(), false);
    // Marked as stock because the map keeps the handle: without the flag DestroyIcon would remove
    // the object and later calls would return a dead handle. The lookup also skips this step if
    // decoding gave 0.
    if (IconObj* obj = GdiGet<IconObj>(icon, GdiKind::Icon)) {
        obj->stock = true;
        obj->name = picture->name;
    }
    return made[id] = icon;
}

// Decodes the first directory entry and ignores further ones. Returns 0 for null, truncated or
// undecodable data; otherwise each call makes a new object with its own handle.
HICON IconFromResource(const void* data, size_t size, bool cursor) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    // 6 bytes of file header plus one 16-byte directory entry.
    if (!p || size < 6 + 16) return 0;
    int count = kv::LoadU16(p + 4);
    if (count < 1) return 0;
    const uint8_t* entry = p + 6;
    // These two fields hold the hotspot in a .CUR file but planes and bit depth in an .ICO, so
    // they are used further down for cursors alone.
    int hotX = kv::LoadU16(entry + 4), hotY = kv::LoadU16(entry + 6);
    uint32_t bytes = kv::LoadU32(entry + 8);
    uint32_t offset = kv::LoadU32(entry + 12);
    // The order matters: once offset is below size, the subtraction cannot wrap, whereas offset +
    // bytes could. With size 100 and offset 22, bytes may be at most 78. The 40 is the bitmap
    // header whose fields are read below.
    if (offset >= size || bytes > size - offset || bytes < 40) return 0;
    // The image is a DIB twice as high as the icon: colours, then the AND mask.
    std::vector<uint8_t> dib(p + offset, p + offset + bytes);
    int32_t height;
    std::memcpy(&height, dib.data() + 8, 4);
    // Halved so that DecodeBmp sees just the colour part, for example 64 becomes 32. The change is
    // made in the copy, as the caller's data is const.
    height /= 2;
    std::memcpy(dib.data() + 8, &height, 4);
    auto icon = std::make_unique<IconObj>();
    if (!DecodeBmp(dib.data(), dib.size(), &icon->image)) return 0;
    int w = icon->image.width, h = icon->image.height;
    uint16_t bits = kv::LoadU16(dib.data() + 14);
    uint32_t colors = kv::LoadU32(dib.data() + 32);
    // A zero colour count in the header means a full palette at these depths, so 4 bits give 16
    // entries.
    if (bits <= 8 && !colors) colors = 1u << bits;
    size_t xorStride = (size_t(w) * bits + 31) / 32 * 4;
    // Header, palette, then colour rows padded to 4 bytes. For 32x32 at 4 bits: 40 + 16 * 4 + 16 *
    // 32 = 616, and the mask adds 4 * 32 bytes, ending at 744.
    size_t andOffset = 40 + colors * 4 + xorStride * size_t(h);
    size_t andStride = (size_t(w) + 31) / 32 * 4;
    // All opaque by default, which is what remains if the data ends before a complete mask.
    icon->mask.assign(size_t(w) * size_t(h), false);
    if (andOffset + andStride * size_t(h) <= dib.size()) {
        for (int row = 0; row < h; ++row)
            for (int x = 0; x < w; ++x)
                icon->mask[size_t((h - 1 - row) * w + x)] =
                    (dib[andOffset + andStride * size_t(row) + size_t(x / 8)] >> (7 - x % 8)) & 1;
    }
    icon->cursor = cursor;
    // An icon has no stored hotspot, so its centre is used.
    icon->hotX = cursor ? hotX : w / 2;
    icon->hotY = cursor ? hotY : h / 2;
    return AddGdi(std::move(icon));
}

}  // namespace win::detail

using namespace win::detail;

namespace {

// Without an instance the stock tables answer, and a string name becomes id 0. With one, the name
// goes to the resource lookup unchanged, whether string or integer.
HICON LoadIconOrCursor(HINSTANCE instance, LPCSTR name, bool cursor) {
    if (!instance || IS_INTRESOURCE(name)) {
        WORD id = IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<uintptr_t>(name)) : 0;
        if (!instance) return cursor ? StockCursor(id) : StockIcon(id);
    }
    size_t size = 0;
    const void* data = win::FindResourceData(instance, cursor ? RT_CURSOR : RT_ICON, name, &size);
    if (!data) return 0;
    return IconFromResource(data, size, cursor);
}

}  // namespace

namespace win {
// Stock objects carry a name; loading from a resource sets none. A handle that is not an icon or
// cursor gives an empty string.
std::string CursorName(HCURSOR cursor) {
    IconObj* icon = GdiGet<IconObj>(cursor, GdiKind::Icon);
    return icon ? icon->name : std::string();
}

POINT CursorHotSpot(HCURSOR cursor) {
    IconObj* icon = GdiGet<IconObj>(cursor, GdiKind::Icon);
    // The 16-bit cast reads the stored value as signed, so 65535 from a resource comes back as -1.
    return icon ? POINT{static_cast<int16_t>(icon->hotX), static_cast<int16_t>(icon->hotY)} : POINT{0, 0};
}
}  // namespace win

extern "C" {

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { return LoadIconOrCursor(instance, name, true); }
HICON LoadIcon(HINSTANCE instance, LPCSTR name) { return LoadIconOrCursor(instance, name, false); }

BOOL DestroyCursor(HCURSOR cursor) {
    IconObj* icon = GdiGet<IconObj>(cursor, GdiKind::Icon);
    if (!icon) return FALSE;
    // Stock handles are shared through the maps, so destroying one reports success but leaves it
    // in place.
    if (!icon->stock) GdiTable().Remove(cursor);
    return TRUE;
}

// Both kinds are IconObj under the same GdiKind, so one routine serves them.
BOOL DestroyIcon(HICON icon) { return DestroyCursor(icon); }

// Draws at the picture's own size, without scaling. Returns TRUE even if clipping hides every
// pixel.
BOOL DrawIcon(HDC hdc, int x, int y, HICON handle) {
    DcObj* dc = GetDc(hdc);
    IconObj* icon = GdiGet<IconObj>(handle, GdiKind::Icon);
    if (!dc || !icon || !dc->surface) return FALSE;
    // Recorded before ToDevice, so the log holds the coordinates as the caller gave them.
    Record(*dc, "DrawIcon(" + std::to_string(x) + "," + std::to_string(y) + ")");
    ToDevice(*dc, x, y);
    const win::Surface& img = icon->image;
    for (int iy = 0; iy < img.height; ++iy)
        for (int ix = 0; ix < img.width; ++ix) {
            int sx = x + ix + dc->originX, sy = y + iy + dc->originY;
            bool inside = false;
            // The flag makes a pixel lying in several clip rectangles count once; drawing inside
            // this loop would XOR it twice.
            for (const Rc& rc : Clip(*dc))
                if (rc.Contains(sx, sy)) inside = true;
            if (!inside) continue;
            // Screen = (screen AND mask) XOR image, as the display driver drew icons.
            uint32_t& d = dc->surface->At(sx, sy);
            // Mask clear gives the image colour; mask set with a black image keeps the screen;
            // mask set with white inverts it, so 0x00FF00 becomes 0xFF00FF.
            uint32_t v = icon->mask[size_t(iy * img.width + ix)] ? d : 0;
            v ^= img.At(ix, iy);
            // Reduced to mono after the XOR, so that the combined colour decides the result.
            d = IsMonoDc(*dc) ? MonoOf(v) : v;
        }
    return TRUE;
}

}  // extern "C"

// Resources: files and bitmaps held for the forms, their data split into
// Extent children; bitmaps made on demand and counted by use (a stock bitmap
// of the library, or a BMP file joined from the Extents); loading a file into
// the Extents and saving it back; the stock bitmaps drawn in source.
#include <cstring>
#include <string>
#include <vector>

#include "api_return.h"
#include "class_services.h"
#include "kvprs/errors.h"
#include "kvprs/prs.h"
#include "prs_db.h"
#include "prs_module.h"
#include "prs_ob.h"
#include "win/gdi.h"
#include "win/pictures.h"

namespace {

// A Resource's file is kept as Extent children, each with a piece of the bytes in BlobData and its
// place in Offset, while ResourceSize holds the total. LoadResourceFile cuts a file into such
// pieces, SaveResourceFile writes them back, and CreateBitmap joins them in memory, the last two
// checking the sum against ResourceSize. The bitmap handle sits in runBlock.window and its number
// of users in runBlock.runFlags, which CreateBitmap and ReleaseBitmap share. The exported
// functions check the pointer and the class before they reach these methods.
constexpr int16_t kResourceBmpFile = 1;
constexpr int16_t kResourceStockBitmap = 2;
constexpr uint16_t kBmpSignature = 0x4D42;  // "BM"
// The length word counts itself, so 10 bytes of content are stored with length 14.
constexpr int32_t kBlobLengthSize = 4;

template <typename T>
T Value(PrsOb* ob, const char* name) {
    // A value that cannot be loaded or found reads as zero, so callers cannot tell it from a
    // stored zero. T must have the size of the property's value, because that many bytes are
    // copied.
    T value{};
    uint8_t scratch[kPrsInlineLimit];
    if (ob->LoadData() < 0) return value;
    if (const void* v = ob->CurrentValue(name, scratch)) std::memcpy(&value, v, sizeof value);
    return value;
}

// A value stored where the object keeps it, also at run time (a Resource's
// size is read only for programs, not for the Resource itself).
int16_t Store(PrsOb* ob, const char* name, const void* value) {
    auto* context = ob->set->Dictionary();
    PrsPropertyFound found;
    if (!context || !context->FindProperty(ob->classId, -1, name, &found)) return kPrsErrPropertyNotFound;
    // The object is marked before the value changes. The header is synchronised afterwards, since
    // a new value can alter the data's length and value count.
    ob->MarkModified();
    int16_t rc = ob->StoreMain(found.subId, found.definition, value);
    ob->SyncHeader();
    return rc;
}

std::string StringValue(PrsOb* ob, const char* name) {
    uint8_t scratch[kPrsInlineLimit];
    if (ob->LoadData() < 0) return {};
    const void* v = ob->CurrentValue(name, scratch);
    // The text is copied into the returned string before scratch, which may hold it, goes out of
    // scope.
    return v ? static_cast<const char*>(v) : "";
}

// The BlobData of an Extent: its length word (the bytes plus the word) and
// its bytes; null for none. A value that is there but cannot be read (its
// length word below 4 or past the record) has length -1.
const uint8_t* BlobOf(PrsOb* extent, int32_t* length) {
    uint8_t scratch[kPrsInlineLimit];
    *length = 0;
    if (extent->LoadData() < 0) return nullptr;
    const auto* blob = static_cast<const uint8_t*>(extent->CurrentValue("BlobData", scratch));
    // A pointer into scratch would dangle after the return, so such a value counts as unreadable.
    // The entry lookup then tells a missing BlobData (length 0, an empty piece) from one that is
    // there but unusable (length -1, an error for the callers).
    if (!blob || blob == scratch) {
        auto* context = extent->set->Dictionary();
        PrsPropertyFound found;
        if (context && context->FindProperty(extent->classId, -1, "BlobData", &found) &&
            extent->data.FindEntry(found.subId) >= 0)
            *length = -1;
        return nullptr;
    }
    std::memcpy(length, blob, sizeof *length);
    return blob;
}

// Whether a BMP image's headers and bits lie inside its `size` bytes.
bool BmpFits(const std::vector<uint8_t>& image) {
    auto size = static_cast<uint64_t>(image.size());
    if (size < sizeof(BITMAPFILEHEADER) + sizeof(DWORD)) return false;
    BITMAPFILEHEADER file;
    std::memcpy(&file, image.data(), sizeof file);
    if (file.bfType != kBmpSignature) return false;
    DWORD headerSize;
    std::memcpy(&headerSize, image.data() + sizeof file, sizeof headerSize);
    if (headerSize < sizeof(BITMAPINFOHEADER) || sizeof file + static_cast<uint64_t>(headerSize) > size) return false;
    BITMAPINFOHEADER info;
    std::memcpy(&info, image.data() + sizeof file, sizeof info);
    // Without an explicit colour count, images of up to 8 bits have a full palette: 8 bits give
    // 256 entries, or 1024 bytes. Deeper images have none, and the shift is then not evaluated.
    uint64_t colours = info.biClrUsed ? info.biClrUsed : info.biBitCount <= 8 ? (1ull << info.biBitCount) : 0;
    if (sizeof file + static_cast<uint64_t>(headerSize) + colours * sizeof(RGBQUAD) > size) return false;
    if (file.bfOffBits < sizeof file + headerSize || file.bfOffBits > size) return false;
    // Only for uncompressed images does the size of the bits follow from the dimensions; for
    // others just the start of the bits is checked.
    if (info.biCompression == 0) {
        // A negative height marks a top-down image. It is widened before the sign change, as the
        // lowest 32-bit value has no positive counterpart.
        int64_t height = info.biHeight < 0 ? -static_cast<int64_t>(info.biHeight) : info.biHeight;
        // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 words,
        // so 16 bytes.
        uint64_t stride =
            ((static_cast<uint64_t>(info.biWidth < 0 ? 0 : info.biWidth) * info.biBitCount + 31) / 32) * 4;
        if (file.bfOffBits + stride * static_cast<uint64_t>(height) > size) return false;
    }
    return true;
}

// The stock bitmaps: 16 x 16 pictures of the sixteen colours.
constexpr const char* kYesPicture[] = {
    "................", "................", "............GG..", "...........GGG..",
    "..........GGG...", ".........GGG....", "..GG....GGG.....", "..GGG..GGG......",
    "...GGGGGG.......", "....GGGG........", ".....GG.........", "................",
    "................", "................", "................", "................",
};
constexpr const char* kNoPicture[] = {
    "................", "................", "..RR........RR..", "..RRR......RRR..",
    "...RRR....RRR...", "....RRR..RRR....", ".....RRRRRR.....", "......RRRR......",
    "......RRRR......", ".....RRRRRR.....", "....RRR..RRR....", "...RRR....RRR...",
    "..RRR......RRR..", "..RR........RR..", "................", "................",
};
constexpr const char* kBlankPicture[] = {
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
    "................", "................", "................", "................",
};

}  // namespace

// CreateBitmap asks for a stock bitmap by the Resource's own name under PrsModuleInstance(), so
// the names and the instance registered here must match what is asked for there.
void PrsRegisterStockBitmaps(HINSTANCE instance) {
    win::RegisterBitmapPicture(instance, "YESBitMap", kYesPicture);
    win::RegisterBitmapPicture(instance, "NoBitMap", kNoPicture);
    win::RegisterBitmapPicture(instance, "BlankBitMap", kBlankPicture);
}

int16_t PrsOb::CreateBitmap(uint16_t* handle) {
    if (handle) *handle = 0;
    // The run block must exist first, because the handle and the use count are kept in it.
    if (int16_t rc = PrepareRunBlock(); rc < 0) return rc;
    int16_t type = Value<int16_t>(this, "ResourceType");
    if (type != kResourceBmpFile && type != kResourceStockBitmap) return kPrsErrCreateBitmapType;
    // A bitmap already made is shared: only the count rises, and each successful call needs its
    // own ReleaseBitmap.
    if (runBlock.window) {
        ++runBlock.runFlags;
        if (handle) *handle = runBlock.window;
        return 0;
    }
    HBITMAP bitmap = 0;
    if (type == kResourceStockBitmap) {
        bitmap = LoadBitmap(PrsModuleInstance(), Name().c_str());
    } else {
        // This brings in the children's headers only; each Extent's data is read when BlobOf asks
        // for it.
        if (int16_t rc = Open(false); rc < 0) return rc;
        int32_t size = Value<int32_t>(this, "ResourceSize");
        if (size < 0) return kPrsErrExtentTotal;
        std::vector<uint8_t> image;
        try {
            // The size comes from stored data and may be too large to allocate, so the exception
            // is turned into an error code here.
            image.assign(static_cast<size_t>(size), 0);
        } catch (...) {
            return kPrsErrBitmapNoMemory;
        }
        int64_t total = 0;
        for (PrsOb* c : children) {
            if (c->deleted || c->BaseClass() != kPrsClassExtent) continue;
            int32_t length = 0;
            const uint8_t* blob = BlobOf(c, &length);
            // Without a blob the length is 0 or -1 and is taken over as it is, so an empty Extent
            // adds nothing and an unreadable one fails the next test.
            int32_t bytes = blob ? length - kBlobLengthSize : length;
            if (bytes < 0) return kPrsErrExtentNegative;
            int32_t offset = Value<int32_t>(c, "Offset");
            // The sum is done in 64 bits, so an offset near the 32-bit maximum cannot wrap round
            // and pass.
            if (offset < 0 || static_cast<int64_t>(offset) + bytes > size) return kPrsErrExtentBeyond;
            if (bytes > 0) std::memcpy(image.data() + offset, blob + kBlobLengthSize, static_cast<size_t>(bytes));
            total += bytes;
        }
        // The pieces must add up to the stated size: for 100 bytes, Extents of 60 and 40 pass,
        // while 60 alone is an error.
        if (total != size) return kPrsErrExtentTotal;
        // A header or bits outside the data would be read past its end.
        if (!BmpFits(image)) return kPrsErrExtentTotal;
        bitmap = win::ReadBmpImage(image.data(), image.size());
        // The children can go now, since image held its own copy of their bytes.
        Close();
    }
    if (!bitmap) return kPrsErrBitmapNoMemory;
    runBlock.runFlags = 1;
    runBlock.window = bitmap;
    // The handle is put into the WallPaper value before the engine is told, because the message
    // passes a pointer to that value.
    if (PrsBitMapValue* wall = runBlock.WallPaper) {
        wall->Handle = bitmap;
        if (set->engine)
            set->engine->RyxSendMessage(nullptr, kRyxMsgValueLive, kPrsTypeBitMap, reinterpret_cast<intptr_t>(wall));
    }
    if (handle) *handle = bitmap;
    return 0;
}

// Gives back one use, and the last one deletes the bitmap. After two CreateBitmap calls the count
// is 2: the first release lowers it to 1 and keeps the bitmap, the second reaches 0 and deletes
// it. With no bitmap present the call does nothing and returns 0.
int16_t PrsOb::ReleaseBitmap() {
    int16_t type = Value<int16_t>(this, "ResourceType");
    if (type != kResourceBmpFile && type != kResourceStockBitmap) return kPrsErrReleaseBitmapType;
    if (!runBlock.window) return 0;
    if (runBlock.runFlags > 0) --runBlock.runFlags;
    if (runBlock.runFlags > 0) return 0;
    if (PrsBitMapValue* wall = runBlock.WallPaper) {
        // The engine hears of the release while the handle is still in the value and the bitmap
        // still exists.
        if (set->engine)
            set->engine->RyxSendMessage(nullptr, kRyxMsgValueReleased, kPrsTypeBitMap,
                                        reinterpret_cast<intptr_t>(wall));
        wall->Handle = 0;
    }
    DeleteObject(runBlock.window);
    // A zero handle makes the next CreateBitmap build the bitmap anew.
    runBlock.window = 0;
    return 0;
}

int16_t PrsOb::LoadResourceFile() {
    if (int16_t rc = Open(false); rc < 0) return rc;
    // The loop walks a copy of the list, so the children list may change while its members are
    // deleted.
    for (PrsOb* c : std::list<PrsOb*>(children)) delete c;
    header.ChildCount = 0;
    int32_t total = 0;
    // The size goes to 0 together with the old Extents, so the two still agree if the file cannot
    // be opened.
    if (int16_t rc = Store(this, "ResourceSize", &total); rc < 0) return rc;
    std::string path = StringValue(this, "StrVal");
    PrsFile in(this);
    if (int16_t rc = in.Open(path.c_str(), nullptr, OF_READ, 0); rc < 0) return rc;
    for (;;) {
        const uint8_t* chunk = nullptr;
        int32_t got = in.ReadChunk(&chunk);
        if (got <= 0) break;
        PrsOb* extent = nullptr;
        if (int16_t rc = CreateChild(nullptr, kPrsClassExtent, nullptr, 0, nullptr, &extent); rc < 0) return rc;
        // The chunk is stored as it comes, and BlobOf later takes its first four bytes as the
        // length word, so ReadChunk has to supply that word.
        if (int16_t rc = Store(extent, "BlobData", chunk); rc < 0) return rc;
        // The offset is the total before this chunk: chunks of 30000 and 5000 bytes get offsets 0
        // and 30000, and the final size is 35000.
        if (int16_t rc = Store(extent, "Offset", &total); rc < 0) return rc;
        total += got;
    }
    in.Close();
    return Store(this, "ResourceSize", &total);
}

int16_t PrsOb::SaveResourceFile() {
    // The whole subtree is opened, so the Extents' own data is read as well as their headers.
    if (int16_t rc = Open(true); rc < 0) return rc;
    int32_t size = Value<int32_t>(this, "ResourceSize");
    std::string path = StringValue(this, "StrVal");
    PrsFile out(this);
    // OF_CREATE empties an existing file, so no tail of a longer old version remains behind the
    // new bytes.
    if (int16_t rc = out.Open(path.c_str(), nullptr, OF_CREATE | OF_READWRITE, 0); rc < 0) return rc;
    int64_t total = 0;
    int16_t rc = 0;
    for (PrsOb* c : children) {
        if (c->deleted || c->BaseClass() != kPrsClassExtent) continue;
        int32_t length = 0;
        const uint8_t* blob = BlobOf(c, &length);
        int32_t bytes = blob ? length - kBlobLengthSize : length;
        // Errors leave the loop instead of returning, so that the file and the object are still
        // closed below.
        if (bytes < 0) {
            rc = kPrsErrExtentNegativeSave;
            break;
        }
        int32_t offset = Value<int32_t>(c, "Offset");
        if (bytes > 0 && (rc = out.WriteAt(blob + kBlobLengthSize, offset, bytes)) < 0) break;
        total += bytes;
        c->FreeRunBlock();
    }
    // The total is compared only when nothing failed before, which keeps the first error as the
    // result.
    if (rc == 0 && total != size) rc = kPrsErrExtentTotalSave;
    out.Close();
    Close();
    return rc;
}

// Without a resource there is nothing to do, and the result is 0, not an error.
int16_t PrsLoadResourceFile(PrsOb* resource) { return resource ? resource->LoadResourceFile() : 0; }
int16_t PrsSaveResourceFile(PrsOb* resource) { return resource ? resource->SaveResourceFile() : 0; }

KV_EXPORT int16_t PRSGETBITMAPHANDLE(PrsObPtr resource, int32_t* result) {
    // The result is cleared before any check, so a caller sees 0 after each failure. It may be
    // null when only the return code is wanted.
    if (result) *result = 0;
    PrsOb* ob = PrsObFromPointer(resource);
    if (!ob) return kPrsErrBadObjectGetBitmap;
    uint16_t handle = 0;
    // The class is tested first, so an object that is not a Resource gets the same error as a
    // Resource of an unsupported type.
    int16_t rc = ob->BaseClass() == kPrsClassResource ? ob->CreateBitmap(&handle) : kPrsErrCreateBitmapType;
    if (result) *result = handle;
    return rc;
}

// Pairs with a successful PRSGETBITMAPHANDLE; the bitmap stays valid for other users until their
// own releases.
KV_EXPORT int16_t PRSRELEASEBITMAPHANDLE(PrsObPtr resource) {
    PrsOb* ob = PrsObFromPointer(resource);
    if (!ob) return kPrsErrBadObjectReleaseBitmap;
    return ob->BaseClass() == kPrsClassResource ? ob->ReleaseBitmap() : kPrsErrReleaseBitmapType;
}

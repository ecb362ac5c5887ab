// The picture column's value: a LONGVARBINARY value in a block of its own,
// any other type as the visual column's text; a value that reaches the
// long-data limit moves to a temporary "pic" file that the column deletes
// when it is released.
#include <cstring>
#include <new>
#include <string>

#include "column.h"
#include "record_object.h"
#include "row_files.h"
#include "win/kernel.h"

namespace {
// Stores and returns picture data that may arrive in several pieces. A call without append starts
// a new value and later calls add to it; SetValue is the text entry to the same path. The spilled
// flag tells SetPictureValue and GetPictureBytes whether the data is in memory or in the file,
// while the file handle outlives a single value and is used again.
constexpr char kPicturePrefix[] = "pic";
}  // namespace

int16_t CPictureColumn::SetPictureValue(const char* data, int16_t append, int32_t count) {
    if (!data) data = "";
    // A negative count means terminated text, so binary data that contains zero bytes has to come
    // with its real length.
    if (count < 0) count = static_cast<int32_t>(std::strlen(data));
    bool binary = sqlType == SQL_LONGVARBINARY;
    if (!append) {
        columnFlags &= ~kColTruncated;
        spilled = 0;
        if (binary) {
            // The new block is filled before the old one is freed, so data may point into the old
            // block, and a failed allocation leaves that block in place. The extra zeroed byte
            // terminates the data.
            char* block = new (std::nothrow) char[static_cast<size_t>(count) + 1]();
            if (!block) return kErrNoMemory;
            std::memcpy(block, data, static_cast<size_t>(count));
            delete[] binaryBlock;
            binaryBlock = block;
            valuePointer = binaryBlock;
            heldLength = count;
        } else {
            TextBufSetN(&ownText, data, count);
        }
    } else if (spilled) {
        if (spillFile < 0) return kEndOfDataPicture;
        // Reading moves the file position, so an append has to seek to the end first.
        _llseek(spillFile, 0, 2);
        if (_hwrite(spillFile, data, count) != count) return kEndOfDataPicture;
        TextBufSet(&ownText, "");
        return 0;
    } else if (binary) {
        char* block = new (std::nothrow) char[static_cast<size_t>(heldLength + count) + 1]();
        if (!block) return kErrNoMemory;
        if (binaryBlock) std::memcpy(block, binaryBlock, static_cast<size_t>(heldLength));
        std::memcpy(block + heldLength, data, static_cast<size_t>(count));
        delete[] binaryBlock;
        binaryBlock = block;
        valuePointer = binaryBlock;
        heldLength += count;
    } else {
        TextBufAppendBytes(&ownText, data, count);
    }
    if (!binary) {
        valuePointer = ownText.text;
        heldLength = ownText.length;
    }
    // The test covers the whole held value. With a limit of 100, 60 bytes held and 50 appended
    // make 110, and all 110 go to the file; the next append is written there directly.
    if (heldLength >= static_cast<int32_t>(longDataLimit)) {
        if (spillFile < 0) {
            if (!MakeTempFileName(kPicturePrefix, spillName)) return kEndOfDataPicture;
            OFSTRUCT of{};
            HFILE file = OpenFile(spillName, &of, OF_CREATE | OF_READWRITE);
            if (file == HFILE_ERROR) {
                spillName[0] = '\0';
                return kEndOfDataPicture;
            }
            spillFile = static_cast<int16_t>(file);
        } else {
            _llseek(spillFile, 0, 0);
            // Writing zero bytes cuts the file at the current position, so nothing of a longer
            // earlier value remains.
            _lwrite(spillFile, "", 0);
        }
        const char* held = binary ? binaryBlock : ownText.c_str();
        if (_hwrite(spillFile, held, heldLength) != heldLength) return kEndOfDataPicture;
        TextBufSet(&ownText, "");
        spilled = 1;
    }
    return 0;
}

int16_t CPictureColumn::SetValue(const char* text, int16_t append) { return SetPictureValue(text, append, -1); }

int16_t CPictureColumn::GetPictureBytes(std::string* out) {
    out->clear();
    if (!spilled) {
        const char* held = sqlType == SQL_LONGVARBINARY ? binaryBlock : ownText.c_str();
        if (held && heldLength > 0) out->assign(held, static_cast<size_t>(heldLength));
        return 0;
    }
    if (spillFile < 0) return kEndOfDataPicture;
    LONG size = _llseek(spillFile, 0, 2);
    if (size < 0 || _llseek(spillFile, 0, 0) < 0) return kEndOfDataPicture;
    out->resize(static_cast<size_t>(size));
    if (size > 0 && _hread(spillFile, out->data(), size) != size) {
        out->clear();
        return kEndOfDataPicture;
    }
    return 0;
}

// Record headers and records of the project file.
#include "record_io.h"

#include <cstring>
#include <vector>

#include "dictionary.h"
#include "kvcommon/named_object.h"
#include "kvcommon/object_names.h"
#include "kvprs/errors.h"
#include "win/kernel.h"

// Headers are 70-byte records, and the data of an object follows its header directly in the file.
// A header is made without an offset and gets one when its record is appended; from then on the
// reads and the in-place write find the record by FileOffset. PrsReadRecordHeader does not run
// PrsCheckRecordHeader, so a caller that wants the checks calls it itself. Negative results are
// errors and are passed up unchanged.
bool PrsIsHeaderName(const char* name) {
    if (!name) return false;
    size_t n = strnlen(name, kPrsHeaderNameSize);
    return n >= 1 && n <= static_cast<size_t>(kPrsHeaderNameMax) && IsValidObjectIdentifier(name, 0) == 0;
}

int16_t PrsMakeRecordHeader(PrsRecordHeader* header, const char* name, uint16_t classId, CNamedObject* db) {
    // Clearing comes first, so a refused class or name leaves an all-zero header, and the bounded
    // name copy below ends in zero bytes.
    std::memset(header, 0, sizeof *header);
    if (!PrsFindClassDef(classId)) return kPrsErrHeaderClass;
    if (!PrsIsHeaderName(name)) return kPrsErrHeaderName;
    std::memcpy(header->Signature, kPrsSignature, sizeof header->Signature);
    std::memcpy(header->Trailer, kPrsTrailer, sizeof header->Trailer);
    std::strncpy(header->Name, name, kPrsHeaderNameMax);
    header->RecordLength = kPrsHeaderSize;
    header->BlockLength = kPrsHeaderSize;
    header->ChildCount = 0;
    header->FileOffset = -1;
    header->ValidityMark = 1;
    AppEnvBlock* env = db ? db->AppEnv() : nullptr;
    header->UserId = env ? env->UID : 0;
    header->Created = static_cast<int32_t>(win::CalendarTime());
    header->ValueCount = 0;
    header->ClassId = static_cast<int16_t>(PrsExactClassId(classId));
    return 0;
}

int16_t PrsCheckRecordHeader(const PrsRecordHeader* header, CNamedObject* db) {
    const PrsClassDef* cls = PrsFindClassDef(static_cast<uint16_t>(header->ClassId));
    // Finding a definition is not enough: it must carry exactly the id in the header.
    // PrsMakeRecordHeader stores the id from PrsExactClassId for the same reason.
    if (!cls || cls->id != static_cast<uint16_t>(header->ClassId)) {
        if (TextBuf* info = db ? db->ErrorInfoText() : nullptr)
            TextBufSetN(info, header->Name, static_cast<int32_t>(strnlen(header->Name, kPrsHeaderNameSize)));
        return kPrsErrCheckClass;
    }
    // The copy has one byte more than the field, so it is terminated even when the field is full.
    // A full field is refused all the same.
    char name[kPrsHeaderNameSize + 1] = {};
    std::memcpy(name, header->Name, kPrsHeaderNameSize);
    if (strnlen(header->Name, kPrsHeaderNameSize) == kPrsHeaderNameSize || !PrsIsHeaderName(name))
        return kPrsErrCheckName;
    // The third letter may be A or X, although new headers are written with X.
    if (header->Signature[0] != 'B' || header->Signature[1] != 'J' ||
        (header->Signature[2] != 'A' && header->Signature[2] != 'X'))
        return kPrsErrCheckSignature;
    if (std::memcmp(header->Trailer, kPrsTrailer, sizeof header->Trailer) != 0) return kPrsErrCheckTrailer;
    if (header->RecordLength < kPrsHeaderSize) return kPrsErrCheckRecordLength;
    // The block must have room for this header and one per child: with 2 children, at least 3 * 70
    // = 210 bytes. The sum is done in 64 bits so that a large child count cannot overflow.
    if (static_cast<int64_t>(header->BlockLength) < (static_cast<int64_t>(header->ChildCount) + 1) * kPrsHeaderSize)
        return kPrsErrCheckBlockLength;
    if (header->ValidityMark < 1) return kPrsErrCheckValidity;
    return 0;
}

int16_t PrsReadRecordHeader(PrsRecordHeader* header, bool stamp, PrsFile* file) {
    int32_t offset = header->FileOffset;
    if (offset < 0) return kPrsErrHeaderNoOffset;
    // Reading into a local leaves the caller's header as it was when the read fails.
    PrsRecordHeader read;
    if (int16_t rc = file->ReadAt(&read, kPrsHeaderSize, offset, nullptr); rc < 0) return rc;
    *header = read;
    // The assignment above has replaced FileOffset with the stored value, so the saved offset is
    // put back on request.
    if (stamp) header->FileOffset = offset;
    return 0;
}

int16_t PrsWriteRecordHeader(const PrsRecordHeader* header, PrsFile* file) {
    if (int16_t rc = file->Seek(header->FileOffset); rc < 0) return rc;
    return file->WriteDirect(header, kPrsHeaderSize);
}

int16_t PrsReadRecordData(const PrsRecordHeader* header, PrsDataBlock* block, PrsFile* file) {
    // The upper limit also keeps the length within the 16-bit count that ReadAt is given below.
    if (header->RecordLength >= kPrsRecordLengthLimit || header->RecordLength < kPrsHeaderSize)
        return kPrsErrRecordLength;
    // RecordLength includes the header: a record of 100 has 30 data bytes, starting at FileOffset
    // + 70.
    int32_t length = header->RecordLength - kPrsHeaderSize;
    if (length == 0) {
        block->Clear();
        return 0;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    if (int16_t rc =
            file->ReadAt(bytes.data(), static_cast<uint16_t>(length), header->FileOffset + kPrsHeaderSize, nullptr);
        rc < 0)
        return rc;
    return block->Assign(bytes.data(), length, header->ValueCount);
}

int16_t PrsAppendRecord(PrsRecordHeader* header, const uint8_t* data, bool first, PrsFile* file) {
    if (header->RecordLength < kPrsHeaderSize || header->RecordLength >= kPrsRecordLengthLimit)
        return kPrsErrAppendLength;
    if (first) {
        if (int16_t rc = file->StartAppend(header->FileOffset); rc < 0) return rc;
    } else {
        // A later record needs an append already under way, so the call with first set must come
        // before it.
        if (!file->IsDirty()) return kPrsErrAppendNotStarted;
        // The offset is set before the header is appended, so the header in the file holds its own
        // position.
        header->FileOffset = file->AppendPosition();
    }
    if (int16_t rc = file->AppendBytes(header, kPrsHeaderSize); rc < 0) return rc;
    if (int16_t rc = file->AppendBytes(data, header->RecordLength - kPrsHeaderSize); rc < 0) return rc;
    // The position advances by the whole record only after both parts are appended, which gives
    // the next record its offset.
    file->AdvanceAppend(header->RecordLength);
    return 0;
}

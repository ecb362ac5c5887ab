// The DBT memo file of a dBASE table: 512-byte blocks, block 0 holding the
// number of the next free block, each memo starting at a block boundary and
// ending with one Ctrl-Z.
#include <cstring>

#include "impexp_format.h"
#include "kv/le_bytes.h"

namespace kvutl::impexp {

namespace {
// Places each memo on a block boundary and finds it again through the block number kept in the
// table record. BeginMemo closes the memo before it and stores the new number, WriteMemoBytes adds
// the pieces, and EndMemo moves nextFreeBlock_ past them. Reading needs OpenMemoForRead first,
// because ReadMemo checks block numbers against nextFreeBlock_. ReadMemo hands out one memo over
// several calls, tracked by memoActive_ and memoDone_.
constexpr int32_t kDbtBlockSize = 512;
constexpr int32_t kDbtMemoFieldDigits = 10;
}  // namespace

int16_t CDbfFile::OpenMemoForRead() {
    char dbtName[kImpMaxFileName + 1];
    if (CompanionFileName(fileName_, "DBT", dbtName)) return IMPEXP_FILE_ERROR;
    FindExistingCase(dbtName);
    if (dbt_.Open(dbtName, OF_READ | OF_SHARE_DENY_WRITE)) return IMPEXP_FILE_ERROR;
    uint8_t next[4];
    if (dbt_.Read(next, sizeof next) != sizeof next) return IMPEXP_FILE_ERROR;
    uint32_t block = kv::LoadU32(next);
    nextFreeBlock_ = block > INT32_MAX ? INT32_MAX : static_cast<int32_t>(block);
    return IMPEXP_OK;
}

int16_t CDbfFile::EndMemo() {
    if (!dbt_.WriteAll(&kCtrlZ, 1)) return IMPEXP_FILE_ERROR;
    // The Ctrl-Z counts as a byte and the sum is rounded up: 511 bytes fill 1 block, 512 need 2,
    // and 0 still take 1.
    int64_t blocks = (static_cast<int64_t>(memoBytes_) + 1 + kDbtBlockSize - 1) / kDbtBlockSize;
    // Keeps the seek offset below within 32 bits: block 4194303 starts at byte 2147483136.
    if (nextFreeBlock_ + blocks > INT32_MAX / kDbtBlockSize) return IMPEXP_BAD_VALUE;
    nextFreeBlock_ += static_cast<int32_t>(blocks);
    memoBytes_ = 0;
    if (dbt_.Seek(static_cast<long>(nextFreeBlock_) * kDbtBlockSize, 0) < 0) return IMPEXP_FILE_ERROR;
    return IMPEXP_OK;
}

int16_t CDbfFile::BeginMemo(size_t k) {
    // EndMemo moves nextFreeBlock_, so the number may go into the record only afterwards.
    if (int16_t rc = EndMemo(); rc) return rc;
    return ImpFormatLong(record_.data() + fields_[k].start, nextFreeBlock_, kDbtMemoFieldDigits);
}

int16_t CDbfFile::WriteMemoBytes(const char* data, uint32_t length) {
    if (length == 0) return IMPEXP_OK;
    if (!dbt_.WriteAll(data, static_cast<long>(length))) return IMPEXP_FILE_ERROR;
    memoBytes_ += static_cast<int32_t>(length);
    return IMPEXP_OK;
}

int16_t CDbfFile::ReadMemo(size_t k, char* buffer, uint16_t size, uint16_t* length, int16_t* nullFlag) {
    const Field& f = fields_[k];
    if (!memoActive_) {
        const char* field = record_.data() + f.start;
        if (IsAllBlank(field, static_cast<size_t>(f.length))) {
            *nullFlag = 1;
            return IMPEXP_OK;
        }
        int32_t block = 0;
        if (ImpParseLong(field, static_cast<int16_t>(f.length), &block)) return IMPEXP_FILE_ERROR;
        if (block < 0 || block >= nextFreeBlock_) return IMPEXP_FILE_ERROR;
        if (block == 0) {
            *nullFlag = 1;
            return IMPEXP_OK;
        }
        if (dbt_.Seek(static_cast<long>(block) * kDbtBlockSize, 0) < 0) return IMPEXP_FILE_ERROR;
        memoActive_ = true;
        memoDone_ = false;
    }
    if (memoDone_) return IMPEXP_OK;
    long got = dbt_.Read(buffer, size);
    if (got <= 0) return IMPEXP_FILE_ERROR;
    // Bytes after the Ctrl-Z are dropped. A 500-byte memo read 200 at a time gives 200, 200 and
    // 100.
    const void* end = std::memchr(buffer, kCtrlZ, static_cast<size_t>(got));
    if (end) {
        got = static_cast<const char*>(end) - buffer;
        memoDone_ = true;
    }
    fieldOffset_ += static_cast<int32_t>(got);
    *length = static_cast<uint16_t>(got);
    return IMPEXP_OK;
}

}  // namespace kvutl::impexp

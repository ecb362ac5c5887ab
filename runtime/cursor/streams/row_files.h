// The temporary row files of a cursor ("dat" row blobs, "idx" 24-byte entries)
// with the in-memory table of deleted ranges, and the variant a view keeps (its
// own index into the source cursor's data file, and a "VwD" delta file for the
// view's own columns). Both files are little-endian, written field by field;
// appends are held in memory per file handle and written in large blocks.
#pragma once

#include <cstdint>

class CRecordObject;

inline constexpr int kIndexEntrySize = 24;
inline constexpr int kBlobHeaderSize = 28;
inline constexpr int kColumnWorkMinimum = 4144;
inline constexpr int kPackedAttributesMax = 52;
inline constexpr int kMaxDeletedRanges = 999;
// Linux paths are longer than the 256 and 148 bytes Windows kept: every name
// takes what the platform's temporary-file naming may write.
inline constexpr int kRowFileNameSize = 260;
inline constexpr int kDeltaFileNameSize = kRowFileNameSize;

// Index entry fields.
inline constexpr int kEntryRow = 0, kEntryFlags = 4, kEntryBlobOffset = 8, kEntryBlobLength = 12, kEntryParent = 14,
                     kEntryDeltaLength = 18, kEntryDeltaOffset = 20;

// Which files an operation touches.
inline constexpr int16_t kRowFileData = 1, kRowFileIndex = 2, kRowFileBoth = 3;

// Column-area flag bits that mark the attribute fields stored with a column.
inline constexpr uint32_t kAreaNull = 0x01;
inline constexpr uint32_t kAreaField2 = 0x10000, kAreaField3 = 0x20000, kAreaField9 = 0x40000, kAreaField10 = 0x80000,
                          kAreaFields456 = 0x200000, kAreaField7 = 0x400000, kAreaField8 = 0x800000;

enum RowFileError : int16_t {
    kErrRowDataOpen = -13901,
    kErrRowIndexOpen = -13902,
    kErrRowIndexSeekRead = -13907,
    kErrRowIndexRead = -13908,
    kErrRowDataSeekRead = -13909,
    kErrRowDataRead = -13910,
    kErrRowIndexSeekEnd = -13911,
    kErrRowDataSeekWrite = -13912,
    kErrRowDataWrite = -13913,
    kErrRowIndexSeekWrite = -13914,
    kErrRowIndexWrite = -13915,
    kErrRowEntrySeek = -13916,
    kErrRowEntryWrite = -13917,
    kErrRowEntryWriteGiven = -13918,
    kErrRowRangesFull = -13919,
    kErrDeltaOpen = -13920,
    kErrDeltaSeekRead = -13921,
    kErrDeltaRead = -13922,
    kErrDeltaSeekWrite = -13923,
    kErrDeltaWrite = -13924,
    kErrViewIndexSeek = -13925,
    kErrViewIndexWrite = -13926,
};

// Fills `name` (kRowFileNameSize bytes) with a new unique temporary file name
// made from `prefix`; the platform's result (0 on failure).
uint16_t MakeTempFileName(const char* prefix, char* name);

class CTempCursorFile {
public:
    CTempCursorFile();
    virtual ~CTempCursorFile();
    CTempCursorFile(const CTempCursorFile&) = delete;
    CTempCursorFile& operator=(const CTempCursorFile&) = delete;

    virtual int16_t Open(CRecordObject* ownerCursor, int16_t dataHandle, int16_t indexHandle);
    virtual int16_t Close(int16_t which);
    virtual int16_t ReadRecord(int32_t row, uint8_t* record);
    virtual int16_t WriteRecord(int32_t row, uint8_t* record);
    virtual int16_t ColumnIO(int32_t row, int16_t column, uint8_t* area, char* value, int16_t write, int16_t maximum);
    virtual int16_t ReadEntry(int32_t row, uint8_t* buffer, int16_t parts);
    virtual int16_t WriteEntry(int32_t row, const uint8_t* buffer, uint16_t length, int16_t parts);
    virtual int16_t UnpackRecord(const uint8_t* blob, uint8_t* record);
    virtual int16_t UnpackColumn(int16_t column, const uint8_t* packed, uint8_t* area, char* value, int16_t maximum);
    virtual uint16_t PackRecord(const uint8_t* record, uint8_t* blob);
    virtual uint16_t PackColumn(int16_t column, const uint8_t* area, const char* value, uint8_t* destination,
                                int16_t mode);

    int32_t MapRecordNumber(int32_t logical) const;
    int32_t UnmapRecordNumber(int32_t physical) const;
    int16_t MarkRecordDeleted(int32_t physical);
    int16_t RowHeaderIO(int32_t row, uint8_t* record, int16_t write);
    void TakeOverFiles(int16_t which, CTempCursorFile* source);
    void ForgetFiles(int16_t which);
    // Puts what is still held in memory for the data and index files into the
    // files (reads through these objects see it either way), making a file
    // that was only reserved so far.
    virtual int16_t FlushFiles();
    // The same when either file is on disk already: the rows of a cursor that
    // outgrew memory are then whole there; files still wholly in memory stay so.
    int16_t FlushFilesOnDisk();
    // Whether every file this object holds is on disk (a new file is made when
    // the first bytes have to reach it).
    bool FilesMade() const;

    int16_t dataFile = -1;
    int16_t indexFile = -1;
    char dataName[kRowFileNameSize] = "";
    char indexName[kRowFileNameSize] = "";
    uint8_t entry[kIndexEntrySize] = {};
    uint8_t* recordWork = nullptr;
    uint8_t* columnWork = nullptr;
    CRecordObject* ownerCursor = nullptr;
    uint16_t recordWorkLength = 0;
    uint16_t columnWorkLength = 0;
    int32_t rowCount = -1;
    uint32_t ownership = 0;
    int32_t rangeStart[kMaxDeletedRanges + 1] = {};
    int32_t rangeCount[kMaxDeletedRanges + 1] = {};
    int16_t ranges = 0;

protected:
    bool RowFilesOpen() const { return dataFile >= 0 && indexFile >= 0; }
    void ReleaseWorkBuffers();
    int16_t AllocateWorkBuffers();
    // Packing by an explicit storage kind (the SQL type that decides the
    // binary integer forms).
    static uint16_t PackByKind(int16_t kind, const uint8_t* area, const char* value, uint8_t* destination,
                               int16_t mode);
    static uint16_t UnpackByKind(int16_t kind, const uint8_t* packed, uint8_t* area, char* value, int32_t maximum);
    static uint16_t AttributeLength(uint32_t flags);
    void HeaderToBlob(const uint8_t* record, uint8_t* blob);
    void BlobToHeader(const uint8_t* blob, uint8_t* record);
    int16_t StorageKind(int16_t column) const;
    uint16_t ValueRoom(int16_t column) const;
};

// What a view's row file needs of its view.
class RowFileView {
public:
    virtual ~RowFileView() = default;
    virtual CRecordObject* SourceCursor() = 0;
    virtual CRecordObject* ViewRecord() = 0;
    virtual int16_t OwnColumnCount() = 0;
    // The source column a view column shows, 0 for one of the view's own.
    virtual int16_t SourceColumnOf(int16_t viewColumn) = 0;
    // The view's copy of the source row's index entry (24 bytes).
    virtual const uint8_t* SourceEntry() = 0;
};

class CTempViewFile : public CTempCursorFile {
public:
    CTempViewFile();
    ~CTempViewFile() override;

    int16_t OpenView(RowFileView* view, int16_t dataHandle, int16_t indexHandle);
    int16_t Open(CRecordObject* ownerCursor, int16_t dataHandle, int16_t indexHandle) override;
    int16_t Close(int16_t which) override;
    int16_t ReadRecord(int32_t row, uint8_t* record) override;
    int16_t WriteRecord(int32_t row, uint8_t* record) override;
    // The delta file as well.
    int16_t FlushFiles() override;
    virtual int16_t UnpackViewRecord(const uint8_t* blob, uint8_t* record, int16_t delta);
    virtual uint16_t PackViewRecord(const uint8_t* record, uint8_t* blob, int16_t delta);

    int16_t deltaFile = -1;
    char deltaName[kDeltaFileNameSize] = "";
    RowFileView* ownerView = nullptr;
    uint8_t* deltaBuffer = nullptr;
};

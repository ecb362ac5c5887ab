// The class tree behind the import/export handles: the format-file base with
// its column descriptions and buffered file layer, the two text formats, the
// dBASE table and the Lotus worksheet. Internal to KVUTL30.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "kvutl/impexp.h"
#include "win/kernel.h"

namespace kvutl::impexp {

constexpr char kCtrlZ = 26;  // end-of-file mark of text files, end of a memo
constexpr char kCR = 13;
constexpr char kLF = 10;

bool IsNumericSqlType(int16_t type);
// Whether `count` bytes at `p` are all blanks (true for 0 bytes).
bool IsAllBlank(const char* p, size_t count);
// The BIT letter of a value: "T" for a text starting with T, t or 1, else "F".
char BitLetter(const char* data, size_t length);
// YYYYMMDD at `src` as YYYY-MM-DD (10 bytes) at `dst`.
void ExpandDate(char* dst, const char* src);
// YYYY-MM-DD at `src` as YYYYMMDD (8 bytes) at `dst`.
void CompactDate(char* dst, const char* src);
// File names on a case-sensitive file system (impexp_names.cpp).
// `name` with the forced extension `ext` (none: unchanged): a name whose
// extension is `ext` in any case keeps it; any other extension is replaced,
// and a name without one gets `ext` appended.
std::string ForcedName(const char* name, const char* ext);
// Stores ForcedName into `out`; 30003 for a null name or one longer than
// kImpMaxFileName characters.
int16_t MakeFileName(const char* name, const char* ext, char (&out)[kImpMaxFileName + 1]);
// The name of a file that belongs to `table` (a dBASE memo file): the same
// name with the extension `ext`, each letter in the case of the table's
// extension at that place (x.dbf gives x.dbt, X.DBF gives X.DBT). 30003 when
// it does not fit.
int16_t CompanionFileName(const char* table, const char* ext, char (&out)[kImpMaxFileName + 1]);
// For reading: when `path` names no file but the directory holds one that
// differs only in the case of its extension, `path` becomes that name (the
// first in byte order when there are several).
void FindExistingCase(char (&path)[kImpMaxFileName + 1]);

// A file of the platform, closed when the object goes.
class PlatformFile {
public:
    PlatformFile() = default;
    ~PlatformFile() { Close(); }
    PlatformFile(const PlatformFile&) = delete;
    PlatformFile& operator=(const PlatformFile&) = delete;

    // Opens with an OpenFile style; 0, or the platform's error code (1-255).
    int16_t Open(const char* path, UINT style);
    // 0, the platform's error code when the close fails; 0 when not open.
    int16_t Close();
    bool IsOpen() const { return handle_ != HFILE_ERROR; }
    // Bytes read (fewer at the end of the file), -1 on failure.
    long Read(void* dst, long count);
    // False when the platform wrote fewer bytes than asked.
    bool WriteAll(const void* src, long count);
    // The new position, -1 on failure.
    long Seek(long offset, int origin);

private:
    HFILE handle_ = HFILE_ERROR;
};

// The 4096-byte buffer between a format and its file: reads are served from
// it and refill it; writes gather in it. One file uses it at a time, either
// for reading or for writing.
class FileBuffer {
public:
    // Reading stops at `limit` bytes of the file when it is not negative.
    void Attach(PlatformFile* file, int64_t limit = -1);
    // Bytes delivered into dst (fewer at the end of the data).
    uint32_t Read(void* dst, uint32_t count);
    // Appends the bytes before the next `delim` to `out` and consumes the
    // delimiter; false when the data ended first (what was there is appended).
    bool ReadUntil(char delim, std::string* out);
    int Get() {
        if (pos_ == fill_ && !Refill()) return -1;
        return static_cast<uint8_t>(data_[pos_++]);
    }
    int Peek() {
        if (pos_ == fill_ && !Refill()) return -1;
        return static_cast<uint8_t>(data_[pos_]);
    }
    // Bytes of the file delivered so far.
    int64_t Consumed() const { return fileRead_ - static_cast<int64_t>(fill_ - pos_); }
    bool Failed() const { return failed_; }
    void ClearFailure() { failed_ = false; }

    bool Put(const void* src, uint32_t count);
    bool PutByte(char c) { return Put(&c, 1); }
    // Writes what is gathered; false when any write so far failed.
    bool Flush();

private:
    bool Refill();

    PlatformFile* file_ = nullptr;
    int64_t limit_ = -1;
    int64_t fileRead_ = 0;
    uint32_t pos_ = 0;   // read position
    uint32_t fill_ = 0;  // bytes held
    bool failed_ = false;
    std::array<char, kImpFileBufferSize> data_{};
};

// The base of every format: mode, file name, state word, column descriptions
// with their default texts, the current column and field offset.
class CFormatFile {
public:
    explicit CFormatFile(int16_t format) : format_(format) {}
    virtual ~CFormatFile() = default;
    CFormatFile(const CFormatFile&) = delete;
    CFormatFile& operator=(const CFormatFile&) = delete;

    virtual int16_t Open(const char* name, int16_t mode, const ImpExpOptions* options) = 0;
    virtual int16_t Close() = 0;
    virtual int16_t GetRecInfo(int16_t* columns, int32_t* records) = 0;
    virtual int16_t Fetch(int16_t* percent) = 0;
    virtual int16_t GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                            int16_t* nullFlag) = 0;
    virtual int16_t PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) = 0;
    virtual int16_t Write() = 0;
    // Date texts of the record as the file holds them; only the text formats
    // have one (others: 30003).
    virtual int16_t ConvertDateText(char* dst, const char* src, int32_t length);

    // CEXP_DESCRIBECOL.
    int16_t DeclareColumn(uint16_t column, const char* name, const char* defaultText, int16_t sqlType, int32_t width,
                          int16_t scale, int16_t nullable);
    const std::vector<ImpExpColumn>& Columns() const { return columns_; }
    int16_t Format() const { return format_; }
    uint16_t State() const { return state_; }

protected:
    // A dBASE import takes its columns from the file; nothing may be added.
    virtual bool AcceptsDeclarations() const { return true; }
    bool LayoutFixed() const { return state_ != kImpStateClosed && !(state_ & kImpStateLayoutOpen); }
    void FixLayoutState() { state_ &= static_cast<uint16_t>(~kImpStateLayoutOpen); }
    uint16_t ColumnCount() const { return static_cast<uint16_t>(columns_.size()); }
    // The default text of a column (empty when it has none).
    const std::string& DefaultText(const ImpExpColumn& column) const;
    void SetDefaultText(ImpExpColumn& column, std::string text);
    // The checks of PutData and GetData on column and reserved argument.
    int16_t CheckColumn(uint16_t column, int16_t reserved) const;
    void StartRecord() {
        currentColumn_ = 1;
        fieldOffset_ = 0;
    }
    // The opening of every GetData: state and column checks, the empty result,
    // and a column fetched anew read again from its start.
    int16_t BeginGet(uint16_t column, int16_t reserved, uint16_t* length, int16_t* nullFlag);

    // The layout of an export is fixed by its first PutData.
    virtual int16_t FixExportLayout() = 0;
    // Puts the column's value, or its default when none was put, into the
    // record and moves on to the next column.
    virtual int16_t FinishColumn(uint16_t column) = 0;
    void NextColumn(uint16_t column) {
        currentColumn_ = static_cast<uint16_t>(column + 1);
        fieldOffset_ = 0;
    }
    // Finishes the columns from the current one up to, not including, `end`.
    int16_t FinishColumnsBefore(uint32_t end);
    // Finishes the columns before `end` once per record.
    int16_t CompleteColumnsBefore(uint32_t end);
    // The completion of PutData: every column not yet finished.
    virtual int16_t CompleteRecord() { return CompleteColumnsBefore(ColumnCount() + 1u); }
    // The opening of every PutData: state, layout and column checks, a null
    // taking no bytes, the completion call, and the columns skipped over.
    // `*done` is set when the call was the completion; its result is returned.
    int16_t BeginPut(uint16_t column, const char* data, uint16_t* length, int16_t reserved, int16_t nullFlag,
                     bool* done);

    int16_t format_;
    int16_t mode_ = 0;
    char fileName_[kImpMaxFileName + 1] = {};
    uint16_t state_ = kImpStateClosed;
    uint16_t currentColumn_ = 1;
    int32_t fieldOffset_ = 0;
    int32_t recordOffset_ = 0;
    int32_t recordLength_ = 0;
    bool complete_ = false;  // export: the record was completed
    std::vector<ImpExpColumn> columns_;
    std::vector<std::string> defaults_;
    FileBuffer buffer_;
};

// What the two text formats share: the file, separator and quote, the line
// reader and the record writer, and the type mapping of the layout.
class CTextFormatFile : public CFormatFile {
public:
    using CFormatFile::CFormatFile;
    int16_t Open(const char* name, int16_t mode, const ImpExpOptions* options) override;
    int16_t Close() override;
    int16_t GetRecInfo(int16_t* columns, int32_t* records) override;
    int16_t Fetch(int16_t* percent) override;
    int16_t Write() override;
    int16_t ConvertDateText(char* dst, const char* src, int32_t length) override;

protected:
    virtual bool Delimited() const = 0;
    // Reads the next record of the file; false at the end of the data. A
    // record read but not readable as a record sets unreadable_.
    virtual bool ReadRecord() = 0;
    // Forgets the record being built.
    virtual void NewRecord() {
        record_.clear();
        complete_ = false;
        StartRecord();
    }
    int16_t FixLayout();
    int16_t FixExportLayout() override;

    PlatformFile file_;
    char separator_ = 0;
    char quote_ = 0;
    int64_t fileSize_ = 0;
    bool unreadable_ = false;
    std::string record_;  // export: the record being built
};

// Delimited text. Values holding the quote, the separator or a line break
// are quoted (quotes doubled) so that every record reads back as written.
class CCdfFile final : public CTextFormatFile {
public:
    CCdfFile() : CTextFormatFile(IMPEXP_CDF) { separator_ = ','; }
    int16_t GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                    int16_t* nullFlag) override;
    int16_t PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) override;
    int16_t GetRecInfo(int16_t* columns, int32_t* records) override;

private:
    struct Span {
        uint32_t offset;
        uint32_t length;
    };
    bool Delimited() const override { return true; }
    bool ReadRecord() override;
    void NewRecord() override {
        CTextFormatFile::NewRecord();
        value_.clear();
        valuePut_ = false;
    }
    // Which quote a field may start with: the quote character, or the double
    // quote that stands in when none is set (0: the field is never quoted).
    char FieldQuote(size_t field, bool typed) const;
    template <class Source>
    // `*unclosed` (when given) is set when the data ends inside a quoted field.
    bool ParseRecord(Source& source, bool typed, std::string* text, std::vector<Span>* fields,
                     bool* unclosed = nullptr) const;
    int16_t FinishColumn(uint16_t column) override;
    void AppendField(const ImpExpColumn& column, const std::string& value);

    std::string text_;          // import: the record's field texts, unquoted
    std::vector<Span> fields_;  // import: where each field lies in text_
    std::string value_;         // export: the current column's value so far
    bool valuePut_ = false;
};

// Fixed-width text.
class CSdfFile final : public CTextFormatFile {
public:
    CSdfFile() : CTextFormatFile(IMPEXP_SDF) {}
    int16_t GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                    int16_t* nullFlag) override;
    int16_t PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) override;
    int16_t ConvertDateText(char* dst, const char* src, int32_t length) override;

private:
    bool Delimited() const override { return false; }
    bool ReadRecord() override;
    // The last field keeps only what was put into it.
    int16_t CompleteRecord() override { return CompleteColumnsBefore(ColumnCount()); }
    void NewRecord() override {
        CTextFormatFile::NewRecord();
        fieldStart_ = 0;
        valuePut_ = false;
    }
    int16_t FinishColumn(uint16_t column) override;

    std::string line_;       // import: the current line without CR LF
    size_t fieldStart_ = 0;  // export: where the current field begins in record_
    bool valuePut_ = false;
};

// dBASE III table with its DBT memo file.
class CDbfFile final : public CFormatFile {
public:
    CDbfFile() : CFormatFile(IMPEXP_DBF) {}
    int16_t Open(const char* name, int16_t mode, const ImpExpOptions* options) override;
    int16_t Close() override;
    int16_t GetRecInfo(int16_t* columns, int32_t* records) override;
    int16_t Fetch(int16_t* percent) override;
    int16_t GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                    int16_t* nullFlag) override;
    int16_t PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) override;
    int16_t Write() override;

private:
    struct Field {
        char type;       // C D L M N
        int32_t start;   // offset in the record
        int32_t length;  // bytes in the record
    };
    bool AcceptsDeclarations() const override { return mode_ != kImpModeImport; }
    int16_t ReadHeader();
    int16_t OpenMemoForRead();
    int16_t WriteHeader();
    int16_t FixExportLayout() override { return headerWritten_ ? int16_t{IMPEXP_OK} : WriteHeader(); }
    int16_t FinishColumn(uint16_t column) override;
    int16_t PutValue(size_t k, const char* data, uint32_t length);
    int16_t BeginMemo(size_t k);
    int16_t EndMemo();
    int16_t WriteMemoBytes(const char* data, uint32_t length);
    int16_t ReadMemo(size_t k, char* buffer, uint16_t size, uint16_t* length, int16_t* nullFlag);
    void BuildHeaderBytes(uint8_t (&out)[32]) const;

    PlatformFile dbf_;
    PlatformFile dbt_;
    uint8_t version_ = 3;
    uint8_t date_[3] = {};
    int32_t headerRecords_ = 0;
    uint16_t headerLength_ = 0;
    std::vector<Field> fields_;
    std::vector<char> record_;
    int32_t records_ = 0;    // read or written
    int32_t memoBytes_ = 0;  // of the memo being written
    int32_t nextFreeBlock_ = 0;
    bool headerWritten_ = false;
    bool valuePut_ = false;
    bool memoActive_ = false;  // import: the current memo field was positioned
    bool memoDone_ = false;    // import: its end was reached
};

// Lotus 1-2-3 worksheet (export only; an import reports the end at once).
class CWk1File final : public CFormatFile {
public:
    CWk1File() : CFormatFile(IMPEXP_WK1) {}
    int16_t Open(const char* name, int16_t mode, const ImpExpOptions* options) override;
    int16_t Close() override;
    int16_t GetRecInfo(int16_t* columns, int32_t* records) override;
    int16_t Fetch(int16_t* percent) override;
    int16_t GetData(uint16_t column, char* buffer, uint16_t size, uint16_t* length, int16_t reserved,
                    int16_t* nullFlag) override;
    int16_t PutData(uint16_t column, const char* data, uint16_t length, int16_t reserved, int16_t nullFlag) override;
    int16_t Write() override;

private:
    enum class CellKind { None, Label, Number };
    int16_t WriteHeader();
    int16_t FixExportLayout() override { return headerWritten_ ? int16_t{IMPEXP_OK} : WriteHeader(); }
    int16_t FinishColumn(uint16_t column) override;
    int16_t DefaultCell(uint16_t column);
    void AppendLabel(uint16_t column, const std::string& text);
    void AppendNumber(uint16_t column, uint8_t format, double value);

    PlatformFile file_;
    uint32_t row_ = 0;
    std::string rowCells_;
    bool headerWritten_ = false;
    CellKind cellKind_ = CellKind::None;  // the cell of the current column
    std::string cellText_;
    double cellNumber_ = 0;
    uint8_t cellFormat_ = 0;
};

// The handle table.
int16_t ImpExpCreateHandle(int16_t format, ImpExpHandle* slot, CFormatFile** file);
int16_t ImpExpGetHandle(ImpExpHandle handle, CFormatFile** file);
int16_t ImpExpFreeHandle(ImpExpHandle handle);

// WK1 day serial of the YYYY-MM-DD text at `text` (10 characters); 30007 for
// a month outside 1 to 12.
int16_t Wk1Serial(const char* text, int32_t* serial);
// Calendar year of a DBF header year byte.
int DbfYear(uint8_t stored);

}  // namespace kvutl::impexp

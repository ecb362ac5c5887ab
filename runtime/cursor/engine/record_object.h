// CRecordObject, the base of every run-time object that owns columns and a
// record buffer (data streams, visual controls, memory-variable tables): the
// column array, the three binding ports per column, the list partner and the
// virtual operations through which a stream and a control exchange values.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <vector>

#include "kvcommon/textbuf.h"
#include "lex_scanner.h"
#include "rt_object.h"

class CColumn;

inline constexpr int16_t kPortInOut = 0;
inline constexpr int16_t kPortIn = 1;
inline constexpr int16_t kPortOut = 2;
inline constexpr int kPortCount = 3;

// Port masks: bit k admits an object of kind code k.
inline constexpr uint32_t kPortMaskStreams = 0x000000FF;
inline constexpr int16_t kKindCodeLimit = 32;  // kinds 32 and above never bind

inline constexpr uint16_t kColumnAreaBare = 66;
inline constexpr uint16_t kColumnAreaStream = 48;

// Row modes of a bound list partner.
inline constexpr int16_t kRowModeNone = 0;
inline constexpr int16_t kRowModeSingle = 1;
inline constexpr int16_t kRowModeList = 2;

inline constexpr int16_t kErrCannotBind = -12220;      // "The two objects cannot be bound together"
inline constexpr int16_t kErrPortBound = -12221;       // "One of the ports is already bound"
inline constexpr int16_t kErrInternalBind = -12224;    // "Internal bind error"
inline constexpr int16_t kErrAttrSeparator = -12116;   // "Column Attributes must be separated by comma"
inline constexpr int16_t kErrRecordTooLarge = -10119;  // "Record buffer exceeded 32K bytes"
inline constexpr int16_t kErrNoMemory = -10100;

class CRecordObject : public CRtObject {
public:
    CRecordObject();
    ~CRecordObject() override;

    virtual int16_t GetPortNumber(const char* port);
    virtual int16_t GetColumnCount();
    virtual int16_t GetPortRowMode(int16_t column);
    virtual int16_t ShowColumn(CColumn* column);
    virtual int16_t ReadColumn(CColumn* column);
    virtual int16_t Trigger(int16_t value1, int16_t value2, int16_t code);
    virtual int16_t GetDefaultPort();
    virtual int16_t OnBind(CColumn* own, CColumn* partner);
    virtual int16_t OnUnbind(CColumn* own, int16_t port);
    virtual CColumn* GetColumn(int16_t number);
    virtual int16_t SetCurrentRow(int32_t record);
    virtual int16_t SetMaskEditMode(int16_t mode);

    // 1-based column number from a name or number text, or -1.
    int16_t ColumnNumberFromName(const char* text);
    // Binds port `portA` of column `a` (owned by `ownerA`) with port `portB` of `b`.
    static int16_t BindInOut(CColumn* a, CColumn* b, int16_t portA, int16_t portB, CRecordObject* ownerA);
    static int16_t UnbindPort(CColumn* column, int16_t port, CRecordObject* ownerOfColumn);
    // Applies a comma-separated list of quoted attribute texts from column `first` on.
    int16_t SetColumnAttributes(const char* list, int16_t first);
    // The shared halves of Destroy and Dump.
    void Cleanup();
    void DumpRecordObject(std::ostream* stream, int16_t mode, const char* title);

    // Allocates both record buffers of `size` bytes, zeroed. 0 or -10100.
    int16_t AllocateRecordBuffers(uint16_t size);
    // Appends a column (the object takes it over) and gives its number.
    int16_t AddColumn(CColumn* column);
    // Lays the columns out in the record buffers (key columns first, each value
    // behind its column area) and allocates both buffers. 0, -10119 when the
    // record would pass 32767 bytes, or -10100.
    int16_t LayoutRecord();

    uint8_t* recordBuffer = nullptr;
    uint8_t* workRecordBuffer = nullptr;
    uint16_t recordSize = 0;
    int16_t kindCode = 0;
    int16_t deferredError = 0;
    uint32_t stateWord = 0;
    uint32_t portMasks[kPortCount] = {0, kPortMaskStreams, kPortMaskStreams};
    int16_t columnCount = 0;
    int16_t rowMode = 0;
    int16_t bindCount = 0;
    TextBuf statement;
    uint32_t accessMode = 0;
    std::vector<CColumn*> columns;
    LexScanner scanner;
    CRecordObject* listPartner = nullptr;
    uint16_t columnAreaSize = kColumnAreaBare;
    // Set by the design-time editors when they changed the object's binding or
    // its columns; the writers of the property texts clear it.
    bool designChanged = false;
};

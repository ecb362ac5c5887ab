// The manager's data-object layer: each data object pairs an object of the
// program's property set with the run-time state behind it and turns the
// store's events into calls of virtual handlers. Also the process-wide
// run-time context and the twips conversions of the layout rectangles.
#pragma once

#include <cstdint>
#include <string>

#include "kv/events.h"
#include "kv/handles.h"
#include "kvprs/prs.h"
#include "win/windef.h"

namespace narvel {

// The layer's own failure codes; every other negative value is the
// run-time's or the store's.
inline constexpr int16_t kErrNoObject = -110;
inline constexpr int16_t kErrAlreadyOpen = -120;
inline constexpr int16_t kErrMissing = -130;
inline constexpr int16_t kErrWindowPresent = -140;

// Registration values of the event handlers.
inline constexpr int32_t kRegApplication = 0x2400;
inline constexpr int32_t kRegForm = 0x3C00;
inline constexpr int32_t kRegDataStream = 0x5800;

// Events of the store that the base class answers.
inline constexpr int16_t kEventWindowCreated = 7011;
inline constexpr int16_t kEventWindowDestroyed = 7012;
inline constexpr int16_t kEventAttached = 7060;
inline constexpr int16_t kEventDetached = 7061;

class CRuntimeContext {
public:
    virtual ~CRuntimeContext() = default;
    // The screen's pixels per logical inch.
    virtual void Refresh();
    int16_t connectCount = 0;
    RtHandle application = -1;
    int32_t version = -1;
    int16_t pixelsX = 96, pixelsY = 96;
};
CRuntimeContext& RuntimeContext();

RtHandle GetRuntimeAppHandle();
int32_t GetRuntimeVersion();

// A layout rectangle of the property set: {x, y, width, height} in twips.
struct TwipsRect {
    int32_t x, y, width, height;
};
struct TwipsPoint {
    int32_t x, y;
};
struct PixelPoint {
    int16_t x, y;
};
void TwipsToPixels(const TwipsPoint& twips, PixelPoint* pixels);
void PixelsToTwips(const PixelPoint& pixels, TwipsPoint* twips);
void TwipsRectToPixels(const TwipsRect& layout, RECT* rect);
void PixelsRectToTwips(const RECT& rect, TwipsRect* layout);

class CDataObject {
public:
    CDataObject() = default;
    virtual ~CDataObject();
    CDataObject(const CDataObject&) = delete;
    CDataObject& operator=(const CDataObject&) = delete;
    virtual void OnEvent(int16_t event, int32_t registration, KVGENEVENT* record);
    virtual void OnCreateWindow() {}
    virtual void OnDestroyWindow() {}

    int16_t SetProperty(const char* name, const char* value, bool binary = false);
    static int16_t SetObjectProperty(PrsObPtr object, const char* name, const void* value, bool binary);
    int16_t GetProperty(const char* name, std::string* out);
    static int16_t GetObjectProperty(PrsObPtr object, const char* name, void* buffer, int16_t size);
    int16_t GetRawProperty(const char* name, void* buffer, int16_t size);
    int16_t SetEventHandler(PrsEventHandler procedure, void* user, int32_t value);
    static int32_t EventProc(int16_t event, void* user, int32_t registration, KVGENEVENT* record);

    std::string name = "ZUB";
    PrsObPtr object = nullptr;
    void* valueBlock = nullptr;
    int32_t owner = 0;
    intptr_t reference = 0;
    uint32_t flags = 0;
    RtHandle runtimeHandle = 0;
};

inline constexpr uint32_t kFlagWindow = 1, kFlagAttached = 2, kFlagLocated = 4;

class CDatabaseObject : public CDataObject {
public:
    CDatabaseObject() { name = "ZUBDatabase"; }
    int16_t Attach(const char* dbName, const char* connect, uint16_t window);
    int16_t Attach(const char* dbName, const char* connect, std::string* completed, uint16_t window);
    int16_t AttachFull(const char* dbName, const char* connect, const char* user, const char* password, int16_t mode,
                       std::string* completed, uint16_t window);
    bool IsAttached() const { return attached != 0; }
    int16_t AttachConnection(const char* dbName);
    int16_t DetachConnection();
    int16_t Detach();
    int16_t SetDbMode(uint32_t mode);
    int16_t SetAutoCommit(bool on);
    int16_t SetIsolationLevel(int16_t level);
    int16_t SetModeBits(int16_t bits);
    uint32_t GetDbInfo();
    int16_t SetDateFormat(const char* display, const char* driver);
    int16_t SetDisplayDateFormat(int16_t code, const char* separator);
    int16_t SetDriverDateFormat(int16_t code, const char* separator);
    int16_t GetHandle(intptr_t* out) const;
    const std::string& GetName() const { return databaseName; }
    int16_t CommitWork();
    int16_t RollbackWork();

    std::string databaseName;
    std::string connectString;
    int16_t mode = 0;
    int16_t attached = 0;
    int16_t borrowed = 1;
    intptr_t connection = 0;
    std::string displayDateFormat;
    std::string driverDateFormat;
};

// The date format of a format code: the display form, or the driver's.
std::string DateFormatOfCode(int16_t code, const char* separator, bool driver);

class CAppObject : public CDataObject {
public:
    CAppObject() { name = "ZUBApp"; }
    ~CAppObject() override;
    int16_t Connect();
    int16_t Disconnect();
    int16_t Create(const char* handleName, uint16_t window1, uint16_t window2);
    int16_t CreateFromFile(const char* fileName, uint16_t window1, uint16_t window2);
    int16_t Close();
    // Runs the form `formName` of the folder inside `parent` with the load
    // flags, then lets the embedded database take over the folder's
    // "ConnectionName". -110 without a property set, the store's code when
    // the form does not run, else the result of reading the property.
    int16_t Go(uint16_t parent, const char* formName, int16_t word, uint32_t flags);
    CDatabaseObject* GetDatabase() { return database.IsAttached() ? &database : nullptr; }
    HPRS Handle() const { return static_cast<HPRS>(reference); }

    CDatabaseObject database;

private:
    int16_t CreateWorker(const char* handleName, const char* fileName, uint16_t window1, uint16_t window2);
};

// Free functions over the run-time application.
int16_t CheckRuntimeVersion();
int16_t SetAppMode(int16_t mode);
inline int16_t GetAppMode() { return 1; }

}  // namespace narvel

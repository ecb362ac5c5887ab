// The manager's data objects over KVLIB30 and KVPRS30.
#include "data_objects.h"

#include <cmath>
#include <cstring>

#include "kvlib/app.h"
#include "kvlib/database.h"
#include "kvlib/memory.h"
#include "win/gdi.h"
#include "win/user.h"

namespace narvel {

// Without a screen device context the previous resolution stays, which is 96 by 96 until a first
// success.
void CRuntimeContext::Refresh() {
    HDC dc = GetDC(0);
    if (!dc) return;
    pixelsX = static_cast<int16_t>(GetDeviceCaps(dc, LOGPIXELSX));
    pixelsY = static_cast<int16_t>(GetDeviceCaps(dc, LOGPIXELSY));
    ReleaseDC(0, dc);
}

// One context serves the whole process and is built on first use, so the connection count and the
// application handle are shared by all data objects.
CRuntimeContext& RuntimeContext() {
    static CRuntimeContext context;
    return context;
}

RtHandle GetRuntimeAppHandle() { return RuntimeContext().application; }
int32_t GetRuntimeVersion() { return RuntimeContext().version; }

namespace {

int16_t ToPixels(int32_t twips, int resolution) {
    double v = static_cast<double>(twips) * resolution / 1440.0;
    return static_cast<int16_t>(std::trunc(twips > 0 ? v + 0.5 : v - 0.5));
}

// The product is formed in 64 bits so that it cannot overflow, and the division truncates. A
// resolution of 0 gives 0. The way back is not exact: 100 twips become 7 pixels, which are 105
// twips.
int32_t ToTwips(int pixels, int resolution) {
    return resolution ? static_cast<int32_t>(static_cast<int64_t>(pixels) * 1440 / resolution) : 0;
}

}  // namespace

void TwipsToPixels(const TwipsPoint& twips, PixelPoint* pixels) {
    const CRuntimeContext& c = RuntimeContext();
    pixels->x = ToPixels(twips.x, c.pixelsX);
    pixels->y = ToPixels(twips.y, c.pixelsY);
}

void PixelsToTwips(const PixelPoint& pixels, TwipsPoint* twips) {
    const CRuntimeContext& c = RuntimeContext();
    twips->x = ToTwips(pixels.x, c.pixelsX);
    twips->y = ToTwips(pixels.y, c.pixelsY);
}

// Position and size are rounded separately, so equal widths stay equal wherever the rectangle
// lies. At 96 pixels per inch, x 100 and width 100 give 7 and 7, hence a right edge of 14, where
// converting the edge at 200 twips would give 13.
void TwipsRectToPixels(const TwipsRect& layout, RECT* rect) {
    PixelPoint origin, size;
    TwipsToPixels({layout.x, layout.y}, &origin);
    TwipsToPixels({layout.width, layout.height}, &size);
    rect->left = origin.x;
    rect->top = origin.y;
    rect->right = origin.x + size.x;
    rect->bottom = origin.y + size.y;
}

// Here both corners are converted and the size is their difference, because RECT holds edges while
// the layout holds a width and height.
void PixelsRectToTwips(const RECT& rect, TwipsRect* layout) {
    TwipsPoint origin, corner;
    PixelsToTwips({static_cast<int16_t>(rect.left), static_cast<int16_t>(rect.top)}, &origin);
    PixelsToTwips({static_cast<int16_t>(rect.right), static_cast<int16_t>(rect.bottom)}, &corner);
    *layout = {origin.x, origin.y, corner.x - origin.x, corner.y - origin.y};
}

// ---------------------------------------------------------------- CDataObject

CDataObject::~CDataObject() {
    if (valueBlock) KVFREEMEMORY(&valueBlock, 0);
    // The handler was registered with a pointer to this object, so it is removed before the object
    // goes; a later event would otherwise reach freed memory.
    if (object) PRSSETEVENTHANDLER(object, nullptr, nullptr, 0);
}

// The window flag is set before OnCreateWindow and cleared after OnDestroyWindow, so both handlers
// run with kFlagWindow on. An override that does not call this base version loses the flags and
// runtimeHandle.
void CDataObject::OnEvent(int16_t event, int32_t, KVGENEVENT* record) {
    switch (event) {
    case kEventWindowCreated:
        flags |= kFlagWindow;
        OnCreateWindow();
        break;
    case kEventWindowDestroyed:
        OnDestroyWindow();
        flags &= ~kFlagWindow;
        break;
    case kEventAttached:
        // An attach event without a handle still sets the flag but keeps the earlier
        // runtimeHandle.
        if (record && record->handle) runtimeHandle = *record->handle;
        flags |= kFlagAttached;
        break;
    case kEventDetached:
        runtimeHandle = 0;
        flags &= ~kFlagAttached;
        break;
    default:
        break;
    }
}

int16_t CDataObject::SetProperty(const char* prop, const char* value, bool binary) {
    return SetObjectProperty(object, prop, value, binary);
}

int16_t CDataObject::SetObjectProperty(PrsObPtr target, const char* prop, const void* value, bool binary) {
    if (!target) return kErrNoObject;
    return PRSSETPROPERTY(target, 0, 0, prop, binary ? 0 : 2, value);
}

// The store hands back the text in a memory block, which is copied to `out` and then held until
// the next call, the destructor or the final Disconnect releases it. Freeing the old one first
// keeps at most one block per object. `out` is empty after a failure.
int16_t CDataObject::GetProperty(const char* prop, std::string* out) {
    out->clear();
    if (!object) return kErrNoObject;
    if (valueBlock) KVFREEMEMORY(&valueBlock, 0);
    int16_t rc = PRSGETPROPERTY(object, 0, 0, prop, 2, &valueBlock, 4);
    if (rc >= 0 && valueBlock) *out = static_cast<const char*>(valueBlock);
    return rc;
}

// Unlike GetProperty, this has the store write into the caller's own buffer, so no block has to be
// freed.
int16_t CDataObject::GetObjectProperty(PrsObPtr target, const char* prop, void* buffer, int16_t size) {
    if (!target) return kErrNoObject;
    return PRSGETPROPERTY(target, 0, 0, prop, 0, buffer, size);
}

int16_t CDataObject::GetRawProperty(const char* prop, void* buffer, int16_t size) {
    return GetObjectProperty(object, prop, buffer, size);
}

int16_t CDataObject::SetEventHandler(PrsEventHandler procedure, void* user, int32_t value) {
    // A missing object gives 0 here, not kErrNoObject as in the property calls, so the result does
    // not show whether a handler was registered.
    if (!object) return 0;
    return PRSSETEVENTHANDLER(object, reinterpret_cast<void*>(procedure), user, value);
}

// The store knows only a plain function, so this turns the registered user pointer back into an
// object and calls its virtual OnEvent. That pointer must therefore be a CDataObject; null is
// ignored.
int32_t CDataObject::EventProc(int16_t event, void* user, int32_t registration, KVGENEVENT* record) {
    if (user) static_cast<CDataObject*>(user)->OnEvent(event, registration, record);
    return 0;
}

// ---------------------------------------------------------------- CDatabaseObject

int16_t CDatabaseObject::Attach(const char* dbName, const char* connect, uint16_t window) {
    DbOdbcHandle hdbc = nullptr;
    int16_t rc =
        KVATTACHDATABASE(GetRuntimeAppHandle(), dbName, connect, nullptr, nullptr, 4, nullptr, 0, &hdbc, window);
    // The fields change only after success, so a failed attach leaves the object describing
    // whatever it held before.
    if (rc >= 0) {
        databaseName = dbName ? dbName : "";
        connectString = connect ? connect : "";
        connection = reinterpret_cast<intptr_t>(hdbc);
        attached = 1;
    }
    return rc;
}

int16_t CDatabaseObject::Attach(const char* dbName, const char* connect, std::string* completed, uint16_t window) {
    return AttachFull(dbName, connect, nullptr, nullptr, 4, completed, window);
}

int16_t CDatabaseObject::AttachFull(const char* dbName, const char* connect, const char* user, const char* password,
                                    int16_t attachMode, std::string* completed, uint16_t window) {
    char buffer[256] = {};
    DbOdbcHandle hdbc = nullptr;
    int16_t rc = KVATTACHDATABASE(GetRuntimeAppHandle(), dbName, connect, user, password, attachMode, buffer,
                                  sizeof buffer, &hdbc, window);
    // The completed string is handed over even when the attach fails. The buffer starts zeroed, so
    // the string is empty if nothing was written, and it has room for 255 characters.
    if (completed) *completed = buffer;
    if (rc >= 0) {
        databaseName = dbName ? dbName : "";
        connectString = connect ? connect : "";
        connection = reinterpret_cast<intptr_t>(hdbc);
        mode = attachMode;
        attached = 1;
    }
    return rc;
}

// This takes the handle of a database already known to the run-time under that name, without
// opening anything. `borrowed` records it, so that DetachConnection can let go of it again.
int16_t CDatabaseObject::AttachConnection(const char* dbName) {
    intptr_t value = 0;
    int16_t rc = KVGETHANDLE(GetRuntimeAppHandle(), dbName, &value, kDbHandleConnection);
    if (rc >= 0) {
        databaseName = dbName ? dbName : "";
        connection = value;
        attached = 1;
        borrowed = 1;
    }
    return rc;
}

// Only this object's fields are reset; the run-time is not called, so the connection itself stays
// open. Success is 1 here, not 0.
int16_t CDatabaseObject::DetachConnection() {
    if (!borrowed) return -1;
    attached = 0;
    databaseName.clear();
    borrowed = 0;
    connection = 0;
    return 1;
}

int16_t CDatabaseObject::Detach() {
    if (!attached) return -1;
    int16_t rc = KVDETACHDATABASE(GetRuntimeAppHandle(), databaseName.c_str());
    // When the run-time refuses, the name and connection are kept, so Detach can be called again.
    if (rc >= 0) {
        attached = 0;
        databaseName.clear();
        connectString.clear();
        connection = 0;
    }
    return rc;
}

int16_t CDatabaseObject::SetDbMode(uint32_t dbMode) {
    return KVSETDBMODE(GetRuntimeAppHandle(), databaseName.c_str(), dbMode);
}

int16_t CDatabaseObject::SetAutoCommit(bool on) { return SetDbMode(on ? 0xC0 : 0x80); }

// The 16-bit result is sign-extended before it becomes unsigned: level 2 gives 0x22, but a level
// with its top bit set, such as 0x8000, gives 0xFFFF8020.
int16_t CDatabaseObject::SetIsolationLevel(int16_t level) {
    return SetDbMode(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(level | 0x20))));
}

// The widening is the same as in SetIsolationLevel: bits 1 give 0x801.
int16_t CDatabaseObject::SetModeBits(int16_t bits) {
    return SetDbMode(static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(bits | 0x800))));
}

// The return code is dropped, so a caller sees 0 when the query fails without writing a value.
uint32_t CDatabaseObject::GetDbInfo() {
    intptr_t value = 0;
    KVGETHANDLE(GetRuntimeAppHandle(), databaseName.c_str(), &value, kDbHandleCapabilities);
    return static_cast<uint32_t>(value);
}

int16_t CDatabaseObject::SetDateFormat(const char* display, const char* driver) {
    return KVSETDATEFORMAT(GetRuntimeAppHandle(), databaseName.c_str(), display, driver);
}

// The separator goes between the three parts: code 2 with "/" gives "%m/%d/%Y", and with null
// "%m%d%Y". Code 8 ignores it. `driver` matters only for code 9, which is empty for display.
// Unknown codes give an empty format.
std::string DateFormatOfCode(int16_t code, const char* separator, bool driver) {
    std::string sep = separator ? separator : "";
    auto three = [&](const char* a, const char* b, const char* c) { return std::string(a) + sep + b + sep + c; };
    switch (code) {
    case 1:
        return three("%m", "%d", "%y");
    case 2:
        return three("%m", "%d", "%Y");
    case 3:
        return three("%d", "%m", "%y");
    case 4:
        return three("%d", "%m", "%Y");
    case 5:
        return three("%d", "%b", "%y");
    case 6:
        return three("%d", "%b", "%Y");
    case 7:
        return three("%Y", "%m", "%d");
    case 8:
        return "%Y-%m-%d";
    case 9:
        return driver ? "%Y-%m-%d" : "";
    default:
        return "";
    }
}

int16_t CDatabaseObject::SetDisplayDateFormat(int16_t code, const char* separator) {
    std::string format = DateFormatOfCode(code, separator, false);
    int16_t rc = SetDateFormat(format.c_str(), nullptr);
    // The format is remembered only once the run-time has accepted it, so the field matches the
    // last successful call.
    if (rc >= 0) displayDateFormat = format;
    return rc;
}

int16_t CDatabaseObject::SetDriverDateFormat(int16_t code, const char* separator) {
    std::string format = DateFormatOfCode(code, separator, true);
    int16_t rc = SetDateFormat(nullptr, format.c_str());
    if (rc >= 0) driverDateFormat = format;
    return rc;
}

// The result is 0 in every case; a caller has to test `out`, which is 0 while nothing is attached.
int16_t CDatabaseObject::GetHandle(intptr_t* out) const {
    *out = attached ? connection : 0;
    return 0;
}

int16_t CDatabaseObject::CommitWork() { return KVCOMMITWORK(GetRuntimeAppHandle(), databaseName.c_str()); }
int16_t CDatabaseObject::RollbackWork() { return KVROLLBACKWORK(GetRuntimeAppHandle(), databaseName.c_str()); }

// ---------------------------------------------------------------- CAppObject

CAppObject::~CAppObject() {
    Close();
    Disconnect();
}

int16_t CAppObject::Connect() {
    CRuntimeContext& c = RuntimeContext();
    // Connections are counted across all application objects: the first call connects, and a
    // second one only raises the count to 2 and returns 0.
    if (++c.connectCount != 1) return 0;
    int16_t rc = KVCONNECT(&c.application, &c.version);
    c.Refresh();
    return rc;
}

int16_t CAppObject::Disconnect() {
    CRuntimeContext& c = RuntimeContext();
    // Only the call that brings the count to 0 disconnects; earlier ones return 0 at once.
    if (--c.connectCount != 0) return 0;
    // The block came from the run-time's memory, so it is released while the connection still
    // stands.
    if (valueBlock) KVFREEMEMORY(&valueBlock, 0);
    int16_t rc = KVDISCONNECT(c.application);
    if (rc >= 0) {
        c.application = -1;
        c.version = -1;
    }
    return rc;
}

// This leaves the property set's handle in `reference` and its folder object in `object`. A null
// file name builds a set that is not read from a file.
int16_t CAppObject::CreateWorker(const char* handleName, const char* fileName, uint16_t window1, uint16_t window2) {
    int16_t rc = Connect();
    if (rc < 0) return rc;
    if (reference) return kErrAlreadyOpen;
    HPRS handle = 0;
    rc = PRSALLOCHANDLE(GetRuntimeAppHandle(), handleName, &handle);
    if (rc < 0) return rc;
    PrsObPtr root = nullptr;
    rc = PRSBUILD(handle, fileName, 0, 0, 0x24, window1, window2, &root);
    if (rc < 0) {
        // `reference` is not set yet, so Close would not find this handle; it has to be freed
        // here.
        PRSFREEHANDLE(handle);
        return rc;
    }
    // Both fields are set before the folder is created, so if that fails, Close still finds the
    // property set and releases it.
    reference = handle;
    object = root;
    PrsObPtr folder = nullptr;
    rc = PRSCREATEOBJECT(root, nullptr, 0x2400, nullptr, 0, nullptr, &folder);
    if (rc < 0) return rc;
    object = folder;
    // Events are registered on the folder, not on the root, and `this` is what EventProc gets back
    // as its user pointer.
    SetEventHandler(&CDataObject::EventProc, this, kRegApplication);
    return 0;
}

int16_t CAppObject::Create(const char* handleName, uint16_t window1, uint16_t window2) {
    return CreateWorker(handleName, nullptr, window1, window2);
}

int16_t CAppObject::CreateFromFile(const char* fileName, uint16_t window1, uint16_t window2) {
    return CreateWorker("ZUBApp", fileName, window1, window2);
}

int16_t CAppObject::Close() {
    if (!reference) return 0;
    // If the store refuses to close, everything stays open and 0 is returned all the same; a
    // non-zero `reference` is the sign of it.
    if (PRSCLOSE(Handle(), 8822, 0) < 0) return 0;
    if (object) PRSSETEVENTHANDLER(object, nullptr, nullptr, 0);
    PRSFREEHANDLE(Handle());
    Disconnect();
    // Clearing these makes a second Close do nothing and keeps the base destructor from using an
    // object of the closed set.
    object = nullptr;
    reference = 0;
    return 0;
}

int16_t CAppObject::Go(uint16_t parent, const char* formName, int16_t word, uint32_t flags) {
    // The store's run call has no place for the word; every caller passes 0.
    (void)word;
    if (!reference || !object) return kErrNoObject;
    // Pending changes of the folder are committed before the form runs.
    PRSCOMMIT(object, 1);
    int16_t rc = PRSGO(object, parent, flags, formName, nullptr);
    if (rc < 0) return rc;
    std::string connection;
    rc = GetProperty("ConnectionName", &connection);
    // The result of this attach is not passed on: Go returns that of reading the property, so
    // callers use GetDatabase to see whether a database is there.
    if (rc >= 0) database.AttachConnection(connection.c_str());
    return rc;
}

int16_t CheckRuntimeVersion() { return KVCHECKVERSION(300); }

int16_t SetAppMode(int16_t mode) { return KVSETAPPMODE(GetRuntimeAppHandle(), nullptr, mode); }

}  // namespace narvel

// The base of every object the run-time hands out (application, form, data
// stream, visual control, queued host step, ...): type text, key name, handle,
// host, event callback and a named property list; and the two containers every
// run-time object uses, the name map and the object list.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

#include "kv/events.h"
#include "kv/handles.h"
#include "kvcommon/textbuf.h"
#include "win/windef.h"

class CRtApplication;
class CRtFormBase;
class CDataStream;

inline constexpr int kMaxObjectName = 32;
inline constexpr int kObjectKeySize = kMaxObjectName + 1;
inline constexpr int kTypeTextSize = 9;
inline constexpr int kMaxPropertyValue = 400;
inline constexpr int kSignalLists = 3;
// The application's signal lists: grids with drop-down grids hear list 0; data
// streams hear list 1 (a connection closing, a stream reset); the controls and
// streams bound to a stream hear list 2, which carries the changes of its data.
enum RtSignalList : int16_t {
    kSignalListGrids = 0,
    kSignalListConnection = 1,
    kSignalListData = 2,
};

// Two-letter kinds at the start of every type text.
inline constexpr const char kKindApplication[] = "AP";
inline constexpr const char kKindForm[] = "FM";
inline constexpr const char kKindStream[] = "OD";
inline constexpr const char kKindControl[] = "OC";
inline constexpr const char kKindHostStep[] = "HC";

class CRtObject {
public:
    CRtObject();
    virtual ~CRtObject();
    CRtObject(const CRtObject&) = delete;
    CRtObject& operator=(const CRtObject&) = delete;

    // Receives a signal from one of the application's signal lists.
    virtual int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code);
    // Unregisters and deletes the object with everything it owns.
    virtual void Destroy() = 0;
    // Writes the object's state: mode 1 to `stream`, any other mode to the trace.
    virtual void Dump(std::ostream* stream, int16_t mode) = 0;
    virtual int16_t GetCustomProp(int16_t id, char* text, int16_t size, int32_t* outLong);
    virtual int16_t SetCustomProp(int16_t v1, int16_t v2, int16_t v3, int16_t v4, int16_t v5);
    // The object's window (a form's id, a control's window); 0 when it has none.
    virtual HWND Window() const { return 0; }
    // The form a data stream or control belongs to.
    virtual CRtFormBase* Form() const { return nullptr; }
    virtual void SetForm(CRtFormBase* form) { (void)form; }
    // KVSETTRACELEVEL on the object: a data stream takes `level` as its own
    // trace level and a non-null `text` (trimmed already) as its trace text;
    // other objects keep no trace of their own.
    virtual void SetTrace(int16_t level, const char* text) { (void)level, (void)text; }
    // The object as a data stream, null when it is none: the exports ask
    // for it on every call, where a dynamic_cast compares type names.
    virtual CDataStream* AsDataStream() { return nullptr; }

    bool IsKind(const char* kind) const { return typeText[0] == kind[0] && typeText[1] == kind[1]; }
    void SetTypeText(const char* text);
    void SetName(const char* key);

    int16_t GetProperty(const char* name, char* buffer, int16_t size);
    int16_t GetPropertyLong(const char* name, int32_t* out);
    int16_t SetProperty(const char* name, const char* value);
    void RemoveProperty(const char* name);
    void RemoveAllProperties();
    int16_t EnumProperties(int16_t next, char* nameOut, char* valueOut, int16_t size);
    void DumpProperties(std::ostream* stream, int16_t mode, const char* title);

    // Delivers `event` with `record`: the action list (hosted objects only),
    // the host message, the callback. The action list's result, 0 when none ran.
    int16_t FireEvent(int16_t event, KVGENEVENT* record, const char* actions);
    // Sends a message to the object's host through the control binding.
    intptr_t SendHostMessage(void* target, uint16_t message, uint16_t wParam, intptr_t lParam);
    // Fires `event` with its parameters as an event of the object's control on
    // a Visual Basic form (the host's function 12). 0, or -1 when the object is
    // no such control.
    int16_t PostEvent(int16_t event, void* parameters);
    // Marks a control object as live, so that its address is accepted where an
    // entry point takes a control; the destructor takes the mark away.
    void MarkLiveControl();

    int16_t creationError = 0;
    int16_t lastError = 0;
    int16_t refCount = 0;
    CRtApplication* owner = nullptr;
    std::map<std::string, std::string> properties;
    TextBuf propertyValue;
    char typeText[kTypeTextSize] = "       ";
    char name[kObjectKeySize] = "";
    RtHandle handle = 0;
    void* hostObject = nullptr;
    int16_t hostType = 0;
    int16_t designMode = 0;
    KvEventCallback eventCallback = nullptr;
    int32_t userLong = 0;
    int32_t kindLong = 0;
    int16_t observerCounts[kSignalLists] = {0, 0, 0};
    int16_t* eventInProgress = nullptr;

protected:
    // The unregistration every Destroy runs first.
    void Unregister();

private:
    std::string enumLastKey_;
    bool enumStarted_ = false;
};

// Map from an upper-cased key to an object; holding an object counts a reference.
class RtNameMap {
public:
    CRtObject* Lookup(const char* key) const;
    void Add(const char* key, CRtObject* object);
    CRtObject* Remove(const char* key);
    void RemoveAll();
    // restart true: the first entry; false: the one after the previous call.
    CRtObject* Iterate(bool restart);
    // A walk whose position the caller holds (start with an empty key).
    CRtObject* NextAt(std::string* position) const;
    size_t Size() const { return map_.size(); }
    bool Empty() const { return map_.empty(); }

private:
    std::map<std::string, CRtObject*> map_;
    std::string cursor_;
    bool cursorValid_ = false;
};

// Ordered list of distinct objects; holding an object counts a reference.
class RtObjList {
public:
    bool AddUnique(CRtObject* object);
    bool Remove(CRtObject* object);
    void RemoveAll();
    CRtObject* Iterate(bool restart);
    CRtObject* IterateFrom(CRtObject* object);
    CRtObject* NextAt(size_t* position) const;
    bool Contains(const CRtObject* object) const;
    size_t Size() const { return items_.size(); }
    bool Empty() const { return items_.empty(); }

private:
    std::vector<CRtObject*> items_;
    size_t cursor_ = 0;
};

// 0 when `text` is an object identifier (1..32 characters: letters, "#", "$",
// "_", bytes 128..255, digits but not first), else -1.
int16_t IsObjectIdentifier(const char* text);
// Makes the upper-cased key of `name` in `key` (kObjectKeySize bytes). Returns 0
// or -14231..-14234.
int16_t MakeObjectName(char* key, const char* name, const char* kindLetter);
// 0 when the first character is a letter, "_" or "$", else -1.
int16_t IsNameStartChar(const char* text);

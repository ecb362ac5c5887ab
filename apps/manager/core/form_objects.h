// The manager's data objects for a form or report of its property set with
// its sections, and for a control on such a form; a form object can also
// stand for a run-time form alone, attached by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data_objects.h"

namespace narvel {

// Gives the manager C++ objects for forms, reports, sections and controls on top of CDataObject. A
// form object is bound to a run-time form by the Attach calls, or to one in the property set by
// CreateObject and LocateObject, and keeps its sections in a vector. Run-time events come in
// through the OnEvent overrides as a numeric code with a KVGENEVENT record. The virtual handlers
// beside them have empty bodies, so a subclass overrides just the ones it wants.
inline constexpr uint16_t kClassForm = 0x3C00, kClassReport = 0x4000, kClassSection = 0x4400;
inline constexpr int16_t kSectionDetail = 500;
inline constexpr int16_t kEventFormOpen = 7013, kEventFormClose = 7014;
// Default layouts in twips.
inline constexpr TwipsRect kDefaultFormLayout{0, 0, 8640, 5760};
// At 1440 twips to the inch the form layout above is 6 by 4 inches, and this one, at 20 twips to
// the point, is 20 by 14.25 points.
inline constexpr TwipsRect kDefaultControlLayout{0, 0, 400, 285};

class CFormObject : public CDataObject {
public:
    // Starts from the member defaults below: class id of a form, empty name, no window and no
    // sections.
    CFormObject() = default;
    // With a window: the run-time form is attached over it; without one an
    // existing run-time form of that name is taken over.
    CFormObject(const char* formName, uint16_t window);
    ~CFormObject() override;

    void OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) override;
    virtual void OnOpen() {}
    virtual void OnClose() {}

    int16_t AttachForm(const char* formName, uint16_t window);
    int16_t AttachExisting(const char* formName);
    int16_t DetachForm();
    int16_t ClearForm();
    int16_t SetCurrentForm();
    int16_t AttachControl(const char* binding, int16_t kind, uint16_t window, uint16_t windowWord);
    int16_t DetachControl(const char* controlName);
    int16_t BindInOut(const char* controls, const char* streams);
    int16_t CreateObject(CDataObject* parent, const char* formName, const char* templatePath, const TwipsRect* layout);
    int16_t LocateObject(CDataObject* parent, const char* path);
    int16_t AddSection(int16_t base, int16_t offset, bool add, const TwipsRect* layout);
    // Takes the same base, offset and add as AddSection but is const, so it cannot itself extend
    // the sections vector.
    PrsObPtr GetChildHandle(int16_t base, int16_t offset, bool add) const;
    int16_t CreateControlObject(const char* controlName, uint16_t classId, const TwipsRect* layout, const char* binding,
                                int16_t sectionId, CDataObject* parent, PrsObPtr* out);
    int16_t LoadForm(uint16_t parentWindow, uint32_t loadFlags);
    int16_t UnloadForm();
    int16_t DeleteObject();

    // Entries are held by value, so adding a section may move them: keep no pointer or reference
    // to one across an add.
    struct Section {
        int16_t id;
        PrsObPtr object;
    };
    // A plain member, not a virtual: while the CFormObject constructor runs it is still
    // kClassForm, even for a report.
    uint16_t classId = kClassForm;
    std::string formName;
    int16_t borrowed = 0;
    uint16_t formWindow = 0;
    std::vector<Section> sections;
};

class CReportObject : public CFormObject {
public:
    // Goes through the default constructor of CFormObject, so a report has no name or window until
    // one of the attach, create or locate calls.
    CReportObject() { classId = kClassReport; }
};

class CControlObject : public CDataObject {
public:
    ~CControlObject() override;
    void OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) override;
    virtual void OnClicked(int16_t, int16_t, int16_t) {}
    virtual void OnDblClicked(int16_t, int16_t, int16_t) {}
    virtual void OnEvent7005(int16_t, int16_t, int16_t) {}
    virtual void OnEvent7006(int16_t, int16_t, int16_t) {}
    virtual void OnEnterObject() {}
    virtual void OnLeaveObject() {}
    virtual void OnEvent7010() {}
    virtual void OnKeyDown(int16_t, int32_t) {}
    virtual void OnKeyUp(int16_t, int32_t) {}
    virtual void OnChar(int16_t, int32_t) {}

    int16_t Attach(CFormObject* form, const char* controlName);
    int16_t Detach();
    // Takes the arguments of CFormObject::CreateControlObject with the form put in front and no
    // out pointer at the end.
    int16_t Create(CFormObject* form, const char* controlName, uint16_t classId, const TwipsRect* layout,
                   const char* binding, int16_t sectionId, CDataObject* parent);
};

class CGridControlObject : public CControlObject {
public:
    // An override replaces the base version, so codes not taken here reach the handlers inherited
    // from CControlObject only if this one calls it.
    void OnEvent(int16_t event, int32_t registration, KVGENEVENT* record) override;
    virtual void OnGridButtonClicked(int32_t, int32_t) {}
    virtual void OnGridColChange() {}
    virtual void OnGridDataChange(int32_t, int32_t) {}
    virtual void OnGridEnterCell(int32_t, int32_t) {}
    virtual void OnGridEnterEdit(int32_t, int32_t) {}
    virtual void OnGridEnterRow(int32_t, int32_t) {}
    virtual void OnGridExitNext() {}
    virtual void OnGridExitPrev() {}
    virtual void OnGridLeaveCell(int32_t, int32_t) {}
    virtual void OnGridLeaveRow(int32_t, int32_t) {}
    virtual void OnGridRbDblClick(int32_t, int32_t) {}
    virtual void OnGridRbDown(int32_t, int32_t) {}
    virtual void OnGridRbUp(int32_t, int32_t) {}
    virtual void OnGridRowUnDo(int32_t) {}
    virtual void OnGridSelection() {}
    virtual void OnGridViewChange() {}
    virtual void OnListSelChange(int32_t, int32_t) {}
    virtual void OnComboEditChange() {}
    virtual void OnComboDropList() {}
};

}  // namespace narvel

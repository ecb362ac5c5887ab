// The result windows: the document that owns one run-time data stream and runs
// statements into it, its frame split into the record form (row 0) and the
// grid "grdResults" (row 1), and the two views that follow the document's
// update hints.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "afx/afx.h"
#include "data_stream.h"
#include "form_objects.h"
#include "kvlib/cursor_info.h"

namespace narvel {

// Update hints of a result document (2 rows ready and 13 connected are with
// the others in narvel_app.h).
inline constexpr LPARAM kHintRebind = 3, kHintMoveToRow = 4, kHintClearForm = 7, kHintWorkspaceCleared = 10,
                        kHintRunBegins = 10000, kHintQueryByFormEnded = 10001;

// The window names of result windows are cut to this length.
inline constexpr size_t kResultNameLength = 18;

// What hint 3 carries: the binding columns ("1-*"), the window name and the
// first bound column (the binding text's first digit).
struct CRebindHint : CObject {
    std::string columns;
    std::string windowName;
    int32_t firstColumn = 1;
    int32_t reserved = -1;
};

// What hint 4 carries.
struct CRowHint : CObject {
    int32_t row = 0;
};

// Where the grid view's printing stands, kept in the document: the columns
// of the current horizontal part, the next row and the page's measures, in
// the printer's device units.
struct CPrintLayout {
    int16_t firstColumn = 1;
    int16_t columnCount = 0;
    int16_t pageFirstColumn = 1;
    int16_t pageLastColumn = 0;
    int32_t nextRow = 1;
    int32_t minimumRow = 1;
    int16_t rowsPerPage = -1;  // computed once per job
    int32_t lineHeight = 20;
    int32_t charWidth = 8;  // a column is its length in characters times this
    int32_t columnGap = 1;
    int32_t rowGap = 10;
    int32_t leftMargin = 10;
    int32_t columnOffset = 10;  // added to the left margin when fitting columns
    int32_t topMargin = 25;
    int32_t bottomMargin = 25;
};

class CSplitDoc;
class CTableView;
class CCursFrmView;

// The result document's stream: row moves go to the record form, changes
// are confirmed as the options ask.
class CResultStream : public CDataStreamObject {
public:
    ~CResultStream() override;
    int16_t OnQryFetch(int16_t notification, int32_t row) override;
    void OnQryLastRecord(int32_t value) override;
    int16_t OnQryPreUpdate(int32_t row) override;
    int16_t OnQryPreDelete(int32_t row) override;
    // The run-time raises the events of a stream that has no property-set
    // object only to a callback registered on it: this one passes them on.
    int16_t Listen();
    void StopListening();

    CSplitDoc* document = nullptr;

private:
    static void EventCallback(int16_t event, int32_t userLong, int32_t kindLong, KVGENEVENT* record);
    static std::map<RtHandle, CResultStream*>& Listeners();
    RtHandle listening = 0;
};

class CSplitDoc : public CDocument {
    DECLARE_DYNCREATE(CSplitDoc)
public:
    CSplitDoc();
    ~CSplitDoc() override;
    bool OnOpenDocument(const char* path) override;
    void OnCloseDocument() override;
    bool SaveModified() override;
    // A window name is not a file: it stays off the recent-file list.
    void SetPathName(const std::string& path, bool addToMRU = true) override;

    // Runs the statement into the document's stream; the run-time's result.
    int16_t RunStatement(const char* windowName, const std::string& statement, int16_t kind, uint32_t flags,
                         const char* binding, const char* source);
    void ClearWorkspace();
    bool HasResult() const { return m_hasResult != 0; }
    RtHandle GetStreamHandle() const { return m_stream.GetHandle(); }
    const std::string& GetFormName() const { return m_formName; }
    const std::string& GetWindowName() const { return m_windowName; }
    bool IsMainWindow() const;
    // The row the stream moved to goes to the record form view.
    void MoveToRow(int32_t row);

    void SetGridView(CTableView* view) { m_gridView = view; }
    void SetFormView(CCursFrmView* view) { m_formView = view; }
    CTableView* GetGridView() const { return m_gridView; }
    CCursFrmView* GetFormView() const { return m_formView; }

    CResultStream m_stream;
    std::string m_windowName;
    std::string m_formName;
    std::string m_sourceName;
    int16_t m_hasResult = 0;
    int32_t m_currentRow = -1;
    int32_t m_lastRecord = -1;
    uint32_t m_buildMode = 0;
    KVCURSORINFO m_cursorInfo{};
    // Set while the grid has a selected block; Copy follows it.
    int16_t m_selected = 0;
    CPrintLayout m_print;

protected:
    void OnFetchNext() { m_stream.Fetch(0, 0); }
    void OnFetchPrevious() { m_stream.Fetch(3, 0); }
    void OnFetchFirst() { m_stream.Fetch(1, 0); }
    void OnFetchLast() { m_stream.Fetch(2, 0); }
    // The stream's delete of the current record, which raises the
    // pre-delete event that the confirmation answers.
    void OnDeleteRecord() { m_stream.Delete(); }
    void OnClearForm();
    void OnQueryByForm();
    void OnFind();
    void OnCloseWindow();
    void OnUpdateStatusBit(CCmdUI* ui);
    void OnUpdateClearForm(CCmdUI* ui);
    void OnUpdateNever(CCmdUI* ui) { ui->Enable(false); }
    void OnUpdateFind(CCmdUI* ui) { ui->Enable(true); }
    void OnUpdateCloseWindow(CCmdUI* ui) { ui->Enable(!IsMainWindow()); }
    void OnNothing() {}
    void ActivateGridFrame();

    CTableView* m_gridView = nullptr;
    CCursFrmView* m_formView = nullptr;
};

// The status bit of the stream's button-enable mask that enables a Browse
// command; 0 for a command the mask does not govern.
uint32_t BrowseCommandBit(UINT command);

// The search condition of Find on a column: "like" with "%" appended for
// text columns unless the whole word must match, quoted values with their
// apostrophes doubled.
std::string FindCondition(const char* column, int16_t sqlType, const std::string& text, bool wholeWord);

// The binding text of hint 3: N - 1 "_NULL," items before the form's grid.
std::string GridBindingText(const std::string& formName, int32_t firstColumn);

class CSplitFrame : public CMDIChildWnd {
    DECLARE_DYNCREATE(CSplitFrame)
public:
    CSplitterWnd m_wndSplitter;
    void InitialUpdateFrame(CDocument* doc, bool makeVisible) override;

protected:
    bool OnCreateClient(CREATESTRUCT* cs, CCreateContext* ctx) override;
    void OnClose() override;
    // The class of the grid pane's view.
    virtual const CRuntimeClass* GridViewClass() const;
};

class CTableView : public CView {
    DECLARE_DYNCREATE(CTableView)
public:
    // The grid's data object: it knows the document once the grid is loaded.
    class CGridObject : public CGridControlObject {
    public:
        void SetDocument(CSplitDoc* doc) { document = doc; }
        void OnGridSelection() override;
        CSplitDoc* document = nullptr;
    };

    CTableView();
    ~CTableView() override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC*) override {}
    CSplitDoc* GetSplitDoc() const;
    // Opens the Find dialog with the current cell's text.
    void OnFind();
    // Find Next of the open dialog: the row found, 0 when none.
    int32_t FindNext(const std::string& text, bool down, bool wholeWord);
    void OnEditCopy();

    // Printing the result set: a page of rows across as many parts as its
    // columns need, until the rows run out.
    void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr) override;
    bool OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC*, CPrintInfo*) override {}

    CFormObject m_form;
    std::string m_formName;
    PrsObPtr m_gridObject = nullptr;
    CGridObject m_gridData;
    HWND m_findDialog = 0;
    int32_t m_lastFoundRow = 0;
    int16_t m_findColumn = 0;

protected:
    void OnSize(UINT type, int cx, int cy) override;
    bool OnWndMsg(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    void OnUpdateCopy(CCmdUI* ui);
    void OnSaveRecord();
    void OnNewRecord();
    void OnUpdateStatusBit(CCmdUI* ui);
    void OnUpdateNever(CCmdUI* ui) { ui->Enable(false); }
    void OnNothing() {}
    // One printed cell's text (a 100-byte buffer); negative when the value
    // cannot be read, and the column then takes no room on the line.
    virtual int16_t ReadPrintedCell(int32_t row, int16_t column, char* buffer, int32_t size);

private:
    void PrintHeader(HDC hdc, const CPrintInfo& info);
    // The rows of one page part; false when the rows ran out.
    bool PrintRows(HDC hdc, const CPrintInfo& info);
};

// The rows that a printed page of the grid view holds down to `bottom`.
int16_t PrintedRowsPerPage(const CPrintLayout& layout, int32_t bottom);

// A font as the record form measures it.
struct FontDesc {
    HFONT font = 0;
    char faceName[32] = {};
    int16_t pointSize = 0;
    int16_t bold = 0, italic = 0, underline = 0, strikeOut = 0;
};
// The average width (the mean of the average and widest character) and the
// width of "9" in twips; returns the average.
int32_t MeasureFontWidths(FontDesc* desc, int32_t* average, int32_t* digit);
void CreateFontFromDesc(FontDesc* desc);
void ReleaseFontOfDesc(FontDesc* desc);
// 1 for the numeric and date-time SQL types 2 to 11.
int16_t IsDigitSqlType(int16_t sqlType);

class CCursFrmView : public CView {
    DECLARE_DYNCREATE(CCursFrmView)
public:
    CCursFrmView();
    ~CCursFrmView() override;
    void OnInitialUpdate() override;
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnActivateView(bool activate, CView* activated, CView* deactivated) override;
    void OnDraw(CDC*) override {}
    CSplitDoc* GetSplitDoc() const;
    const std::string& GetFormName() const { return m_formName; }
    void DeleteForm();
    // Builds the record form of the new cursor: a caption and a text box
    // bound to the record stream for each column.
    virtual void GenerateForm();
    // The column name as words: "ORDER_DATE" gives "Order Date".
    static int16_t MakeCaption(std::string* caption, const char* columnName);
    int16_t AddFieldControls(const std::string& caption, const char* binding, int32_t fieldWidth, TwipsRect* position,
                             int16_t labelCharacters);
    int32_t GetFieldWidth(int16_t characters, int16_t* cut, int16_t digit);
    bool IsOpen() const { return m_open != 0; }
    // The record stream has a cursor once a form was generated for the
    // result; before that the run-time would refuse every operation on it
    // with an error box.
    bool HasRecordCursor() const { return m_recordStream.buildMode != -1; }

    CDataStreamSubObject m_recordStream;
    int16_t m_open = 0;
    FontDesc m_fontDesc;
    int32_t m_averageWidth = -1;
    int32_t m_digitWidth = -1;
    std::string m_formName;
    CFormObject m_form;

protected:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // The pane is grey where the form does not reach, as the form is.
    bool OnEraseBkgnd(HDC hdc) override;
    void OnClose() override;
    void OnSaveRecord() { m_recordStream.SaveRecord(); }
    void OnNewRecord() {
        int32_t row = 0;
        m_recordStream.NewRecord(1, &row);
    }
    void OnUpdateNewRecord(CCmdUI* ui);
    void OnUpdateSaveRecord(CCmdUI* ui);
    void OnUpdateDocumentBit(CCmdUI* ui);
};

}  // namespace narvel

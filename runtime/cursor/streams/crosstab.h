// The crosstab data streams: a memory cursor whose rows are made from the rows
// of an internal source stream (a select cursor, or a view over a named
// parent): one row per combination of row-group values, one data column per
// combination of column-group values, an aggregate cell in each, and optional
// row, column and grand totals. A crosstab cannot be changed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "cursor.h"
#include "eval_object.h"

class CExprColumn;

// Crosstab flags.
inline constexpr uint16_t kXtRowTotal = 0x01;
inline constexpr uint16_t kXtColumnTotals = 0x02;
inline constexpr uint16_t kXtGrandTotal = 0x04;
inline constexpr uint16_t kXtFixedRows = 0x08;
inline constexpr uint16_t kXtFixedColumns = 0x10;

inline constexpr int16_t kErrXtSourceObject = -10661;
inline constexpr int16_t kErrXtGroupColumn = -11870;
inline constexpr int16_t kErrXtNotOpen = -12413;
inline constexpr int16_t kErrXtNoGroups = -15050;  // neither a row nor a column group given
inline constexpr int16_t kErrXtNoCell = -15070;    // no cell expression given

// A row or column group of a crosstab: a column of the source (or an expression
// column made from the group expression) and its fixed heading list.
struct CrosstabGroup {
    CColumn* column = nullptr;
    CExprColumn* expression = nullptr;
    std::string name;
    std::string fixedHeadings;
    // 2: the source's current record starts this group, 4: it ends it.
    int16_t breakFlags = 0;
};

class CCrosstabView : public CSqlCursor {
public:
    explicit CCrosstabView(int16_t type);
    ~CCrosstabView() override;

    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Build(const char* statement, int16_t kind, const char* connection, uint32_t access,
                  const char* expressionText, const char* groupText) override;
    int16_t Act(int16_t code, const char* text, int32_t* result, int32_t lParam, int16_t wParam) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t FetchNextFromSource() override;
    void ResetCursor() override { Reset(0); }
    int16_t IsView() const override { return 1; }
    // A crosstab takes no changes: these succeed without doing anything.
    int16_t UpdateRecord(const char*, int32_t*, int32_t, int16_t) override { return 0; }
    int16_t InsertRecord(const char*, int32_t*, int32_t, int16_t) override { return 0; }
    int16_t DeleteRecord(const char*, int32_t*, int32_t, int16_t) override { return 0; }

    int16_t Open(const char* text, int32_t lParam, int16_t wParam);
    int16_t Reopen();
    int16_t Start();
    int16_t Close();
    int16_t Reset(int16_t flag);
    int16_t IsCrosstabObject() const;
    static int16_t SummationCode(const char* name);

    // The internal source stream (reached only through the crosstab).
    CSqlCursor* Source() const { return source; }
    const std::vector<CrosstabGroup>& Groups() const { return groups; }

    CRtObject* parentLink = nullptr;
    CRtObject* actingMark = nullptr;
    int16_t ownColumnCount = 0;
    CEval cellEval;
    CEval rowTotalEval;
    uint16_t crosstabFlags = 0;
    std::vector<std::unique_ptr<CEval>> columnTotals;
    CSqlCursor* source = nullptr;
    int16_t rowGroupCount = 0;
    int16_t columnGroupCount = 0;
    int16_t crosstabType;
    int16_t rowTotalKind = -1;
    int16_t columnTotalKind = -1;
    int16_t grandTotalKind = -1;
    int16_t totalsRowProduced = 0;
    int32_t sourcePosition = 0;
    // Whether the cells may be aggregated while the source is first read (a
    // running aggregate per source group, kept in memory while the groups fit).
    // Off, every cell is summed in a second walk over the source rows in group
    // order; both give the same rows.
    bool aggregateOnFirstRead = true;
    // Whether the rows being produced come from the aggregates of the first read.
    bool CellsFromFirstRead() const { return cellsRead; }

private:
    // What an open cell's running aggregate holds, kept while other column
    // groups of the same output row are summed, so that a later source group
    // that shares its data column continues it.
    struct CellState {
        int16_t column = 0;
        int32_t count = 0;
        EvlResult running{};
        std::string extremeText;
        int16_t extremeState = kExtremeNeverReset;
        ExtremeValues extremeValues;
    };

    int16_t StartRows();
    int16_t ForgetSource(int16_t flag);
    int16_t CreateSourceStream(const char* expressionText);
    int16_t ReadLayout(const char* text);
    int16_t ParseGroups(const char* text, bool rows);
    int16_t ParseCell(const char* text);
    int16_t ParseSummations(const char* text);
    int16_t DefineSourceGroups();
    int16_t MakeColumns();
    int16_t MakeFixedColumns();
    int16_t FormatColumnHeading(std::string* out);
    int16_t AddColumn(int16_t position, CColumn* sourceColumn, const char* heading, int16_t resultType, bool sorted);
    int16_t FindHeadingPosition(const char* heading, int16_t* position);
    int16_t ColumnTotals(int16_t mode);
    int16_t FindHeadingColumn(int16_t* position);
    int16_t SetCell(const char* value, int16_t column);
    int16_t FillRowHeadings();
    int16_t FixedRowHeading(size_t group, int16_t column);
    int16_t GroupFlagSet(int16_t mask, bool rows) const;

    // The source read in group order.
    int16_t ReadSourceOrder();
    int16_t FetchSource(int32_t position);
    void SetBreakFlags(int32_t position);
    const std::string& CurrentValue(size_t group) const;
    std::string GroupValue(const CrosstabGroup& group);
    int16_t GroupSqlType(size_t group) const;
    // `x` and `y` are the two values as numbers, read for a numeric group.
    int16_t CompareGroupValue(size_t group, size_t first, size_t second, double x, double y) const;
    size_t FirstDifference(int32_t first, int32_t second) const;
    void DestroySource();
    void StartCell(int16_t column);
    void KeepCell(int16_t column);
    void SwapCell(CellState& state);
    void AddToGroupCell(const std::vector<std::string>& key);
    void DropGroupCells();
    bool GroupCellsServe();
    int16_t EvaluateCell(uint32_t flags, TextBuf* out);
    void CloseRow(int16_t produced);
    void WriteTrace(const char* text, int16_t level, int32_t number = 0, const char* second = nullptr);

    std::vector<CrosstabGroup> groups;
    int16_t cellResultType = 0;
    int16_t rowTotalResultType = 0;
    // Source records in group order, with the group values of each record.
    std::vector<int32_t> order;
    std::vector<std::vector<std::string>> keys;
    std::vector<char> numericGroups;
    // Per record (row-major, one per group), the rank of its value among the group's values.
    std::vector<int32_t> ranks;
    int32_t currentKey = -1;
    int16_t orderOpenCount = -1;
    // The condition the source was last opened with.
    std::string sourceCondition;
    bool orderRead = false;
    // The data columns set in the output row being made, and their values.
    std::vector<std::pair<int16_t, std::string>> rowCells;
    std::vector<CellState> keptCells;
    std::vector<int32_t> totalCounts;
    // The first read's aggregates: one per distinct source group (its exact
    // group values), the group each record fell in, the cell whose running
    // aggregate is in cellEval (-1: none), and the memory they take so far.
    std::vector<CellState> groupCells;
    std::vector<int32_t> cellOfRecord;
    std::unordered_map<std::string, int32_t> cellIndex;
    int32_t loadedCell = -1;
    size_t groupCellBytes = 0;
    bool hashing = false;
    bool cellsRead = false;
};

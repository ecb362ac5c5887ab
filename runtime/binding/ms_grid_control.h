// The adaptor of Visual Basic's grid (kind 17, "ThunderGrid"): the grid keeps
// its cells itself, so every fetched row is copied into it through its
// properties and its add-item and remove-item methods; display only.
#pragma once

#include <map>
#include <string>

#include "visual_control.h"

class CMsGridControl : public CVisualControl {
public:
    CMsGridControl();
    void Destroy() override;
    void Dump(std::ostream* stream, int16_t mode) override;
    int16_t Notify(CRtObject* source, int16_t list, void* info, int32_t value, int16_t code) override;
    int16_t GetColumnCount() override { return kReferenceColumns; }
    int16_t GetPortRowMode(int16_t column) override;
    int16_t ShowColumn(CColumn* column) override;
    int16_t ReadColumn(CColumn* column) override;
    int16_t GetDefaultPort() override { return kPortIn; }
    int16_t OnUnbind(CColumn* own, int16_t port) override;
    CColumn* GetColumn(int16_t number) override;
    int16_t SetCurrentRow(int32_t record) override;
    int16_t Attach() override;
    int16_t Clear() override;

    // The columns binding references see: ".1-*" binds every column of a partner.
    static constexpr int16_t kReferenceColumns = 4096;

    int16_t rows = 0;  // "Rows" at attach
    int16_t fixedRows = 0;
    int16_t fixedCols = 0;
    int32_t lastRow = 0;  // the last data row the grid holds
    TextBuf rowText;
    TextBuf spareText;
    std::map<int16_t, std::string> samples;  // the widest value of each column

private:
    void* Host();
    void SetNumber(const char* property, intptr_t value);
    void SetIndexed(const char* property, int16_t index, int32_t value);
    void SetColumnWidth(int16_t gridColumn, const char* text);
    // Cuts trailing characters below "!" (never below three characters) and
    // widens the column's width and sample for it.
    std::string Kept(CColumn* column, const char* text);
    int16_t WriteRow(int32_t row);
    void WriteCell(int32_t row, CColumn* column, const char* text);
    int16_t RemoveRow(int32_t row);
};

// The column text of a grid on a property-set form ("ColAttr"): one item per
// grid column, "{header,width}", separated by commas. A header holding a comma
// or a closing brace is written in double quotes and read back whole.
#pragma once

#include <string>
#include <vector>

struct GridColumnItem {
    std::string header;
    bool hasWidth = false;
    long width = 0;
};

std::vector<GridColumnItem> ReadGridColumnText(const char* text);
std::string WriteGridColumnText(const std::vector<GridColumnItem>& items);

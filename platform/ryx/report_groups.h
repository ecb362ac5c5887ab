// The groups of a report's master query, read from its "GroupedColumns"
// text ({NAME},{AMOUNT,Interval(AMOUNT,100),Descending},
// {STAMP,Interval(Month(STAMP),3)}), and the value that decides, row by row,
// which group a row belongs to: the column's value, its bucket of an interval
// (a number's (value - 1) / size + 1, a text's first characters) or its date
// part's bucket within the period that holds it (a month's within its year).
#pragma once

#include <string>
#include <vector>

namespace ryx::report {

enum class GroupFilter { kEachValue, kInterval, kDatePart };
enum class ColumnKind { kText, kNumber, kDate };

struct GroupRule {
    std::string column;
    GroupFilter filter = GroupFilter::kEachValue;
    // The date part's letter: y(ear), q(tr), m(onth), w(eek), d(ay), h(our), n (minute).
    char part = 0;
    long size = 1;
};

// The groups of the text, at most eight; a group without a column name is left out.
std::vector<GroupRule> ParseGroups(const char* text);

// The grouping value of a row's `value` (its text; `null` for no value).
std::string GroupKey(const GroupRule& group, ColumnKind kind, const std::string& value, bool null);

}  // namespace ryx::report

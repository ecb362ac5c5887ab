// The application designer's design metrics: its rulers, grid and palette
// state, which it publishes through the application environment
// (AppEnvBlock.Metrics) for the visual-object engine and the sorting and
// grouping dialog. The 16-bit words keep their places; the two object
// pointers are native and follow them.
#pragma once

#include <cstddef>
#include <cstdint>

class PrsOb;

inline constexpr int32_t kDesignRulerEntries = 17;

struct DesignRulerEntry {
    int16_t step;
    int16_t tickTop;  // from the ruler's outer edge
};

struct DesignGridEntry {
    int16_t stepX;
    int16_t stepY;
};

struct DesignMetrics {
    int16_t Unused;  // not set by the designer
    int16_t RulerDepthX;
    int16_t RulerDepthY;
    int16_t RulersShown;
    int16_t GridShown;
    int16_t SnapToGrid;
    int16_t PixelsPerInchX;
    int16_t PixelsPerInchY;
    int16_t RulerDivisions;
    DesignRulerEntry HorizontalRuler[kDesignRulerEntries];
    DesignRulerEntry VerticalRuler[kDesignRulerEntries];
    int16_t GridDivisionsX;
    int16_t GridDivisionsY;
    DesignGridEntry Grid[kDesignRulerEntries];
    uint16_t ToolClassId;  // 0: the pointer tool
    uint16_t ToolCursor;
    int16_t Creating;  // 1 while the designer itself creates, pastes or moves objects
    // The section being created (1 header, 2 page header, 999 page footer,
    // 1000 footer, 0 none): a Section the engine makes meanwhile takes it as
    // its ChildId.
    int16_t SectionCreating;
    PrsOb* CurrentObject;      // the object in the properties window
    PrsOb* ToolDefaultObject;  // the selected tool's default object, or null
};

static_assert(offsetof(DesignMetrics, RulerDepthX) == 2);
static_assert(offsetof(DesignMetrics, RulerDivisions) == 16);
static_assert(offsetof(DesignMetrics, HorizontalRuler) == 18);
static_assert(offsetof(DesignMetrics, VerticalRuler) == 86);
static_assert(offsetof(DesignMetrics, GridDivisionsX) == 154);
static_assert(offsetof(DesignMetrics, Grid) == 158);
static_assert(offsetof(DesignMetrics, ToolClassId) == 226);
static_assert(offsetof(DesignMetrics, Creating) == 230);
static_assert(offsetof(DesignMetrics, SectionCreating) == 232);

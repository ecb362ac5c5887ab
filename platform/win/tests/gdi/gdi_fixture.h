// A memory DC with a colour bitmap of its own, and pixel maps written as
// text ('#' black, '.' white, other letters for named colours), for the GDI tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "win/gdi.h"
#include "win/user.h"

namespace gditest {

class Canvas {
public:
    Canvas(int w, int h, COLORREF fill = RGB(255, 255, 255)) {
        screen_ = GetDC(0);
        dc_ = CreateCompatibleDC(screen_);
        bitmap_ = CreateCompatibleBitmap(screen_, w, h);
        old_ = SelectObject(dc_, bitmap_);
        RECT all{0, 0, static_cast<int16_t>(w), static_cast<int16_t>(h)};
        HBRUSH b = CreateSolidBrush(fill);
        FillRect(dc_, &all, b);
        DeleteObject(b);
    }
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
        ReleaseDC(0, screen_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    const win::Surface& surface() const { return *win::BitmapSurface(bitmap_); }
    uint32_t at(int x, int y) const { return surface().At(x, y); }
    // One text row per pixel row.
    std::vector<std::string> Map(const std::map<uint32_t, char>& names = {}) const {
        std::vector<std::string> rows;
        const win::Surface& s = surface();
        for (int y = 0; y < s.height; ++y) {
            std::string row;
            for (int x = 0; x < s.width; ++x) {
                uint32_t p = s.At(x, y);
                auto it = names.find(p);
                row += it != names.end() ? it->second : p == 0 ? '#' : p == 0xFFFFFF ? '.' : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

private:
    HDC screen_, dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override { win::test::ResetWindowSystem(); }
    void TearDown() override { win::test::ResetWindowSystem(); }
};

}  // namespace gditest

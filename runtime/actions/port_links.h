// A column's IN and OUT port links, taken off both sides while a sub-dialog
// works on the column, and put back as they were when it ends, whatever the
// sub-dialog's result.
#pragma once

#include <cstdint>

class CColumn;

class PortLinksSuspension {
public:
    explicit PortLinksSuspension(CColumn* column);
    ~PortLinksSuspension();
    PortLinksSuspension(const PortLinksSuspension&) = delete;
    PortLinksSuspension& operator=(const PortLinksSuspension&) = delete;

    // Binds the links again (once; the destructor does it otherwise).
    void Restore();

private:
    struct Link {
        CColumn* partner = nullptr;
        int16_t partnerPort = -1;
    };
    CColumn* column_;
    Link links_[2];
    bool restored_ = false;
};

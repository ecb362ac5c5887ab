#include "port_links.h"

#include "column.h"
#include "record_object.h"

namespace {

constexpr int16_t kSuspendedPorts[2] = {kPortIn, kPortOut};

}  // namespace

PortLinksSuspension::PortLinksSuspension(CColumn* column) : column_(column) {
    if (!column_) return;
    // Both links are read before either is cleared: clearing one clears
    // every port of the same partner that points back.
    for (int i = 0; i < 2; ++i) {
        CColumn* partner = column_->ports[kSuspendedPorts[i]];
        if (!partner) continue;
        for (int16_t q = 0; q < kPortCount; ++q) {
            bool taken = i == 1 && links_[0].partner == partner && links_[0].partnerPort == q;
            if (partner->ports[q] == column_ && !taken) {
                links_[i] = {partner, q};
                break;
            }
        }
    }
    for (int16_t port : kSuspendedPorts) CRecordObject::UnbindPort(column_, port, column_->columnOwner);
}

PortLinksSuspension::~PortLinksSuspension() { Restore(); }

void PortLinksSuspension::Restore() {
    if (restored_ || !column_) return;
    restored_ = true;
    for (int i = 0; i < 2; ++i) {
        const Link& link = links_[i];
        int16_t port = kSuspendedPorts[i];
        if (!link.partner || link.partnerPort < 0) continue;
        // What the sub-dialog bound in the meantime gives way to the links
        // the column had.
        CRecordObject::UnbindPort(column_, port, column_->columnOwner);
        CRecordObject::UnbindPort(link.partner, link.partnerPort, link.partner->columnOwner);
        // Bound from the partner's side, as a control binds to a stream.
        CRecordObject::BindInOut(link.partner, column_, link.partnerPort, port, link.partner->columnOwner);
    }
}

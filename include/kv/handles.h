// Handles of the data-control run-time as every deliverable sees them: the
// 32-bit RtHandle of applications, forms and data streams, the numeric object
// kinds of the entry points that accept any object, and the object-handle bases
// of the common object framework.
#pragma once

#include <cstdint>

// An application, form or data-stream handle: kRtHandleBase + slot + 100 x serial.
using RtHandle = int32_t;

// The handle argument of the entry points that take any kind of object: an
// RtHandle, or for kind kRtKindControl the address of the control object, which
// is why it is pointer-sized.
using RtObjectRef = intptr_t;

// Numeric object kinds (16-bit arguments compared as sign-extended 32-bit values).
enum RtObjectKind : int32_t {
    kRtKindForm = 100,
    kRtKindControl = 101,
    kRtKindStream = 102,
    kRtKindColumnOwner = 106,  // the object that shows a column of a data stream
    kRtKindApplication = 107,
    kRtKindMemVar = 110,
};

// The handle registry: 100 slots whose serials run 0..201 and then start again.
inline constexpr RtHandle kRtHandleBase = 147252;
inline constexpr int32_t kRtHandleSlots = 100;
inline constexpr int32_t kRtHandleSerialLast = 201;

// Bases of the framework's object handles, one per deliverable.
inline constexpr uint32_t kObjHandleBaseKvlib = 0x120000;
inline constexpr uint32_t kObjHandleBaseKvprs = 0x140000;
inline constexpr uint32_t kObjHandleBaseKvdesign = 0x160000;

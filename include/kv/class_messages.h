// The messages the property-set store sends to the class procedures of its
// objects (each as (run block, window, message, wParam, lParam)), and the one
// its form dialog answers.
#pragma once

#include <cstdint>

// The object is detached: its run block is about to be freed.
inline constexpr uint16_t KVHOSTMSG_DETACH = 130;
// Attach to the run-time; queries queue their start-up steps. A negative
// result stops the attach of the rest of the tree.
inline constexpr uint16_t KVHOSTMSG_ATTACH = 3851;
inline constexpr uint16_t KVHOSTMSG_FORMOPENED = 3852;
inline constexpr uint16_t KVHOSTMSG_DETACHFORM = 3853;
// The object's window was created.
inline constexpr uint16_t KVHOSTMSG_CREATED = 4096;
// A computed property is read: first with the refresh code, then with a
// pointer to the object's value pointer.
inline constexpr uint16_t KVHOSTMSG_PROPREAD = 4099;
// A property with the refresh flag was stored (id, refresh code).
inline constexpr uint16_t KVHOSTMSG_PROPWRITTEN = 4101;
// Sent to a form dialog's window: load the form into the dialog.
inline constexpr uint16_t KVHOSTMSG_LOADFORMDIALOG = 3896;

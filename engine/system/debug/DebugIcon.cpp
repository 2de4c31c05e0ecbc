/*
 * Loads an icon's pixels from the PNG bytes stored under its id; an unknown id leaves the base's 0
 * by 0 bitmap.
 */
#include "engine/system/debug/DebugIcon.h"

#include "engine/system/debug/DebuggerResources.h"

DebugIcon::DebugIcon(const std::string& resourceName, bool transparent, uint32_t fillColor)
    : BitmapData(0, 0, transparent, fillColor) {
    const auto bytes = DebuggerResources::find(resourceName);
    if (!bytes || bytes->empty()) return;
    // A failed decode keeps the empty bitmap.
    loadPng(bytes->data(), bytes->size());
}

#pragma once
// The debugger's embedded resource store: PNG images by exact id ("__ASSET__:bitmap_..."). The
// images are drawn here in code, from small pixel maps, and encoded once on first use.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class DebuggerResources : public rt::Object {
    RT_CLASS(DebuggerResources)

public:
    DebuggerResources() = delete;

    // A copy of the entry's bytes; none for an id that no entry has.
    static std::optional<std::vector<uint8_t>> find(const std::string& id);
    // Every id in the store, for checks of its contents.
    static std::vector<std::string> ids();
};

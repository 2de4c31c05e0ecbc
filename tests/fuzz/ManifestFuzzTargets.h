// Body of the action manifest fuzz target, shared by the libFuzzer entry and the corpus test in
// the normal suite. The bytes are parsed as JSON (the parser may refuse them with rt::Error) and
// read as a manifest by a fresh action manager; anything else thrown is a fault, as is a manager
// that counts other sets than it holds or exports a manifest that does not read back the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/input/actions/PxActionManager.h"
#include "runtime/Error.h"
#include "runtime/Json.h"

namespace fuzz {

struct ManifestFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void manifest(const uint8_t* data, size_t size) {
    rt::Dynamic parsed;
    try {
        parsed = rt::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const rt::Error&) {
        return;
    }
    auto manager = std::make_shared<PxActionManager>();
    const int32_t added = manager->initFromJson(parsed);
    if (added < 0 || added != manager->get_numSets()) {
        manager->destroy();
        throw ManifestFault("sets added and sets held differ");
    }
    const std::string out = manager->exportToJson();
    manager->destroy();
    auto again = std::make_shared<PxActionManager>();
    const int32_t readBack = again->initFromJson(rt::json::parse(out));
    const std::string out2 = again->exportToJson();
    again->destroy();
    if (readBack != added) throw ManifestFault("exported manifest reads back another number of sets");
    if (out2 != out) throw ManifestFault("exported manifest does not read back the same");
}

}  // namespace fuzz

// Body of the stage file fuzz target, shared by the libFuzzer entry and the corpus test of the game
// suite. The bytes are the stage file "mods/stages/fuzz.json" of the working folder, read as a
// stage's own and as the stage a chart names. A refused file is an rt::Error naming it; choosing a
// chart's stage never throws (a broken file leaves the default folder). Anything else thrown is a
// fault, and so is an accepted stage whose three positions are not two numbers each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/Error.h"
#include "source/content/StageData.h"
#include "tests/fuzz/ScratchTree.h"

namespace fuzz {

struct StageFault : std::logic_error {
    using std::logic_error::logic_error;
};

// True when the bytes were accepted as a stage file.
inline bool stageFile(const uint8_t* data, size_t size) {
    writeTreeFile("mods/stages/fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    StageData::loadDirectory(rt::makeRecord({{"stage", "fuzz"}}));
    StageData::forceNextDirectory.reset();
    rt::Dynamic stage;
    try {
        stage = StageData::getStageFile("fuzz");
    } catch (const rt::Error& e) {
        if (std::string(e.what()).find("fuzz.json") == std::string::npos) throw StageFault("an error without the file name");
        return false;
    }
    if (!stage.isRecord()) throw StageFault("an accepted stage that is not a record");
    for (const char* key : {"boyfriend", "girlfriend", "opponent"}) {
        const rt::Dynamic at = stage.field(key);
        if (!at.isArray() || at.asArray()->size() != 2 || !at.asArray()->at(0).isNumber() || !at.asArray()->at(1).isNumber())
            throw StageFault(std::string("the ") + key + " position is not two numbers");
    }
    return true;
}

}  // namespace fuzz

// Body of the dialogue file fuzz target, shared by the libFuzzer entry and the corpus test of the
// game suite. The bytes are read as a dialogue file: a refused file throws rt::Error naming it; an
// accepted record is played by a dialogue box (its portraits, atlases and music need not exist)
// line by line to its end. Anything else thrown is a fault, and so is a box that does not finish
// within its lines, or lines that were not given their defaults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/Error.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/content/Paths.h"

namespace fuzz {

struct DialogueFault : std::logic_error {
    using std::logic_error::logic_error;
};

// True when the bytes were accepted as a dialogue file.
inline bool dialogueFile(const uint8_t* data, size_t size) {
    rt::Dynamic record;
    try {
        record = Paths::parseJsonObject(std::string(reinterpret_cast<const char*>(data), size), "dialogue", "fuzz.json");
    } catch (const rt::Error& e) {
        if (std::string(e.what()).find("fuzz.json") == std::string::npos) throw DialogueFault("an error without the file name");
        return false;
    }
    auto box = std::make_shared<DialogueBoxOrvel>(record);
    int finished = 0;
    box->finishThing = rt::func([&finished] { ++finished; });
    const size_t lines = box->lines()->size();
    for (size_t i = 0; i <= lines + 1 && !box->dialogueEnded; ++i) {
        const rt::Dynamic shown = box->currentText > 0 && size_t(box->currentText) <= lines
                                      ? box->lines()->at(size_t(box->currentText - 1))
                                      : rt::Dynamic();
        if (shown.isRecord() && (!shown.field("speed").isNumber() || shown.field("text").toString().empty()))
            throw DialogueFault("a shown line without its defaults");
        box->update(0.05);
        box->startNextDialog();
    }
    if (!box->dialogueEnded) throw DialogueFault("the box did not close after its lines");
    for (int i = 0; i < 200 && !finished; ++i) box->update(0.05);
    if (finished != 1) throw DialogueFault("a closing box did not finish once");
    box->destroy();
    return true;
}

}  // namespace fuzz

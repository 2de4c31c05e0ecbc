// Body of the dialogue fuzz target, shared by the libFuzzer entry and the corpus test of the game
// suite. The same bytes are read three ways, as the game reads dialogue:
// - a dialogue file: a refused file throws rt::Error naming it; an accepted record is played by a
//   dialogue box (its portraits, atlases and music need not exist) line by line to its end;
// - a portrait file ("images/dialogue/fuzz.json" of the working folder): refused with an rt::Error
//   naming it, or built, shown in each of its expressions and spoken in a box;
// - the plain-text dialogue of the pixel songs (":character:text" lines), each line split as the box
//   shows it.
// Anything else thrown is a fault, and so is a box that does not finish within its lines, lines that
// were not given their defaults, or a split line that keeps spaces around its text.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Str.h"
#include "source/content/CoolUtil.h"
#include "source/content/Paths.h"
#include "source/cutscenes/DialogueBox.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "tests/fuzz/ScratchTree.h"

namespace fuzz {

struct DialogueFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void throwUnlessNamed(const rt::Error& e, const char* file) {
    if (std::string(e.what()).find(file) == std::string::npos) throw DialogueFault("an error without the file name");
}

// Plays a dialogue record in a box to its end.
inline void playDialogue(const rt::Dynamic& record) {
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
}

// True when the bytes were accepted as a dialogue file.
inline bool dialogueFile(const uint8_t* data, size_t size) {
    rt::Dynamic record;
    try {
        record = Paths::parseJsonObject(std::string(reinterpret_cast<const char*>(data), size), "dialogue", "fuzz.json");
    } catch (const rt::Error& e) {
        throwUnlessNamed(e, "fuzz.json");
        return false;
    }
    playDialogue(record);
    return true;
}

// True when the bytes were accepted as a portrait file. The working folder gets the file and an
// atlas "bf" holding the default portrait's expressions.
inline bool dialoguePortrait(const uint8_t* data, size_t size) {
    writeTreeAtlas("mods/images/dialogue/bf", {"BF Portrait talk", "BF Portrait idle"});
    writeTreeFile("assets/images/dialogue/fuzz.json", std::string_view(reinterpret_cast<const char*>(data), size));
    DialogueCharacterPtr portrait;
    try {
        portrait = std::make_shared<DialogueCharacter>(0, 0, "fuzz");
    } catch (const rt::Error& e) {
        throwUnlessNamed(e, "fuzz.json");
        return false;
    }
    for (const std::string& name : portrait->dialogueAnimations->keys())
        for (bool idle : {false, true}) {
            portrait->playAnim(name, idle);
            portrait->update(0.05);
            if (!std::isfinite(portrait->offset->x) || !std::isfinite(portrait->offset->y))
                throw DialogueFault("an expression's offsets are not finite");
        }
    portrait->playAnim("no such expression");
    (void)portrait->animationIsLoop();
    (void)portrait->side();
    portrait->destroy();
    const std::string expression = portrait->dialogueAnimations->keys().empty() ? "talk" : portrait->dialogueAnimations->keys()[0];
    playDialogue(rt::json::parse(R"({"dialogue":[{"portrait":"fuzz","expression":)" + rt::json::stringify(rt::Dynamic(expression)) +
                                 R"(,"text":"a"},{"portrait":"fuzz","text":"b","boxState":"angry"}]})"));
    return true;
}

// The bytes as the plain-text dialogue of a song, split line by line as the box shows them.
inline void plainDialogue(const uint8_t* data, size_t size) {
    auto box = std::make_shared<DialogueBox>(false, CoolUtil::listFromString(std::string(reinterpret_cast<const char*>(data), size)));
    while (!box->dialogueList.empty()) {
        box->cleanDialog();
        const std::string& text = box->dialogueList.front();
        if (text != rt::str::trim(text))
            throw DialogueFault("a split line keeps spaces around its text");
        box->dialogueList.erase(box->dialogueList.begin());
    }
    box->startDialogue();
    box->update(0.05);
    box->destroy();
}

}  // namespace fuzz

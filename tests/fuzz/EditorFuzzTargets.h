// Body of the editor files fuzz target, shared by the libFuzzer entry and the corpus test of the
// game suite. The bytes are a file opened in the editors: text that is not JSON is refused;
// anything thrown past that is a fault, and so is a record the editors' mending leaves in a shape
// their screens index without checks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "runtime/Json.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"
#include "source/editors/week/MenuCharacterEditorState.h"
#include "source/editors/week/WeekEditorFreeplayState.h"
#include "source/editors/week/WeekEditorState.h"

namespace fuzz {

struct EditorFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void editorFile(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (const auto colour = WeekEditorFreeplayState::parseColor(text))
        for (int32_t c : *colour)
            if (c < 0 || c > 255) throw EditorFault("a pasted colour part outside 0..255");
    const auto parse = [&text]() -> rt::Dynamic {
        try {
            return rt::json::parse(text);
        } catch (const std::exception&) {
            return {};
        }
    };
    if (!parse().isRecord()) return;

    const rt::Dynamic menu = parse();
    MenuCharacterEditorState::completeRecord(menu);
    const rt::Dynamic position = menu.field("position");
    if (!position.isArray() || position.asArray()->size() < 2 || !position.asArray()->at(0).isNumber() ||
        !position.asArray()->at(1).isNumber())
        throw EditorFault("a menu character without a two-number position");
    if (!menu.field("scale").isNumber() || !menu.field("image").isString()) throw EditorFault("a menu character without scale or image");

    const rt::Dynamic portrait = parse();
    DialogueCharacterEditorState::completeRecord(portrait);
    const rt::Dynamic anims = portrait.field("animations");
    if (!anims.isArray()) throw EditorFault("a portrait without an animation list");
    for (const rt::Dynamic& a : *anims.asArray())
        if (!a.isRecord()) throw EditorFault("a portrait animation that is not a record");

    const rt::Dynamic week = parse();
    WeekEditorState::songNames(week);
    WeekEditorState::applySongList(week, "a, b,");
    const rt::Dynamic songs = week.field("songs");
    if (!songs.isArray() || songs.asArray()->size() != 3) throw EditorFault("the song list does not follow the field");
    for (const rt::Dynamic& s : *songs.asArray())
        if (!s.isArray() || s.asArray()->size() < 3) throw EditorFault("a song entry without name, icon and colour");
    rt::json::stringify(week, "\t");
}

}  // namespace fuzz

// Body of the menu files fuzz target, shared by the libFuzzer entry and the corpus test of the
// game suite. The same bytes become each small file the menus and the chart editor read from the
// working folder, and each is read as the game reads it:
// - a story-menu character ("images/menucharacters/fuzz.json", its atlas in the tree): built,
//   idle and confirming;
// - the title's intro text (lines of "--" parts) and its dance record ("images/gfDanceTitle.json",
//   whose tempo drives the beat);
// - modsList.txt (the active mod folder, the enabled and disabled folders) and the week lists
//   ("weeks/weekList.txt" of the assets and of a mod), read into the weeks of both menus;
// - the chart editor's character and stage lists ("data/characterList.txt", "data/stageList.txt").
// Anything thrown is a fault, and so is a result the menus index without checks: an active mod
// folder or a listed week that is no plain name, a listed week that was not loaded, a stage list
// that is empty or repeats, a tempo that leaves the beat without a finite length.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/animation/PxAnimationController.h"
#include "runtime/Error.h"
#include "runtime/Json.h"
#include "source/content/Paths.h"
#include "source/content/WeekData.h"
#include "source/editors/chart/ChartingState.h"
#include "source/play/Conductor.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/TitleState.h"
#include "tests/fuzz/ScratchTree.h"

namespace fuzz {

struct MenuFault : std::logic_error {
    using std::logic_error::logic_error;
};

inline void menuCharacter(std::string_view bytes) {
    writeTreeAtlas("mods/images/menucharacters/Menu_bf", {"M bf idle", "M bf confirm"});
    writeTreeFile("assets/images/menucharacters/fuzz.json", bytes);
    auto character = std::make_shared<MenuCharacter>(0, "fuzz");
    for (const char* anim : {"idle", "confirm"}) {
        if (character->visible && character->animation->getByName(anim)) character->animation->play(anim);
        character->update(0.05);
    }
    if (!std::isfinite(character->offset->x) || !std::isfinite(character->offset->y))
        throw MenuFault("a menu character's offset is not finite");
    character->changeCharacter("");
    if (character->visible) throw MenuFault("an empty menu character name left the sprite shown");
    character->destroy();
}

inline void titleFiles(std::string_view bytes) {
    for (const auto& line : TitleState::parseIntroText(std::string(bytes)))
        if (line.empty()) throw MenuFault("an intro line without parts");
    writeTreeFile("mods/images/gfDanceTitle.json", bytes);
    const auto text = Paths::getTextFromFile("images/gfDanceTitle.json");
    if (!text || *text != bytes) throw MenuFault("the title's dance record was not read back");
    rt::Dynamic title;
    try {
        title = rt::json::parse(*text);
    } catch (const std::exception&) {
        return;  // the title scene takes its defaults
    }
    const rt::Dynamic bpm = title.field("bpm");
    Conductor::changeBPM(bpm.isNumber() ? bpm.asFloat() : 0);
    if (!std::isfinite(Conductor::crochet) || !std::isfinite(Conductor::stepCrochet) || Conductor::crochet <= 0)
        throw MenuFault("the title's tempo left the beat without a finite length");
}

inline void modAndWeekLists(std::string_view bytes) {
    // Two mod folders and a week of the assets for the lists to name.
    writeTreeFile("mods/mymod/weeks/week2.json", R"({"songs":[["Copper Line","vex",[20,40,60]]],"weekCharacters":["vex","bf","gf"]})");
    writeTreeFile("mods/other/weeks/weekList.txt", bytes);
    writeTreeFile("assets/weeks/tutorial.json", R"({"songs":[["Tutorial","gf",[165,0,77]]],"weekCharacters":["","bf","gf"]})");
    writeTreeFile("modsList.txt", bytes);
    writeTreeFile("assets/weeks/weekList.txt", bytes);
    writeTreeFile("mods/mymod/weeks/weekList.txt", bytes);

    Paths::currentModDirectory = "";
    TitleState::readModList();
    if (!Paths::currentModDirectory.empty() && !Paths::isSafeName(Paths::currentModDirectory))
        throw MenuFault("modsList.txt made an active mod folder that is no plain name");
    for (bool story : {true, false}) {
        WeekData::reloadWeekFiles(story);
        for (const std::string& name : WeekData::weeksList) {
            if (!Paths::isSafeName(name)) throw MenuFault("a listed week that is no plain name");
            if (!WeekData::weeksLoaded->exists(name)) throw MenuFault("a listed week that was not loaded");
        }
    }
    Paths::currentModDirectory = "";
    WeekData::weeksList.clear();
    WeekData::weeksLoaded->clear();
}

inline void editorLists(std::string_view bytes) {
    writeTreeFile("assets/data/characterList.txt", bytes);
    writeTreeFile("assets/data/stageList.txt", bytes);
    (void)ChartingState::characterList();
    const std::vector<std::string> stages = ChartingState::stageList();
    if (stages.empty()) throw MenuFault("an empty stage list");
    if (std::set<std::string>(stages.begin(), stages.end()).size() != stages.size()) throw MenuFault("a stage listed twice");
}

inline void menuFiles(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    menuCharacter(bytes);
    titleFiles(bytes);
    modAndWeekLists(bytes);
    editorLists(bytes);
}

}  // namespace fuzz

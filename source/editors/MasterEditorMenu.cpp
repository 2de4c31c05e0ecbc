/*
 * Shows a menu of editors and opens the chosen one, while the left and right keys pick the mod
 * folder that becomes Paths::currentModDirectory. create() builds the rows and the folder line,
 * then calls both change methods with 0 to apply the starting state. After that update() turns key
 * presses into index changes and derives every row's position and opacity from curSelected.
 * Accepting a row goes through openSelected(), which asks editorFor() for the state by the row's
 * text. So the entry strings are the link between the menu and the editors.
 */
#include "source/editors/MasterEditorMenu.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/content/WeekData.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/editors/dialogue/DialogueCharacterEditorState.h"
#include "source/editors/dialogue/DialogueEditorState.h"
#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/chart/ChartingState.h"
#include "source/editors/week/MenuCharacterEditorState.h"
#include "source/editors/week/WeekEditorState.h"
#include "source/input/Controls.h"
#include "source/play/Character.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/Alphabet.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/LoadingState.h"
#include "source/screens/MainMenuState.h"

RT_REGISTER_CLASS(MasterEditorMenu)

const std::vector<std::string> MasterEditorMenu::ENTRIES = {
    "Week Editor", "Menu Character Editor", "Dialogue Editor", "Dialogue Portrait Editor", "Character Editor", "Chart Editor",
};

namespace {

void hubScrollSound() {
    if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"), 0.4);
}

// Any overshoot lands on the opposite end; it is not a modulo. With 6 entries, -1 gives 5 and 6
// gives 0, but 8 also gives 0, so it suits steps of one. An empty list gives 0, which is not a
// valid index into it.
int32_t hubWrap(int32_t value, size_t count) {
    if (count == 0) return 0;
    if (value < 0) return static_cast<int32_t>(count) - 1;
    if (value >= static_cast<int32_t>(count)) return 0;
    return value;
}

}  // namespace

// options is a per-instance copy of ENTRIES. directories starts with one empty optional, so it
// holds an element before any folder is added.
MasterEditorMenu::MasterEditorMenu(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)), options(ENTRIES), directories{std::nullopt} {}

void MasterEditorMenu::create() {
    if (PxG::camera) PxG::camera->bgColor = static_cast<int32_t>(0xFF000000u);
    DiscordClient::changePresence("Editors Main Menu", std::nullopt);

    auto bg = std::make_shared<PxSprite>();
    bg->loadGraphic(Paths::image("menuDesat"));
    bg->scrollFactor->set(0, 0);
    bg->set_color(static_cast<int32_t>(0xFF353535u));
    add(bg);

    grpTexts = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpTexts);
    for (size_t i = 0; i < options.size(); ++i) {
        // Rows start 70 pixels apart: row 0 at y 30, row 2 at y 170.
        auto row = std::make_shared<Alphabet>(0, 30 + 70 * static_cast<double>(i), options[i], true, false);
        row->isMenuItem = true;
        row->targetY = static_cast<double>(i);
        grpTexts->add(row);
    }

    auto bar = std::make_shared<PxSprite>(0, PxG::height - 42);
    bar->makeGraphic(PxG::width, 42, static_cast<int32_t>(0xFF000000u));
    bar->set_alpha(0.6);
    add(bar);

    directoryTxt = std::make_shared<PxText>(bar->x, bar->y + 4, PxG::width, "", 32);
    directoryTxt->setFormat(Paths::font("vcr.ttf"), 32, static_cast<int32_t>(0xFFFFFFFFu), "center");
    directoryTxt->scrollFactor->set(0, 0);
    add(directoryTxt);

    // Folders follow the "none" element, so the first mod folder has index 1.
    for (const std::string& name : Paths::getModDirectories()) directories.emplace_back(name);
    // The empty text means no folder, and matches no entry: the selector then stays on "none".
    for (size_t i = 0; i < directories.size(); ++i) {
        const bool same = directories[i] ? (!Paths::currentModDirectory.empty() && *directories[i] == Paths::currentModDirectory)
                                         : false;
        if (same) {
            curDirectory = static_cast<int32_t>(i);
            break;
        }
    }
    // Needs directoryTxt and the index found above. The step of 0 keeps the index but still writes
    // the line of text and applies the folder; like the call after it, it also plays the scroll
    // sound.
    changeDirectory();
    changeSelection();

    if (PxG::mouse) PxG::mouse->set_visible(false);
    MusicBeatState::create();
}

void MasterEditorMenu::changeSelection(int32_t change) {
    hubScrollSound();
    // Only the index changes here. The rows pick it up in the next update().
    curSelected = hubWrap(curSelected + change, options.size());
}

void MasterEditorMenu::changeDirectory(int32_t change) {
    hubScrollSound();
    curDirectory = hubWrap(curDirectory + change, directories.size());
    // Called before the assignment below, so a chosen folder is the last value written. The "none"
    // branch assigns no folder itself and leaves what this call set.
    WeekData::setDirectoryFromWeek();
    const auto& chosen = directories[static_cast<size_t>(curDirectory)];
    std::string line;
    if (chosen && !chosen->empty()) {
        Paths::currentModDirectory = *chosen;
        line = "< Loaded Mod Directory: " + *chosen + " >";
    } else {
        line = "< No Mod Directory Loaded >";
    }
    directoryTxt->set_text(rt::str::toUpperCase(line));
}

// The comparisons are exact and case-sensitive, so a renamed item in ENTRIES must be renamed here
// and in openSelected() too, or it yields null.
PxStatePtr MasterEditorMenu::editorFor(const std::string& entry) {
    if (entry == "Week Editor") return std::make_shared<WeekEditorState>();
    if (entry == "Menu Character Editor") return std::make_shared<MenuCharacterEditorState>();
    if (entry == "Dialogue Editor") return std::make_shared<DialogueEditorState>();
    if (entry == "Dialogue Portrait Editor") return std::make_shared<DialogueCharacterEditorState>();
    if (entry == "Character Editor") return std::make_shared<CharacterEditorState>(Character::DEFAULT_CHARACTER, false);
    if (entry == "Chart Editor") return std::make_shared<ChartingState>();
    return nullptr;
}

void MasterEditorMenu::openSelected() {
    const std::string& entry = options[static_cast<size_t>(curSelected)];
    PxStatePtr next = editorFor(entry);
    // With no state to open, the hub stays on screen and the music keeps its volume.
    if (!next) {
        RT_TRACE("The " + entry + " is not in this build");
        return;
    }
    // These two editors are switched to directly; the others go through LoadingState.
    if (entry == "Week Editor" || entry == "Menu Character Editor") MusicBeatState::switchState(next);
    else LoadingState::loadAndSwitchState(next, false);
    // The menu music keeps running, silent, so the way back can start it again.
    if (PxG::sound && PxG::sound->music) PxG::sound->music->set_volume(0);
    FreeplayState::destroyFreeplayVocals();
}

void MasterEditorMenu::update(double elapsed) {
    const auto c = get_controls();
    if (c) {
        // The keys are tested one by one, so up and down in the same frame cancel out: from row 0
        // of 6 the index goes to 5 and back to 0.
        if (c->get_UI_UP_P()) changeSelection(-1);
        if (c->get_UI_DOWN_P()) changeSelection(1);
        if (c->get_UI_LEFT_P()) changeDirectory(-1);
        if (c->get_UI_RIGHT_P()) changeDirectory(1);
        if (c->get_BACK()) MusicBeatState::switchState(std::make_shared<MainMenuState>());
        if (c->get_ACCEPT()) openSelected();
    }
    // targetY is the distance from the selected row. With curSelected 2, the six rows get -2, -1,
    // 0, 1, 2 and 3, and only the one at 0 is fully opaque. This is done before the base update,
    // so the new targets are in place when it runs.
    int32_t k = 0;
    grpTexts->forEach([&k, this](const std::shared_ptr<Alphabet>& row) {
        row->targetY = k - curSelected;
        row->set_alpha(row->targetY == 0 ? 1 : 0.6);
        ++k;
    });
    MusicBeatState::update(elapsed);
}

// Scripts reach the members by these strings, so renaming one breaks the scripts that use it.
void MasterEditorMenu::describe(rt::ClassBuilder<MasterEditorMenu>& c) {
    c.name("editors.MasterEditorMenu").parent<MusicBeatState>();
    c.constructor<>();
    c.field("options", &MasterEditorMenu::options);
    c.field("grpTexts", &MasterEditorMenu::grpTexts);
    c.field("curSelected", &MasterEditorMenu::curSelected);
    c.field("curDirectory", &MasterEditorMenu::curDirectory);
    c.field("directoryTxt", &MasterEditorMenu::directoryTxt);
    c.method("changeSelection", &MasterEditorMenu::changeSelection);
    c.method("changeDirectory", &MasterEditorMenu::changeDirectory);
}

/*
 * Lists the option pages and opens the one whose label is selected. create() builds the labels and
 * the two markers, and update() turns key presses into changeSelection() or
 * openSelectedSubstate(). Five of the pages open as substates on top of this screen, while the
 * delay and combo page replaces it with a state of its own. Pages change the settings in memory,
 * and this class saves them when a substate closes or the screen is created.
 */
#include "source/options/OptionsState.h"

#include "engine/PxG.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/options/BaseOptionsMenu.h"
#include "source/options/ControlsSubState.h"
#include "source/options/GameplaySettingsSubState.h"
#include "source/options/GraphicsSettingsSubState.h"
#include "source/options/NoteOffsetState.h"
#include "source/options/NotesSubState.h"
#include "source/options/VisualsUISubState.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/Alphabet.h"
#include "source/screens/LoadingState.h"
#include "source/screens/MainMenuState.h"

#include <cmath>
#include <optional>

RT_REGISTER_CLASS(OptionsState)

int32_t OptionsState::curSelected = 0;

namespace {
// Room on each side of a name for its marker.
constexpr double kMarkerRoom = 80;
}  // namespace

OptionsState::OptionsState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

void OptionsState::create() {
    DiscordClient::changePresence("Options Menu", std::nullopt);
    auto bg = BaseOptionsMenu::makeBackground();
    add(bg);

    grpOptions = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpOptions);
    const double n = static_cast<double>(options.size());
    for (std::size_t i = 0; i < options.size(); ++i) {
        auto label = std::make_shared<Alphabet>(0, 0, options[i], true, false);
        // A name wider than the screen leaves room for the two markers by drawing smaller.
        const double room = PxG::width - 2 * kMarkerRoom;
        // The label is built a second time with a smaller scale as its last argument. On a screen
        // 1280 wide the room is 1120, so a name 1400 wide is scaled by 0.8.
        if (label->get_width() > room)
            label = std::make_shared<Alphabet>(0, 0, options[i], true, false, 0.05, room / label->get_width());
        label->screenCenter();
        // Spreads the names 100 pixels apart around the middle of the screen: with six, the first
        // is moved by (0 - 3) * 100 + 50 = -250 and the last by 250.
        label->set_y(label->y + (static_cast<double>(i) - n / 2) * 100 + 50);
        grpOptions->add(label);
    }
    selectorLeft = std::make_shared<Alphabet>(0, 0, ">", true, false);
    add(selectorLeft);
    selectorRight = std::make_shared<Alphabet>(0, 0, "<", true, false);
    add(selectorRight);

    // Needs the labels and both markers to exist, since it places the markers beside the selected
    // label.
    changeSelection(0);
    // Covers the return from the delay and combo page, which comes back through a new OptionsState
    // and not through closeSubState().
    ClientPrefs::saveSettings();
    MusicBeatState::create();
}

void OptionsState::closeSubState() {
    MusicBeatState::closeSubState();
    ClientPrefs::saveSettings();
}

// Wraps at both ends: with six names, -1 becomes 5 and 6 becomes 0. A change of 0 only refreshes
// the display.
void OptionsState::changeSelection(int32_t change) {
    const int32_t n = static_cast<int32_t>(options.size());
    curSelected += change;
    if (curSelected < 0) curSelected = n - 1;
    if (curSelected >= n) curSelected = 0;
    int32_t k = 0;
    grpOptions->forEach([&](const std::shared_ptr<Alphabet>& label) {
        // Distance from the selected row: with row 2 selected the labels get -2 to 3, and the one
        // at 0 is drawn in full and receives the markers.
        label->targetY = k - curSelected;
        label->set_alpha(0.6);
        if (label->targetY == 0) {
            label->set_alpha(1);
            selectorLeft->setPosition(label->x - 63, label->y);
            selectorRight->setPosition(label->x + label->get_width() + 15, label->y);
        }
        ++k;
    });
    if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"));
}

// Pages are matched by their exact text, so a label changed in options has to be changed here as
// well. A label without a match opens nothing.
void OptionsState::openSelectedSubstate(const std::string& label) {
    if (label == "Graphics") openSubState(std::make_shared<GraphicsSettingsSubState>());
    else if (label == "Visuals and UI") openSubState(std::make_shared<VisualsUISubState>());
    else if (label == "Gameplay") openSubState(std::make_shared<GameplaySettingsSubState>());
    else if (label == "Note Colors") openSubState(std::make_shared<NotesSubState>());
    else if (label == "Controls") openSubState(std::make_shared<ControlsSubState>());
    else if (label == "Adjust Delay and Combo") LoadingState::loadAndSwitchState(std::make_shared<NoteOffsetState>());
}

void OptionsState::update(double elapsed) {
    MusicBeatState::update(elapsed);
    const auto c = get_controls();
    if (!c) return;
    if (c->get_UI_UP_P()) changeSelection(-1);
    if (c->get_UI_DOWN_P()) changeSelection(1);
    if (c->get_BACK()) {
        if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }
    // Read after the UP and DOWN handling, so a move in the same frame counts. changeSelection()
    // keeps the index within options.
    if (c->get_ACCEPT()) openSelectedSubstate(options[curSelected]);
}

void OptionsState::describe(rt::ClassBuilder<OptionsState>& c) {
    c.name("options.OptionsState").parent<MusicBeatState>();
    c.staticField("curSelected", &OptionsState::curSelected);
    c.method("changeSelection", &OptionsState::changeSelection);
    c.method("openSelectedSubstate", &OptionsState::openSelectedSubstate);
}

/*
 * Builds the pause menu and carries out the row the player accepts. The constructor prepares two
 * row lists, the main one and the difficulties, and menuItems points at whichever is shown;
 * buildRows turns that list into Alphabet rows and changeSelection highlights one of them. Each
 * frame update moves the selection and passes the accepted row's text to choose, which acts on the
 * PlayState statics and the running instance, or swaps the list and calls regenMenu. Rows are
 * recognised by their text, so the strings in the constructor and in choose have to match.
 */
#include "source/play/PauseSubState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxEase.h"
#include "engine/tweens/PxTween.h"
#include "engine/util/PxFactoryArgs.h"
#include "runtime/Trace.h"
#include "source/screens/Alphabet.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/content/Highscore.h"
#include "source/screens/MusicBeatState.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/content/Song.h"
#include "source/play/SongExit.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(PauseSubState)

std::shared_ptr<PxCamera> PauseSubState::transCamera;

namespace {

// Empty when no chart is loaded or the chart has no song name, so callers need no null check of
// their own.
std::string pauseSongName() {
    const rt::Dynamic song = PlayState::SONG.isNull() ? rt::Dynamic() : PlayState::SONG.field("song");
    return song.isNull() ? std::string() : song.toString();
}

bool pauseHasRow(const rt::Array& rows, const std::string& text) {
    return rows && std::any_of(rows->begin(), rows->end(), [&](const rt::Dynamic& r) { return r.toString() == text; });
}

// Text lines of the menu: vcr.ttf at 32, fixed on their camera.
std::shared_ptr<PxText> pauseLine(double y, const std::string& text) {
    auto line = std::make_shared<PxText>(20, y, 0, text, 32);
    line->scrollFactor->set(0, 0);
    line->setFormat(Paths::font("vcr.ttf"), 32);
    line->updateHitbox();
    return line;
}

// Tweens the values over 0.4 seconds; the start delay is only put into the options when it is
// above zero.
void pauseFadeIn(const std::shared_ptr<PxSprite>& target, rt::Record values, double delay) {
    rt::Record options = rt::makeRecord({{"ease", rt::staticFunction(&PxEase::quartInOut)}});
    if (delay > 0) options->set("startDelay", delay);
    PxTween::tween(rt::Dynamic(target), rt::Dynamic(values), 0.4, options);
}

}  // namespace

PauseSubState::PauseSubState(double, double)
    : menuItemsOG(rt::makeArray({"Resume", "Restart Song", "Change Difficulty", "Exit to menu"})),
      difficultyChoices(rt::makeArray()) {
    if (CoolUtil::difficulties.size() < 2)
        menuItemsOG->erase(std::find(menuItemsOG->begin(), menuItemsOG->end(), rt::Dynamic("Change Difficulty")));
    if (PlayState::chartingMode) {
        // Works out the position afresh for each insert, since the first insert can invalidate
        // older iterators, and clamps it to the list's size. With all four rows the toggles land
        // between "Restart Song" and "Change Difficulty"; without the difficulty row they land
        // before "Exit to menu".
        const auto at = [this](size_t i) { return menuItemsOG->begin() + std::min(i, menuItemsOG->size()); };
        menuItemsOG->insert(at(2), rt::Dynamic("Toggle Practice Mode"));
        menuItemsOG->insert(at(3), rt::Dynamic("Toggle Botplay"));
    }
    menuItems = menuItemsOG;
    // Keeps the order of CoolUtil::difficulties, because choose uses the selected row's index as
    // the difficulty number. "BACK" goes last so that it shifts none of them.
    for (const std::string& d : CoolUtil::difficulties) difficultyChoices->push_back(rt::Dynamic(d));
    difficultyChoices->push_back(rt::Dynamic("BACK"));

    pauseMusic = std::make_shared<PxSound>();
    pauseMusic->loadEmbedded(Paths::music("breakfast"), true, true);
    pauseMusic->set_volume(0);
    // The music starts at a random point in its first half; the clamp keeps the value within what
    // a 32-bit integer holds before the cast.
    const auto half = static_cast<int32_t>(std::clamp(pauseMusic->get_length() / 2, 0.0, 2147483647.0));
    pauseMusic->play(false, PxG::random ? PxG::random->int_(0, half) : 0);
    if (PxG::sound && PxG::sound->list) PxG::sound->list->add(pauseMusic);

    auto bg = std::make_shared<PxSprite>();
    bg->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFF000000u));
    bg->set_alpha(0);
    bg->scrollFactor->set(0, 0);
    add(bg);

    auto levelInfo = pauseLine(15, pauseSongName());
    auto levelDifficulty = pauseLine(47, CoolUtil::difficultyString());
    auto blueballedTxt = pauseLine(79, "Blueballed: " + std::to_string(PlayState::deathCounter));
    practiceText = pauseLine(116, "PRACTICE MODE");
    auto chartingText = pauseLine(116, "CHARTING MODE");
    for (const auto& line : {levelInfo, levelDifficulty, blueballedTxt, practiceText, chartingText}) {
        if (line != practiceText && line != chartingText) line->set_alpha(0);
        line->set_x(PxG::width - (line->get_width() + 20));
        add(line);
    }
    practiceText->set_visible(PlayState::instance && PlayState::instance->practiceMode);
    chartingText->set_y(PxG::height - (chartingText->get_height() + 20));
    chartingText->set_visible(PlayState::chartingMode);

    // The darkening starts at once and the three lines follow at 0.3, 0.5 and 0.7 seconds, each
    // sliding down 5 pixels (the first from 15 to 20), so the last is done at 1.1 seconds.
    pauseFadeIn(bg, rt::makeRecord({{"alpha", 0.6}}), 0);
    pauseFadeIn(levelInfo, rt::makeRecord({{"alpha", 1}, {"y", 20}}), 0.3);
    pauseFadeIn(levelDifficulty, rt::makeRecord({{"alpha", 1}, {"y", levelDifficulty->y + 5}}), 0.5);
    pauseFadeIn(blueballedTxt, rt::makeRecord({{"alpha", 1}, {"y", blueballedTxt->y + 5}}), 0.7);

    grpMenuShit = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpMenuShit);
    buildRows();
    // Needs the rows built just before: it moves nothing, but gives each row its offset and alpha.
    changeSelection(0);
    if (PxG::cameras && !PxG::cameras->list.empty())
        set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{PxG::cameras->list.back()}));
}

void PauseSubState::buildRows() {
    for (size_t i = 0; i < menuItems->size(); ++i) {
        // Rows start 70 pixels apart: the third one, index 2, is created at y 170.
        auto row = std::make_shared<Alphabet>(0, 30 + 70.0 * static_cast<double>(i), (*menuItems)[i].toString(), true, false);
        row->isMenuItem = true;
        row->targetY = static_cast<double>(i);
        grpMenuShit->add(row);
    }
}

void PauseSubState::update(double elapsed) {
    // Rises by 0.01 a second, so the music takes about 50 seconds to get from silence to 0.5.
    if (pauseMusic && pauseMusic->get_volume() < 0.5) pauseMusic->set_volume(pauseMusic->get_volume() + 0.01 * elapsed);
    MusicBeatSubstate::update(elapsed);
    const auto controls = get_controls();
    if (!controls) return;
    const bool up = controls->get_UI_UP_P(), down = controls->get_UI_DOWN_P(), accept = controls->get_ACCEPT();
    if (up) changeSelection(-1);
    if (down) changeSelection(1);
    // Tested after the moves, so a press of accept in the same frame takes the newly selected row.
    // The range check also covers an empty list.
    if (accept && curSelected >= 0 && curSelected < static_cast<int32_t>(menuItems->size()))
        choose((*menuItems)[curSelected].toString());
}

// Difficulty names are looked up first, and "BACK" is excluded because it sits in the same array.
// The text comes in as a string of its own, so swapping menuItems in here does not affect it.
void PauseSubState::choose(const std::string& row) {
    const bool isDifficulty = row != "BACK" && pauseHasRow(difficultyChoices, row);
    if (isDifficulty) {
        std::string name = pauseSongName();
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char ch) { return std::tolower(ch); });
        try {
            // Loaded before anything else is changed: if this throws, the chart, the difficulty
            // and the running song stay as they were and only the cancel sound is played.
            PlayState::SONG = Song::loadFromJson(Highscore::formatSong(name, curSelected), name);
        } catch (const rt::Error& e) {
            // A missing or broken chart keeps the song paused where it is.
            RT_TRACE(e.what());
            if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
            return;
        }
        PlayState::storyDifficulty = curSelected;
        CustomFadeTransition::nextCamera = transCamera;
        MusicBeatState::resetState();
        if (PxG::sound && PxG::sound->music) PxG::sound->music->set_volume(0);
        PlayState::changedDifficulty = true;
        PlayState::chartingMode = false;
        return;
    }
    PlayState* play = PlayState::instance;
    if (row == "Resume") {
        close();
    } else if (row == "Restart Song") {
        restartSong(false);
    } else if (row == "Change Difficulty") {
        // Only the shared array pointer changes hands, so the main list stays intact for "BACK";
        // regenMenu then rebuilds the rows from it.
        menuItems = difficultyChoices;
        regenMenu();
    } else if (row == "BACK") {
        menuItems = menuItemsOG;
        regenMenu();
    } else if (row == "Toggle Practice Mode") {
        if (play) play->practiceMode = !play->practiceMode;
        PlayState::changedDifficulty = true;
        practiceText->set_visible(play && play->practiceMode);
    } else if (row == "Toggle Botplay") {
        if (play) {
            play->cpuControlled = !play->cpuControlled;
            if (play->botplayTxt) {
                play->botplayTxt->set_visible(play->cpuControlled);
                play->botplayTxt->set_alpha(1);
            }
            play->botplaySine = 0;
        }
        PlayState::changedDifficulty = true;
    } else if (row == "Exit to menu") {
        SongExit::toMenus();
        PlayState::changedDifficulty = false;
        PlayState::chartingMode = false;
    }
}

void PauseSubState::changeSelection(int32_t change) {
    curSelected += change;
    if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    const auto count = static_cast<int32_t>(menuItems->size());
    // Wraps to the opposite end: with four rows, -1 becomes 3 and 4 becomes 0. A larger step past
    // an end also lands on the opposite end and is not carried on from there.
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;
    int32_t i = 0;
    for (const auto& member : *grpMenuShit->members) {
        auto row = std::dynamic_pointer_cast<Alphabet>(member);
        if (!row) continue;
        // The distance from the selected row: with row 2 of four selected, the rows get -2, -1, 0
        // and 1, and the 0 is drawn opaque. Slots without an Alphabet are not counted.
        row->targetY = i - curSelected;
        row->set_alpha(row->targetY == 0 ? 1 : 0.6);
        ++i;
    }
}

void PauseSubState::regenMenu() {
    // The count is taken before the loop and caps the passes, while each pass takes the front row
    // out together with its slot, so the next one moves up. A row is destroyed only after it has
    // left the group.
    const size_t count = grpMenuShit->members->size();
    for (size_t i = 0; i < count && !grpMenuShit->members->empty(); ++i) {
        auto row = grpMenuShit->members->front();
        grpMenuShit->PxTypedGroupBase::remove(row, true);
        if (row) row->destroy();
    }
    buildRows();
    curSelected = 0;
    changeSelection(0);
}

void PauseSubState::restartSong(bool noFade) {
    if (PlayState::instance) {
        PlayState::instance->paused = true;
        if (PlayState::instance->vocals) PlayState::instance->vocals->set_volume(0);
    }
    if (PxG::sound && PxG::sound->music) PxG::sound->music->set_volume(0);
    if (noFade) {
        // Has to be set before the reset that it applies to.
        PxTransitionableState::skipNextTransOut = true;
        PxG::resetState();
    } else {
        MusicBeatState::resetState();
    }
}

void PauseSubState::destroy() {
    // The music is this menu's own sound, so it ends here with the menu.
    if (pauseMusic) pauseMusic->destroy();
    MusicBeatSubstate::destroy();
}

void PauseSubState::describe(rt::ClassBuilder<PauseSubState>& c) {
    c.name("PauseSubState").parent<MusicBeatSubstate>();
    c.constructor<double, double>({"x", "y"}, {0.0, 0.0});
    c.field("grpMenuShit", &PauseSubState::grpMenuShit);
    c.field("menuItems", &PauseSubState::menuItems);
    c.field("menuItemsOG", &PauseSubState::menuItemsOG);
    c.field("difficultyChoices", &PauseSubState::difficultyChoices);
    c.field("curSelected", &PauseSubState::curSelected);
    c.field("pauseMusic", &PauseSubState::pauseMusic);
    c.field("practiceText", &PauseSubState::practiceText);
    c.method("destroy", &PauseSubState::destroy);
    c.method("update", &PauseSubState::update);
    c.method("regenMenu", &PauseSubState::regenMenu);
    c.method("changeSelection", &PauseSubState::changeSelection, {0});
    // Takes a loosely typed value, so a script may pass something other than a boolean; its
    // truthiness decides.
    c.staticFunction("restartSong", [](rt::Dynamic noFade) { restartSong(noFade.isTruthy()); });
    c.staticField("transCamera", &transCamera);
}

/*
 * Fills the inherited option list with three multipliers and three switches, and shows it over a
 * translucent black sheet. The constructor adds the sheet, then the groups, collects the options
 * through getOptions, and last passes addRows a style that sets this menu apart from an ordinary
 * page. Values are read and written by the GameplayOption rows, so this class holds none itself.
 */
#include "source/options/GameplayChangersSubstate.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "source/content/Paths.h"
#include "source/input/ClientPrefs.h"
#include "source/options/GameplayOption.h"

RT_REGISTER_CLASS(GameplayChangersSubstate)

namespace modifiermenu {
// Makes a "float" row that starts at 1 and moves in steps of 0.1 between lo and hi, shown with one
// decimal to match the step.
OptionPtr multiplier(const char* label, const char* key, double lo, double hi, double speed) {
    auto o = std::make_shared<GameplayOption>(label, key, "float", int32_t(1));
    o->changeValue = 0.1;
    o->minValue = lo;
    o->maxValue = hi;
    o->scrollSpeed = speed;
    o->displayFormat = "%vX";
    o->decimals = 1;
    return o;
}
}  // namespace modifiermenu

GameplayChangersSubstate::GameplayChangersSubstate() {
    nextAccept = 5;
    holdTime = holdValue = 0;
    curSelected = 0;
    curOption = nullptr;

    bg = std::make_shared<PxSprite>();
    bg->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFF000000u));
    // At 0.6 opacity, 40 percent of the menu below still shows through.
    bg->set_alpha(0.6);
    add(bg);
    addGroups();
    getOptions();

    RowStyle style;
    style.bold = true;
    style.textSize = 0.8;
    style.xAdd = 120;
    style.valueShift = 0;
    style.boolXAdd = 80;
    style.checkOffsetY = -60;
    style.boldValues = true;
    style.valueScale = 0.8;
    addRows(style);
}

void GameplayChangersSubstate::getOptions() {
    using modifiermenu::multiplier;
    addOption(multiplier("Scroll Speed", "scrollspeed", 0.5, 3, 1.5));
    // Gain may go down to 0, which turns healing off, whereas scroll speed and health loss stop at
    // 0.5.
    addOption(multiplier("Health Gain Multiplier", "healthgain", 0, 5, 2.5));
    addOption(multiplier("Health Loss Multiplier", "healthloss", 0.5, 5, 2.5));
    addOption(std::make_shared<GameplayOption>("Instakill on Miss", "instakill", "bool", false));
    addOption(std::make_shared<GameplayOption>("Practice Mode", "practice", "bool", false));
    addOption(std::make_shared<GameplayOption>("Botplay", "botplay", "bool", false));
}

void GameplayChangersSubstate::leave() {
    close();
    ClientPrefs::saveSettings();
    if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
}

void GameplayChangersSubstate::describe(rt::ClassBuilder<GameplayChangersSubstate>& c) {
    c.name("GameplayChangersSubstate").parent<BaseOptionsMenu>();
    c.method("getOptions", &GameplayChangersSubstate::getOptions);
}

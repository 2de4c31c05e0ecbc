/*
 * Lists the gameplay settings as options and hands them to the inherited page. The constructor
 * sets the titles, adds switches, millisecond ranges and one fractional value in display order,
 * and calls build once they are all in place. Each option names the setting it edits, so no
 * callback is needed here.
 */
#include "source/options/GameplaySettingsSubState.h"

RT_REGISTER_CLASS(GameplaySettingsSubState)

namespace gameplaypage {
// Shared setup for the whole-number rows measured in milliseconds. The speeds passed in grow with
// the width of the range: 30 ms wide gets 15, 60 gets 20, 75 gets 30 and 120 gets 60.
OptionPtr milliseconds(const char* label, const char* text, const char* setting, int32_t def, double speed, int32_t lo, int32_t hi) {
    auto o = std::make_shared<Option>(label, text, setting, "int", def);
    o->displayFormat = "%vms";
    o->scrollSpeed = speed;
    o->minValue = lo;
    o->maxValue = hi;
    return o;
}
}  // namespace gameplaypage

GameplaySettingsSubState::GameplaySettingsSubState() {
    using gameplaypage::milliseconds;
    title = "Gameplay Settings";
    rpcTitle = "Gameplay Settings Menu";
    addOption(std::make_shared<Option>("Controller Mode", "Check this if you want to play with\na controller instead of using your Keyboard.",
                                       "controllerMode", "bool", false));
    addOption(std::make_shared<Option>("Downscroll", "If checked, notes go Down instead of Up, simple enough.", "downScroll", "bool", false));
    addOption(std::make_shared<Option>("Middlescroll", "If checked, your notes get centered.", "middleScroll", "bool", false));
    // The only switch on this page that defaults to on.
    addOption(std::make_shared<Option>("Ghost Tapping", "If checked, you won't get misses from pressing keys\nwhile there are no notes able to be hit.",
                                       "ghostTapping", "bool", true));
    addOption(std::make_shared<Option>("Disable Reset Button", "If checked, pressing Reset won't do anything.", "noReset", "bool", false));
    addOption(milliseconds("Rating Offset", "Changes how late/early you have to hit for a \"Sick!\"\nHigher values mean you have to hit later.",
                           "ratingOffset", 0, 20, -30, 30));
    // For the three hit windows the default is also the upper limit, so a player can narrow them
    // but not widen them past 45, 90 and 135 ms.
    addOption(milliseconds("Sick! Hit Window", "Changes the amount of time you have\nfor hitting a \"Sick!\" in miliseconds.", "sickWindow", 45, 15,
                           15, 45));
    addOption(milliseconds("Good Hit Window", "Changes the amount of time you have\nfor hitting a \"Good\" in miliseconds.", "goodWindow", 90, 30,
                           15, 90));
    addOption(milliseconds("Bad Hit Window", "Changes the amount of time you have\nfor hitting a \"Bad\" in miliseconds.", "badWindow", 135, 60,
                           15, 135));
    // Set up by hand because it is a "float" with no millisecond suffix. Steps of 0.1 from 2 to 10
    // give 80 steps, and the default of 10 is again the maximum.
    auto safe = std::make_shared<Option>("Safe Frames", "Changes how many frames you have for\nhitting a note earlier or late.", "safeFrames",
                                         "float", int32_t(10));
    safe->scrollSpeed = 5;
    safe->minValue = int32_t(2);
    safe->maxValue = int32_t(10);
    safe->changeValue = 0.1;
    addOption(safe);
    build();
}

void GameplaySettingsSubState::describe(rt::ClassBuilder<GameplaySettingsSubState>& c) {
    c.name("options.GameplaySettingsSubState").parent<BaseOptionsMenu>();
}

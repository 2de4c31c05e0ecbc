/*
 * Fills an options page in the constructor: every entry ties a label and a help text to a
 * setting's name, a value kind and a default. Ranges and callbacks are set on an entry before it
 * is added, and build() runs once the list is complete. One callback carries a changed setting on
 * to the live FPS counter.
 */
#include "source/options/VisualsUISubState.h"

#include "platform/text/FPS.h"
#include "source/input/ClientPrefs.h"
#include "source/startup/Main.h"

RT_REGISTER_CLASS(VisualsUISubState)

VisualsUISubState::VisualsUISubState() {
    title = "Visuals and UI";
    rpcTitle = "Visuals & UI Settings Menu";
    addOption(std::make_shared<Option>("Note Splashes", "If unchecked, hitting \"Sick!\" notes won't show particles.", "noteSplashes", "bool", true));
    addOption(std::make_shared<Option>("Hide HUD", "If checked, hides most HUD elements.", "hideHud", "bool", false));
    addOption(std::make_shared<Option>("Flashing Lights", "Uncheck this if you're sensitive to flashing lights!", "flashing", "bool", true));
    addOption(std::make_shared<Option>("Camera Zooms", "If unchecked, the camera won't zoom in on a beat hit.", "camZooms", "bool", true));
    addOption(std::make_shared<Option>("Score Text Zoom on Hit", "If unchecked, disables the Score text zooming\neverytime you hit a note.",
                                       "scoreZoom", "bool", true));
    auto bar = std::make_shared<Option>("Health Bar Transparency", "How much transparent should the health bar and icons be.",
                                        "healthBarAlpha", "percent", int32_t(1));
    // The value runs from 0.0 to 1.0 in steps of 0.1, so one decimal is enough to tell neighbours
    // such as 0.3 and 0.4 apart.
    bar->scrollSpeed = 1.6;
    bar->minValue = 0.0;
    bar->maxValue = int32_t(1);
    bar->changeValue = 0.1;
    bar->decimals = 1;
    addOption(bar);
    auto counter = std::make_shared<Option>("FPS Counter", "If unchecked, hides FPS Counter.", "showFPS", "bool", true);
    counter->onChange = [this] { onChangeFPSCounter(); };
    addOption(counter);
    build();
}

void VisualsUISubState::onChangeFPSCounter() {
    // The counter belongs to Main, not to this page, and may be null, so it is tested first.
    if (Main::fpsVar) Main::fpsVar->setVisible(ClientPrefs::showFPS);
}

void VisualsUISubState::describe(rt::ClassBuilder<VisualsUISubState>& c) {
    c.name("options.VisualsUISubState").parent<BaseOptionsMenu>();
}

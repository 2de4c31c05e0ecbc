/*
 * Lists the graphics settings and applies three of them at once through callbacks. Each callback
 * reads its new value from ClientPrefs, so the option must have stored the value before it calls
 * onChange. Low quality has no callback here; code that builds a scene reads it instead.
 */
#include "source/options/GraphicsSettingsSubState.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/PxSprite.h"
#include "engine/text/PxText.h"
#include "source/input/ClientPrefs.h"

RT_REGISTER_CLASS(GraphicsSettingsSubState)

GraphicsSettingsSubState::GraphicsSettingsSubState() {
    title = "Graphics";
    rpcTitle = "Graphics Settings Menu";
    addOption(std::make_shared<Option>("Low Quality",
                                       "If checked, disables some background details,\ndecreases loading times and improves performance.",
                                       "lowQuality", "bool", false));
    auto aa = std::make_shared<Option>("Anti-Aliasing", "If unchecked, disables anti-aliasing, increases performance\nat the cost of sharper visuals.",
                                       "globalAntialiasing", "bool", true);
    aa->showBoyfriend = true;
    // The callbacks on this page capture a bare pointer to it, so they must not be called after
    // the page is gone.
    aa->onChange = [this] { onChangeAntiAliasing(); };
    addOption(aa);
    auto fps = std::make_shared<Option>("Framerate", "Pretty self explanatory, isn't it?", "framerate", "int", int32_t(60));
    fps->minValue = int32_t(60);
    fps->maxValue = int32_t(240);
    fps->displayFormat = "%v FPS";
    fps->onChange = [this] { onChangeFramerate(); };
    addOption(fps);
    auto persist = std::make_shared<Option>("Persistent Cached Data",
                                            "If checked, images loaded will stay in memory\nuntil the game is closed, this increases memory usage,\nbut basically makes reloading times instant.",
                                            "imagesPersist", "bool", false);
    persist->onChange = [this] { onChangePersistentData(); };
    addOption(persist);
    build();
}

void GraphicsSettingsSubState::onChangeAntiAliasing() {
    // Only the page's own sprites; the rows inside the groups and the description text keep theirs.
    for (const auto& member : *members) {
        auto sprite = std::dynamic_pointer_cast<PxSprite>(member);
        // The cast gives null for an empty slot or a member that is not a sprite, and both are
        // passed over.
        if (sprite && !std::dynamic_pointer_cast<PxText>(member)) sprite->set_antialiasing(ClientPrefs::globalAntialiasing);
    }
}

// Orders the two setters so that drawing is not set faster than updating on the way. From 60 to
// 120 the update rate rises first; from 120 to 60 the draw rate falls first.
void GraphicsSettingsSubState::onChangeFramerate() {
    const int32_t rate = ClientPrefs::framerate;
    if (rate > PxG::drawFramerate) {
        PxG::set_updateFramerate(rate);
        PxG::set_drawFramerate(rate);
    } else {
        PxG::set_drawFramerate(rate);
        PxG::set_updateFramerate(rate);
    }
}

// Changes only the default flag; graphics already loaded are not visited here.
void GraphicsSettingsSubState::onChangePersistentData() { PxGraphic::defaultPersist = ClientPrefs::imagesPersist; }

void GraphicsSettingsSubState::describe(rt::ClassBuilder<GraphicsSettingsSubState>& c) {
    c.name("options.GraphicsSettingsSubState").parent<BaseOptionsMenu>();
}

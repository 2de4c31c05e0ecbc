#pragma once
// The user's settings: static fields with compiled-in defaults, the gameplay modifiers and the key
// bindings, their loading from and saving to the game's save slot and the controls slot, and the
// re-binding of the player's controls and the volume keys.

#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

class PxSave;

class ClientPrefs : public rt::Object {
    RT_CLASS(ClientPrefs)

public:
    ClientPrefs() = delete;

    static bool downScroll;
    static bool middleScroll;
    static bool showFPS;
    static bool flashing;
    static bool globalAntialiasing;
    static bool noteSplashes;
    static bool lowQuality;
    static int32_t framerate;
    static bool cursing;
    static bool violence;
    static bool camZooms;
    static bool hideHud;
    static int32_t noteOffset;
    static rt::Array arrowHSV;
    static bool imagesPersist;
    static bool ghostTapping;
    static std::string timeBarType;
    static bool scoreZoom;
    static bool noReset;
    static double healthBarAlpha;
    static bool controllerMode;
    static std::shared_ptr<rt::StringMap> gameplaySettings;
    static rt::Array comboOffset;
    static bool keSustains;
    static int32_t ratingOffset;
    static int32_t sickWindow;
    static int32_t goodWindow;
    static int32_t badWindow;
    static double safeFrames;
    // Memory all running scripts together may hold, in MB: read from the save slot's
    // "scriptMemoryMB" when present, never written (the slot keeps its fields); not reachable by
    // name, so a script cannot raise it.
    static int32_t scriptMemoryMB;
    static constexpr int32_t kMinScriptMemoryMB = 16;
    // Action name -> list of key codes (-1 for an empty slot).
    static std::shared_ptr<rt::StringMap> keyBinds;
    static std::shared_ptr<rt::StringMap> defaultKeys;

    static void loadDefaultKeys();
    // The bindings become a copy of the defaults with lists of their own, so rebinding after a
    // reset never reaches the defaults.
    static void resetKeyBinds();
    static std::shared_ptr<rt::StringMap> copyBindings(const rt::StringMap& from);
    // A stored binding the bindings page could have made: two key codes (NONE for an empty
    // column), at least one of them a key.
    static bool isKeyPair(const rt::Dynamic& keys);
    static std::vector<int32_t> copyKey(const rt::Dynamic& keys);
    static rt::Dynamic getGameplaySetting(const std::string& name, const rt::Dynamic& defaultValue);

    // The range the options pages give a numeric setting, by its field name or a gameplay
    // modifier's key ("healthgain"); none for the others. What a save holds out of it is not
    // loaded, and a script's write of it is refused.
    struct Range {
        double lo, hi;
    };
    static std::optional<Range> rangeOf(std::string_view setting);
    // A finite number within the setting's range (any finite one for a setting of none).
    static bool inRange(std::string_view setting, double value);
    static void loadPrefs();
    static void saveSettings();
    static void reloadControls();

    // The key codes bound to an action, NONE entries included; empty when unbound.
    static std::vector<int32_t> keysOf(const std::string& action);
    // Every field back to its default (start of a run).
    static void resetToDefaults();

    // The slot of the key bindings, bound anew; null (with a trace line) when it cannot be bound.
    static std::shared_ptr<PxSave> bindControlsSlot();
    // Flushes a slot; a refused or failed write is traced and answered false.
    static bool flushSlot(PxSave& slot, const std::string& what);
};

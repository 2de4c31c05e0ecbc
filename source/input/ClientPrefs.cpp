/*
 * Keeps the player's settings in static fields, gives them defaults during static initialisation,
 * and moves them to and from two save slots, one for the settings and one for the key bindings.
 * loadPrefs replaces a field only when the stored value has a usable type and passes the range or
 * shape check made for it; otherwise the field keeps what it holds. Some values must also be
 * passed on: the frame rate, the script memory limit, image persistence and, through
 * reloadControls, the keys. resetToDefaults has to run before the rest, because keyBinds and
 * gameplaySettings are used without a null check in several places.
 */
#include "source/input/ClientPrefs.h"

#include "engine/PxG.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxSave.h"
#include "llua/ScriptBudget.h"
#include "platform/text/FPS.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/Achievements.h"
#include "source/input/Controls.h"
#include "source/startup/Main.h"
#include "source/input/PlayerSettings.h"
#include "source/screens/TitleState.h"

#include <cmath>
#include <functional>

RT_REGISTER_CLASS(ClientPrefs)

bool ClientPrefs::downScroll;
bool ClientPrefs::middleScroll;
bool ClientPrefs::showFPS;
bool ClientPrefs::flashing;
bool ClientPrefs::globalAntialiasing;
bool ClientPrefs::noteSplashes;
bool ClientPrefs::lowQuality;
int32_t ClientPrefs::framerate;
// Held in megabytes: shifting right by 20 divides bytes by 1,048,576, so 67,108,864 bytes would
// give 64. applyScriptMemory shifts back the other way.
int32_t ClientPrefs::scriptMemoryMB = int32_t(llua::ScriptBudget::kDefaultMemory >> 20);
bool ClientPrefs::cursing;
bool ClientPrefs::violence;
bool ClientPrefs::camZooms;
bool ClientPrefs::hideHud;
int32_t ClientPrefs::noteOffset;
rt::Array ClientPrefs::arrowHSV;
bool ClientPrefs::imagesPersist;
bool ClientPrefs::ghostTapping;
std::string ClientPrefs::timeBarType;
bool ClientPrefs::scoreZoom;
bool ClientPrefs::noReset;
double ClientPrefs::healthBarAlpha;
bool ClientPrefs::controllerMode;
std::shared_ptr<rt::StringMap> ClientPrefs::gameplaySettings;
rt::Array ClientPrefs::comboOffset;
bool ClientPrefs::keSustains;
int32_t ClientPrefs::ratingOffset;
int32_t ClientPrefs::sickWindow;
int32_t ClientPrefs::goodWindow;
int32_t ClientPrefs::badWindow;
double ClientPrefs::safeFrames;
std::shared_ptr<rt::StringMap> ClientPrefs::keyBinds;
// Null until loadDefaultKeys takes its copy; resetKeyBinds then falls back to the built-in table.
std::shared_ptr<rt::StringMap> ClientPrefs::defaultKeys;

namespace {

constexpr const char* SAVE_PATH = "brasshound42";

// A binding has two places; an unused one holds PxKey::NONE, since isKeyPair refuses any list that
// is not two long.
rt::Array keyPair(int32_t first, int32_t second) { return rt::makeArray({first, second}); }

// Makes a new map with new pairs on each call, so changing one result leaves the defaults intact.
// The names also serve as the list of known actions: loadPrefs ignores a saved binding whose name
// is not in keyBinds.
std::shared_ptr<rt::StringMap> defaultKeyBinds() {
    auto m = std::make_shared<rt::StringMap>();
    m->set("note_left", keyPair(PxKey::A, PxKey::LEFT));
    m->set("note_down", keyPair(PxKey::S, PxKey::DOWN));
    m->set("note_up", keyPair(PxKey::W, PxKey::UP));
    m->set("note_right", keyPair(PxKey::D, PxKey::RIGHT));
    m->set("ui_left", keyPair(PxKey::A, PxKey::LEFT));
    m->set("ui_down", keyPair(PxKey::S, PxKey::DOWN));
    m->set("ui_up", keyPair(PxKey::W, PxKey::UP));
    m->set("ui_right", keyPair(PxKey::D, PxKey::RIGHT));
    m->set("accept", keyPair(PxKey::SPACE, PxKey::ENTER));
    m->set("back", keyPair(PxKey::BACKSPACE, PxKey::ESCAPE));
    m->set("pause", keyPair(PxKey::ENTER, PxKey::ESCAPE));
    m->set("reset", keyPair(PxKey::R, PxKey::NONE));
    m->set("volume_mute", keyPair(PxKey::ZERO, PxKey::NONE));
    m->set("volume_up", keyPair(PxKey::NUMPADPLUS, PxKey::PLUS));
    m->set("volume_down", keyPair(PxKey::NUMPADMINUS, PxKey::MINUS));
    m->set("debug_1", keyPair(PxKey::SEVEN, PxKey::NONE));
    m->set("debug_2", keyPair(PxKey::EIGHT, PxKey::NONE));
    return m;
}

// The kind of each default matters as much as its value, because loadGameplaySetting accepts a
// saved value only if it is of the same kind. Turning a boolean default into a number would make
// booleans saved earlier be refused.
std::shared_ptr<rt::StringMap> defaultGameplaySettings() {
    auto m = std::make_shared<rt::StringMap>();
    m->set("scrollspeed", 1.0);
    m->set("songspeed", 1.0);
    m->set("healthgain", 1.0);
    m->set("healthloss", 1.0);
    m->set("instakill", false);
    m->set("practice", false);
    m->set("botplay", false);
    m->set("opponentplay", false);
    return m;
}

rt::Array zeroList(int n) {
    auto a = std::make_shared<rt::ArrayData>();
    for (int i = 0; i < n; ++i) a->push_back(0);
    return a;
}

rt::Array defaultArrowHSV() {
    auto a = std::make_shared<rt::ArrayData>();
    // Each lane needs a list of its own; with one shared list, changing a lane in place would
    // change all four.
    for (int lane = 0; lane < 4; ++lane) a->push_back(zeroList(3));
    return a;
}

// Runs resetToDefaults while the program's static objects are set up; the comma expression merely
// supplies a value to initialise the constant with. Static objects of one source file are
// initialised in the order they are defined, so this line must stay below the fields.
[[maybe_unused]] const bool defaultsSet = (ClientPrefs::resetToDefaults(), true);

void wrongType(const char* key) { RT_TRACE(std::string("Saved \"") + key + "\" has the wrong type; the current value stays"); }
// A stored value, or null when the slot has no data or no such key.
rt::Dynamic stored(const rt::Dynamic& data, const char* key) {
    return data.isRecord() ? data.asRecord()->get(key) : rt::Dynamic();
}

// The load overloads follow one rule: a null or absent value leaves the field alone silently, a
// usable type replaces it, and another type is traced and ignored. This one also takes numbers,
// with anything but 0 counting as true.
void load(const rt::Dynamic& data, const char* key, bool& field) {
    const rt::Dynamic v = stored(data, key);
    if (v.isBool()) field = v.asBool();
    else if (v.isNumber()) field = v.toNumber() != 0;
    else if (!v.isNull()) wrongType(key);
}
// A fractional number is cut to a whole one before the range test, because converting a value
// beyond 32 bits would not give a meaningful result. So 2147483647.9 is accepted as 2147483647,
// while 2147483648.0 is refused. NaN fails both comparisons and is reported as out of range.
void load(const rt::Dynamic& data, const char* key, int32_t& field) {
    const rt::Dynamic v = stored(data, key);
    if (v.isInt()) field = v.asInt();
    else if (v.isFloat() && std::trunc(v.asFloat()) >= -2147483648.0 && std::trunc(v.asFloat()) <= 2147483647.0)
        field = rt::toInt(v.asFloat());
    else if (v.isFloat()) RT_TRACE(std::string("Saved \"") + key + "\" is out of range; it stays " + std::to_string(field));
    else if (!v.isNull()) wrongType(key);
}
void load(const rt::Dynamic& data, const char* key, double& field) {
    const rt::Dynamic v = stored(data, key);
    if (v.isNumber()) field = v.toNumber();
    else if (!v.isNull()) wrongType(key);
}
void load(const rt::Dynamic& data, const char* key, std::string& field) {
    const rt::Dynamic v = stored(data, key);
    if (v.isString()) field = v.asString();
    else if (!v.isNull()) wrongType(key);
}
// A number the options pages could never have set keeps what the field holds.
template <class T>
void loadRanged(const rt::Dynamic& data, const char* key, T& field) {
    // The result is dereferenced unchecked, so the key must be in the table of rangeOf.
    const ClientPrefs::Range range = *ClientPrefs::rangeOf(key);
    // Works on a copy that starts with the current value, so an absent or mistyped entry changes
    // nothing. A saved sickWindow of 50 lies outside 15 to 45, so the field is not touched. NaN is
    // refused as well, since it fails both comparisons.
    T value = field;
    load(data, key, value);
    if (value >= range.lo && value <= range.hi) field = value;
    else RT_TRACE(std::string("Saved \"") + key + "\" is out of range; it stays " + rt::Dynamic(field).toString());
}

// A saved gameplay modifier replaces the default only when it is of the default's kind and, for
// a number, within the page's range.
void loadGameplaySetting(const std::string& key, const rt::Dynamic& v) {
    // A name without a default gives null here, and its saved value is then kept unless it is a
    // number that is not finite. For known names the default decides: healthgain 7 is refused
    // because its range ends at 5, and instakill 1 because a boolean is needed.
    const rt::Dynamic current = ClientPrefs::gameplaySettings->get(key);
    bool fits = !v.isNumber() || std::isfinite(v.toNumber());
    if (current.isBool()) fits = v.isBool();
    else if (current.isNumber()) fits = v.isNumber() && ClientPrefs::inRange(key, v.toNumber());
    if (fits) ClientPrefs::gameplaySettings->set(key, v);
    else RT_TRACE("Saved gameplay setting \"" + key + "\" is out of range or of the wrong kind; it stays " + current.toString());
}

// Accepts 3 and 3.0 but not 3.5. The integer is widened to double before fabs, since the smallest
// 32-bit integer has no positive counterpart in 32 bits. NaN fails the comparison with its own
// truncation, and infinity fails the limit.
bool isWhole(const rt::Dynamic& v, double limit) {
    if (v.isInt()) return std::fabs(double(v.asInt())) <= limit;
    return v.isFloat() && v.asFloat() == std::trunc(v.asFloat()) && std::fabs(v.asFloat()) <= limit;
}
// A list of `length` whole numbers, entry i within -limits[i]..limits[i].
bool isWholeList(const rt::Dynamic& v, std::size_t length, const std::vector<double>& limits) {
    if (!v.isArray() || v.asArray()->size() != length) return false;
    // The limits repeat when there are fewer of them than entries, so a single limit covers the
    // whole list. They must not be empty, as the index is taken modulo their count.
    for (std::size_t i = 0; i < length; ++i)
        if (!isWhole(v.asArray()->at(i), limits[i % limits.size()])) return false;
    return true;
}
// The same list with integer entries (nested lists copied too), so editing it in place is safe.
rt::Dynamic wholeCopy(const rt::Dynamic& v) {
    // Whatever is not a list is converted as a number, so the shape must have been checked before,
    // as loadList does.
    if (!v.isArray()) return rt::Dynamic(rt::toInt(v.toNumber()));
    auto out = std::make_shared<rt::ArrayData>();
    for (const rt::Dynamic& e : *v.asArray()) out->push_back(wholeCopy(e));
    return rt::Dynamic(out);
}
// A list the options pages could have made replaces the field; anything else keeps what it holds.
void loadList(const rt::Dynamic& data, const char* key, rt::Array& field, const std::function<bool(const rt::Dynamic&)>& fits) {
    const rt::Dynamic v = stored(data, key);
    if (v.isNull()) return;
    if (fits(v)) field = wholeCopy(v).asArray();
    else RT_TRACE(std::string("Saved \"") + key + "\" has the wrong shape or a value out of range; the current value stays");
}

// Every entry of a stored map (a map object or a record), in its order.
void forEachEntry(const rt::Dynamic& map, const std::function<void(const std::string&, const rt::Dynamic&)>& f) {
    // Null or any other kind of value simply gives no entries, so callers need no check of their
    // own for an absent map.
    if (auto m = map.isObject() ? map.asObject<rt::StringMap>() : nullptr) {
        m->forEach(f);
    } else if (map.isRecord()) {
        for (const std::string& name : map.fieldNames()) f(name, map.field(name));
    }
}

// Widened to size_t before the shift: 4096 megabytes are 4,294,967,296 bytes, which would not fit
// in 32 bits.
void applyScriptMemory() { llua::ScriptBudget::setMemoryLimit(size_t(ClientPrefs::scriptMemoryMB) << 20); }

void applyFramerate() {
    // Raise the update rate first when going up, the draw rate first when going down, so the
    // update rate never falls below the draw rate on the way.
    if (ClientPrefs::framerate > PxG::drawFramerate) {
        // Going from 60 to 120, the update and draw rates pass through 120 and 60 before both are
        // 120. On the way back the other branch lowers the draw rate first and passes through the
        // same pair.
        PxG::set_updateFramerate(ClientPrefs::framerate);
        PxG::set_drawFramerate(ClientPrefs::framerate);
    } else {
        PxG::set_drawFramerate(ClientPrefs::framerate);
        PxG::set_updateFramerate(ClientPrefs::framerate);
    }
}

}  // namespace

// Apart from the script memory limit this changes fields only. The frame rate, image persistence
// and volume keys reach the engine through loadPrefs and reloadControls.
void ClientPrefs::resetToDefaults() {
    downScroll = false;
    middleScroll = false;
    showFPS = true;
    flashing = true;
    globalAntialiasing = true;
    noteSplashes = true;
    lowQuality = false;
    framerate = 60;
    scriptMemoryMB = int32_t(llua::ScriptBudget::kDefaultMemory >> 20);
    applyScriptMemory();
    cursing = true;
    violence = true;
    camZooms = true;
    hideHud = false;
    noteOffset = 0;
    arrowHSV = defaultArrowHSV();
    imagesPersist = false;
    ghostTapping = true;
    timeBarType = "Time Left";
    scoreZoom = true;
    noReset = false;
    healthBarAlpha = 1;
    controllerMode = false;
    gameplaySettings = defaultGameplaySettings();
    comboOffset = zeroList(4);
    keSustains = false;
    ratingOffset = 0;
    sickWindow = 45;
    goodWindow = 90;
    badWindow = 135;
    safeFrames = 10;
    keyBinds = defaultKeyBinds();
    defaultKeys = nullptr;
}

// Takes the bindings as they are at this moment, so it has to run before loadPrefs puts the
// player's saved ones in; otherwise those would become the defaults.
void ClientPrefs::loadDefaultKeys() { defaultKeys = copyBindings(*keyBinds); }

// Copies each pair as well as the map. With shared pairs, rebinding a key in place would also
// change the copy that is kept as the default.
std::shared_ptr<rt::StringMap> ClientPrefs::copyBindings(const rt::StringMap& from) {
    auto to = std::make_shared<rt::StringMap>();
    from.forEach([&to](const std::string& k, const rt::Dynamic& v) {
        to->set(k, v.isArray() ? rt::Dynamic(std::make_shared<rt::ArrayData>(*v.asArray())) : v);
    });
    return to;
}

// Installs a copy, so later rebinding does not reach defaultKeys. The volume key lists keep the
// old keys until reloadControls is called.
void ClientPrefs::resetKeyBinds() { keyBinds = copyBindings(defaultKeys ? *defaultKeys : *defaultKeyBinds()); }

// Accepts two known key codes of which one may be PxKey::NONE, so R with NONE passes. NONE twice
// is refused, which keeps a saved file from leaving an action without any key.
bool ClientPrefs::isKeyPair(const rt::Dynamic& keys) {
    if (!keys.isArray() || keys.asArray()->size() != 2) return false;
    bool anyKey = false;
    for (const rt::Dynamic& k : *keys.asArray()) {
        // Whole numbers stored as floats are accepted, so 65.0 is as good as 65. The bound keeps
        // the value well inside the integer range before it is converted.
        if (!k.isInt() && !(k.isFloat() && k.asFloat() == std::trunc(k.asFloat()) && std::fabs(k.asFloat()) < 1e6)) return false;
        const int32_t code = rt::toInt(k.toNumber());
        if (code == PxKey::NONE) continue;
        if (!PxKey::toString(code)) return false;
        anyKey = true;
    }
    return anyKey;
}

// Leaves out PxKey::NONE, so the result can be shorter than the binding: ZERO with NONE gives just
// ZERO, and null gives an empty list.
std::vector<int32_t> ClientPrefs::copyKey(const rt::Dynamic& keys) {
    std::vector<int32_t> out;
    if (!keys.isArray()) return out;
    for (const rt::Dynamic& k : *keys.asArray())
        if (k.isNumber() && rt::toInt(k.toNumber()) != PxKey::NONE) out.push_back(rt::toInt(k.toNumber()));
    return out;
}

// Unlike copyKey this keeps PxKey::NONE, so an unused place still holds its position in the
// result. An unknown action gives an empty list.
std::vector<int32_t> ClientPrefs::keysOf(const std::string& action) {
    std::vector<int32_t> out;
    const rt::Dynamic list = keyBinds ? keyBinds->get(action) : rt::Dynamic();
    if (!list.isArray()) return out;
    for (const rt::Dynamic& k : *list.asArray())
        if (k.isNumber()) out.push_back(rt::toInt(k.toNumber()));
    return out;
}

// The default is for a name that is not in the map at all; a stored false or 0 is returned as it
// is.
rt::Dynamic ClientPrefs::getGameplaySetting(const std::string& name, const rt::Dynamic& defaultValue) {
    return gameplaySettings && gameplaySettings->exists(name) ? gameplaySettings->get(name) : defaultValue;
}

// Opens the slot anew on each call and returns null when that fails, so callers must test the
// result.
std::shared_ptr<PxSave> ClientPrefs::bindControlsSlot() {
    auto slot = std::make_shared<PxSave>();
    if (slot->bind("controls_v2", SAVE_PATH)) return slot;
    RT_TRACE("The key-binding save slot cannot be opened; the bindings stay as they are");
    return nullptr;
}

// Turns both kinds of failure, an exception and a false result, into a trace and a false return.
// This lets saveSettings go on to the key bindings when writing the settings has failed.
bool ClientPrefs::flushSlot(PxSave& slot, const std::string& what) {
    bool written = false;
    try {
        written = slot.flush();
    } catch (const std::exception& e) {
        RT_TRACE("Saving " + what + " failed: " + e.what());
        return false;
    }
    if (!written) RT_TRACE("Saving " + what + " failed; the changes are kept in memory only");
    return written;
}

// Both ends of a range belong to it. The table serves fields and gameplay settings alike, and
// loadRanged depends on finding its keys here, so an entry can be removed only together with its
// loadRanged call.
std::optional<ClientPrefs::Range> ClientPrefs::rangeOf(std::string_view setting) {
    static const std::pair<std::string_view, Range> ranges[] = {
        {"framerate", {60, 240}},   {"noteOffset", {0, 500}},   {"healthBarAlpha", {0, 1}},  {"ratingOffset", {-30, 30}},
        {"sickWindow", {15, 45}},   {"goodWindow", {15, 90}},   {"badWindow", {15, 135}},    {"safeFrames", {2, 10}},
        {"scrollspeed", {0.5, 3}},  {"healthgain", {0, 5}},     {"healthloss", {0.5, 5}}};
    for (const auto& [name, range] : ranges)
        if (name == setting) return range;
    return std::nullopt;
}

// A setting without a range, such as songspeed, accepts any finite number.
bool ClientPrefs::inRange(std::string_view setting, double value) {
    const auto range = rangeOf(setting);
    return std::isfinite(value) && (!range || (value >= range->lo && value <= range->hi));
}

// Without a bound slot every lookup gives null, so the settings stay as they are, but the key
// bindings are still read from their own slot further down.
void ClientPrefs::loadPrefs() {
    const rt::Dynamic data = PxG::save ? PxG::save->data : rt::Dynamic();
    if (!data.isRecord()) RT_TRACE("The game's save slot is not bound; the settings stay as they are");
    load(data, "downScroll", downScroll);
    load(data, "middleScroll", middleScroll);
    load(data, "showFPS", showFPS);
    if (!stored(data, "showFPS").isNull() && Main::fpsVar) Main::fpsVar->setVisible(showFPS);
    load(data, "flashing", flashing);
    load(data, "globalAntialiasing", globalAntialiasing);
    load(data, "noteSplashes", noteSplashes);
    load(data, "lowQuality", lowQuality);
    // The engine's rates are touched only if something was stored. A refused value still leads to
    // applyFramerate, which then applies the rate the field already holds.
    if (!stored(data, "framerate").isNull()) {
        loadRanged(data, "framerate", framerate);
        applyFramerate();
    }
    if (!stored(data, "scriptMemoryMB").isNull()) {
        // Read into a local first, so that a value below the minimum does not reach the field or
        // the script budget. A value of the wrong type leaves mb at the current setting.
        int32_t mb = scriptMemoryMB;
        load(data, "scriptMemoryMB", mb);
        if (mb >= kMinScriptMemoryMB) {
            scriptMemoryMB = mb;
            applyScriptMemory();
        } else {
            RT_TRACE("Saved \"scriptMemoryMB\" below " + std::to_string(kMinScriptMemoryMB) + " is ignored; it stays " +
                     std::to_string(scriptMemoryMB));
        }
    }
    load(data, "camZooms", camZooms);
    load(data, "hideHud", hideHud);
    loadRanged(data, "noteOffset", noteOffset);
    // Per lane: hue in degrees, saturation and brightness in percent.
    loadList(data, "arrowHSV", arrowHSV, [](const rt::Dynamic& v) {
        if (!v.isArray() || v.asArray()->size() != 4) return false;
        for (const rt::Dynamic& lane : *v.asArray())
            if (!isWholeList(lane, 3, {180, 100, 100})) return false;
        return true;
    });
    // The engine's own flag has to follow the field, so both are set together, and only when a
    // value was stored.
    if (!stored(data, "imagesPersist").isNull()) {
        load(data, "imagesPersist", imagesPersist);
        PxGraphic::defaultPersist = imagesPersist;
    }
    load(data, "ghostTapping", ghostTapping);
    load(data, "timeBarType", timeBarType);
    load(data, "scoreZoom", scoreZoom);
    load(data, "noReset", noReset);
    loadRanged(data, "healthBarAlpha", healthBarAlpha);
    // One limit covers all four entries. It admits every 32-bit integer except the lowest,
    // -2147483648.
    loadList(data, "comboOffset", comboOffset, [](const rt::Dynamic& v) { return isWholeList(v, 4, {2147483647.0}); });
    loadRanged(data, "ratingOffset", ratingOffset);
    loadRanged(data, "sickWindow", sickWindow);
    loadRanged(data, "goodWindow", goodWindow);
    loadRanged(data, "badWindow", badWindow);
    loadRanged(data, "safeFrames", safeFrames);
    load(data, "controllerMode", controllerMode);
    forEachEntry(stored(data, "gameplaySettings"),
                 [](const std::string& k, const rt::Dynamic& v) { loadGameplaySetting(k, v); });
    // Volume and mute have no field in this class; they go straight to the sound front end if it
    // exists.
    const rt::Dynamic volume = stored(data, "volume");
    if (volume.isNumber() && PxG::sound) PxG::sound->set_volume(volume.toNumber());
    const rt::Dynamic mute = stored(data, "mute");
    if (!mute.isNull() && PxG::sound) PxG::sound->muted = mute.isTruthy();

    auto controls = bindControlsSlot();
    const rt::Dynamic saved = controls ? stored(controls->data, "customControls") : rt::Dynamic();
    // With no saved bindings the work ends here, and reloadControls is not called.
    if (saved.isNull()) return;
    // Handles each action on its own, so one bad entry does not cost the player the others. The
    // codes are converted to integers in a new pair, which also keeps keyBinds separate from the
    // lists in the save data.
    forEachEntry(saved, [](const std::string& k, const rt::Dynamic& v) {
        if (!keyBinds->exists(k)) RT_TRACE("Saved binding \"" + k + "\" is no action of the game; it is ignored");
        else if (isKeyPair(v)) keyBinds->set(k, rt::makeArray({rt::toInt(v.asArray()->at(0).toNumber()), rt::toInt(v.asArray()->at(1).toNumber())}));
        else RT_TRACE("Saved binding \"" + k + "\" is not a pair of keys; it stays as it is");
    });
    reloadControls();
}

// The two slots are written independently: if the game's slot is not bound, the key bindings are
// still saved.
void ClientPrefs::saveSettings() {
    if (!PxG::save || !PxG::save->data.isRecord()) {
        RT_TRACE("The game's save slot is not bound; the settings are not saved");
    } else {
        // The keys must match those loadPrefs reads, letter for letter; a setting renamed on one
        // side only would come back with its default.
        const rt::Record& d = PxG::save->data.asRecord();
        d->set("downScroll", downScroll);
        d->set("middleScroll", middleScroll);
        d->set("showFPS", showFPS);
        d->set("flashing", flashing);
        d->set("globalAntialiasing", globalAntialiasing);
        d->set("noteSplashes", noteSplashes);
        d->set("lowQuality", lowQuality);
        d->set("framerate", framerate);
        d->set("camZooms", camZooms);
        d->set("noteOffset", noteOffset);
        d->set("hideHud", hideHud);
        d->set("arrowHSV", arrowHSV);
        d->set("imagesPersist", imagesPersist);
        d->set("ghostTapping", ghostTapping);
        d->set("timeBarType", timeBarType);
        d->set("scoreZoom", scoreZoom);
        d->set("noReset", noReset);
        d->set("healthBarAlpha", healthBarAlpha);
        d->set("comboOffset", comboOffset);
        // Achievement progress is stored in the same slot, so saving the settings writes it as
        // well.
        d->set("achievementsMap", rt::Dynamic(Achievements::achievementsMap));
        d->set("henchmenDeath", Achievements::henchmenDeath);
        d->set("ratingOffset", ratingOffset);
        d->set("sickWindow", sickWindow);
        d->set("goodWindow", goodWindow);
        d->set("badWindow", badWindow);
        d->set("safeFrames", safeFrames);
        d->set("gameplaySettings", rt::Dynamic(gameplaySettings));
        d->set("controllerMode", controllerMode);
        flushSlot(*PxG::save, "the settings");
    }
    if (auto controls = bindControlsSlot()) {
        controls->data.asRecord()->set("customControls", rt::Dynamic(keyBinds));
        flushSlot(*controls, "the key bindings");
    }
}

// Must be called after keyBinds changes, because the volume keys are held as separate lists that
// do not follow the map. The lists go to TitleState first, so they are kept there even while
// PxG::sound does not exist yet.
void ClientPrefs::reloadControls() {
    if (PlayerSettings::player1) PlayerSettings::player1->controls->setKeyboardScheme(KeyboardScheme::Solo(), true);
    TitleState::muteKeys = copyKey(keyBinds->get("volume_mute"));
    TitleState::volumeDownKeys = copyKey(keyBinds->get("volume_down"));
    TitleState::volumeUpKeys = copyKey(keyBinds->get("volume_up"));
    if (PxG::sound) {
        PxG::sound->muteKeys = TitleState::muteKeys;
        PxG::sound->volumeDownKeys = TitleState::volumeDownKeys;
        PxG::sound->volumeUpKeys = TitleState::volumeUpKeys;
    }
}

// Fields are registered by address, so the runtime works on the variables themselves and not on
// copies. The strings are the names used from outside and must not change when a C++ member is
// renamed.
void ClientPrefs::describe(rt::ClassBuilder<ClientPrefs>& c) {
    c.name("ClientPrefs").parent<rt::Object>();
    c.staticField("downScroll", &downScroll);
    c.staticField("middleScroll", &middleScroll);
    c.staticField("showFPS", &showFPS);
    c.staticField("flashing", &flashing);
    c.staticField("globalAntialiasing", &globalAntialiasing);
    c.staticField("noteSplashes", &noteSplashes);
    c.staticField("lowQuality", &lowQuality);
    c.staticField("framerate", &framerate);
    c.staticField("cursing", &cursing);
    c.staticField("violence", &violence);
    c.staticField("camZooms", &camZooms);
    c.staticField("hideHud", &hideHud);
    c.staticField("noteOffset", &noteOffset);
    c.staticField("arrowHSV", &arrowHSV);
    c.staticField("imagesPersist", &imagesPersist);
    c.staticField("ghostTapping", &ghostTapping);
    c.staticField("timeBarType", &timeBarType);
    c.staticField("scoreZoom", &scoreZoom);
    c.staticField("noReset", &noReset);
    c.staticField("healthBarAlpha", &healthBarAlpha);
    c.staticField("controllerMode", &controllerMode);
    c.staticField("gameplaySettings", &gameplaySettings);
    c.staticField("comboOffset", &comboOffset);
    c.staticField("keSustains", &keSustains);
    c.staticField("ratingOffset", &ratingOffset);
    c.staticField("sickWindow", &sickWindow);
    c.staticField("goodWindow", &goodWindow);
    c.staticField("badWindow", &badWindow);
    c.staticField("safeFrames", &safeFrames);
    c.staticField("keyBinds", &keyBinds);
    c.staticField("defaultKeys", &defaultKeys);
    c.staticFunction("loadDefaultKeys", &loadDefaultKeys);
    c.staticFunction("copyKey", &copyKey);
    c.staticFunction("getGameplaySetting", &getGameplaySetting);
    c.staticFunction("loadPrefs", &loadPrefs);
    c.staticFunction("saveSettings", &saveSettings);
    c.staticFunction("reloadControls", &reloadControls);
}

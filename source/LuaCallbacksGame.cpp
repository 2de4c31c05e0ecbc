// Game control from scripts: score, health and rating, controls and mouse, assets, chart events,
// the song's flow, characters, cameras, random numbers, dialogues and videos.
#include "source/LuaCallbacks.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxState.h"
#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/input/PxInputStatus.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/system/FileSystem.h"
#include "runtime/Num.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"
#include "source/Character.h"
#include "source/Conductor.h"
#include "source/CoolUtil.h"
#include "source/CustomFadeTransition.h"
#include "source/MusicBeatState.h"
#include "source/Paths.h"

#include <cmath>

namespace lualib {

namespace {

template <class T>
std::shared_ptr<T> objectAs(const rt::Dynamic& v) {
    // Null for any value that is not an object, so callers test the pointer instead of the value.
    return v.isObject() ? v.asObject<T>() : nullptr;
}

int32_t intField(const rt::Dynamic& object, std::string_view name) { return wholeNumber(object.field(name).toNumber()); }

// A static of a neighbouring screen's class, reached by name.
rt::Dynamic staticOf(std::string_view className, std::string_view name) {
    // A class that is not registered gives null here, not an error, so the callers below treat it
    // like a static that is not set.
    const rt::ClassInfo* cls = rt::findClass(className);
    return cls ? cls->getStatic(name) : rt::Dynamic();
}

void recalculateRating(const rt::Dynamic& play) { rt::callMethod(play, "RecalculateRating"); }

std::string lowerName(const std::optional<std::string>& name) {
    // An absent name becomes an empty one and so falls through to the boyfriend in the lookups
    // below.
    return name ? rt::str::toLowerCase(*name) : std::string();
}

// Ties a key name used by scripts to the control asked for in each phase. A null pointer means
// that the key has no control for that phase: accept answers to JUST_PRESSED alone.
struct KeyControls {
    const char* name;
    const char* justPressed;
    const char* pressed;
    const char* released;
};
constexpr KeyControls kKeyControls[] = {
    {"left", "NOTE_LEFT_P", "NOTE_LEFT", "NOTE_LEFT_R"},
    {"down", "NOTE_DOWN_P", "NOTE_DOWN", "NOTE_DOWN_R"},
    {"up", "NOTE_UP_P", "NOTE_UP", "NOTE_UP_R"},
    {"right", "NOTE_RIGHT_P", "NOTE_RIGHT", "NOTE_RIGHT_R"},
    {"accept", "ACCEPT", nullptr, nullptr},
    {"back", "BACK", nullptr, nullptr},
    {"pause", "PAUSE", nullptr, nullptr},
    {"reset", "RESET", nullptr, nullptr},
};

}  // namespace

// ---- score, health and rating ----

void changeCount(std::string_view field, int32_t amount, bool add) {
    const rt::Dynamic play = playStateValue();
    if (play.isNull()) return;
    // With the field at 10 and amount 5, add stores 15 and the other case stores 5.
    play.setField(field, add ? rt::addInt(intField(play, field), amount) : amount);
    // Comes after the write so that the recalculation can see the new count.
    recalculateRating(play);
}

void setHealth(double value, bool add) {
    const rt::Dynamic play = playStateValue();
    if (play.isNull()) return;
    play.setField("health", add ? play.field("health").toNumber() + value : value);
}

double getHealth() { return playStateValue().field("health").toNumber(); }

void setPlayField(std::string_view field, const rt::Dynamic& value) {
    const rt::Dynamic play = playStateValue();
    if (!play.isNull()) play.setField(field, value);
}

// ---- controls and mouse ----

bool keyState(const std::optional<std::string>& name, int32_t state) {
    if (!name) return false;
    // Space is read straight from the keyboard and works without a play state. The named controls
    // below need one, because getControl is called on it.
    if (*name == "space") return PxG::keys && PxG::keys->checkStatus(PxKey::SPACE, state);
    for (const KeyControls& k : kKeyControls) {
        if (*name != k.name) continue;
        // Any state other than JUST_PRESSED and PRESSED is taken as released. For left, the three
        // cases pick NOTE_LEFT_P, NOTE_LEFT and NOTE_LEFT_R.
        const char* control = state == PxInputStatus::JUST_PRESSED ? k.justPressed
                              : state == PxInputStatus::PRESSED    ? k.pressed
                                                                   : k.released;
        if (!control) return false;
        const rt::Dynamic play = playStateValue();
        return !play.isNull() && rt::callMethod(play, "getControl", std::vector<rt::Dynamic>{control}).isTruthy();
    }
    return false;
}

bool mouseState(const std::optional<std::string>& button, int32_t state) {
    const auto& mouse = PxG::mouse;
    if (!mouse) return false;
    // Anything but middle or right, an absent name included, means the left button.
    const std::string which = button.value_or("");
    const bool middle = which == "middle";
    const bool right = which == "right";
    if (state == PxInputStatus::JUST_PRESSED)
        return middle ? mouse->get_justPressedMiddle() : right ? mouse->get_justPressedRight() : mouse->get_justPressed();
    if (state == PxInputStatus::PRESSED)
        return middle ? mouse->get_pressedMiddle() : right ? mouse->get_pressedRight() : mouse->get_pressed();
    return middle ? mouse->get_justReleasedMiddle() : right ? mouse->get_justReleasedRight() : mouse->get_justReleased();
}

double mousePosition(const std::optional<std::string>& camera, bool vertical) {
    if (!PxG::mouse) return 0;
    const PxPointPtr at = PxG::mouse->getScreenPosition(cameraFromString(camera));
    if (!at) return 0;
    return vertical ? at->y : at->x;
}

// ---- assets and events ----

void precacheImage(const std::string& key) {
    if (Paths::isSafeKey(key)) Paths::addCustomGraphic(key);
}

void precacheSound(const std::string& key) {
    if (Paths::isSafeKey(key)) CoolUtil::precacheSound(key);
}

// ---- characters ----

rt::Dynamic characterGroup(const std::optional<std::string>& who) {
    // Compared in lower case, so DAD and dad mean the same group. Names not listed, and an absent
    // one, give the boyfriend's group.
    const std::string name = lowerName(who);
    const rt::Dynamic play = playStateValue();
    if (name == "dad" || name == "opponent") return play.field("dadGroup");
    if (name == "gf" || name == "girlfriend") return play.field("gfGroup");
    return play.field("boyfriendGroup");
}

std::shared_ptr<Character> characterOf(const std::optional<std::string>& who) {
    const std::string name = lowerName(who);
    const rt::Dynamic play = playStateValue();
    if (name == "dad") return objectAs<Character>(play.field("dad"));
    if (name == "gf" || name == "girlfriend") return objectAs<Character>(play.field("gf"));
    return objectAs<Character>(play.field("boyfriend"));
}

int32_t characterSlot(const std::optional<std::string>& who) {
    const std::string name = lowerName(who);
    if (name == "dad") return 1;
    if (name == "gf" || name == "girlfriend") return 2;
    return 0;
}

double characterPosition(const std::optional<std::string>& who, bool vertical) {
    const auto group = objectAs<PxObject>(characterGroup(who));
    if (!group) return 0;
    return vertical ? group->y : group->x;
}

void setCharacterPosition(const std::optional<std::string>& who, bool vertical, double value) {
    const auto group = objectAs<PxObject>(characterGroup(who));
    if (!group) return;
    // Goes through the setters instead of writing x and y, so whatever the group does on a move
    // takes place.
    if (vertical) group->set_y(value);
    else group->set_x(value);
}

void characterPlayAnim(const std::optional<std::string>& who, const std::string& animation, bool forced) {
    const auto character = characterOf(who);
    // animOffsets serves as the list of known animations: a name without an entry is ignored, and
    // the current animation is left as it is.
    if (character && character->animOffsets && character->animOffsets->exists(animation))
        character->playAnim(animation, forced);
}

void characterDance(const std::optional<std::string>& who) {
    if (const auto character = characterOf(who)) character->dance();
}

// ---- song flow ----

void exitSong(bool skipTransition) {
    const rt::Dynamic play = playStateValue();
    if (skipTransition) {
        PxTransitionableState::skipNextTransIn = true;
        PxTransitionableState::skipNextTransOut = true;
    }
    rt::callMethod(rt::Dynamic(rt::findClass("PlayState")), "cancelMusicFadeTween");
    // Tests the flag, not the argument, so a skip asked for earlier by other code counts too. This
    // is why the flags are set first. Without a skip, nextCamera becomes the play state's
    // camOther.
    CustomFadeTransition::nextCamera =
        PxTransitionableState::skipNextTransIn ? nullptr : objectAs<PxCamera>(play.field("camOther"));
    const bool story = staticOf("PlayState", "isStoryMode").isTruthy();
    // The menu class is found by name and built through reflection. If it is not registered, or
    // does not make a PxState, no switch takes place, but the music and the flags below still
    // change.
    if (const rt::ClassInfo* menu = rt::findClass(story ? "StoryMenuState" : "FreeplayState"))
        if (auto state = std::dynamic_pointer_cast<PxState>(menu->create())) MusicBeatState::switchState(state);
    if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
    const rt::Dynamic playClass(rt::findClass("PlayState"));
    // These are statics, set through the class value, so they are written even when no play state
    // exists.
    playClass.setField("changedDifficulty", false);
    playClass.setField("chartingMode", false);
    if (!play.isNull()) play.setField("transitioning", true);
}

void restartSong(bool skipTransition) {
    const rt::Dynamic play = playStateValue();
    if (play.isNull()) return;
    // persistentUpdate is turned off before the restart begins. restartSong is called on the pause
    // class itself, so no pause screen has to be open.
    play.setField("persistentUpdate", false);
    if (const rt::ClassInfo* pause = rt::findClass("PauseSubState"))
        rt::callMethod(rt::Dynamic(pause), "restartSong", std::vector<rt::Dynamic>{skipTransition});
}

// ---- cameras ----

void cameraShake(const std::optional<std::string>& camera, double intensity, double duration) {
    if (const auto cam = cameraFromString(camera)) cam->shake(intensity, duration);
}

void cameraFlash(const std::optional<std::string>& camera, const std::optional<std::string>& colour, double duration,
                 bool forced) {
    // The cast keeps the low 32 bits, so a negative colour such as -1 becomes 0xFFFFFFFF.
    if (const auto cam = cameraFromString(camera))
        cam->flash(static_cast<uint32_t>(colorFromText(colour)), duration, {}, forced);
}

void cameraFade(const std::optional<std::string>& camera, const std::optional<std::string>& colour, double duration,
                bool forced) {
    if (const auto cam = cameraFromString(camera))
        cam->fade(static_cast<uint32_t>(colorFromText(colour)), duration, false, {}, forced);
}

// ---- random numbers ----

std::vector<int32_t> excludedInts(const std::string& list) {
    std::vector<int32_t> out;
    // Entries that do not parse are dropped: "3, x, 7" gives 3 and 7.
    for (const std::string& entry : rt::str::split(list, ","))
        if (const auto v = rt::parseInt(rt::str::trim(entry))) out.push_back(*v);
    return out;
}

std::vector<double> excludedFloats(const std::string& list) {
    std::vector<double> out;
    for (const std::string& entry : rt::str::split(list, ",")) {
        const double v = rt::parseFloat(rt::str::trim(entry));
        // parseFloat marks text that is no number with NaN, which must not get into the list, as
        // NaN compares equal to nothing and could never match a drawn number.
        if (!std::isnan(v)) out.push_back(v);
    }
    return out;
}

int32_t randomInt(int32_t min, int32_t max, const std::string& exclusions) {
    const std::vector<int32_t> excluded = excludedInts(exclusions);
    return PxG::random->int_(min, max, excluded);
}

double randomFloat(double min, double max, const std::string& exclusions) {
    const std::vector<double> excluded = excludedFloats(exclusions);
    return PxG::random->float_(min, max, excluded);
}

// ---- cutscenes ----

void startDialogue(KelvorLua* host, const std::optional<std::string>& file, const rt::Dynamic& music) {
    const rt::Dynamic play = playStateValue();
    if (play.isNull()) return;
    // Turns the song's title into its folder name: "My Song" becomes my-song, and file "intro"
    // then gives data/my-song/intro.json.
    const std::string song =
        rt::str::replace(rt::str::toLowerCase(staticOf("PlayState", "SONG").field("song").toString()), " ", "-");
    const std::string key = "data/" + song + "/" + file.value_or("null") + ".json";
    const bool safe = Paths::isSafeKey(key);
    std::string path = safe ? Paths::modFolders(key) : std::string();
    // The mods' file comes first and the game's own is the fallback. A key that fails the check
    // leaves path empty and no file is looked up.
    if (safe && !platform::FileSystem::exists(path)) path = Paths::getPath(key, "TEXT");
    trace(host, "Trying to load dialogue: " + path);
    if (!safe || !platform::FileSystem::exists(path)) {
        trace(host, "Dialogue file not found");
        // The song goes on without the dialogue: to its end if it was already ending, otherwise to
        // the countdown.
        rt::callMethod(play, play.field("endingSong").isTruthy() ? "endSong" : "startCountdown");
        return;
    }
    // parseDialogue is a static holding a function. If the class or the function is missing,
    // record stays null, lines is no array, and the last branch reports it as a bad file.
    const rt::Dynamic parse = staticOf("DialogueBoxOrvel", "parseDialogue");
    const rt::Dynamic record = parse.isFunction() ? parse.call(path) : rt::Dynamic();
    const rt::Dynamic lines = record.field("dialogue");
    // An empty list counts as badly formatted too, so the play state gets at least one line.
    if (lines.isArray() && !lines.asArray()->empty()) {
        rt::callMethod(play, "startDialogue", std::vector<rt::Dynamic>{record, music});
        trace(host, "Successfully loaded dialogue");
    } else {
        trace(host, "Your dialogue file is badly formatted!");
    }
}

void startVideo(KelvorLua* host, const std::string& name) {
    const rt::Dynamic play = playStateValue();
    if (play.isNull()) return;
    // The key is checked before the path is built from it; after that the play state gets the
    // name, not the path.
    if (Paths::isSafeKey(name) && platform::FileSystem::exists(Paths::video(name)))
        rt::callMethod(play, "startVideo", std::vector<rt::Dynamic>{name});
    else
        trace(host, "Video file not found: " + name);
}

}  // namespace lualib

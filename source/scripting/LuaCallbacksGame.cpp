// Game control from scripts: controls and mouse, assets, characters, the song's flow, cameras,
// random numbers, other scripts, presence, dialogues and videos.
#include "source/scripting/LuaCallbacks.h"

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
#include "source/play/Boyfriend.h"
#include "source/play/Character.h"
#include "source/play/Conductor.h"
#include "source/content/CoolUtil.h"
#include "source/screens/CustomFadeTransition.h"
#include "source/cutscenes/DialogueBoxOrvel.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/MusicBeatState.h"
#include "source/content/Paths.h"
#include "source/play/PauseSubState.h"
#include "source/play/PlayState.h"
#include "source/scripting/KelvorLua.h"
#include "source/screens/StoryMenuState.h"

#include <cmath>

namespace lualib {

namespace {

// An absent name becomes an empty text, which matches none of the names the callers test, so a
// script that leaves the name out gets their default, the boyfriend. Lowering the case makes "GF"
// and "gf" the same.
std::string lowerName(const std::optional<std::string>& name) {
    return name ? rt::str::toLowerCase(*name) : std::string();
}

// One key name a script may ask for, with the control to query for each of the three states. A
// null control means that state cannot be asked of that key, and keyState then answers false.
struct KeyControls {
    const char* name;
    const char* justPressed;
    const char* pressed;
    const char* released;
};
// The four directions have a control for every state, while the last four keys can only be asked
// whether they were just pressed: "accept" with the pressed state is false even while the key is
// held.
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

// ---- controls and mouse ----

bool keyState(const std::optional<std::string>& name, int32_t state) {
    if (!name) return false;
    // Space has no entry in the table, so it is read straight from the keyboard with the state
    // passed on as it is. It therefore works without a play state, unlike the keys below.
    if (*name == "space") return PxG::keys && PxG::keys->checkStatus(PxKey::SPACE, state);
    for (const KeyControls& k : kKeyControls) {
        if (*name != k.name) continue;
        // Any state that is neither just pressed nor pressed is taken as released. For "left" the
        // three outcomes are NOTE_LEFT_P, NOTE_LEFT and NOTE_LEFT_R.
        const char* control = state == PxInputStatus::JUST_PRESSED ? k.justPressed
                              : state == PxInputStatus::PRESSED    ? k.pressed
                                                                   : k.released;
        if (!control) return false;
        // The control is asked of the play state, so these keys read as not pressed when no song
        // is being played.
        return PlayState::instance && PlayState::instance->getControl(control);
    }
    return false;
}

bool mouseState(const std::optional<std::string>& button, int32_t state) {
    const auto& mouse = PxG::mouse;
    if (!mouse) return false;
    // Only "middle" and "right" are told apart, in exactly that spelling; an absent or other name
    // means the left button.
    const std::string which = button.value_or("");
    const bool middle = which == "middle";
    const bool right = which == "right";
    if (state == PxInputStatus::JUST_PRESSED)
        return middle ? mouse->get_justPressedMiddle() : right ? mouse->get_justPressedRight() : mouse->get_justPressed();
    if (state == PxInputStatus::PRESSED)
        return middle ? mouse->get_pressedMiddle() : right ? mouse->get_pressedRight() : mouse->get_pressed();
    // As in keyState, any remaining state is read as just released.
    return middle ? mouse->get_justReleasedMiddle() : right ? mouse->get_justReleasedRight() : mouse->get_justReleased();
}

// Gives one coordinate of the mouse as seen through the named camera, so the same pointer can give
// different numbers for cameras that differ in scroll or zoom. Without a mouse or a point the
// answer is 0, which a script cannot tell from a real 0.
double mousePosition(const std::optional<std::string>& camera, bool vertical) {
    if (!PxG::mouse) return 0;
    const PxPointPtr at = PxG::mouse->getScreenPosition(cameraFromString(camera));
    if (!at) return 0;
    return vertical ? at->y : at->x;
}

// ---- assets and events ----

void precacheImage(const std::string& key) {
    // The key comes from a script, so it is checked before it is used to load anything; a refused
    // key is dropped without a message.
    if (Paths::isSafeKey(key)) Paths::addCustomGraphic(key);
}

void precacheSound(const std::string& key) {
    if (Paths::isSafeKey(key)) CoolUtil::precacheSound(key);
}

// ---- characters ----

std::shared_ptr<PxObject> characterGroup(const std::optional<std::string>& who) {
    const PlayState* play = PlayState::instance;
    if (!play) return nullptr;
    const std::string name = lowerName(who);
    if (name == "dad" || name == "opponent") return play->dadGroup;
    if (name == "gf" || name == "girlfriend") return play->gfGroup;
    // Every other name, an absent or misspelt one included, means the boyfriend, so null comes
    // back only when there is no play state or the group itself is null.
    return play->boyfriendGroup;
}

std::shared_ptr<Character> characterOf(const std::optional<std::string>& who) {
    const PlayState* play = PlayState::instance;
    if (!play) return nullptr;
    const std::string name = lowerName(who);
    if (name == "dad") return play->dad;
    if (name == "gf" || name == "girlfriend") return play->gf;
    return play->boyfriend;
}

// Turns a name into the number of a character: 0 for the boyfriend, 1 for dad, 2 for the
// girlfriend. It needs no play state, and an unknown name gives 0.
int32_t characterSlot(const std::optional<std::string>& who) {
    const std::string name = lowerName(who);
    if (name == "dad") return 1;
    if (name == "gf" || name == "girlfriend") return 2;
    return 0;
}

// Accepts a number from -limit to limit, both included, and otherwise logs why the call named by
// callback is refused. Callers must stop on false. Without a host the number is still refused,
// only without the line. Passing the largest double as the limit accepts every finite number, and
// the message then says so instead of printing the range.
bool numberArgument(KelvorLua* host, std::string_view callback, double value, double limit) {
    // The test is written as "within the limit" so that NaN, for which every such comparison is
    // false, falls through to the refusal together with the infinities.
    if (std::fabs(value) <= limit) return true;
    if (host)
        host->log().write("Script " + host->scriptName + ": " + std::string(callback) + "(" + rt::floatToText(value) +
                          ") is refused: it takes " +
                          (limit < std::numeric_limits<double>::max() ? "a number from " + rt::floatToText(-limit) + " to " + rt::floatToText(limit)
                                                : std::string("a finite number")));
    return false;
}

double characterPosition(const std::optional<std::string>& who, bool vertical) {
    const auto group = characterGroup(who);
    if (!group) return 0;
    return vertical ? group->y : group->x;
}

void setCharacterPosition(KelvorLua* host, const std::optional<std::string>& who, bool vertical, double value) {
    // A group at NaN or an infinity puts the player nowhere (so does a far one: moving its members
    // by the difference overflows), and the game-over screen, which starts where the player stood,
    // would show nothing but black.
    if (!numberArgument(host, vertical ? "setCharacterY" : "setCharacterX", value, kMaxPosition)) return;
    const auto group = characterGroup(who);
    if (!group) return;
    // The setter is called instead of writing the field because it also moves the group's members
    // by the difference: from x 100 to 150, each member shifts by 50.
    if (vertical) group->set_y(value);
    else group->set_x(value);
}

void characterPlayAnim(const std::optional<std::string>& who, const std::string& animation, bool forced) {
    const auto character = characterOf(who);
    // Only an animation that has an entry in the character's offsets is played; another name is
    // ignored silently, and the current animation goes on.
    if (character && character->animOffsets && character->animOffsets->exists(animation))
        character->playAnim(animation, forced);
}

void characterDance(const std::optional<std::string>& who) {
    if (const auto character = characterOf(who)) character->dance();
}

// ---- song flow ----

void exitSong(bool skipTransition) {
    PlayState* play = PlayState::instance;
    // Without a play state there is nothing to refuse, and the exit goes on; the later uses of
    // play are guarded for that case.
    if (play && play->refusedWhileLeaving("exitSong")) return;
    if (skipTransition) {
        // Set before the camera is chosen below, since that choice reads skipNextTransIn.
        PxTransitionableState::skipNextTransIn = true;
        PxTransitionableState::skipNextTransOut = true;
    }
    PlayState::cancelMusicFadeTween();
    // The fade gets a camera only when a transition will be shown and a play state exists to lend
    // its camOther.
    CustomFadeTransition::nextCamera = PxTransitionableState::skipNextTransIn || !play ? nullptr : play->camOther;
    if (PlayState::isStoryMode) MusicBeatState::switchState(std::make_shared<StoryMenuState>());
    else MusicBeatState::switchState(std::make_shared<FreeplayState>());
    if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
    // These are statics, so they outlive the play state and would carry over into the next song if
    // they were not cleared here.
    PlayState::changedDifficulty = false;
    PlayState::chartingMode = false;
    if (play) play->transitioning = true;
}

// Both refusals are asked before persistentUpdate is touched, so a refused call leaves it
// unchanged. The script's name is passed on so that the check for restart loops knows who asked.
void restartSong(bool skipTransition, const std::string& script) {
    if (!PlayState::instance || PlayState::instance->refusedWhileLeaving("restartSong")) return;
    if (PlayState::instance->refusedRestartLoop(script)) return;
    PlayState::instance->persistentUpdate = false;
    PauseSubState::restartSong(skipTransition);
}

// ---- cameras ----

void cameraShake(const std::optional<std::string>& camera, double intensity, double duration) {
    if (const auto cam = cameraFromString(camera)) cam->shake(intensity, duration);
}

// Does nothing when the camera name gives no camera. The cast to unsigned wraps a negative colour
// value modulo 2^32, so -1 becomes 4294967295, with all four bytes full.
void cameraFlash(const std::optional<std::string>& camera, const std::optional<std::string>& colour, double duration,
                 bool forced) {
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
    // Entries are trimmed and those that do not parse are skipped, so "3, x, 7" gives 3 and 7.
    // Order and duplicates are kept.
    for (const std::string& entry : rt::str::split(list, ","))
        if (const auto v = rt::parseInt(rt::str::trim(entry))) out.push_back(*v);
    return out;
}

std::vector<double> excludedFloats(const std::string& list) {
    std::vector<double> out;
    for (const std::string& entry : rt::str::split(list, ",")) {
        const double v = rt::parseFloat(rt::str::trim(entry));
        // NaN marks an entry that is not a number. It equals nothing, itself included, so it could
        // never exclude a value and is left out.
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

bool randomBool(double chance) { return PxG::random->bool_(chance); }

// ---- scripts ----

void addLuaScript(KelvorLua* host, const std::string& path, bool ignoreRunning) {
    PlayState* play = PlayState::instance;
    if (!play) return;
    const std::string file = path + ".lua";
    std::string script = Paths::modFolders(file);
    // A mod's script wins over the game's own: for the path "scripts/a" the mod folders are tried
    // for "scripts/a.lua" first, then "assets/scripts/a.lua" is taken.
    if (!platform::FileSystem::exists(script)) script = "assets/" + file;
    // A script path from a script stays inside the assets and mods folders.
    if (!Paths::isSafeKey(file) || !platform::FileSystem::exists(script)) {
        trace(host, "Script doesn't exist!");
        return;
    }
    if (!ignoreRunning) {
        // Scripts are compared by the path found above, so a mod's file and the game's file of the
        // same name count as different scripts. With ignoreRunning the same script may run more
        // than once.
        for (const auto& lua : play->luaArray) {
            if (lua && lua->scriptName == script) {
                trace(host, "The script \"" + script + "\" is already running!");
                return;
            }
        }
    }
    play->startLua(script);
}

void closeScript(KelvorLua* host, bool printMessage) {
    // A script already marked is left alone, so repeated calls queue it only once.
    if (!host || host->gonnaClose) return;
    if (printMessage) trace(host, "Stopping lua script: " + host->scriptName);
    auto self = std::static_pointer_cast<KelvorLua>(host->weak_from_this().lock());
    // The script is queued here, not destroyed, as it may be the one making this call. The list
    // holds a shared owner, which keeps it alive while it is queued.
    if (PlayState::instance && self) PlayState::instance->closeLuas.push_back(std::move(self));
    host->gonnaClose = true;
}

void changePresence(const std::optional<std::string>& details, const std::optional<std::string>& state,
                    const std::optional<std::string>& image, const rt::Dynamic& hasStart, const rt::Dynamic& endTime) {
    // An absent text is passed on as null, which stays distinct from a text that is given but
    // empty.
    const auto text = [](const std::optional<std::string>& t) { return t ? rt::Dynamic(*t) : rt::Dynamic(); };
    DiscordClient::changePresenceFromScript({text(details), text(state), text(image), hasStart, endTime});
}

// ---- cutscenes ----

void startDialogue(KelvorLua* host, const std::optional<std::string>& file, const std::optional<std::string>& music) {
    PlayState* play = PlayState::instance;
    if (!play) return;
    // The song's name becomes its folder name: "My Song" gives "my-song", and the file "intro" is
    // then looked for as "data/my-song/intro.json".
    const std::string song = rt::str::replace(rt::str::toLowerCase(PlayState::SONG.field("song").toString()), " ", "-");
    const std::string key = "data/" + song + "/" + file.value_or("null") + ".json";
    const bool safe = Paths::isSafeKey(key);
    // An unsafe key never reaches a path lookup; the path stays empty, and the check below takes
    // the same way out as for a missing file.
    std::string path = safe ? Paths::modFolders(key) : std::string();
    if (safe && !platform::FileSystem::exists(path)) path = Paths::getPath(key, "TEXT");
    trace(host, "Trying to load dialogue: " + path);
    if (!safe || !platform::FileSystem::exists(path)) {
        trace(host, "Dialogue file not found");
        // Without a dialogue nothing else would move the song on, so it goes straight to what
        // comes next: the end of the song if it was ending, else the countdown.
        if (play->endingSong) play->endSong();
        else play->startCountdown();
        return;
    }
    const rt::Dynamic record = DialogueBoxOrvel::parseDialogue(path);
    const rt::Dynamic lines = record.field("dialogue");
    // A record counts as a dialogue only if its "dialogue" field is an array with at least one
    // line. The whole record is handed on, not just the lines.
    if (lines.isArray() && !lines.asArray()->empty()) {
        play->startDialogue(record, music);
        trace(host, "Successfully loaded dialogue");
    } else {
        trace(host, "Your dialogue file is badly formatted!");
    }
}

void startVideo(KelvorLua* host, const std::string& name) {
    PlayState* play = PlayState::instance;
    if (!play) return;
    // The key check comes first, so an unsafe name is never looked up on disk. Both failures give
    // the script the same message.
    if (Paths::isSafeKey(name) && platform::FileSystem::exists(Paths::video(name)))
        play->startVideo(name);
    else
        trace(host, "Video file not found: " + name);
}

}  // namespace lualib

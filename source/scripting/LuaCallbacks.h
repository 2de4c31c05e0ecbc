#pragma once
// The game side of the script callbacks: how a script's arguments are read, the shared text
// rules (colours, eases, blend modes, cameras), and the object paths through which scripts read
// and change the play state by name. Plain functions, so they can run without a Lua state.

#include "runtime/Dynamic.h"
#include "platform/display/BlendMode.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class KelvorLua;
class ScriptLog;
class ScriptKeeps;
class Character;
class PxCamera;
class PxSprite;
class PxObject;
class PxTypedGroupBase;
class ModchartSprite;

namespace lualib {

// The object a value holds as a T; null for anything else.
template <class T>
std::shared_ptr<T> objectAs(const rt::Dynamic& v) {
    return v.isObject() ? v.asObject<T>() : nullptr;
}

// Script values read as the argument kinds of the callback table (a default replaces nil).
int32_t wholeOf(const rt::Dynamic& v, int32_t fallback = 0);
bool flagOf(const rt::Dynamic& v, bool fallback = false);

// Colour text: "0x" + hex digits is the ARGB value; any other text gets "0xff" put in front.
// Reading stops at the first character that is not a hex digit. Nil reads as the text "null".
int32_t colorFromText(const std::optional<std::string>& text);

// Ease function by script name ("quadInOut", any case, spaces around); linear for others.
rt::Function easeByName(const std::optional<std::string>& name);
// Blend mode by script name (any case, spaces around); NORMAL for others.
platform::BlendMode blendModeByName(const std::optional<std::string>& name);

// ---- where paths start and where script objects live ----

// The running play state; null without a song.
rt::Dynamic playStateValue();
// The player has died: paths start at the game-over screen.
bool isDead();
// The game-over screen while the player is dead, else the play state; null without a song.
rt::Dynamic pathRoot();
// The play state's maps of script objects by tag; reads give null and writes do nothing
// without a song.
enum class Tags { Sprites, Texts, Tweens, Timers };
rt::Dynamic tagged(Tags map, const std::string& tag);
void setTagged(Tags map, const std::string& tag, const rt::Dynamic& value);
void removeTagged(Tags map, const std::string& tag);
// The script sprite or text under a tag; null when none.
std::shared_ptr<ModchartSprite> taggedSprite(const std::string& tag);
rt::Dynamic taggedText(const std::string& tag);
// Every receptor of the play state, the opponent's first; none without a song.
std::shared_ptr<PxTypedGroupBase> strumLineNotes();
// Sends a hook to every running script; nothing without a song.
void callOnLuas(const std::string& hook, rt::Array args);

// ---- object paths ----

// Splits at every "."; nothing else is special.
std::vector<std::string> splitPath(std::string_view path);
// getProperty / setProperty: a one-part path is a property of the root; a longer one starts at
// a script sprite, then a script text, then the root's property of the first part.
rt::Dynamic getProperty(std::string_view path);
// The writes refuse a number a whole-number field cannot hold or one past numberRefused's bounds,
// and cut a shown text (shownText), with a trace on the script's log. A path that names nothing
// writes nothing, said once per script and path (setProperty and setPropertyFromClass).
void setProperty(std::string_view path, const rt::Dynamic& value, ScriptLog* log = nullptr);
// A dotted path below an object, no tag lookup.
rt::Dynamic getGroupStuff(const rt::Dynamic& object, std::string_view path);
void setGroupStuff(const rt::Dynamic& object, std::string_view path, const rt::Dynamic& value, ScriptLog* log = nullptr);

// Element access on a root property that is an engine group or an indexable value.
// The property names a member of `root` (the path root unless given: the chart play-test's
// script host starts from its own state).
rt::Dynamic getPropertyFromGroup(KelvorLua* host, const std::string& property, int32_t index, const rt::Dynamic& field,
                                 const rt::Dynamic& root = pathRoot());
void setPropertyFromGroup(const std::string& property, int32_t index, const rt::Dynamic& field, const rt::Dynamic& value,
                          const rt::Dynamic& root = pathRoot(), ScriptLog* log = nullptr);
void removeFromGroup(const std::string& property, int32_t index, bool keepAlive, const rt::Dynamic& root = pathRoot());

// Statics of a class found by full dotted name.
rt::Dynamic getPropertyFromClass(const std::string& className, std::string_view path);
void setPropertyFromClass(const std::string& className, std::string_view path, const rt::Dynamic& value,
                          ScriptLog* log = nullptr);

// Drawing order in the root's member list.
int32_t getObjectOrder(KelvorLua* host, const std::string& name);
void setObjectOrder(KelvorLua* host, const std::string& name, int32_t position);

// Element `index` of a group's members or of an array; null when there is none.
rt::Dynamic elementAt(const rt::Dynamic& container, int32_t index);

// ---- tweens and timers ----

void cancelTween(const std::string& tag);
void cancelTimer(const std::string& tag);
// Cancels the tween under the tag, then gives the object the tween path names (spaces dropped;
// the first part a text tag, else a sprite tag, else the root's property).
rt::Dynamic tweenShit(const std::string& tag, std::string_view path);
// doTweenX and its kin (`callback`): `property` of the object at the path toward `target`.
// Each tween and timer counts against what its script may keep alive (ScriptKeeps); past that
// none is started (the tag's old one is cancelled all the same). A null host counts nothing.
void doTweenProperty(KelvorLua* host, std::string_view callback, const std::string& tag,
                     const std::optional<std::string>& path, const std::string& property, const rt::Dynamic& target,
                     double duration, const std::optional<std::string>& ease);
void doTweenColor(KelvorLua* host, const std::string& tag, const std::optional<std::string>& path,
                  const std::optional<std::string>& colour, double duration, const std::optional<std::string>& ease);
// noteTweenX and its kin: a receptor of the strum line, the index clamped and wrapped.
void noteTween(KelvorLua* host, std::string_view callback, const std::string& tag, int32_t index,
               const std::string& property, const rt::Dynamic& target, double duration,
               const std::optional<std::string>& ease);
void runTimer(KelvorLua* host, const std::string& tag, double seconds, int32_t loops);
// Cancels the tweens and timers a script made that still run (a script stopped for its cost),
// freeing their tags where those still name them.
void cancelMadeBy(const ScriptKeeps& keeps);

// ---- script sprites ----

// Lookups of the sprite callbacks: a sprite tag, else the root's property of that name; the
// second also takes a text tag before the property. Null when that is no sprite.
std::shared_ptr<PxSprite> spriteOrProperty(const std::string& name);
std::shared_ptr<PxSprite> spriteTextOrProperty(const std::string& name);
// Kills, takes out of the play state and destroys the sprite under the tag, and frees the tag.
void resetSpriteTag(const std::string& tag);
// "hud"/"camhud", "other"/"camother" (any case), else the game camera.
std::shared_ptr<PxCamera> cameraFromString(const std::optional<std::string>& name);

void makeLuaSprite(KelvorLua* host, const std::string& tag, const std::optional<std::string>& image, double x, double y);
void makeAnimatedLuaSprite(KelvorLua* host, const std::string& tag, const std::optional<std::string>& image, double x,
                           double y);
// Past the size of a stage layer (Paths::imageLimit) nothing is made, with a line in the script's log.
void makeGraphic(KelvorLua* host, const std::shared_ptr<PxSprite>& sprite, int32_t width, int32_t height,
                 const std::optional<std::string>& colour);
void addAnimationByPrefix(const std::shared_ptr<PxSprite>& sprite, const std::string& name, const std::string& prefix,
                          const rt::Dynamic& fps, const rt::Dynamic& loop);
void addAnimationByIndices(const std::shared_ptr<PxSprite>& sprite, const std::string& name, const std::string& prefix,
                           const std::optional<std::string>& indices, const rt::Dynamic& fps);
void objectPlayAnimation(const std::shared_ptr<PxSprite>& sprite, const std::string& name, const rt::Dynamic& forced);
void setScrollFactor(const std::string& name, double x, double y);
void addLuaSprite(const std::string& tag, bool front);
void removeLuaSprite(const std::string& tag, bool destroy);
void setGraphicSize(KelvorLua* host, const std::string& name, int32_t width, int32_t height);
void scaleObject(KelvorLua* host, const std::string& name, double x, double y);
void updateHitbox(KelvorLua* host, const std::string& name);
void updateHitboxFromGroup(const std::string& group, int32_t index);
bool setObjectCamera(KelvorLua* host, const std::string& name, const std::optional<std::string>& camera);
bool setBlendMode(KelvorLua* host, const std::string& name, const std::optional<std::string>& blend);
void screenCenter(KelvorLua* host, const std::string& name, const std::optional<std::string>& axes);
bool isColliding(const std::string& first, const std::string& second);
int32_t getPixelColor(const std::string& name, int32_t x, int32_t y);

// ---- game control ----

// A control ("left" ... "reset") or "space", by exact name, in a state of PxInputStatus.
bool keyState(const std::optional<std::string>& name, int32_t state);
// "middle", "right", else the left button.
bool mouseState(const std::optional<std::string>& button, int32_t state);
double mousePosition(const std::optional<std::string>& camera, bool vertical);
void precacheImage(const std::string& key);
void precacheSound(const std::string& key);
// Character selectors (lower-cased): the group for positions, the character for animations,
// and the slot of addCharacterToList.
std::shared_ptr<PxObject> characterGroup(const std::optional<std::string>& who);
std::shared_ptr<Character> characterOf(const std::optional<std::string>& who);
int32_t characterSlot(const std::optional<std::string>& who);
double characterPosition(const std::optional<std::string>& who, bool vertical);
void setCharacterPosition(KelvorLua* host, const std::optional<std::string>& who, bool vertical, double value);
// True for a number within -limit..limit; for one past it, NaN or an infinity, says on the
// script's log that the callback refuses it.
bool numberArgument(KelvorLua* host, std::string_view callback, double value,
                    double limit = std::numeric_limits<double>::max());
// A text the script gives only to be shown (a rating name, a label, a text sprite's text, by a
// callback or by name): cut to ScriptSandbox::kMaxText bytes, with a line on the script's log once
// per script and `what` (the callback or path); null stays null. Every such text ends here.
std::optional<std::string> shownText(ScriptLog* log, std::string_view what, std::optional<std::string> text);
// How far from the origin a script may place a character or scroll a camera, and how far it may
// turn a camera (degrees): past 2^24 a float no longer holds whole pixels.
inline constexpr double kMaxPosition = 16777216;
// A camera's zoom and alpha a script may set, either way (a zoom of 0 is the default zoom; the
// alpha is kept within 0 to 1 as before): far past anything a stage shows.
inline constexpr double kMaxZoom = 100;
inline constexpr double kMaxCameraAlpha = 100;
// A number a script writes (by name or through a callback such as setRatingPercent or doTweenZoom)
// into a field the game draws or scores by: a camera's zoom, alpha and angle, the x and y of the
// points the game camera scrolls to (camFollow, camFollowPos), the play state's ratingPercent
// (0 to 1), totalNotesHit and defaultCamZoom, a note's hitHealth and
// missHealth. Any other field of numbers (declared as a fractional number, or a record's or loosely
// typed field that holds a number) takes every finite number: NaN and infinities there (the song
// position, a speed, a note's time) stop what the field drives. True when the value is past the
// field's bounds (NaN and infinities always are), with the line "<what> takes <lo> to <hi>; <value>
// is not written" on the script's log; the field keeps its value. False for any other field or
// value, and for the fields whose own setter refuses such numbers with its own line (Conductor's
// bpm, crochet and stepCrochet, an animation's frameRate).
bool numberRefused(ScriptLog* log, std::string_view what, const rt::Dynamic& target, std::string_view name,
                   const rt::Dynamic& value);
void characterPlayAnim(const std::optional<std::string>& who, const std::string& animation, bool forced);
void characterDance(const std::optional<std::string>& who);
void exitSong(bool skipTransition);
// `script` is the script asking: named when the restart is refused.
void restartSong(bool skipTransition, const std::string& script);
void cameraShake(const std::optional<std::string>& camera, double intensity, double duration);
void cameraFlash(const std::optional<std::string>& camera, const std::optional<std::string>& colour, double duration,
                 bool forced);
void cameraFade(const std::optional<std::string>& camera, const std::optional<std::string>& colour, double duration,
                bool forced);
// Exclusion lists: entries split at ",", trimmed; those that read as numbers are excluded.
std::vector<int32_t> excludedInts(const std::string& list);
std::vector<double> excludedFloats(const std::string& list);
int32_t randomInt(int32_t min, int32_t max, const std::string& exclusions);
double randomFloat(double min, double max, const std::string& exclusions);
bool randomBool(double chance);
void startDialogue(KelvorLua* host, const std::optional<std::string>& file, const std::optional<std::string>& music);
void startVideo(KelvorLua* host, const std::string& name);
// Starts another script: the mod file, else the game's; refused while one of that path runs.
void addLuaScript(KelvorLua* host, const std::string& path, bool ignoreRunning);
// Queues the host for closing after the current hook round.
void closeScript(KelvorLua* host, bool printMessage);
void changePresence(const std::optional<std::string>& details, const std::optional<std::string>& state,
                    const std::optional<std::string>& image, const rt::Dynamic& hasStart, const rt::Dynamic& endTime);

// ---- messages ----

// The host's message filter; nothing without a host.
void trace(KelvorLua* host, const std::string& text, bool always = false, bool deprecation = false);

}  // namespace lualib

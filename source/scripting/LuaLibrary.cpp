// The catalogue of the script library: each callback's name, its arguments with their kinds and
// defaults, and the game function it runs. Texts and sounds add their own callbacks after these.
#include "source/scripting/LuaLibrary.h"

#include "source/scripting/KelvorLua.h"
#include "source/scripting/LuaCallbacks.h"
#include "source/scripting/ModchartSprite.h"
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/PxInputStatus.h"
#include "engine/tweens/PxEase.h"
#include "llua/Lua_helper.h"
#include "runtime/Num.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"
#include "source/play/Conductor.h"
#include "source/play/StrumNote.h"

#include <array>
#include <utility>

namespace lualib {

// Reads hex digits up to the first other character and returns the colour as a signed 32-bit
// number. Missing text is read as "null", whose first letter is no hex digit, so the result is the
// starting value 0xff.
int32_t colorFromText(const std::optional<std::string>& text) {
    const std::string_view t = text ? std::string_view(*text) : std::string_view("null");
    // Without a prefix the value starts as 0xff, which six digits push up into the top byte:
    // "FF0000" becomes 0xffff0000, fully opaque. Eight digits push it out altogether, so
    // "80FF0000" keeps its own top byte of 0x80.
    uint32_t value = 0xff;
    std::string_view digits = t;
    // With "0x" nothing is put in front, so the top byte is only what the text gives: "0xFFFF0000"
    // is opaque, while "0xFF0000" has a top byte of 0. The test is for a small x; in "0XFF" the
    // reading stops at the X.
    if (t.starts_with("0x")) {
        value = 0;
        digits.remove_prefix(2);
    }
    for (const char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        value = (value << 4) | d;  // more than eight digits keep the last eight
    }
    // Colours with a top byte of 0x80 or more come out negative: 0xffff0000 is -65536. The bits
    // are unchanged.
    return static_cast<int32_t>(value);
}

namespace {

// Pairs a script's word for an ease with the function that computes it. The word must be written
// in lower case without spaces, because scriptWord brings the script's text to that form before
// the comparison.
struct NamedEase {
    const char* scriptName;
    double (*fn)(double);
};
// Linear has no row: easeByName returns it for whatever isn't found here, so "linear" and a
// misspelt name give the same result.
constexpr NamedEase kScriptEases[] = {
    {"backin", &PxEase::backIn},
    {"backinout", &PxEase::backInOut},
    {"backout", &PxEase::backOut},
    {"bouncein", &PxEase::bounceIn},
    {"bounceinout", &PxEase::bounceInOut},
    {"bounceout", &PxEase::bounceOut},
    {"circin", &PxEase::circIn},
    {"circinout", &PxEase::circInOut},
    {"circout", &PxEase::circOut},
    {"cubein", &PxEase::cubeIn},
    {"cubeinout", &PxEase::cubeInOut},
    {"cubeout", &PxEase::cubeOut},
    {"elasticin", &PxEase::elasticIn},
    {"elasticinout", &PxEase::elasticInOut},
    {"elasticout", &PxEase::elasticOut},
    {"expoin", &PxEase::expoIn},
    {"expoinout", &PxEase::expoInOut},
    {"expoout", &PxEase::expoOut},
    {"quadin", &PxEase::quadIn},
    {"quadinout", &PxEase::quadInOut},
    {"quadout", &PxEase::quadOut},
    {"quartin", &PxEase::quartIn},
    {"quartinout", &PxEase::quartInOut},
    {"quartout", &PxEase::quartOut},
    {"quintin", &PxEase::quintIn},
    {"quintinout", &PxEase::quintInOut},
    {"quintout", &PxEase::quintOut},
    {"sinein", &PxEase::sineIn},
    {"sineinout", &PxEase::sineInOut},
    {"sineout", &PxEase::sineOut},
    {"smoothstepin", &PxEase::smoothStepIn},
    {"smoothstepinout", &PxEase::smoothStepInOut},
    {"smoothstepout", &PxEase::smoothStepOut},
    {"smootherstepin", &PxEase::smootherStepIn},
    {"smootherstepinout", &PxEase::smootherStepInOut},
    {"smootherstepout", &PxEase::smootherStepOut},
};

// As with NamedEase, scriptName is compared with a trimmed, lowered word, so an entry with a
// capital letter could not be matched.
struct NamedBlend {
    const char* scriptName;
    platform::BlendMode mode;
};
// NORMAL is left to the fallback in blendModeByName, which also answers "normal" itself.
constexpr NamedBlend kScriptBlends[] = {
    {"add", platform::BlendMode::ADD},           {"alpha", platform::BlendMode::ALPHA},
    {"darken", platform::BlendMode::DARKEN},     {"difference", platform::BlendMode::DIFFERENCE},
    {"erase", platform::BlendMode::ERASE},       {"hardlight", platform::BlendMode::HARDLIGHT},
    {"invert", platform::BlendMode::INVERT},     {"layer", platform::BlendMode::LAYER},
    {"lighten", platform::BlendMode::LIGHTEN},   {"multiply", platform::BlendMode::MULTIPLY},
    {"overlay", platform::BlendMode::OVERLAY},   {"screen", platform::BlendMode::SCREEN},
    {"shader", platform::BlendMode::SHADER},     {"subtract", platform::BlendMode::SUBTRACT},
};

// Brings a script's word to the form used in the tables: " QuadOut " becomes "quadout". A missing
// name becomes empty text, which matches no row and so leads to the caller's fallback.
std::string scriptWord(const std::optional<std::string>& name) {
    return name ? rt::str::toLowerCase(rt::str::trim(*name)) : std::string();
}

// The one place that ties a Tags value to a map of the play state. Null without a play state. The
// pointer is borrowed from the play state's own holder, so use it within the call and don't store
// it.
rt::StringMap* tagMap(Tags map) {
    PlayState* play = PlayState::instance;
    if (!play) return nullptr;
    switch (map) {
        case Tags::Sprites: return play->modchartSprites.get();
        case Tags::Texts: return play->modchartTexts.get();
        case Tags::Tweens: return play->modchartTweens.get();
        case Tags::Timers: return play->modchartTimers.get();
    }
    // Reached only by a value outside the cases above. A new kind of tag needs a case there, or
    // its reads come back null and its writes are dropped.
    return nullptr;
}

}  // namespace

// Always gives a callable function, so tweenOptions can put the result into a tween's options
// without a check.
rt::Function easeByName(const std::optional<std::string>& name) {
    const std::string word = scriptWord(name);
    for (const NamedEase& e : kScriptEases)
        if (word == e.scriptName) return rt::staticFunction(e.fn);
    return rt::staticFunction(&PxEase::linear);
}

// An unknown or missing name is not reported; the caller gets NORMAL and can't tell it from a
// request for it.
platform::BlendMode blendModeByName(const std::optional<std::string>& name) {
    const std::string word = scriptWord(name);
    for (const NamedBlend& b : kScriptBlends)
        if (word == b.scriptName) return b.mode;
    return platform::BlendMode::NORMAL;
}

// Runs the value through the converter used for declared arguments, as if it had been declared
// whole(fallback). Callbacks that take a loose value() thus read numbers by the same rules as
// those that declare whole().
int32_t wholeOf(const rt::Dynamic& v, int32_t fallback) {
    return llua::Lua_helper::convertArg(llua::whole(fallback), v).asInt();
}

// The counterpart of wholeOf for flags: the value is read as an argument declared flag(fallback)
// would be.
bool flagOf(const rt::Dynamic& v, bool fallback) {
    return llua::Lua_helper::convertArg(llua::flag(fallback), v).asBool();
}

rt::Dynamic playStateValue() {
    if (!PlayState::instance) return {};
    // `instance` is a plain pointer, so an owning one is obtained through the object's own weak
    // reference. If no shared pointer owns the play state, lock() gives null instead of throwing
    // as shared_from_this() would.
    return rt::Dynamic(std::static_pointer_cast<rt::Object>(PlayState::instance->weak_from_this().lock()));
}

bool isDead() { return PlayState::instance && PlayState::instance->isDead; }

// The starting point for names that aren't tags. It is asked for anew on each call; don't keep the
// result between calls, since the current instance may have changed.
rt::Dynamic pathRoot() { return KelvorLua::getInstance(); }

// A null result covers both an unused tag and the lack of a play state, so callers need only one
// test.
rt::Dynamic tagged(Tags map, const std::string& tag) {
    const rt::StringMap* m = tagMap(map);
    return m ? m->get(tag) : rt::Dynamic();
}

// Without a play state the value is dropped silently, and an object held by nothing else ends with
// the caller's pointer.
void setTagged(Tags map, const std::string& tag, const rt::Dynamic& value) {
    if (rt::StringMap* m = tagMap(map)) m->set(tag, value);
}

// Frees the name only. The object isn't stopped or destroyed, so callers such as resetSpriteTag
// and cancelTween do that themselves before they come here.
void removeTagged(Tags map, const std::string& tag) {
    if (rt::StringMap* m = tagMap(map)) m->remove(tag);
}

std::shared_ptr<ModchartSprite> taggedSprite(const std::string& tag) {
    const rt::Dynamic v = tagged(Tags::Sprites, tag);
    // The isObject() test comes first so that a null entry is never asked for an object.
    return v.isObject() ? v.asObject<ModchartSprite>() : nullptr;
}

rt::Dynamic taggedText(const std::string& tag) { return tagged(Tags::Texts, tag); }

// Null without a play state; noteTween checks for that and for an empty group before it wraps an
// index onto the slots.
std::shared_ptr<PxTypedGroupBase> strumLineNotes() {
    return PlayState::instance ? PlayState::instance->strumLineNotes : nullptr;
}

void callOnLuas(const std::string& hook, rt::Array args) {
    // A null argument array is passed on as an empty list. Without a play state the hook is
    // dropped, which lets a tween's or timer's handler call this without a check.
    if (PlayState::instance) PlayState::instance->callOnLuas(hook, args ? *args : std::vector<rt::Dynamic>{});
}

// Callers may pass a null host, as the game's own calls do; the message is then dropped.
void trace(KelvorLua* host, const std::string& text, bool always, bool deprecation) {
    if (host) host->luaTrace(text, always, deprecation);
}

}  // namespace lualib

namespace {

using namespace llua;
using Text = std::optional<std::string>;

// Turns a missing argument into empty text for functions that take a plain string. Where missing
// and empty must stay apart, as with image names and colours, the optional is handed on as it is.
std::string tagText(const Text& t) { return t.value_or(""); }

// The eleven callbacks kept for older scripts: a deprecation message, then the newer behaviour
// for sprite tags only.
void deprecated(KelvorLua* host, const char* oldName, const char* newName) {
    // The two flags are `always` off and `deprecation` on, which marks the message as a
    // deprecation notice for luaTrace.
    lualib::trace(host, std::string(oldName) + " is deprecated! Use " + newName + " instead", false, true);
}

// The callbacks keep a bare pointer to the host, not a share in it, so they must not run after the
// host is gone. The same holds wherever `h` or `&host` is captured below.
void registerPropertyCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    host.addCallback("getProperty", {text()}, [](Text path) { return lualib::getProperty(tagText(path)); });
    host.addCallback("setProperty", {text(), value()},
                     [h](Text path, rt::Dynamic v) { lualib::setProperty(tagText(path), v, &h->log()); });
    // The field stays a Dynamic all the way to the lookup and is not turned into text here.
    host.addCallback("getPropertyFromGroup", {text(), whole(), fieldKey()}, [h](Text obj, int32_t index, rt::Dynamic field) {
        return lualib::getPropertyFromGroup(h, tagText(obj), index, field);
    });
    host.addCallback("setPropertyFromGroup", {text(), whole(), fieldKey(), value()},
                     [h](Text obj, int32_t index, rt::Dynamic field, rt::Dynamic v) {
                         // pathRoot() is evaluated when the script makes the call, not at
                         // registration, so the write goes to the object that is current then.
                         lualib::setPropertyFromGroup(tagText(obj), index, field, v, lualib::pathRoot(), &h->log());
                     });
    host.addCallback("removeFromGroup", {text(), whole(), flag(false)}, [](Text obj, int32_t index, bool keep) {
        lualib::removeFromGroup(tagText(obj), index, keep);
    });
    host.addCallback("getPropertyFromClass", {text(), text()},
                     [](Text cls, Text path) { return lualib::getPropertyFromClass(tagText(cls), tagText(path)); });
    host.addCallback("setPropertyFromClass", {text(), text(), value()}, [h](Text cls, Text path, rt::Dynamic v) {
        lualib::setPropertyFromClass(tagText(cls), tagText(path), v, &h->log());
    });
    // Both order callbacks take the host along, unlike getProperty above, which works without one.
    host.addCallback("getObjectOrder", {text()}, [h](Text obj) { return lualib::getObjectOrder(h, tagText(obj)); });
    host.addCallback("setObjectOrder", {text(), whole()},
                     [h](Text obj, int32_t position) { lualib::setObjectOrder(h, tagText(obj), position); });
}

void registerTweenCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    // One body serves all five tweens; only the property differs. A further numeric property needs
    // just a row here, and doTweenProperty refuses it at run time if the target can't be tweened
    // on it.
    const std::pair<const char*, const char*> objectTweens[] = {
        {"doTweenX", "x"}, {"doTweenY", "y"}, {"doTweenAngle", "angle"}, {"doTweenAlpha", "alpha"}, {"doTweenZoom", "zoom"}};
    for (const auto& [name, property] : objectTweens) {
        // Each closure owns its strings. doTweenProperty takes the callback's name as a view, and
        // the captured string is what keeps that view valid during the call.
        const std::string prop = property, callback = name;
        host.addCallback(name, {text(), text(), value(), number(), text()},
                         [h, prop, callback](Text tag, Text path, rt::Dynamic target, double duration, Text ease) {
                             lualib::doTweenProperty(h, callback, tagText(tag), path, prop, target, duration, ease);
                         });
    }
    // Registered apart from the table because its end value is a colour in text form, which
    // colorFromText reads, rather than a number.
    host.addCallback("doTweenColor", {text(), text(), text(), number(), text()},
                     [h](Text tag, Text path, Text colour, double duration, Text ease) {
                         lualib::doTweenColor(h, tagText(tag), path, colour, duration, ease);
                     });
    // These take a receptor's index where the object tweens take a path. noteTween lifts a
    // negative index to 0 and wraps a large one: with 8 receptors, -3 becomes 0 and 9 becomes 1.
    const std::pair<const char*, const char*> noteTweens[] = {
        {"noteTweenX", "x"}, {"noteTweenY", "y"}, {"noteTweenAngle", "angle"}, {"noteTweenAlpha", "alpha"}};
    for (const auto& [name, property] : noteTweens) {
        const std::string prop = property, callback = name;
        host.addCallback(name, {text(), whole(), value(), number(), text()},
                         [h, prop, callback](Text tag, int32_t index, rt::Dynamic target, double duration, Text ease) {
                             lualib::noteTween(h, callback, tagText(tag), index, prop, target, duration, ease);
                         });
    }
    // Cancelling needs no host: the tag maps belong to the play state and are shared by the
    // scripts, so one script can cancel a tween another started.
    host.addCallback("cancelTween", {text()}, [](Text tag) { lualib::cancelTween(tagText(tag)); });
    // With just a tag the timer runs for one second, once. A timer already under that tag is
    // cancelled first, without its hook.
    host.addCallback("runTimer", {text(), number(1.0), whole(1)},
                     [h](Text tag, double seconds, int32_t loops) { lualib::runTimer(h, tagText(tag), seconds, loops); });
    host.addCallback("cancelTimer", {text()}, [](Text tag) { lualib::cancelTimer(tagText(tag)); });
}

// Three callbacks asking one input by name: just pressed, held, just released.
void registerInputStates(KelvorLua& host, const std::array<const char*, 3>& names,
                         bool (*query)(const Text&, int32_t)) {
    // The order must match that of `names`: the first name asks for just pressed, the second for
    // held, the third for just released. For the keys, "keyPressed" is second and so asks for
    // PRESSED.
    const int32_t states[] = {PxInputStatus::JUST_PRESSED, PxInputStatus::PRESSED, PxInputStatus::JUST_RELEASED};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int32_t state = states[i];
        // State and query are captured by value, since the array and the loop variable are gone by
        // the time a script calls.
        host.addCallback(names[i], {text()}, [state, query](Text name) { return query(name, state); });
    }
}

// The play state is looked up inside each callback, not at registration, so a callback works on
// the play state of the moment and does nothing when there is none.
void registerScoreCallbacks(KelvorLua& host) {
    using Count = int32_t PlayState::*;
    // Pointers to members let one body read and write whichever count it was made for.
    const std::pair<const char*, Count> counts[] = {
        {"Score", &PlayState::songScore}, {"Misses", &PlayState::songMisses}, {"Hits", &PlayState::songHits}};
    // Two passes over three counts make six callbacks: addScore, addMisses and addHits, then
    // setScore, setMisses and setHits.
    for (const bool add : {true, false}) {
        for (const auto& [suffix, field] : counts) {
            const Count f = field;
            // With no argument the amount is 0: an "add" callback leaves the count as it was, a
            // "set" callback clears it.
            host.addCallback(std::string(add ? "add" : "set") + suffix, {whole(0)}, [f, add](int32_t amount) {
                PlayState* play = PlayState::instance;
                if (!play) return;
                play->*f = add ? rt::addInt(play->*f, amount) : amount;
                // Comes after the count has been written, so the rating is worked out with the new
                // number in place.
                play->RecalculateRating();
            });
        }
    }
    // Health of NaN never runs out, and the bar and icons have no place to show it.
    KelvorLua* h = &host;
    // numberArgument gets the host and the callback's name along with the value, and a false
    // result leaves the health untouched. Without an argument the health is set to 0.
    host.addCallback("setHealth", {number(0.0)}, [h](double v) {
        if (PlayState::instance && lualib::numberArgument(h, "setHealth", v)) PlayState::instance->health = v;
    });
    // The amount is checked before it is added, because a NaN once added would stay in the health
    // through every later sum.
    host.addCallback("addHealth", {number(0.0)}, [h](double v) {
        if (PlayState::instance && lualib::numberArgument(h, "addHealth", v)) PlayState::instance->health += v;
    });
    // Without a play state the answer is 0.0, the same as for a health that has run out.
    host.addCallback("getHealth", {}, [] { return PlayState::instance ? PlayState::instance->health : 0.0; });
    // Scripts get the signed form, so getColorFromHex("FF0000") returns -65536.
    host.addCallback("getColorFromHex", {text()}, [](Text colour) { return lualib::colorFromText(colour); });
    registerInputStates(host, {"keyJustPressed", "keyPressed", "keyReleased"}, &lualib::keyState);
}

void registerFlowCallbacks(KelvorLua& host) {
    host.addCallback("addCharacterToList", {text(), text()}, [](Text name, Text slot) {
        if (PlayState::instance) PlayState::instance->addCharacterToList(tagText(name), lualib::characterSlot(slot));
    });
    host.addCallback("precacheImage", {text()}, [](Text key) { lualib::precacheImage(tagText(key)); });
    host.addCallback("precacheSound", {text()}, [](Text key) { lualib::precacheSound(tagText(key)); });
    host.addCallback("triggerEvent", {text(), text(), text()}, [](Text name, Text v1, Text v2) {
        // A missing value goes on as null instead of empty text, so the event's handler can still
        // tell the two apart. The name, by contrast, becomes empty text.
        const auto value = [](const Text& t) { return t ? rt::Dynamic(*t) : rt::Dynamic(); };
        if (PlayState::instance) PlayState::instance->triggerEventNote(tagText(name), value(v1), value(v2));
    });
    // The argument is accepted so that a script may pass one, but it has no effect.
    host.addCallback("startCountdown", {value()}, [](rt::Dynamic) {
        if (PlayState::instance) PlayState::instance->startCountdown();
    });
    host.addCallback("endSong", {}, [] {
        if (!PlayState::instance) return;
        // Keep this order: the notes are dealt with before the song is brought to its end.
        PlayState::instance->KillNotes();
        PlayState::instance->endSong();
    });
    // `host` is itself a reference, so capturing it refers to the caller's object, not to a
    // parameter that ends with this function. The script's name is read when the callback runs.
    host.addCallback("restartSong", {flag()}, [&host](bool skip) { lualib::restartSong(skip, host.scriptName); });
    host.addCallback("exitSong", {flag()}, [](bool skip) { lualib::exitSong(skip); });
    // Reads a static value, so it needs no play state and no guard.
    host.addCallback("getSongPosition", {}, [] { return Conductor::songPosition; });
}

// The loop makes four callbacks, a getter and a setter for each axis: getCharacterX,
// setCharacterX, getCharacterY and setCharacterY.
void registerCharacterCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    for (const bool vertical : {false, true}) {
        const std::string axis = vertical ? "Y" : "X";
        // The getter captures just the axis; the setter also takes the host, which
        // setCharacterPosition is given first.
        host.addCallback("getCharacter" + axis, {text()},
                         [vertical](Text who) { return lualib::characterPosition(who, vertical); });
        host.addCallback("setCharacter" + axis, {text(), number()},
                         [h, vertical](Text who, double v) { lualib::setCharacterPosition(h, who, vertical, v); });
    }
}

void registerCameraCallbacks(KelvorLua& host) {
    host.addCallback("cameraSetTarget", {text()}, [](Text target) {
        // Only the exact text "dad" passes true. "Dad", any other name and a missing one all pass
        // false.
        if (PlayState::instance) PlayState::instance->moveCamera(target && *target == "dad");
    });
    host.addCallback("cameraShake", {text(), number(), number()},
                     [](Text cam, double intensity, double duration) { lualib::cameraShake(cam, intensity, duration); });
    // Flash and fade declare the same arguments in the same order: camera, colour, duration,
    // forced. Camera and colour go on as optionals, so a missing one is still recognisable there.
    host.addCallback("cameraFlash", {text(), text(), number(), flag()},
                     [](Text cam, Text colour, double duration, bool forced) {
                         lualib::cameraFlash(cam, colour, duration, forced);
                     });
    host.addCallback("cameraFade", {text(), text(), number(), flag()},
                     [](Text cam, Text colour, double duration, bool forced) {
                         lualib::cameraFade(cam, colour, duration, forced);
                     });
    // The play state is tested first, because the check that follows looks at its "ratingPercent"
    // field. A refused number leaves the old percentage standing.
    host.addCallback("setRatingPercent", {number()}, [&host](double v) {
        if (PlayState::instance &&
            !lualib::numberRefused(&host.log(), "setRatingPercent", lualib::playStateValue(), "ratingPercent", v))
            PlayState::instance->ratingPercent = v;
    });
    // Both are shown in the score line, which is laid out again whenever they change.
    host.addCallback("setRatingName", {words()}, [&host](Text name) {
        if (PlayState::instance)
            PlayState::instance->ratingName = tagText(lualib::shownText(&host.log(), "setRatingName", std::move(name)));
    });
    host.addCallback("setRatingFC", {words()}, [&host](Text label) {
        if (PlayState::instance)
            PlayState::instance->ratingFC = lualib::shownText(&host.log(), "setRatingFC", std::move(label));
    });
    // One function serves both axes; the flag selects the vertical one, as it does in
    // characterPosition.
    host.addCallback("getMouseX", {text()}, [](Text cam) { return lualib::mousePosition(cam, false); });
    host.addCallback("getMouseY", {text()}, [](Text cam) { return lualib::mousePosition(cam, true); });
    host.addCallback("characterPlayAnim", {text(), text(), flag(false)}, [](Text who, Text anim, bool forced) {
        lualib::characterPlayAnim(who, tagText(anim), forced);
    });
    host.addCallback("characterDance", {text()}, [](Text who) { lualib::characterDance(who); });
}

void registerSpriteCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    using lualib::spriteOrProperty;
    // The image stays optional: makeLuaSprite skips loading when it is missing, while
    // makeAnimatedLuaSprite looks up "null" instead.
    host.addCallback("makeLuaSprite", {text(), text(), number(), number()}, [h](Text tag, Text image, double x, double y) {
        lualib::makeLuaSprite(h, tagText(tag), image, x, y);
    });
    host.addCallback("makeAnimatedLuaSprite", {text(), text(), number(), number()},
                     [h](Text tag, Text image, double x, double y) {
                         lualib::makeAnimatedLuaSprite(h, tagText(tag), image, x, y);
                     });
    host.addCallback("makeGraphic", {text(), whole(), whole(), text()}, [h](Text obj, int32_t w, int32_t hgt, Text colour) {
        // The name is resolved here, before the call. If nothing is found the pointer is null, and
        // makeGraphic returns without a message, as the animation functions do too.
        lualib::makeGraphic(h, spriteOrProperty(tagText(obj)), w, hgt, colour);
    });
    // fps and loop come as loose values and are converted later by frameRate and flagOf. Those
    // carry the fallbacks 24 and true themselves, so a changed default has to be changed in both
    // places.
    host.addCallback("addAnimationByPrefix", {text(), text(), text(), value(24), value(true)},
                     [](Text obj, Text name, Text prefix, rt::Dynamic fps, rt::Dynamic loop) {
                         lualib::addAnimationByPrefix(spriteOrProperty(tagText(obj)), tagText(name), tagText(prefix),
                                                      fps, loop);
                     });
    host.addCallback("addAnimationByIndices", {text(), text(), text(), text(), value(24)},
                     [](Text obj, Text name, Text prefix, Text indices, rt::Dynamic fps) {
                         lualib::addAnimationByIndices(spriteOrProperty(tagText(obj)), tagText(name), tagText(prefix),
                                                       indices, fps);
                     });
    host.addCallback("objectPlayAnimation", {text(), text(), value(false)}, [](Text obj, Text name, rt::Dynamic forced) {
        lualib::objectPlayAnimation(spriteOrProperty(tagText(obj)), tagText(name), forced);
    });
    host.addCallback("setScrollFactor", {text(), number(), number()},
                     [](Text obj, double x, double y) { lualib::setScrollFactor(tagText(obj), x, y); });
    // The default puts the sprite behind the characters; a script must pass true to have it in
    // front.
    host.addCallback("addLuaSprite", {text(), value(false)},
                     [](Text tag, rt::Dynamic front) { lualib::addLuaSprite(tagText(tag), lualib::flagOf(front, false)); });
    // The height is optional and a loose value; wholeOf turns it into a whole number, with the
    // same 0 as fallback.
    host.addCallback("setGraphicSize", {text(), whole(), value(0)}, [h](Text obj, int32_t w, rt::Dynamic hgt) {
        lualib::setGraphicSize(h, tagText(obj), w, lualib::wholeOf(hgt, 0));
    });
    host.addCallback("scaleObject", {text(), number(), number()},
                     [h](Text obj, double x, double y) { lualib::scaleObject(h, tagText(obj), x, y); });
    host.addCallback("updateHitbox", {text()}, [h](Text obj) { lualib::updateHitbox(h, tagText(obj)); });
    host.addCallback("updateHitboxFromGroup", {text(), whole()},
                     [](Text group, int32_t index) { lualib::updateHitboxFromGroup(tagText(group), index); });
    // Destroying is the default, so a script that wants to add the sprite again must pass false.
    host.addCallback("removeLuaSprite", {text(), value(true)},
                     [](Text tag, rt::Dynamic destroy) { lualib::removeLuaSprite(tagText(tag), lualib::flagOf(destroy, true)); });
    // The empty default names no special camera, so leaving it out moves the object to the game
    // camera. For the blend below, the empty default likewise selects NORMAL.
    host.addCallback("setObjectCamera", {text(), text("")},
                     [h](Text obj, Text cam) { return lualib::setObjectCamera(h, tagText(obj), cam); });
    host.addCallback("setBlendMode", {text(), text("")},
                     [h](Text obj, Text blend) { return lualib::setBlendMode(h, tagText(obj), blend); });
    host.addCallback("screenCenter", {text(), text("xy")},
                     [h](Text obj, Text axes) { lualib::screenCenter(h, tagText(obj), axes); });
    host.addCallback("isColliding", {text(), text()},
                     [](Text a, Text b) { return lualib::isColliding(tagText(a), tagText(b)); });
    host.addCallback("getPixelColor", {text(), whole(), whole()},
                     [](Text obj, int32_t x, int32_t y) { return lualib::getPixelColor(tagText(obj), x, y); });
}

void registerRandomAndCutsceneCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    // 2147483647 is the largest int32_t, so leaving out the second argument sets no upper end
    // below what the type can hold. The third is text listing exclusions and is empty by default.
    host.addCallback("getRandomInt", {whole(), whole(2147483647), text("")},
                     [](int32_t min, int32_t max, Text ex) { return lualib::randomInt(min, max, tagText(ex)); });
    host.addCallback("getRandomFloat", {number(), number(1.0), text("")},
                     [](double min, double max, Text ex) { return lualib::randomFloat(min, max, tagText(ex)); });
    host.addCallback("getRandomBool", {number(50.0)}, [](double chance) { return lualib::randomBool(chance); });
    host.addCallback("startDialogue", {text(), text()},
                     [h](Text file, Text music) { lualib::startDialogue(h, file, music); });
    host.addCallback("startVideo", {text()}, [h](Text name) { lualib::startVideo(h, tagText(name)); });
}

void registerScriptCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    // Takes up to five values and joins them with nothing between: "ab" and "cd" give "abcd".
    // Nulls are skipped, so unused arguments leave no trace, and neither does a nil passed on
    // purpose.
    host.addCallback("debugPrint", {value(), value(), value(), value(), value()},
                     [h](rt::Dynamic a, rt::Dynamic b, rt::Dynamic c, rt::Dynamic d, rt::Dynamic e) {
                         std::string line;
                         // Walking over pointers visits the five parameters in order without
                         // copying them.
                         for (const rt::Dynamic* v : {&a, &b, &c, &d, &e})
                             if (!v->isNull()) v->appendTo(line);
                         // Passes `always` as true, unlike the warnings in the sprite functions,
                         // which leave it at its default.
                         lualib::trace(h, line, true);
                     });
    host.addCallback("close", {flag()}, [h](bool printMessage) { lualib::closeScript(h, printMessage); });
    // Start and end stay loose values and are handed on unconverted, so reading them is left to
    // lualib::changePresence.
    host.addCallback("changePresence", {words(), words(), text(), value(), value()},
                     [](Text details, Text state, Text image, rt::Dynamic start, rt::Dynamic end) {
                         lualib::changePresence(details, state, image, start, end);
                     });
}

void registerDeprecatedSpriteCallbacks(KelvorLua& host) {
    KelvorLua* h = &host;
    // These hand over to the same functions as the newer names, but resolve the name with
    // taggedSprite, so a field of the game is not found here. The notice is sent before the lookup
    // and appears even if the tag is unknown.
    host.addCallback("luaSpriteMakeGraphic", {text(), whole(), whole(), text()},
                     [h](Text tag, int32_t w, int32_t hgt, Text colour) {
                         deprecated(h, "luaSpriteMakeGraphic", "makeGraphic");
                         lualib::makeGraphic(h, lualib::taggedSprite(tagText(tag)), w, hgt, colour);
                     });
    host.addCallback("luaSpriteAddAnimationByPrefix", {text(), text(), text(), value(24), value(true)},
                     [h](Text tag, Text name, Text prefix, rt::Dynamic fps, rt::Dynamic loop) {
                         deprecated(h, "luaSpriteAddAnimationByPrefix", "addAnimationByPrefix");
                         lualib::addAnimationByPrefix(lualib::taggedSprite(tagText(tag)), tagText(name), tagText(prefix),
                                                      fps, loop);
                     });
    host.addCallback("luaSpriteAddAnimationByIndices", {text(), text(), text(), text(), value(24)},
                     [h](Text tag, Text name, Text prefix, Text indices, rt::Dynamic fps) {
                         deprecated(h, "luaSpriteAddAnimationByIndices", "addAnimationByIndices");
                         lualib::addAnimationByIndices(lualib::taggedSprite(tagText(tag)), tagText(name),
                                                       tagText(prefix), indices, fps);
                     });
    host.addCallback("luaSpritePlayAnimation", {text(), text(), value(false)},
                     [h](Text tag, Text name, rt::Dynamic forced) {
                         deprecated(h, "luaSpritePlayAnimation", "objectPlayAnimation");
                         lualib::objectPlayAnimation(lualib::taggedSprite(tagText(tag)), tagText(name), forced);
                     });
    // Has its own lookup instead of calling setObjectCamera, which would also accept texts and the
    // root's fields. The message therefore speaks of a sprite tag, and the result is false when
    // there is none.
    host.addCallback("setLuaSpriteCamera", {text(), text("")}, [h](Text tag, Text cam) {
        deprecated(h, "setLuaSpriteCamera", "setObjectCamera");
        auto sprite = lualib::taggedSprite(tagText(tag));
        if (!sprite) {
            lualib::trace(h, "Lua sprite with tag: " + tagText(tag) + " doesn't exist!");
            return false;
        }
        // A list of one replaces the sprite's cameras, as in setObjectCamera.
        sprite->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(1, lualib::cameraFromString(cam)));
        return true;
    });
    host.addCallback("setLuaSpriteScrollFactor", {text(), number(), number()}, [h](Text tag, double x, double y) {
        deprecated(h, "setLuaSpriteScrollFactor", "setScrollFactor");
        if (auto sprite = lualib::taggedSprite(tagText(tag))) sprite->scrollFactor->set(x, y);
    });
    // Unlike scaleObject, an unknown tag brings no message beyond the deprecation notice.
    host.addCallback("scaleLuaSprite", {text(), number(), number()}, [h](Text tag, double x, double y) {
        deprecated(h, "scaleLuaSprite", "scaleObject");
        if (auto sprite = lualib::taggedSprite(tagText(tag))) {
            sprite->scale->set(x, y);
            sprite->updateHitbox();
        }
    });
    host.addCallback("getPropertyLuaSprite", {text(), text()}, [h](Text tag, Text path) {
        deprecated(h, "getPropertyLuaSprite", "getProperty");
        auto sprite = lualib::taggedSprite(tagText(tag));
        // An unknown tag reads as null, which a script can't tell from a property that is itself
        // null. The setter below does report the missing sprite.
        return sprite ? lualib::getGroupStuff(rt::Dynamic(sprite), tagText(path)) : rt::Dynamic();
    });
    host.addCallback("setPropertyLuaSprite", {text(), text(), value()}, [h](Text tag, Text path, rt::Dynamic v) {
        deprecated(h, "setPropertyLuaSprite", "setProperty");
        auto sprite = lualib::taggedSprite(tagText(tag));
        if (sprite) lualib::setGroupStuff(rt::Dynamic(sprite), tagText(path), v, &h->log());
        else lualib::trace(h, "Lua sprite with tag: " + tagText(tag) + " doesn't exist!");
    });
}

// The host's lookups that the callbacks share, reachable by name on every host.
void describeLibraryMembers(rt::ClassBuilder<KelvorLua>& c) {
    // The host parameter has no name because the work is done on the arguments and on shared
    // state; which host the method is called on makes no difference.
    c.method("getGroupStuff", [](KelvorLua&, rt::Dynamic object, std::string path) {
        return lualib::getGroupStuff(object, path);
    });
    c.method("setGroupStuff", [](KelvorLua&, rt::Dynamic object, std::string path, rt::Dynamic v) {
        lualib::setGroupStuff(object, path, v);
    });
    c.method("tweenShit", [](KelvorLua&, std::string tag, std::string path) { return lualib::tweenShit(tag, path); });
    c.method("cancelTween", [](KelvorLua&, std::string tag) { lualib::cancelTween(tag); });
    c.method("cancelTimer", [](KelvorLua&, std::string tag) { lualib::cancelTimer(tag); });
    // Shares easeByName with the tweens, so an unknown name gives the linear ease here as well.
    c.method("getPxEaseByString", [](KelvorLua&, Text ease) { return lualib::easeByName(ease); });
    c.method("resetSpriteTag", [](KelvorLua&, std::string tag) { lualib::resetSpriteTag(tag); });
    c.method("cameraFromString", [](KelvorLua&, Text name) { return lualib::cameraFromString(name); });
    // The blend mode is handed out as its integer value, not as the enumeration type.
    c.method("blendModeFromString",
             [](KelvorLua&, Text name) { return static_cast<int32_t>(lualib::blendModeByName(name)); });
}

// Added to the host's descriptor when the program loads, whatever the order of load-time set-up.
const bool luaLibraryHostMembers = [] {
    // The descriptor is fetched through a function call rather than a global object, and the const
    // is cast away because the members are added to it in place.
    rt::ClassBuilder<KelvorLua> c(const_cast<rt::ClassInfo&>(*KelvorLua::staticClassInfo()));
    describeLibraryMembers(c);
    // The value carries no meaning; the constant exists so that its initialiser runs once at load
    // time, before any host is asked for these members.
    return true;
}();

}  // namespace

// Run this for each host, as callbacks are added per host and capture it. It only registers: the
// play state isn't touched until a script calls something, so it need not exist yet.
void registerLuaLibrary(KelvorLua& host) {
    KelvorLua* h = &host;
    host.addCallback("addLuaScript", {text(), flag(false)},
                     [h](Text path, bool ignoreRunning) { lualib::addLuaScript(h, tagText(path), ignoreRunning); });
    registerPropertyCallbacks(host);
    registerTweenCallbacks(host);
    // The mouse goes through the same helper as the keys in registerScoreCallbacks, so its three
    // names must keep the order just pressed, held, just released.
    registerInputStates(host, {"mouseClicked", "mousePressed", "mouseReleased"}, &lualib::mouseState);
    registerScoreCallbacks(host);
    registerFlowCallbacks(host);
    registerCharacterCallbacks(host);
    registerCameraCallbacks(host);
    registerSpriteCallbacks(host);
    registerRandomAndCutsceneCallbacks(host);
    registerScriptCallbacks(host);
    registerDeprecatedSpriteCallbacks(host);
}

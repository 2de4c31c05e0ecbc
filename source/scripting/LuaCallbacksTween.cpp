// Tweens and timers started by scripts, kept by tag in the play state; their completion hooks go
// to every running script.
#include "source/scripting/LuaCallbacks.h"

#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroupBase.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxTimer.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"
#include "source/scripting/KelvorLua.h"
#include "source/scripting/ModchartSprite.h"
#include "source/scripting/ScriptKeeps.h"
#include "source/screens/ShownColour.h"

#include <algorithm>
#include <cmath>

namespace lualib {

namespace {

// A share of the calling script's count for a new tween or timer (ScriptKeeps); false when the
// script or the song keeps as many as it may. The game's own calls (no host) are not counted.
bool admitted(KelvorLua* host, ScriptKeeps::Kind kind, std::string_view callback, ScriptKeeps::Share& share) {
    if (!host) return true;
    share = host->keeps().take(kind, host->log(), callback);
    return share != nullptr;
}

// The handlers hold only the tag (the script that started the tween may be gone when it ends) and
// the share of its count, given back when the tween ends or is cancelled.
rt::Function tweenFinished(const std::string& tag, bool removeBeforeHook, ScriptKeeps::Share share) {
    return rt::func([tag, removeBeforeHook, share](rt::Dynamic) {
        if (removeBeforeHook) removeTagged(Tags::Tweens, tag);
        callOnLuas("onTweenCompleted", rt::makeArray({tag}));
        if (!removeBeforeHook) removeTagged(Tags::Tweens, tag);
    });
}

rt::Record tweenOptions(const std::optional<std::string>& ease, rt::Function onComplete) {
    return rt::makeRecord({{"ease", easeByName(ease)}, {"onComplete", std::move(onComplete)}});
}

// The engine reads the start value and writes the property on the tween's own steps, inside the
// frame: a property that reads as no number, or that cannot be written, counts as not found.
bool tweenable(const rt::Dynamic& target, const std::string& property) {
    if (!target.field(property).isNumber()) return false;
    if (target.isRecord()) return true;
    const rt::ClassInfo* cls = rt::getClass(target);
    const rt::MemberInfo* member = cls ? cls->findMember(property) : nullptr;
    return member && member->setFn;
}

// Keeps the tween (or timer) under its tag, its share naming where it runs.
void keepTagged(Tags map, const std::string& tag, const rt::ObjectPtr& running, const ScriptKeeps::Share& share) {
    ScriptKeeps::runsUnder(share, tag, running);
    setTagged(map, tag, rt::Dynamic(running));
}

void startTween(KelvorLua* host, std::string_view callback, const std::string& tag, const rt::Dynamic& target,
                const std::string& property, const rt::Dynamic& value, double duration,
                const std::optional<std::string>& ease) {
    ScriptKeeps::Share share;
    if (!admitted(host, ScriptKeeps::Kind::Tween, callback, share)) return;
    auto tween = PxTween::tween(target, rt::makeRecord({{property, value}}), duration,
                                tweenOptions(ease, tweenFinished(tag, false, share)));
    keepTagged(Tags::Tweens, tag, tween, share);
}

// The sprite's colour with its alpha as the top byte.
int32_t colourWithAlpha(const rt::Dynamic& target) {
    return ::colourWithAlpha(wholeOf(target.field("color")), target.field("alpha").toNumber());
}

template <class T>
void endRunning(const std::shared_ptr<T>& running) {
    if (!running) return;
    running->cancel();
    running->destroy();
}

// A tween or timer under the tag: cancelled, destroyed and its tag freed, without its hook.
template <class T>
void cancelTagged(Tags map, const std::string& tag) {
    const rt::Dynamic held = tagged(map, tag);
    if (held.isNull()) return;
    endRunning(objectAs<T>(held));
    removeTagged(map, tag);
}

// One a script made: its tag is freed only while the tag still names it (another script may have
// put its own there since).
template <class T>
void cancelMade(Tags map, const ScriptKeeps::Running& made) {
    const auto running = std::dynamic_pointer_cast<T>(made.object.lock());
    if (!running) return;
    const rt::Dynamic held = tagged(map, made.tag);
    const bool underTag = held.isObject() && held.asObject() == running;
    endRunning(running);
    if (underTag) removeTagged(map, made.tag);
}

}  // namespace

void cancelTween(const std::string& tag) { cancelTagged<PxTween>(Tags::Tweens, tag); }

void cancelTimer(const std::string& tag) { cancelTagged<PxTimer>(Tags::Timers, tag); }

rt::Dynamic tweenShit(const std::string& tag, std::string_view path) {
    cancelTween(tag);
    const std::vector<std::string> parts = splitPath(rt::str::replace(path, " ", ""));
    rt::Dynamic object = pathRoot().field(parts[0]);
    if (auto sprite = taggedSprite(parts[0])) object = rt::Dynamic(sprite);
    if (rt::Dynamic text = taggedText(parts[0]); !text.isNull()) object = text;
    for (std::size_t i = 1; i < parts.size() && !object.isNull(); ++i) object = object.field(parts[i]);
    return object;
}

void cancelMadeBy(const ScriptKeeps& keeps) {
    for (const ScriptKeeps::Running& made : keeps.running()) {
        if (made.kind == ScriptKeeps::Kind::Tween) cancelMade<PxTween>(Tags::Tweens, made);
        else cancelMade<PxTimer>(Tags::Timers, made);
    }
}

void doTweenProperty(KelvorLua* host, std::string_view callback, const std::string& tag,
                     const std::optional<std::string>& path, const std::string& property, const rt::Dynamic& target,
                     double duration, const std::optional<std::string>& ease) {
    const std::string where = path.value_or("");
    const rt::Dynamic object = tweenShit(tag, where);
    if (!tweenable(object, property)) {
        trace(host, "Couldnt find object: " + where);
        return;
    }
    // The tween writes every value on the way: an end past the field's bounds is refused at the start.
    if (numberRefused(host ? &host->log() : nullptr, where + "." + property, object, property, target)) return;
    startTween(host, callback, tag, object, property, target, duration, ease);
}

void doTweenColor(KelvorLua* host, const std::string& tag, const std::optional<std::string>& path,
                  const std::optional<std::string>& colour, double duration, const std::optional<std::string>& ease) {
    const std::string where = path.value_or("");
    const rt::Dynamic object = tweenShit(tag, where);
    if (object.isNull()) {
        trace(host, "Couldnt find object: " + where);
        return;
    }
    ScriptKeeps::Share share;
    if (!admitted(host, ScriptKeeps::Kind::Tween, "doTweenColor", share)) return;
    const rt::ObjectPtr sprite = object.isObject() ? object.asObject<PxSprite>() : nullptr;
    auto tween = PxTween::color(sprite, duration, colourWithAlpha(object), colorFromText(colour),
                                tweenOptions(ease, tweenFinished(tag, true, share)));
    keepTagged(Tags::Tweens, tag, tween, share);
}

void noteTween(KelvorLua* host, std::string_view callback, const std::string& tag, int32_t index,
               const std::string& property, const rt::Dynamic& target, double duration,
               const std::optional<std::string>& ease) {
    cancelTween(tag);
    const auto line = strumLineNotes();
    // No receptors yet: there is nothing to wrap the index onto.
    if (!line || line->slotCount() == 0) return;
    const int32_t slot = std::max(0, index) % line->slotCount();
    const rt::Dynamic receptor(line->memberAt(slot));
    if (!tweenable(receptor, property)) return;
    startTween(host, callback, tag, receptor, property, target, duration, ease);
}

void runTimer(KelvorLua* host, const std::string& tag, double seconds, int32_t loops) {
    cancelTimer(tag);
    ScriptKeeps::Share share;
    if (!admitted(host, ScriptKeeps::Kind::Timer, "runTimer", share)) return;
    auto timer = std::make_shared<PxTimer>();
    timer->start(seconds, rt::func([tag, share](rt::Dynamic self) {
                     auto t = self.isObject() ? self.asObject<PxTimer>() : nullptr;
                     if (!t) return;
                     if (t->finished) removeTagged(Tags::Timers, tag);
                     callOnLuas("onTimerCompleted", rt::makeArray({tag, t->loops, t->get_loopsLeft()}));
                 }),
                 loops);
    keepTagged(Tags::Timers, tag, timer, share);
}

}  // namespace lualib

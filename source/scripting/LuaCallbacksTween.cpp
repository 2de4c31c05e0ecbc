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
#include "source/scripting/ModchartSprite.h"
#include "source/screens/ShownColour.h"

#include <algorithm>
#include <cmath>

namespace lualib {

namespace {

// The handlers hold only the tag: the script that started the tween may be gone when it ends.
rt::Function tweenFinished(const std::string& tag, bool removeBeforeHook) {
    return rt::func([tag, removeBeforeHook](rt::Dynamic) {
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

void startTween(const std::string& tag, const rt::Dynamic& target, const std::string& property,
                const rt::Dynamic& value, double duration, const std::optional<std::string>& ease) {
    auto tween = PxTween::tween(target, rt::makeRecord({{property, value}}), duration,
                                tweenOptions(ease, tweenFinished(tag, false)));
    setTagged(Tags::Tweens, tag, rt::Dynamic(tween));
}

// The sprite's colour with its alpha as the top byte.
int32_t colourWithAlpha(const rt::Dynamic& target) {
    return ::colourWithAlpha(wholeOf(target.field("color")), target.field("alpha").toNumber());
}

// A tween or timer under the tag: cancelled, destroyed and its tag freed, without its hook.
template <class T>
void cancelTagged(Tags map, const std::string& tag) {
    const rt::Dynamic held = tagged(map, tag);
    if (held.isNull()) return;
    if (auto running = objectAs<T>(held)) {
        running->cancel();
        running->destroy();
    }
    removeTagged(map, tag);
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

void doTweenProperty(KelvorLua* host, const std::string& tag, const std::optional<std::string>& path,
                     const std::string& property, const rt::Dynamic& target, double duration,
                     const std::optional<std::string>& ease) {
    const std::string where = path.value_or("");
    const rt::Dynamic object = tweenShit(tag, where);
    if (!tweenable(object, property)) {
        trace(host, "Couldnt find object: " + where);
        return;
    }
    startTween(tag, object, property, target, duration, ease);
}

void doTweenColor(KelvorLua* host, const std::string& tag, const std::optional<std::string>& path,
                  const std::optional<std::string>& colour, double duration, const std::optional<std::string>& ease) {
    const std::string where = path.value_or("");
    const rt::Dynamic object = tweenShit(tag, where);
    if (object.isNull()) {
        trace(host, "Couldnt find object: " + where);
        return;
    }
    const rt::ObjectPtr sprite = object.isObject() ? object.asObject<PxSprite>() : nullptr;
    auto tween = PxTween::color(sprite, duration, colourWithAlpha(object), colorFromText(colour),
                                tweenOptions(ease, tweenFinished(tag, true)));
    setTagged(Tags::Tweens, tag, rt::Dynamic(tween));
}

void noteTween(const std::string& tag, int32_t index, const std::string& property, const rt::Dynamic& target,
               double duration, const std::optional<std::string>& ease) {
    cancelTween(tag);
    const auto line = strumLineNotes();
    // No receptors yet: there is nothing to wrap the index onto.
    if (!line || line->slotCount() == 0) return;
    const int32_t slot = std::max(0, index) % line->slotCount();
    const rt::Dynamic receptor(line->memberAt(slot));
    if (!tweenable(receptor, property)) return;
    startTween(tag, receptor, property, target, duration, ease);
}

void runTimer(const std::string& tag, double seconds, int32_t loops) {
    cancelTimer(tag);
    auto timer = std::make_shared<PxTimer>();
    timer->start(seconds, rt::func([tag](rt::Dynamic self) {
                     auto t = self.isObject() ? self.asObject<PxTimer>() : nullptr;
                     if (!t) return;
                     if (t->finished) removeTagged(Tags::Timers, tag);
                     callOnLuas("onTimerCompleted", rt::makeArray({tag, t->loops, t->get_loopsLeft()}));
                 }),
                 loops);
    setTagged(Tags::Timers, tag, rt::Dynamic(timer));
}

}  // namespace lualib

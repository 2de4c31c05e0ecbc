/*
 * Shows a growing or shrinking prefix of _finalText, driven by a timer. start() and erase() set
 * the state flags, and update() turns elapsed time into _length, rebuilds the visible string from
 * it and calls onComplete() or onErased() when an end is reached. onComplete() can lead into
 * erasing, either at once or through the _waiting state. Other methods mostly change _length and
 * the flags and leave the drawing to update(), so the text moves only while update() is being
 * called.
 */
#include "engine/addons/text/PxTypeText.h"

#include "engine/PxG.h"
#include "engine/addons/text/TypeSound.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxRandom.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/text/TextField.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

#include <cmath>

namespace str = rt::str;

RT_REGISTER_CLASS(PxTypeText)

std::string PxTypeText::helperString;

// The base gets an empty string, so nothing is visible until start() lets update() reveal
// _finalText.
PxTypeText::PxTypeText(double x, double y, int32_t width, std::string text, int32_t size, bool embeddedFont)
    : PxText(x, y, width, std::string(), size, embeddedFont), _finalText(std::move(text)) {}

int32_t PxTypeText::finalLength() const { return static_cast<int32_t>(str::length(_finalText)); }

// An omitted delay or key list keeps the earlier one, but the callback is replaced every time,
// even by an empty one. Without forceRestart typing goes on from the current _length, so a text
// erased down to 4 characters resumes at the fifth.
void PxTypeText::start(std::optional<double> d, bool forceRestart, bool autoEraseValue,
                       std::optional<std::vector<int32_t>> keys, rt::Function callback) {
    if (d) delay = *d;
    _typing = true;
    _erasing = paused = _waiting = false;
    if (forceRestart) {
        set_text("");
        _length = 0;
    }
    autoErase = autoEraseValue;
    if (keys) skipKeys = std::move(*keys);
    completeCallback = std::move(callback);
    insertBreakLines();
    if (useDefaultSound) loadDefaultSound();
}

// As in start(), an omitted delay or key list keeps its old value. forceRestart shows the whole
// text first, so erasing begins from the end rather than from the part typed so far.
void PxTypeText::erase(std::optional<double> d, bool forceRestart, std::optional<std::vector<int32_t>> keys,
                       rt::Function callback) {
    _erasing = true;
    _typing = paused = _waiting = false;
    if (d) eraseDelay = *d;
    if (forceRestart) {
        _length = finalLength();
        set_text(_finalText);
    }
    if (keys) skipKeys = std::move(*keys);
    eraseCallback = std::move(callback);
    if (useDefaultSound) loadDefaultSound();
}

void PxTypeText::skip() {
    if (_erasing || _waiting) {
        _length = 0;
        _waiting = false;
    } else if (_typing) {
        // Only the count moves; update() then shows the full text and runs onComplete() as if the
        // last character had been typed.
        _length = finalLength();
    }
}

// Leaves the object idle with the new text stored; start() must be called to type it.
void PxTypeText::resetText(const std::string& value) {
    set_text("");
    _finalText = value;
    _typing = _erasing = paused = _waiting = false;
    _length = 0;
}

void PxTypeText::setTypingVariation(double amount, bool enabled) {
    _typeVarPercent = std::clamp(amount, 0.0, 1.0);
    _typingVariation = enabled;
}

PxText& PxTypeText::applyMarkup(const std::string& input, const std::vector<PxTextFormatMarkerPairPtr>& rules) {
    PxText::applyMarkup(input, rules);
    resetText(text);
    return *this;
}

// Goes through the spaces from last to first and tries a line break in place of each. The text
// field itself does the measuring, so the shown text is saved first and put back at the end. A
// space at index 0 ends the search.
void PxTypeText::insertBreakLines() {
    if (!textField) return;
    const std::string shown = text;
    int32_t limit = finalLength();
    while (true) {
        const int32_t space = str::lastIndexOf(str::substr(_finalText, 0, limit), " ");
        if (space <= 0) break;
        limit = space;
        set_text(prefix + _finalText);
        const int before = textField->numLines();
        const std::string candidate = str::substr(_finalText, 0, space) + "\n" + str::substr(_finalText, space + 1);
        set_text(prefix + candidate);
        // An unchanged line count means the field already wrapped at this space, so the break is
        // made permanent. One character replaces another, which keeps _length and the total valid.
        if (textField->numLines() == before) _finalText = candidate;
    }
    set_text(shown);
}

void PxTypeText::loadDefaultSound() {
    // One built-in sound per text is enough; loading another on every start would only pile them up.
    if (_sound) return;
    if (!PxG::sound) return;
    _sound = PxG::sound->load(PxSoundSource(std::shared_ptr<platform::Sound>(std::make_shared<TypeSound>())));
}

void PxTypeText::stopSounds() {
    if (useDefaultSound) {
        if (_sound) _sound->stop();
    } else if (sounds) {
        for (auto& s : *sounds)
            if (s) s->stop();
    }
}

// Plays one sound per step, however many characters the step revealed. useDefaultSound takes
// precedence over the list; from the list one entry is picked at random, or the first if there is
// no generator, and an empty list stays silent.
void PxTypeText::playStepSound() {
    if (sounds && !useDefaultSound) {
        if (sounds->empty()) return;
        if (!finishSounds)
            for (auto& s : *sounds)
                if (s) s->stop();
        const int32_t pick = PxG::random ? PxG::random->int_(0, int32_t(sounds->size()) - 1) : 0;
        if (auto& s = (*sounds)[std::size_t(pick)]) s->play(!finishSounds);
    } else if (useDefaultSound && _sound) {
        _sound->play(!finishSounds);
    }
}

void PxTypeText::update(double elapsed) {
    // Runs before the rest so that a skip shows its result in this same update.
    if (!skipKeys.empty() && PxG::keys && PxG::keys->anyJustPressed(&skipKeys)) skip();
    if (_waiting && !paused) {
        _waitTimer -= elapsed;
        if (_waitTimer <= 0) {
            _waiting = false;
            _erasing = true;
        }
    }
    const int32_t total = finalLength();
    if (!_waiting && !paused) {
        // Time is collected only while characters remain to be shown or removed.
        if ((_typing && _length < total) || (_erasing && _length > 0)) _timer += elapsed;
    }
    const bool typed = _typing && delay > 0 && _timer >= delay;
    const bool erased = _erasing && eraseDelay > 0 && _timer >= eraseDelay;
    // A delay of 0 or less shows (or removes) everything at once instead of dividing by it.
    if (_typing && delay <= 0 && !_waiting && !paused) _length = total;
    if (_erasing && eraseDelay <= 0 && !_waiting && !paused) _length = 0;
    // A slow frame can reveal several characters: with a delay of 0.05 and 0.12 on the timer, two
    // appear, and the 0.02 left over counts towards the next one.
    if (typed) _length = std::min(total, _length + rt::toInt(std::floor(_timer / delay)));
    if (erased) _length = std::max(0, _length - rt::toInt(std::floor(_timer / eraseDelay)));
    if (typed || erased) {
        if (_typingVariation) {
            const double step = _typing ? delay : eraseDelay;
            // The timer restarts at a random value around zero instead of at the remainder. With a
            // step of 0.05 and 0.5 variation, half is 0.0125, so the next step takes between
            // 0.0375 and 0.0625.
            const double half = step * _typeVarPercent / 2;
            _timer = PxG::random ? PxG::random->float_(-half, half) : 0;
        } else if (delay > 0) {
            _timer = std::fmod(_timer, delay);
        }
        playStepSound();
    }
    helperString = prefix + str::substr(_finalText, 0, _length);
    if (showCursor) {
        _cursorTimer += elapsed;
        const std::string whole = prefix + _finalText;
        const int32_t next = static_cast<int32_t>(str::length(helperString));
        // The cursor shows in the second half of each blink period. It is left out when the next
        // character is a line break.
        if (_cursorTimer > cursorBlinkSpeed / 2 && str::charAt(whole, next) != "\n")
            helperString += str::substr(cursorCharacter, 0, 1);
        if (_cursorTimer > cursorBlinkSpeed) _cursorTimer = 0;
    }
    // The end checks run only when the visible string changed. A blinking cursor changes it too,
    // so onComplete() has to clear _typing or it would run again at each blink.
    if (helperString != text) {
        set_text(helperString);
        if (_length >= total && _typing && !_waiting && !_erasing) onComplete();
        if (_length == 0 && _erasing && !_typing && !_waiting) onErased();
    }
    PxText::update(elapsed);
}

void PxTypeText::onComplete() {
    _timer = 0;
    _typing = false;
    stopSounds();
    // Runs before autoErase and waitTime are read, so changes the callback makes to them still
    // count.
    if (completeCallback) completeCallback.invoke({});
    if (autoErase) {
        if (waitTime <= 0) {
            _erasing = true;
        } else {
            _waitTimer = waitTime;
            _waiting = true;
        }
    }
}

void PxTypeText::onErased() {
    _timer = 0;
    // Cleared before the callback, so a start() called from there keeps the state it sets.
    _erasing = false;
    if (eraseCallback) eraseCallback.invoke({});
}

void PxTypeText::describe(rt::ClassBuilder<PxTypeText>& c) {
    c.name("engine.addons.text.PxTypeText").parent<PxText>();
    c.constructor<double, double, int32_t, std::string, int32_t, bool>({"x", "y", "width", "text", "size", "embeddedFont"},
                                                                       {8, true});
    c.field("delay", &PxTypeText::delay);
    c.field("eraseDelay", &PxTypeText::eraseDelay);
    c.field("showCursor", &PxTypeText::showCursor);
    c.field("cursorCharacter", &PxTypeText::cursorCharacter);
    c.field("cursorBlinkSpeed", &PxTypeText::cursorBlinkSpeed);
    c.field("prefix", &PxTypeText::prefix);
    c.field("autoErase", &PxTypeText::autoErase);
    c.field("waitTime", &PxTypeText::waitTime);
    c.field("paused", &PxTypeText::paused);
    c.field("sounds", &PxTypeText::sounds);
    c.field("useDefaultSound", &PxTypeText::useDefaultSound);
    c.field("finishSounds", &PxTypeText::finishSounds);
    c.field("skipKeys", &PxTypeText::skipKeys);
    c.field("completeCallback", &PxTypeText::completeCallback);
    c.field("eraseCallback", &PxTypeText::eraseCallback);
    c.field("_finalText", &PxTypeText::_finalText);
    c.field("_timer", &PxTypeText::_timer);
    c.field("_waitTimer", &PxTypeText::_waitTimer);
    c.field("_length", &PxTypeText::_length);
    c.field("_typing", &PxTypeText::_typing);
    c.field("_erasing", &PxTypeText::_erasing);
    c.field("_waiting", &PxTypeText::_waiting);
    c.field("_cursorTimer", &PxTypeText::_cursorTimer);
    c.field("_typingVariation", &PxTypeText::_typingVariation);
    c.field("_typeVarPercent", &PxTypeText::_typeVarPercent);
    c.field("_sound", &PxTypeText::_sound);
    c.staticField("helperString", &helperString);
    // These defaults mirror the ones in the header's declaration and have to change with them.
    c.method("start", &PxTypeText::start, {rt::Dynamic(), false, false, rt::Dynamic(), rt::Dynamic()});
    c.method("erase", &PxTypeText::erase, {rt::Dynamic(), false, rt::Dynamic(), rt::Dynamic()});
    c.method("skip", &PxTypeText::skip);
    c.method("resetText", &PxTypeText::resetText);
    c.method("setTypingVariation", &PxTypeText::setTypingVariation, {0.5, true});
    c.method("insertBreakLines", &PxTypeText::insertBreakLines);
    c.method("loadDefaultSound", &PxTypeText::loadDefaultSound);
    c.method("onComplete", &PxTypeText::onComplete);
    c.method("onErased", &PxTypeText::onErased);
}

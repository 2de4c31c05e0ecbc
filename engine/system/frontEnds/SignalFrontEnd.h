/*
 * Stores one typed wrapper per lifecycle event, each around a shared signal object. C++ code uses
 * the wrapper fields directly, while access by name goes through a signalOf and replace pair that
 * trades in the shared objects. Replacing assigns a new wrapper to the field, so later users of
 * the field reach the new signal, while holders of the old object stay with the old one.
 */
#pragma once
// PxG.signals: the game-wide lifecycle signals that the game object dispatches at fixed points
// of a state switch, a game reset, every update step and draw, resizes and focus changes.
// They keep their listeners for the whole run.

#include "engine/util/PxTypedSignal.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

// A forward declaration is enough, because the state appears only inside a shared_ptr in a signal
// signature.
class PxState;

class SignalFrontEnd : public rt::Object {
    RT_CLASS(SignalFrontEnd)

public:
    using Signal0 = PxTypedSignal<void()>;
    // Carries the new state, already current but not yet created.
    using StateSignal = PxTypedSignal<void(std::shared_ptr<PxState>)>;
    // Stage width and height.
    using SizeSignal = PxTypedSignal<void(int32_t, int32_t)>;

    SignalFrontEnd() = default;

    // PluginFrontEnd's constructor connects the global timer and tween managers to the signal
    // object held here at that moment. Swapping in another one later does not move them over.
    Signal0 preStateSwitch;
    Signal0 postStateSwitch;
    StateSignal preStateCreate;
    SizeSignal gameResized;
    Signal0 preGameReset;
    Signal0 postGameReset;
    Signal0 preGameStart;
    // Also reachable as gameStarted, so renaming or splitting this field affects that alias as
    // well.
    Signal0 postGameStart;
    Signal0 preUpdate;
    Signal0 postUpdate;
    Signal0 preDraw;
    Signal0 postDraw;
    Signal0 focusGained;
    Signal0 focusLost;

    // Aliases: the very same signals.
    Signal0& get_stateSwitched() { return preStateSwitch; }
    // Returns a reference to the field itself, so a caller sees a replaced signal too; the
    // reference lives as long as the front end.
    Signal0& get_gameStarted() { return postGameStart; }

    // By-name faces of the fields: the underlying signal objects; a write swaps in another.
    std::shared_ptr<Signal0::Signal> signalOfPreStateSwitch() const { return preStateSwitch.signal(); }
    // A null argument changes nothing. The result is the signal in force afterwards, whether it
    // was swapped or kept. Listeners on the old signal are not carried over. The other replace
    // functions keep the same rules.
    std::shared_ptr<Signal0::Signal> replacePreStateSwitch(std::shared_ptr<Signal0::Signal> s) {
        if (s) preStateSwitch = Signal0(s);
        return preStateSwitch.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPostStateSwitch() const { return postStateSwitch.signal(); }
    std::shared_ptr<Signal0::Signal> replacePostStateSwitch(std::shared_ptr<Signal0::Signal> s) {
        if (s) postStateSwitch = Signal0(s);
        return postStateSwitch.signal();
    }
    // The shared_ptr makes the caller a co-owner, so a signal obtained here outlives its
    // replacement in the field.
    std::shared_ptr<StateSignal::Signal> signalOfPreStateCreate() const { return preStateCreate.signal(); }
    // The parameter type admits only signals that carry a state, so one without arguments cannot
    // be put in this slot by C++ code.
    std::shared_ptr<StateSignal::Signal> replacePreStateCreate(std::shared_ptr<StateSignal::Signal> s) {
        if (s) preStateCreate = StateSignal(s);
        return preStateCreate.signal();
    }
    std::shared_ptr<SizeSignal::Signal> signalOfGameResized() const { return gameResized.signal(); }
    // Only a signal with the two-integer signature fits, which keeps width and height in the
    // listeners' arguments.
    std::shared_ptr<SizeSignal::Signal> replaceGameResized(std::shared_ptr<SizeSignal::Signal> s) {
        if (s) gameResized = SizeSignal(s);
        return gameResized.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPreGameReset() const { return preGameReset.signal(); }
    std::shared_ptr<Signal0::Signal> replacePreGameReset(std::shared_ptr<Signal0::Signal> s) {
        if (s) preGameReset = Signal0(s);
        return preGameReset.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPostGameReset() const { return postGameReset.signal(); }
    std::shared_ptr<Signal0::Signal> replacePostGameReset(std::shared_ptr<Signal0::Signal> s) {
        if (s) postGameReset = Signal0(s);
        return postGameReset.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPreGameStart() const { return preGameStart.signal(); }
    std::shared_ptr<Signal0::Signal> replacePreGameStart(std::shared_ptr<Signal0::Signal> s) {
        if (s) preGameStart = Signal0(s);
        return preGameStart.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPostGameStart() const { return postGameStart.signal(); }
    // The swap is also visible through gameStarted and get_gameStarted, which read this same
    // field.
    std::shared_ptr<Signal0::Signal> replacePostGameStart(std::shared_ptr<Signal0::Signal> s) {
        if (s) postGameStart = Signal0(s);
        return postGameStart.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPreUpdate() const { return preUpdate.signal(); }
    // Code that dispatches through the preUpdate field uses the new signal from its next dispatch;
    // code that kept the pointer from signalOfPreUpdate still has the old one.
    std::shared_ptr<Signal0::Signal> replacePreUpdate(std::shared_ptr<Signal0::Signal> s) {
        if (s) preUpdate = Signal0(s);
        return preUpdate.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPostUpdate() const { return postUpdate.signal(); }
    std::shared_ptr<Signal0::Signal> replacePostUpdate(std::shared_ptr<Signal0::Signal> s) {
        if (s) postUpdate = Signal0(s);
        return postUpdate.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPreDraw() const { return preDraw.signal(); }
    std::shared_ptr<Signal0::Signal> replacePreDraw(std::shared_ptr<Signal0::Signal> s) {
        if (s) preDraw = Signal0(s);
        return preDraw.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfPostDraw() const { return postDraw.signal(); }
    std::shared_ptr<Signal0::Signal> replacePostDraw(std::shared_ptr<Signal0::Signal> s) {
        if (s) postDraw = Signal0(s);
        return postDraw.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfFocusGained() const { return focusGained.signal(); }
    std::shared_ptr<Signal0::Signal> replaceFocusGained(std::shared_ptr<Signal0::Signal> s) {
        if (s) focusGained = Signal0(s);
        return focusGained.signal();
    }
    std::shared_ptr<Signal0::Signal> signalOfFocusLost() const { return focusLost.signal(); }
    std::shared_ptr<Signal0::Signal> replaceFocusLost(std::shared_ptr<Signal0::Signal> s) {
        if (s) focusLost = Signal0(s);
        return focusLost.signal();
    }
};

using SignalFrontEndPtr = std::shared_ptr<SignalFrontEnd>;

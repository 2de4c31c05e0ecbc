#pragma once
// One input binding of the UI cursor: a main input (a key, a gamepad button or one direction of
// a stick), combination inputs of which one must be held and forbidden inputs of which none may
// be. Every test reads the input managers' state of this frame; a binding keeps none of its own.
// The key, gamepad-button and stick forms live here with the base they share.

#include "engine/addons/ui/XY.h"
#include "engine/util/IPxDestroyable.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PxGamepad;

class PxBaseMultiInput : public rt::Object, public IPxDestroyable {
    RT_CLASS(PxBaseMultiInput)

public:
    using Codes = std::optional<std::vector<int32_t>>;
    PxBaseMultiInput(int32_t input, Codes combos = std::nullopt, Codes forbiddens = std::nullopt);

    bool justPressed() const;
    bool pressed() const;
    bool justReleased() const;
    bool passCombosAndForbiddens(bool combosValue = true, bool forbiddensValue = false) const;
    // One-way: every combination and forbidden input of this binding occurs in the other's.
    bool equals(const std::shared_ptr<PxBaseMultiInput>& other) const;
    void destroy() override;

    virtual bool checkJustPressed() const { return false; }
    virtual bool checkJustReleased() const { return false; }
    virtual bool checkPressed() const { return false; }
    virtual bool checkCombos(bool) const { return false; }
    virtual bool checkForbiddens(bool) const { return false; }

    int32_t input;
    Codes combos;
    Codes forbiddens;
};
using PxBaseMultiInputPtr = std::shared_ptr<PxBaseMultiInput>;

class PxMultiKey : public PxBaseMultiInput {
    RT_CLASS(PxMultiKey)

public:
    using PxBaseMultiInput::PxBaseMultiInput;
    bool checkJustPressed() const override;
    bool checkJustReleased() const override;
    bool checkPressed() const override;
    bool checkCombos(bool value) const override;
    bool checkForbiddens(bool value) const override;
};

class PxMultiGamepad : public PxBaseMultiInput {
    RT_CLASS(PxMultiGamepad)

public:
    PxMultiGamepad(std::shared_ptr<PxGamepad> gamepad, int32_t input, Codes combos = std::nullopt,
                   Codes forbiddens = std::nullopt);
    bool checkJustPressed() const override { return state(2); }
    bool checkJustReleased() const override { return state(-1); }
    bool checkPressed() const override { return state(1); }
    bool checkCombos(bool value) const override;
    bool checkForbiddens(bool value) const override;
    void destroy() override;

    std::shared_ptr<PxGamepad> gamepad;

protected:
    bool state(int32_t status) const;
};

// One direction of one stick: 19 the left stick, 20 the right.
struct StickInput {
    int32_t id = 19;
    XY axis = XY::X;
    bool positive = true;
};

class PxMultiGamepadAnalogStick : public PxMultiGamepad {
    RT_CLASS(PxMultiGamepadAnalogStick)

public:
    PxMultiGamepadAnalogStick(std::shared_ptr<PxGamepad> gamepad, std::optional<StickInput> sInput,
                              Codes combos = std::nullopt, Codes forbiddens = std::nullopt);
    bool checkJustPressed() const override;
    bool checkJustReleased() const override;
    bool checkPressed() const override;
    void destroy() override;
    static std::optional<StickInput> getStickInput(const std::string& name);

    std::optional<StickInput> sInput;

private:
    bool direction() const;
    bool axisState(bool released) const;
};

// Which gamepad the UI cursor binds: none, the first with input, the last with input, or one id.
struct GamepadAutoConnectPreference {
    enum class Kind { Never, FirstActive, LastActive, GamepadID };
    Kind kind = Kind::FirstActive;
    int32_t id = 0;
};

#pragma once
// Base of the per-model translators between a controller's raw control numbers and the engine's
// logical gamepad inputs (PxGamepadInputID). A gamepad owns one, built for its model.

#include "engine/input/gamepad/PxGamepadAttachment.h"
#include "engine/input/gamepad/mappings/Manufacturer.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

class PxGamepadAnalogStick;

class PxGamepadMapping : public rt::Object {
    RT_CLASS(PxGamepadMapping)

public:
    // Stores the attachment (through set_attachment) and then runs initValues.
    explicit PxGamepadMapping(std::optional<PxGamepadAttachment> attachment = std::nullopt);

    virtual void initValues();
    virtual int32_t getID(int32_t rawID);
    virtual int32_t getRawID(int32_t ID);
    virtual bool isAxisFlipped(int32_t axisID);
    virtual bool isAxisForMotion(int32_t axisID);
    virtual PxGamepadAttachment set_attachment(PxGamepadAttachment attachment);
    virtual std::optional<std::string> getInputLabel(int32_t ID);

    std::shared_ptr<PxGamepadAnalogStick> getAnalogStick(int32_t ID) const;

    bool supportsMotion = false;
    bool supportsPointer = false;
    std::shared_ptr<PxGamepadAnalogStick> leftStick;
    std::shared_ptr<PxGamepadAnalogStick> rightStick;
    PxGamepadAttachment attachment;
    std::optional<Manufacturer> manufacturer;

    // One row of a model's fixed table; rows that are not reversible translate only logical to raw.
    struct RawPair {
        int32_t id;
        int32_t raw;
        bool reversible = true;
    };

    // The base label of a logical input, without asking whether the model has it.
    static std::optional<std::string> baseLabel(int32_t ID);

protected:
    // Models run the construction steps from their own constructor, so that the virtual calls
    // reach the model's overrides.
    struct Deferred {};
    explicit PxGamepadMapping(Deferred);
    void construct(std::optional<PxGamepadAttachment> attachment);

    static int32_t rawFromTable(std::span<const RawPair> table, int32_t ID);
    static int32_t idFromTable(std::span<const RawPair> table, int32_t rawID);

    // Raw ID to a stick direction of the mapping's own sticks (left first); -1 when none matches.
    int32_t stickDirectionID(int32_t rawID, bool withRightStick = true) const;
    // Stick direction (34..41) to its raw ID in the given records; -1 for any other ID.
    static int32_t stickDirectionRaw(int32_t ID, const PxGamepadAnalogStick* left, const PxGamepadAnalogStick* right);
};

using PxGamepadMappingPtr = std::shared_ptr<PxGamepadMapping>;

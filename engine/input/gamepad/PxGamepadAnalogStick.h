#pragma once
// One analog stick of a model: its two raw axes, the raw IDs of its digital directions (-1 where
// it has none) and how far it must be pushed for a direction to count.

#include "engine/input/gamepad/PxAnalogToDigitalMode.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

// Absent entries keep the defaults.
struct PxGamepadAnalogStickSettings {
    std::optional<int32_t> up = std::nullopt;
    std::optional<int32_t> down = std::nullopt;
    std::optional<int32_t> left = std::nullopt;
    std::optional<int32_t> right = std::nullopt;
    std::optional<double> threshold = std::nullopt;
    std::optional<PxAnalogToDigitalMode> mode = std::nullopt;
};

class PxGamepadAnalogStick : public rt::Object {
    RT_CLASS(PxGamepadAnalogStick)

public:
    using Settings = PxGamepadAnalogStickSettings;
    PxGamepadAnalogStick(int32_t x, int32_t y, const Settings& settings = {});
    // Loosely typed settings (a record with up, down, left, right, threshold, mode); null keeps
    // every default.
    PxGamepadAnalogStick(int32_t x, int32_t y, const rt::Dynamic& settings);
    // The models' stick records: direction buttons given, threshold (and mode unless given) default.
    static std::shared_ptr<PxGamepadAnalogStick> withDirections(int32_t x, int32_t y, int32_t up, int32_t down,
                                                                int32_t left, int32_t right,
                                                                std::optional<PxAnalogToDigitalMode> mode = std::nullopt);

    std::string toString() const override;

    int32_t x = 0;
    int32_t y = 0;
    int32_t rawUp = -1;
    int32_t rawDown = -1;
    int32_t rawLeft = -1;
    int32_t rawRight = -1;
    double digitalThreshold = 0.5;
    PxAnalogToDigitalMode mode = PxAnalogToDigitalMode::BOTH;
};

using PxGamepadAnalogStickPtr = std::shared_ptr<PxGamepadAnalogStick>;

#pragma once
// What the loading step reads of the stage data: the asset folder the next song must use.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <optional>
#include <string>

class StageData : public rt::Object {
    RT_CLASS(StageData)

public:
    StageData() = delete;
    // Set when a chart is loaded; read and cleared by the next switch through the loading step.
    static std::optional<std::string> forceNextDirectory;
};

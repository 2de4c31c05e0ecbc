#pragma once
// One recorded key of a replay frame: its code and its state.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class CodeValuePair : public rt::Object {
    RT_CLASS(CodeValuePair)

public:
    explicit CodeValuePair(int32_t code = 0, int32_t value = 0) : code(code), value(value) {}

    int32_t code = 0;
    int32_t value = 0;
};

using CodeValuePairPtr = std::shared_ptr<CodeValuePair>;

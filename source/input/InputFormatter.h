#pragma once
// Short display names of key codes for the key-binding screen.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <string>

class InputFormatter : public rt::Object {
    RT_CLASS(InputFormatter)

public:
    InputFormatter() = delete;
    static std::string getKeyName(int32_t key);
};

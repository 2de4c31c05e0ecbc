#pragma once
// The built-in typing sound: a short click among the engine's own sounds.

#include "platform/media/Sound.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

class TypeSound : public platform::Sound {
public:
    static constexpr const char* resourceName = "engine/sounds/type.ogg";
    // Decodes the clip; without the engine's sound files the sound stays empty and plays nothing.
    TypeSound();
};

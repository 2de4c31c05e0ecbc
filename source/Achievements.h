#pragma once
// The achievements' saved progress, as far as the settings save writes it: the map of unlocked
// tags and the counter of defeated henchmen.

#include "runtime/Containers.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>

class Achievements : public rt::Object {
    RT_CLASS(Achievements)

public:
    Achievements() = delete;
    static std::shared_ptr<rt::StringMap> achievementsMap;
    static int32_t henchmenDeath;
};

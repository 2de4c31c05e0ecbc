#pragma once
// The achievements: the fixed table of rows [display name, description, save tag, hidden], the
// map of unlocked tags and the counter of defeated henchmen, both saved with the settings.

#include "runtime/Containers.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>

class Achievements : public rt::Object {
    RT_CLASS(Achievements)

public:
    Achievements() = delete;
    // Rows in icon order: row N is cell N of the image "achievementgrid".
    static rt::Array achievementsStuff;
    static std::shared_ptr<rt::StringMap> achievementsMap;
    static int32_t henchmenDeath;

    // Marks the tag unlocked (any tag) and plays the confirm sound; nothing is saved here.
    static void unlockAchievement(const std::string& name);
    static bool isAchievementUnlocked(const std::string& name);
    // The row of the save tag, -1 when no row has it.
    static int32_t getAchievementIndex(const std::string& name);
    // Takes the saved map and the older list of tags; stored values of the wrong form are left out.
    static void loadAchievements();
};

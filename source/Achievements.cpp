/*
 * Holds the static progress map, created empty rather than null, and the counter, and exposes both
 * by name to reflection.
 */
#include "source/Achievements.h"

RT_REGISTER_CLASS(Achievements)

std::shared_ptr<rt::StringMap> Achievements::achievementsMap = std::make_shared<rt::StringMap>();
int32_t Achievements::henchmenDeath = 0;

void Achievements::describe(rt::ClassBuilder<Achievements>& c) {
    c.name("Achievements").parent<rt::Object>();
    c.staticField("achievementsMap", &achievementsMap);
    c.staticField("henchmenDeath", &henchmenDeath);
}

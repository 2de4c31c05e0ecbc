/*
 * Makes the next song's asset folder reachable by name through reflection.
 */
#include "source/StageData.h"

RT_REGISTER_CLASS(StageData)

std::optional<std::string> StageData::forceNextDirectory;

void StageData::describe(rt::ClassBuilder<StageData>& c) {
    c.name("StageData").parent<rt::Object>();
    c.staticField("forceNextDirectory", &forceNextDirectory);
}

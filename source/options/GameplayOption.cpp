/*
 * Redirects where an option's value lives: the two overrides read and write
 * ClientPrefs::gameplaySettings under the option's variable name.
 */
#include "source/options/GameplayOption.h"

#include "runtime/Class.h"
#include "source/input/ClientPrefs.h"

RT_REGISTER_CLASS(GameplayOption)

GameplayOption::GameplayOption(const std::string& name_, const std::string& variable_, const std::string& type_,
                               const rt::Dynamic& defaultValue_, const std::vector<std::string>& options_)
    : Option(Unsettled{}, name_, "", variable_, type_, defaultValue_, options_) {
    // Runs here and not in the base constructor, because a virtual call made there would not yet
    // reach the overrides below.
    settle(type_);
}

// An empty value means that the map or the entry does not exist yet.
rt::Dynamic GameplayOption::readSetting() const {
    const auto& map = ClientPrefs::gameplaySettings;
    return map && map->exists(variable) ? map->get(variable) : rt::Dynamic();
}

void GameplayOption::writeSetting(const rt::Dynamic& value) {
    if (!ClientPrefs::gameplaySettings) ClientPrefs::gameplaySettings = std::make_shared<rt::StringMap>();
    ClientPrefs::gameplaySettings->set(variable, value);
}

void GameplayOption::describe(rt::ClassBuilder<GameplayOption>& c) { c.name("GameplayOption").parent<Option>(); }

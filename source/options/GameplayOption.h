#pragma once
// An option row of the gameplay-modifier menu: the same record as a settings row, but its value is
// an entry of the gameplay-settings map, which the play state reads when a song starts.

#include "source/options/Option.h"

class GameplayOption : public Option {
    RT_CLASS(GameplayOption)

public:
    GameplayOption(const std::string& name, const std::string& variable = "", const std::string& type = "bool",
                   const rt::Dynamic& defaultValue = rt::Dynamic(std::string(NO_DEFAULT)),
                   const std::vector<std::string>& options = {});

protected:
    rt::Dynamic readSetting() const override;
    void writeSetting(const rt::Dynamic& value) override;
};

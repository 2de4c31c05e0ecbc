#pragma once
// A localisation provider: texts, fonts and font sizes for the current language.

#include <cstdint>
#include <string>

class IFireTongue {
public:
    virtual ~IFireTongue() = default;
    virtual std::string get(const std::string& flag, const std::string& context = "data", bool safe = true) = 0;
    virtual std::string getFont(const std::string& font) = 0;
    virtual int32_t getFontSize(const std::string& font, int32_t size) = 0;
    virtual std::string get_locale() const = 0;
};

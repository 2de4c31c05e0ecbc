#pragma once
// Maps font names, as a text field reports them, back to the font files the toolkit names fonts by.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class FontFixer : public rt::Object {
    RT_CLASS(FontFixer)

public:
    using NameMap = std::map<std::string, std::string>;

    static void init();
    // Registers file under name (the font's own name when empty); answers the file as fix sees it.
    static std::string add(const std::string& file, std::optional<std::string> name = std::nullopt);
    static std::string fix(const std::string& text);

    static std::shared_ptr<NameMap> name2File;
};

#pragma once
// A font as the toolkit draws text with it: the name asked for, the font file (a trailing "b",
// "i" or "z" of its base name marks bold, italic or both), its extension, a text format and a border.

#include "engine/addons/ui/BorderDef.h"
#include "platform/text/TextFormat.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "runtime/Xml.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class TextField; }
class PxText;
class FontDef;
using FontDefPtr = std::shared_ptr<FontDef>;

class FontDef : public rt::Object {
    RT_CLASS(FontDef)

public:
    explicit FontDef(std::string name, std::string extension = ".ttf", std::string file = "",
                     std::optional<platform::TextFormat> format = std::nullopt, BorderDefPtr border = nullptr);

    int32_t get_size();
    int32_t set_size(int32_t value);

    void apply(platform::TextField* textField, PxText* text);
    platform::TextField& applyTxt(platform::TextField& textField) const;
    PxText& applyPx(PxText& text) const;
    FontDefPtr clone();
    static FontDefPtr copyFromTextField(const platform::TextField& field);
    static FontDefPtr copyFromPxText(PxText& text);
    static FontDefPtr fromXML(const rt::Xml& data);

    void fromStr(const std::string& text, int32_t depth = 0);
    static std::string getFontExtension(const std::optional<std::string>& file);
    static std::string getFontStyle(const std::optional<std::string>& file);
    void setFontStyle(const std::string& style);
    static std::optional<std::string> stripFontExtensions(const std::optional<std::string>& file);
    void fixFontName();
    std::string toString() const override;

    static std::vector<std::string> EXTENSIONS;

    std::string name;
    std::string extension;
    std::string file;
    platform::TextFormat format;
    BorderDefPtr border;
    int32_t _size = 0;
};

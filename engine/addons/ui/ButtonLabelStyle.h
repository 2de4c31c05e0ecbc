#pragma once
// A label look that toolkit buttons keep per button state: font, border, colour and alignment;
// a null part leaves that property of the text as it is.

#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class PxText;

class ButtonLabelStyle : public rt::Object {
    RT_CLASS(ButtonLabelStyle)

public:
    explicit ButtonLabelStyle(FontDefPtr font = nullptr, std::optional<std::string> align = std::nullopt,
                              std::optional<int32_t> color = std::nullopt, BorderDefPtr border = nullptr);

    void apply(PxText& text) const;

    FontDefPtr font;
    BorderDefPtr border;
    std::optional<int32_t> color;
    std::optional<std::string> align;
};

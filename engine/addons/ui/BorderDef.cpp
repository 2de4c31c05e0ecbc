/*
 * Carries border settings from layout XML into definitions and from there into text objects.
 * fromXML() prefers the single "border" word and turns to the separate shadow and outline
 * attributes only when that word is empty; apply() then pushes the four values through the text's
 * setters.
 */
#include "engine/addons/ui/BorderDef.h"

#include "engine/addons/ui/U.h"
#include "engine/text/PxText.h"
#include "engine/util/PxColor.h"
#include "runtime/Num.h"

RT_REGISTER_CLASS(BorderDef)

BorderDef::BorderDef(PxTextBorderStyle s, int32_t c, double sz, double q) : style(s), color(c), size(sz), quality(q) {}

PxText& BorderDef::apply(PxText& text) const {
    text.set_borderStyle(style);
    text.set_borderColor(color);
    text.set_borderSize(size);
    text.set_borderQuality(quality);
    return text;
}

BorderDefPtr BorderDef::clone() const { return std::make_shared<BorderDef>(style, color, size, quality); }

BorderDefPtr BorderDef::fromXML(const rt::Xml& data) {
    const std::string word = U::xml_str(data, "border");
    const int32_t color = U::xml_color(data, "border_color", true, 0).value_or(0);
    auto def = std::make_shared<BorderDef>(PxTextBorderStyle::NONE, color, U::xml_f(data, "border_size", 1),
                                           U::xml_f(data, "border_quality", 0));
    if (word.empty()) {
        struct Older {
            const char* att;
            bool lower;
            PxTextBorderStyle style;
        };
        // The list order is the precedence, since the first attribute in use ends the loop. Its
        // value is both switch and colour: empty, "false" and "none" mean off, and other text is
        // parsed as a colour that replaces border_color, with 0 when parsing fails.
        for (const Older& o : {Older{"shadow", true, PxTextBorderStyle::SHADOW},
                               Older{"outline", true, PxTextBorderStyle::OUTLINE},
                               Older{"outline_fast", false, PxTextBorderStyle::OUTLINE_FAST}}) {
            const std::string text = U::xml_str(data, o.att, o.lower);
            if (text.empty() || text == "false" || text == "none") continue;
            def->style = o.style;
            auto c = PxColor::fromString(text);
            def->color = c ? c->value() : 0;
            break;
        }
    } else if (word == "outline") {
        def->style = PxTextBorderStyle::OUTLINE;
    } else if (word == "outline_fast") {
        def->style = PxTextBorderStyle::OUTLINE_FAST;
    } else if (word == "shadow") {
        def->style = PxTextBorderStyle::SHADOW;
    }
    return def;
}

std::string BorderDef::toString() const {
    // Indexed by the enum's numeric value, so the names must keep the order of PxTextBorderStyle.
    static const char* const names[] = {"NONE", "SHADOW", "OUTLINE", "OUTLINE_FAST"};
    return "{style:" + std::string(names[static_cast<int>(style)]) + ",color:" + rt::intToText(color) +
           ",size:" + rt::floatToText(size) + ",quality:" + rt::floatToText(quality) + "}";
}

void BorderDef::describe(rt::ClassBuilder<BorderDef>& c) {
    c.name("engine.addons.ui.BorderDef").parent<rt::Object>();
    c.constructor<PxTextBorderStyle, int32_t, double, double>({"style", "color", "size", "quality"},
                                                              {1.0, 1.0});
    c.field("style", &BorderDef::style);
    c.field("color", &BorderDef::color);
    c.field("size", &BorderDef::size);
    c.field("quality", &BorderDef::quality);
    // Hands back the text it was given, null included.
    c.method("apply", [](BorderDef& b, std::shared_ptr<PxText> t) {
        if (t) b.apply(*t);
        return t;
    });
    c.method("clone", &BorderDef::clone);
}

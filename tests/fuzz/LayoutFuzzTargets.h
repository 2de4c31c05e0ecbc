// Body of the layout fuzz target, shared by the libFuzzer entry and the corpus test in the normal
// suite: a mod's layout document is parsed and every element's attributes go through the toolkit's
// readers, value parsers and font and border definitions. Refusals are rt::Error; any other
// exception (or a crash) is a fault.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/addons/ui/PxUI9SliceSprite.h"
#include "engine/addons/ui/U.h"
#include "runtime/Error.h"
#include "runtime/Xml.h"

namespace fuzz {

inline void layoutElement(const rt::Xml& e, int depth) {
    if (depth > 32) return;
    auto refused = [](auto&& f) {
        try {
            f();
        } catch (const rt::Error&) {
        }
    };
    for (const std::string& att : e.attributes()) {
        const std::string value = U::xml_str(e, att);
        U::xml_strArray(e, att);
        U::xml_bool(e, att);
        U::xml_i(e, att);
        U::xml_f(e, att);
        U::xml_pt(e, att);
        U::xml_blend(e, att);
        U::xml_gfx(e, att);
        U::xml_iArray(e, att);
        U::xml_fArray(e, att);
        refused([&] { U::xml_color(e, att); });
        refused([&] { U::xml_colorArray(e, att); });
        refused([&] { U::hex2dec(value); });
        U::intStr_to_arr(value);
        U::intStr_to_arrStr(value);
        U::perc_to_float(value);
        U::isStrNum(value);
        PxUI9SliceSprite::getRectFromString(value);
    }
    U::xml_name(e);
    refused([&] { FontDef::fromXML(e); });
    refused([&] { BorderDef::fromXML(e); });
    for (const rt::Xml& child : e.elements()) layoutElement(child, depth + 1);
}

inline void layout(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    rt::Xml root;
    try {
        root = rt::Xml::parse(text).firstElement();
    } catch (const rt::Error&) {
        return;
    }
    if (!root) return;
    layoutElement(root, 0);
    U::formatXml(root);
    U::copyXml(root);
}

}  // namespace fuzz

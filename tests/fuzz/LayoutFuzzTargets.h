// Body of the layout fuzz target, shared by the libFuzzer entry and the corpus test in the normal
// suite: a mod's layout document is parsed and every element's attributes go through the toolkit's
// readers, value parsers and font and border definitions; then the whole document is loaded into
// a layout container (definitions, defaults, includes, injects, variables, modes, formulas,
// widgets, the post-load pass). Attribute readers may refuse with rt::Error; the container's
// load must not throw at all, and nothing may crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/FontDef.h"
#include "engine/PxG.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "runtime/Trace.h"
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
    // The container's own traces name what it left out; here they are noise.
    rt::TraceSink old = rt::setTraceSink([](const std::string&) {});
    const int32_t w = PxG::width, h = PxG::height;
    PxG::width = 640;
    PxG::height = 360;
    {
        PxUIPtr ui = PxUI::make();
        try {
            ui->load(root);
            ui->setMode("a");
            ui->setMode("b");
            ui->cleanup();
        } catch (...) {
            PxG::width = w;
            PxG::height = h;
            rt::setTraceSink(old);
            ui->destroy();
            throw;
        }
        ui->destroy();
    }
    PxG::width = w;
    PxG::height = h;
    rt::setTraceSink(old);
    PxG::bitmap().clearCache();
}

}  // namespace fuzz

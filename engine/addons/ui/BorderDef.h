/*
 * A plain value holder, shared by pointer, that can be read from layout data, copied and written
 * onto a text.
 */
#pragma once
// The border an engine text draws around its glyphs: style, colour, size and quality.

#include "engine/text/PxTextBorderStyle.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "runtime/Xml.h"

#include <cstdint>
#include <memory>

// A forward declaration is enough here because the class uses PxText only by reference.
class PxText;
class BorderDef;
using BorderDefPtr = std::shared_ptr<BorderDef>;

class BorderDef : public rt::Object {
    RT_CLASS(BorderDef)

public:
    // The default style is NONE, so applying a default border sets a text to no border.
    BorderDef(PxTextBorderStyle style = PxTextBorderStyle::NONE, int32_t color = 0, double size = 1,
              double quality = 1);

    PxText& apply(PxText& text) const;
    BorderDefPtr clone() const;
    static BorderDefPtr fromXML(const rt::Xml& data);
    std::string toString() const override;

    PxTextBorderStyle style;
    int32_t color;
    double size;
    double quality;
};

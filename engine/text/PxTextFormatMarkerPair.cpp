/*
 * Pairs a shared format with an optional marker string and exposes both by name, storing them
 * unchecked; PxTextMarkup::parse is what skips pairs that lack either one.
 */
#include "engine/text/PxTextFormatMarkerPair.h"

#include <utility>

RT_REGISTER_CLASS(PxTextFormatMarkerPair)

PxTextFormatMarkerPair::PxTextFormatMarkerPair(PxTextFormatPtr format, std::optional<std::string> marker)
    : format(std::move(format)), marker(std::move(marker)) {}

void PxTextFormatMarkerPair::describe(rt::ClassBuilder<PxTextFormatMarkerPair>& c) {
    c.name("engine.text.PxTextFormatMarkerPair").parent<rt::Object>();
    c.constructor<PxTextFormatPtr, std::optional<std::string>>({"format", "marker"});
    c.field("format", &PxTextFormatMarkerPair::format);
    c.field("marker", &PxTextFormatMarkerPair::marker);
}

/*
 * Ties a shared format to a start and end position and exposes them by name, with start and end
 * going through accessors because they live inside the range member.
 */
#include "engine/text/PxTextFormatRange.h"

#include <utility>

RT_REGISTER_CLASS(PxTextFormatRange)

PxTextFormatRange::PxTextFormatRange(PxTextFormatPtr format, int32_t start, int32_t end)
    : range(start, end), format(std::move(format)) {}

void PxTextFormatRange::describe(rt::ClassBuilder<PxTextFormatRange>& c) {
    c.name("engine.text.PxTextFormatRange").parent<rt::Object>();
    c.constructor<PxTextFormatPtr, int32_t, int32_t>({"format", "start", "end"});
    c.field("format", &PxTextFormatRange::format);
    c.property("start", &PxTextFormatRange::get_start, &PxTextFormatRange::set_start);
    c.property("end", &PxTextFormatRange::get_end, &PxTextFormatRange::set_end);
}

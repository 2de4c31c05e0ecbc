#pragma once
// One entry of a text's format ranges: character positions (-1 where not given) and the format,
// shared rather than copied.

#include "engine/text/PxTextFormat.h"
#include "engine/util/PxRange.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>

class PxTextFormatRange;
using PxTextFormatRangePtr = std::shared_ptr<PxTextFormatRange>;

class PxTextFormatRange : public rt::Object {
    RT_CLASS(PxTextFormatRange)

public:
    PxTextFormatRange(PxTextFormatPtr format, int32_t start, int32_t end);

    int32_t get_start() const { return range.start; }
    int32_t set_start(int32_t v) { return range.start = v; }
    int32_t get_end() const { return range.end; }
    int32_t set_end(int32_t v) { return range.end = v; }

    PxRange<int32_t> range;
    PxTextFormatPtr format;
};

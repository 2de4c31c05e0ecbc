#pragma once
// One markup rule: the text that opens and closes a block, and the format of the block.

#include "engine/text/PxTextFormat.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>

class PxTextFormatMarkerPair;
using PxTextFormatMarkerPairPtr = std::shared_ptr<PxTextFormatMarkerPair>;

class PxTextFormatMarkerPair : public rt::Object {
    RT_CLASS(PxTextFormatMarkerPair)

public:
    PxTextFormatMarkerPair(PxTextFormatPtr format, std::optional<std::string> marker);

    PxTextFormatPtr format;
    std::optional<std::string> marker;
};

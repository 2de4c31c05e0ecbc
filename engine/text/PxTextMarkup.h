#pragma once
// Turns marker characters in a string into format ranges: each rule's marker opens and closes a
// block in that rule's format; the markers are removed and the blocks' positions moved to the
// text without them. Positions count Unicode characters.
//
// A block still open at the end of the input formats nothing (its marker is removed all the
// same), so it cannot shift the other blocks. Rules with a missing or empty marker, or without a
// format, make no blocks.

#include "engine/text/PxTextFormat.h"
#include "engine/text/PxTextFormatMarkerPair.h"

#include <cstdint>
#include <string>
#include <vector>

class PxTextMarkup {
public:
    PxTextMarkup() = delete;

    struct Block {
        PxTextFormatPtr format;
        int32_t start = 0;
        int32_t end = 0;
    };
    struct Result {
        std::string text;
        std::vector<Block> blocks;  // the first rule's blocks, then the second's, ...
    };

    static Result parse(const std::string& input, const std::vector<PxTextFormatMarkerPairPtr>& rules);
};

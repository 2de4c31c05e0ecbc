/*
 * Finds paired markers in a string and returns the text without them plus the blocks they
 * enclosed. Positions are first recorded in characters of the original input, and only once the
 * rules have all been scanned are they moved to the shortened text.
 */
#include "engine/text/PxTextMarkup.h"

#include "runtime/Str.h"

namespace {

struct OpenBlock {
    // Borrowed from the caller's rule list, which outlives the parse.
    const PxTextFormatMarkerPair* rule;
    int32_t start;
    int32_t end;  // -1 while open
};

// Byte offset of every character of s, plus the end.
std::vector<size_t> characterOffsets(const std::string& s) {
    std::vector<size_t> offsets;
    offsets.reserve(s.size() + 1);
    size_t i = 0;
    while (i < s.size()) {
        offsets.push_back(i);
        rt::str::decodeNext(s, i);
    }
    offsets.push_back(s.size());
    return offsets;
}

void scanRule(const std::string& input, const std::vector<size_t>& offsets, const PxTextFormatMarkerPair& rule,
              std::vector<OpenBlock>& blocks) {
    const std::string& marker = *rule.marker;
    // The last offset is the end of the string, not a character.
    const int32_t chars = int32_t(offsets.size()) - 1;
    int open = -1;
    // One character at a time, also after a match, so overlapping markers each count.
    for (int32_t p = 0; p < chars; ++p) {
        if (input.compare(offsets[p], marker.size(), marker) != 0) continue;
        if (open < 0) {
            open = int(blocks.size());
            blocks.push_back({&rule, p, -1});
        } else {
            blocks[open].end = p;
            open = -1;
        }
    }
    // An unclosed block is the last one added, so erasing it leaves the other indices intact.
    if (open >= 0) blocks.erase(blocks.begin() + open);
}

// Moves every position after `at` back by `by` characters.
void shiftAfter(std::vector<OpenBlock>& blocks, int32_t at, int32_t by) {
    for (OpenBlock& b : blocks) {
        if (b.start > at) b.start -= by;
        if (b.end > at) b.end -= by;
    }
}

}  // namespace

PxTextMarkup::Result PxTextMarkup::parse(const std::string& input,
                                         const std::vector<PxTextFormatMarkerPairPtr>& rules) {
    const std::vector<size_t> offsets = characterOffsets(input);
    std::vector<OpenBlock> blocks;
    for (const PxTextFormatMarkerPairPtr& rule : rules) {
        if (!rule || !rule->format || !rule->marker || rule->marker->empty()) continue;
        if (input.find(*rule->marker) == std::string::npos) continue;
        scanRule(input, offsets, *rule, blocks);
    }

    Result result;
    result.text = input;
    for (const PxTextFormatMarkerPairPtr& rule : rules)
        if (rule && rule->marker && !rule->marker->empty())
            result.text = rt::str::replace(result.text, *rule->marker, "");

    for (size_t i = 0; i < blocks.size(); ++i) {
        // For "a*b*c" with marker "*", the block starts as 1 to 3. Shifting after its start makes
        // the end 2, and the second call uses that updated end. The result is "abc" with block 1
        // to 2, which covers "b".
        const int32_t m = int32_t(rt::str::length(*blocks[i].rule->marker));
        shiftAfter(blocks, blocks[i].start, m);
        shiftAfter(blocks, blocks[i].end, m);
    }

    result.blocks.reserve(blocks.size());
    for (const OpenBlock& b : blocks) result.blocks.push_back({b.rule->format, b.start, b.end});
    return result;
}

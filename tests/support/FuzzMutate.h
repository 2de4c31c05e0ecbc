#pragma once
// Seeded mutation of fuzz samples whose first byte selects the target's mode: that byte is kept
// so every mutant still reaches the reader it was written for; the rest gets one to four edits
// (replace, insert, delete, truncate, duplicate a slice).
#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace testsupport {

inline std::string mutateAfterModeByte(const std::string& sample, std::mt19937& rng, std::string_view interesting,
                                       size_t maxSlice) {
    std::string s = sample;
    auto pick = [&](size_t n) { return std::uniform_int_distribution<size_t>(0, n == 0 ? 0 : n - 1)(rng); };
    const int ops = 1 + int(pick(4));
    for (int k = 0; k < ops; ++k) {
        const size_t body = s.size() > 1 ? s.size() - 1 : 0;
        switch (pick(5)) {
            case 0:
                if (body) s[1 + pick(body)] = interesting[pick(interesting.size())];
                break;
            case 1: s.insert(s.begin() + long(1 + pick(body + 1)), interesting[pick(interesting.size())]); break;
            case 2:
                if (body) s.erase(1 + pick(body), 1);
                break;
            case 3: s.resize(1 + pick(body + 1)); break;
            default: {
                if (!body) break;
                const size_t from = 1 + pick(body);
                const size_t len = 1 + pick(std::min(maxSlice, s.size() - from));
                s.insert(1 + pick(body + 1), s.substr(from, len));
            }
        }
    }
    return s;
}

} // namespace testsupport

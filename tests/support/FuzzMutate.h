#pragma once
// Seeded mutation of fuzz samples whose first byte selects the target's mode: that byte is kept
// so every mutant still reaches the reader it was written for; the rest gets one to four edits
// (replace, insert, delete, truncate, duplicate a slice).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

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

// A seed of a fuzz target's checked-in corpus (tests/fuzz/corpus/<target>/<name>); empty when missing.
inline std::string fuzzSeed(const std::string& target, const std::string& name) {
    std::ifstream in(std::string(KELVOR_SOURCE_DIR) + "/tests/fuzz/corpus/" + target + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Runs a fuzz target's body over `count` mutants of a seed; what it throws comes back as
// "<message> on input: <mutant>", at most five of them.
template <class Body>
std::vector<std::string> mutantFaults(const std::string& seed, std::mt19937& rng, std::string_view interesting, size_t maxSlice,
                                      int count, Body&& body) {
    std::vector<std::string> faults;
    for (int i = 0; i < count && faults.size() < 5; ++i) {
        const std::string m = mutateAfterModeByte(seed, rng, interesting, maxSlice);
        try {
            body(reinterpret_cast<const uint8_t*>(m.data()), m.size());
        } catch (const std::exception& e) {
            faults.push_back(std::string(e.what()) + " on input: " + m);
        }
    }
    return faults;
}

} // namespace testsupport

// Regular expressions with PCRE syntax over UTF-8 text. Flags: "i" ignore
// case, "m" multi-line, "s" dot matches newlines, "x" extended, "g" global
// (replace, split and map act on every match), "u" accepted (text is always
// UTF-8). Positions and lengths count characters, like rt::str.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Error.h"

namespace rt {

// A bad pattern, a bad group index or a match that hit the engine's limits.
class RegexError : public Error {
public:
    using Error::Error;
};

class Regex {
public:
    Regex(std::string_view pattern, std::string_view flags = "");
    Regex(const Regex& other);
    Regex& operator=(const Regex& other);
    Regex(Regex&&) noexcept;
    Regex& operator=(Regex&&) noexcept;
    ~Regex();

    // Searches text from the start; the match state is kept for matched*().
    bool match(std::string_view text);
    // Searches text from character pos, looking at len characters (-1: to the end).
    bool matchSub(std::string_view text, int32_t pos, int32_t len = -1);

    // Group n of the last match; nullopt for a group that took no part.
    // Throws RegexError when there is no match or n is not a group.
    std::optional<std::string> matched(int n) const;
    struct Pos {
        int32_t pos;
        int32_t len;
    };
    Pos matchedPos() const;
    std::string matchedLeft() const;
    std::string matchedRight() const;
    int groupCount() const;

    std::vector<std::string> split(std::string_view text);
    // "$1".."$9" insert groups, "$$" a dollar sign.
    std::string replace(std::string_view text, std::string_view by);
    // Each match is replaced by f's result; f sees this regex on the match.
    std::string map(std::string_view text, const std::function<std::string(Regex&)>& f);

    bool global() const noexcept { return global_; }
    const std::string& pattern() const noexcept { return pattern_; }
    static std::string escape(std::string_view text);

private:
    struct Compiled;
    struct MatchData;

    // Runs one search at byte offset `from` with extra engine options.
    bool search(size_t from, size_t end, uint32_t options);
    template <class F>
    void eachMatch(F&& onMatch);
    void requireMatch() const;

    std::string pattern_;
    bool global_ = false;
    std::shared_ptr<const Compiled> code_;
    std::shared_ptr<MatchData> data_;  // never shared: copies make their own
    std::string subject_;
    std::vector<size_t> groups_;  // byte offsets, start/end pairs; npos when unset
    bool matched_ = false;
};

}  // namespace rt

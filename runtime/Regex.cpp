/*
 * Runs PCRE2 regular expressions over UTF-8 text and keeps the last result inside the Regex
 * object. Construction takes a compiled pattern from a process-wide cache or builds one, then
 * allocates match data for this object alone. Searches copy the text into subject_, and search()
 * records byte offsets in groups_ and sets matched_, which the accessors read, so a successful
 * match has to come before them. split, replace and map share the eachMatch loop, which ends by
 * clearing matched_.
 */
#include "runtime/Regex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <mutex>
#include <unordered_map>

#include "runtime/Str.h"

namespace rt {

struct Regex::Compiled {
    pcre2_code* code = nullptr;
    pcre2_match_context* context = nullptr;
    uint32_t groups = 0;
    ~Compiled() {
        pcre2_match_context_free(context);
        pcre2_code_free(code);
    }
};

// Owns one raw PCRE2 block, so copying is disabled to prevent a double free. Creating it from the
// pattern sizes it for group 0 plus every capture group.
struct Regex::MatchData {
    pcre2_match_data* data;
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    MatchData(const MatchData&) = delete;
    MatchData& operator=(const MatchData&) = delete;
    ~MatchData() { pcre2_match_data_free(data); }
};

namespace {

constexpr size_t kUnset = PCRE2_UNSET;
// Bounds the work of one search so a hostile pattern cannot hang the game.
constexpr uint32_t kMatchLimit = 5'000'000;
// When the cache holds this many patterns it is emptied before the next insert. Regex objects
// still using an evicted pattern keep it alive through their shared pointer.
constexpr size_t kCacheCap = 256;

// Serves both compile errors and match errors. A negative return from PCRE2 means it had no
// complete text to give, so the bare number is reported instead.
std::string errorText(int code) {
    PCRE2_UCHAR buf[256];
    int n = pcre2_get_error_message(code, buf, sizeof buf);
    return n < 0 ? "error " + std::to_string(code) : std::string(reinterpret_cast<char*>(buf), size_t(n));
}

uint32_t optionsFor(std::string_view flags, bool& global) {
    // With PCRE2_MATCH_INVALID_UTF, malformed bytes in the subject simply never match instead of
    // making the search fail.
    uint32_t opts = PCRE2_UTF | PCRE2_MATCH_INVALID_UTF;
    global = false;
    for (char f : flags) {
        switch (f) {
            case 'i': opts |= PCRE2_CASELESS; break;
            case 'm': opts |= PCRE2_MULTILINE; break;
            case 's': opts |= PCRE2_DOTALL; break;
            case 'x': opts |= PCRE2_EXTENDED; break;
            // Not a PCRE2 option: it only steers eachMatch, so "i" and "gi" give the same option
            // bits and share one cache entry.
            case 'g': global = true; break;
            default: break;  // "u" and unknown letters change nothing
        }
    }
    return opts;
}

}  // namespace

Regex::Regex(std::string_view pattern, std::string_view flags) : pattern_(pattern) {
    // Compiled patterns are immutable, so one copy serves every Regex with the
    // same pattern and options (text filters build them per keystroke).
    static std::mutex cacheMutex;
    static std::unordered_map<std::string, std::shared_ptr<const Compiled>> cache;
    const uint32_t opts = optionsFor(flags, global_);
    // The options come first as decimal digits, so the first colon always ends them, even when the
    // pattern contains colons itself.
    std::string key = std::to_string(opts) + ':' + pattern_;
    {
        std::lock_guard lock(cacheMutex);
        auto it = cache.find(key);
        if (it != cache.end()) code_ = it->second;
    }
    // Compiling happens outside the lock so a slow pattern does not block other threads. Two
    // threads may compile the same pattern at once; emplace then keeps the first entry and the
    // later object uses its own copy.
    if (!code_) {
        int err = 0;
        PCRE2_SIZE errOffset = 0;
        pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern_.data()), pattern_.size(), opts,
                                         &err, &errOffset, nullptr);
        if (!code)
            throw RegexError("Invalid regular expression \"" + pattern_ + "\": " + errorText(err) +
                             " at offset " + std::to_string(errOffset));
        auto compiled = std::make_shared<Compiled>();
        compiled->code = code;
        pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);  // optional speed-up; falls back silently
        compiled->context = pcre2_match_context_create(nullptr);
        pcre2_set_match_limit(compiled->context, kMatchLimit);
        pcre2_pattern_info(code, PCRE2_INFO_CAPTURECOUNT, &compiled->groups);
        code_ = compiled;
        std::lock_guard lock(cacheMutex);
        if (cache.size() >= kCacheCap) cache.clear();
        cache.emplace(std::move(key), code_);
    }
    // Matching writes into this block, so it cannot be shared through the cache as the compiled
    // code is.
    data_ = std::make_shared<MatchData>(code_->code);
    if (!data_->data) throw RegexError("Out of memory for regular expression \"" + pattern_ + "\"");
}

// Shares the compiled code but gets fresh match data, so the two objects can search independently.
// The last result carries over because the accessors read subject_ and groups_, not the match
// data.
Regex::Regex(const Regex& other)
    : pattern_(other.pattern_),
      global_(other.global_),
      code_(other.code_),
      data_(other.code_ ? std::make_shared<MatchData>(other.code_->code) : nullptr),
      subject_(other.subject_),
      groups_(other.groups_),
      matched_(other.matched_) {}

Regex& Regex::operator=(const Regex& other) {
    if (this != &other) {
        // The copy is built first, so an exception while copying leaves this object unchanged.
        Regex copy(other);
        *this = std::move(copy);
    }
    return *this;
}

Regex::Regex(Regex&&) noexcept = default;
Regex& Regex::operator=(Regex&&) noexcept = default;
Regex::~Regex() = default;

bool Regex::search(size_t from, size_t end, uint32_t options) {
    // A moved-from Regex has null pointers and is caught here.
    if (!code_ || !data_ || !data_->data) throw RegexError("Regular expression \"" + pattern_ + "\" is not usable");
    // end is passed as the subject length, so "$" can match there and lookahead sees nothing
    // beyond it. Text before from stays visible to lookbehind, and "^" does not treat from as the
    // start of the text.
    int rc = pcre2_match(code_->code, reinterpret_cast<PCRE2_SPTR>(subject_.data()), end, from, options,
                         data_->data, code_->context);
    if (rc == PCRE2_ERROR_NOMATCH || rc == PCRE2_ERROR_PARTIAL) {
        matched_ = false;
        return false;
    }
    if (rc < 0) {
        matched_ = false;
        throw RegexError("Regular expression \"" + pattern_ + "\" failed: " + errorText(rc));
    }
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(data_->data);
    const size_t pairs = size_t(code_->groups) + 1;
    // The offsets are copied out as start/end pairs, with group 0 first. rc is one more than the
    // highest group set: for (a)|(b)|(c) on "a" it is 2, so pairs 2 and 3 are marked unset below.
    groups_.assign(ov, ov + 2 * pairs);
    // Groups past the highest one set are not cleared by the engine.
    for (size_t k = size_t(rc); k < pairs; ++k) groups_[2 * k] = groups_[2 * k + 1] = kUnset;
    matched_ = true;
    return true;
}

bool Regex::match(std::string_view text) {
    subject_.assign(text);
    return search(0, subject_.size(), 0);
}

// pos and len count characters, while search() needs byte offsets. A negative pos means 0, a
// negative len means up to the end, and a len that is too large stops at the end. The whole text
// stays in subject_, so reported positions are relative to it and not to pos.
bool Regex::matchSub(std::string_view text, int32_t pos, int32_t len) {
    subject_.assign(text);
    const size_t from = str::byteOffset(subject_, size_t(pos < 0 ? 0 : pos));
    size_t end = subject_.size();
    if (len >= 0) {
        end = from;
        for (int32_t k = 0; k < len && end < subject_.size(); ++k) str::decodeNext(subject_, end);
    }
    return search(from, end, 0);
}

void Regex::requireMatch() const {
    if (!matched_) throw RegexError("No string matched");
}

std::optional<std::string> Regex::matched(int n) const {
    requireMatch();
    if (n < 0 || n > int(code_->groups)) throw RegexError("Invalid group " + std::to_string(n));
    const size_t a = groups_[2 * size_t(n)], b = groups_[2 * size_t(n) + 1];
    // A group that took no part in the match gives nullopt, while one that matched nothing gives
    // an empty string.
    if (a == kUnset || b < a) return std::nullopt;
    return subject_.substr(a, b - a);
}

Regex::Pos Regex::matchedPos() const {
    requireMatch();
    const size_t a = str::charIndex(subject_, groups_[0]);
    // \K inside a lookahead can put the start of a match after its end; taking the larger value
    // keeps the length from going negative.
    const size_t b = str::charIndex(subject_, std::max(groups_[0], groups_[1]));
    return {int32_t(a), int32_t(b - a)};
}

std::string Regex::matchedLeft() const {
    requireMatch();
    return subject_.substr(0, groups_[0]);
}

std::string Regex::matchedRight() const {
    requireMatch();
    return subject_.substr(std::max(groups_[0], groups_[1]));
}

int Regex::groupCount() const { return int(code_->groups); }

// Calls onMatch(start, end) for each match (only the first unless global).
// An empty match is retried once as non-empty at the same place, then the
// search moves one character on, so empty matches never loop.
template <class F>
void Regex::eachMatch(F&& onMatch) {
    size_t from = 0;
    uint32_t opts = 0;
    // The bound is inclusive so that an empty match at the very end, or in an empty text, is still
    // found.
    while (from <= subject_.size()) {
        if (!search(from, subject_.size(), opts)) {
            // A miss on an ordinary search means no matches remain. A miss on the retry only rules
            // out a non-empty match at this spot, so the ordinary search resumes one character
            // later.
            if (opts == 0 || from >= subject_.size()) break;
            opts = 0;
            str::decodeNext(subject_, from);
            continue;
        }
        const size_t a = groups_[0], b = std::max(groups_[0], groups_[1]);
        if (!onMatch(a, b) || !global_) break;
        // With a* on "baac" the matches are empty at 0, "aa" at 1 to 3, empty at 3 and empty at 4.
        opts = (a == b) ? (PCRE2_NOTEMPTY_ATSTART | PCRE2_ANCHORED) : 0;
        from = b;
    }
    matched_ = false;
}

// Without the global flag only the first separator cuts: "a,b,c" on "," gives "a" and "b,c". The
// remainder is added even when empty, so an empty text yields one empty piece.
std::vector<std::string> Regex::split(std::string_view text) {
    subject_.assign(text);
    std::vector<std::string> out;
    size_t last = 0;
    eachMatch([&](size_t a, size_t b) {
        // An empty separator at a piece's start or at the very end splits nothing.
        if (a == b && (a == last || a == subject_.size())) return true;
        out.emplace_back(subject_, last, a - last);
        last = b;
        return true;
    });
    out.emplace_back(subject_, last);
    return out;
}

std::string Regex::replace(std::string_view text, std::string_view by) {
    subject_.assign(text);
    std::string out;
    out.reserve(subject_.size());
    size_t last = 0;
    eachMatch([&](size_t a, size_t b) {
        out.append(subject_, last, a - last);
        for (size_t i = 0; i < by.size(); ++i) {
            if (by[i] != '$' || i + 1 >= by.size()) {
                out += by[i];
            } else if (by[i + 1] == '$') {
                out += '$';
                ++i;
            } else if (by[i + 1] >= '0' && by[i + 1] <= '9') {
                // Only one digit is read, so "$12" means group 1 followed by a literal "2". A
                // group that is unset or does not exist inserts nothing.
                const size_t g = size_t(by[i + 1] - '0');
                if (g <= code_->groups && groups_[2 * g] != kUnset)
                    out.append(subject_, groups_[2 * g], groups_[2 * g + 1] - groups_[2 * g]);
                ++i;
            } else {
                // Any other character after "$" is left for the next pass, which copies it as
                // usual.
                out += '$';
            }
        }
        last = b;
        return true;
    });
    out.append(subject_, last);
    return out;
}

std::string Regex::map(std::string_view text, const std::function<std::string(Regex&)>& f) {
    // The callback may run other searches on this object, so work on our own copy.
    const std::string subject(text);
    subject_ = subject;
    std::string out;
    size_t last = 0;
    eachMatch([&](size_t a, size_t b) {
        out.append(subject, last, a - last);
        const std::vector<size_t> saved = groups_;
        out += f(*this);
        // eachMatch goes on searching subject_ after this returns, so the text must be put back
        // before then.
        subject_ = subject;
        groups_ = saved;
        matched_ = true;
        last = b;
        return true;
    });
    out.append(subject, last);
    return out;
}

std::string Regex::escape(std::string_view text) {
    std::string out;
    for (char c : text) {
        // PCRE2 takes a backslash before any non-alphanumeric character as that literal character,
        // so "a.b" becomes "a\.b". Bytes of multi-byte UTF-8 characters are never in this list and
        // pass through whole.
        if (std::string_view("\\^$.|?*+()[]{}/-").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace rt

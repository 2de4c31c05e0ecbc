/*
 * Converts JSON text to Dynamic values and back. parse() rejects wide encodings and NUL bytes
 * first, then lets the nlohmann parser drive Builder, which keeps a stack of open containers and
 * attaches each to its parent when it closes. Failures come out as rt::Error with a line and
 * column worked out from the text. stringify() runs a recursive Writer that passes each value
 * through the optional replacer and appends to one output string. Both directions limit nesting by
 * kMaxDepth.
 */
#include "runtime/Json.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

namespace rt::json {

namespace {

// Thrown by open() and turned into an rt::Error in parse(), so it never reaches callers.
struct TooDeep {};

// Builds Dynamic values straight from the parser's events (no intermediate tree).
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Dynamic result;

    bool null() override { return put(Dynamic()); }
    bool boolean(bool v) override { return put(Dynamic(v)); }
    // Int is 32 bits wide, so larger values become Float: 3000000000 is above 2147483647 and is
    // stored as 3000000000.0. Beyond 2^53 a double can no longer hold every integer exactly.
    bool number_integer(number_integer_t v) override {
        if (v >= INT32_MIN && v <= INT32_MAX) return put(Dynamic(static_cast<int32_t>(v)));
        return put(Dynamic(static_cast<double>(v)));
    }
    bool number_unsigned(number_unsigned_t v) override {
        if (v <= uint64_t(INT32_MAX)) return put(Dynamic(static_cast<int32_t>(v)));
        return put(Dynamic(static_cast<double>(v)));
    }
    bool number_float(number_float_t v, const string_t&) override { return put(Dynamic(v)); }
    bool string(string_t& v) override { return put(Dynamic(std::move(v))); }
    // Required by the interface; JSON text has no binary values.
    bool binary(binary_t&) override { return put(Dynamic()); }

    bool start_object(std::size_t) override {
        Frame f;
        f.record = std::make_shared<RecordData>();
        return open(std::move(f));
    }
    bool key(string_t& k) override {
        // The key waits in the object's frame until its value is complete. A nested container gets
        // a frame of its own, so it cannot overwrite this key.
        stack_.back().key = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override {
        Frame f;
        f.array = std::make_shared<ArrayData>();
        return open(std::move(f));
    }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& e) override {
        // Only records the failure; returning false stops the parser, and parse() builds the
        // message from these two fields.
        errorAt_ = position;
        error_ = e.what();
        return false;
    }

    std::size_t errorAt() const { return errorAt_; }
    const std::string& error() const { return error_; }

private:
    // One open container. Exactly one of array and record is set, and put() and close() tell the
    // kinds apart by testing array; key is used for records only.
    struct Frame {
        Array array;
        Record record;
        std::string key;
    };

    bool put(Dynamic v) {
        if (stack_.empty()) {
            result = std::move(v);
        } else if (Frame& top = stack_.back(); top.array) {
            top.array->push_back(std::move(v));
        } else {
            // A repeated key replaces the earlier value but keeps its position:
            // {"a":1,"b":2,"a":3} gives a = 3, then b = 2.
            top.record->set(top.key, std::move(v));
        }
        return true;
    }
    bool open(Frame f) {
        // Stops the parse; parse() finds where from the text, which the events do not carry.
        if (stack_.size() >= std::size_t(kMaxDepth)) throw TooDeep();
        stack_.push_back(std::move(f));
        return true;
    }
    bool close() {
        // The frame must be popped before put(), so that the finished container lands in its
        // parent, or in result when it was the outermost one.
        Frame f = std::move(stack_.back());
        stack_.pop_back();
        return f.array ? put(Dynamic(std::move(f.array))) : put(Dynamic(std::move(f.record)));
    }

    std::vector<Frame> stack_;
    std::size_t errorAt_ = 0;
    std::string error_;
};

// "[json.exception.parse_error.101] parse error at line 1, column 4: syntax error ..." -> "syntax error ...".
std::string errorDetail(const std::string& what) {
    auto col = what.find("column ");
    // Messages without a position have no "column " part; for those the detail starts after the
    // "]" of the exception tag.
    auto colon = col == std::string::npos ? what.find("]") : what.find(": ", col);
    if (colon == std::string::npos) return what;
    std::size_t from = colon + (what[colon] == ']' ? 1 : 2);
    while (from < what.size() && what[from] == ' ') ++from;
    // The parser quotes raw input; keep the message valid UTF-8.
    return str::fromUtf32(str::toUtf32(std::string_view(what).substr(from)));
}

std::string location(std::string_view text, std::size_t position) {
    // The parser reports the count of bytes read; the fault is at the last one.
    std::size_t at = position > 0 ? std::min(position - 1, text.size()) : 0;
    std::size_t line = 1, col = 1;
    // Columns count bytes, not characters, so a two-byte UTF-8 character advances the column by
    // two.
    for (std::size_t i = 0; i < at; ++i) {
        if (text[i] == '\n') {
            ++line;
            col = 1;
        } else {
            ++col;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The offset of the bracket that opens level kMaxDepth + 1 (the text up to it parsed, so only
// strings need skipping on the way).
std::size_t tooDeepAt(std::string_view text) {
    int depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            // Skips the escaped character, so that \" does not end the string and brackets after
            // it are not counted.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // Same limit as in Builder::open(): kMaxDepth open brackets are allowed, the next one
            // is the fault.
            if (++depth > kMaxDepth) return i;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return text.size();
}

// Text that is not UTF-8 at all: a UTF-16 or UTF-32 byte-order mark, or, without one, the zero
// bytes such text of ASCII has in every second (UTF-16) or three of every four bytes (UTF-32).
std::optional<std::string> wideEncoding(std::string_view text) {
    // substr clamps to the text's length, so a text shorter than the mark simply compares unequal.
    const auto starts = [&text](std::string_view mark) { return text.substr(0, mark.size()) == mark; };
    using namespace std::string_view_literals;
    // UTF-32 has to be tested first: its little-endian mark FF FE 00 00 begins with the UTF-16
    // mark FF FE. The sv suffix keeps the zero bytes in the literals.
    if (starts("\x00\x00\xFE\xFF"sv) || starts("\xFF\xFE\x00\x00"sv)) return "UTF-32";
    if (starts("\xFE\xFF"sv) || starts("\xFF\xFE"sv)) return "UTF-16";
    const std::string_view head = text.substr(0, 64);
    // Mostly zero at byte i of each unit of `width` bytes.
    const auto zeroAt = [&head](std::size_t width, std::size_t i) {
        std::size_t zeros = 0, all = 0;
        for (std::size_t at = i; at < head.size(); at += width, ++all) zeros += head[at] == '\0';
        // Needs at least two units, three quarters of them zero at this byte. "{}" in
        // little-endian UTF-16 is 7B 00 7D 00: zeroAt(2, 1) finds 2 zeros in 2 units, and 8 >= 6
        // holds.
        return all >= 2 && zeros * 4 >= all * 3;
    };
    // UTF-32 comes first here too, since ASCII in UTF-32 also passes one of the two UTF-16 tests
    // below.
    if ((zeroAt(4, 1) && zeroAt(4, 2) && zeroAt(4, 3)) || (zeroAt(4, 0) && zeroAt(4, 1) && zeroAt(4, 2))) return "UTF-32";
    if (zeroAt(2, 1) || zeroAt(2, 0)) return "UTF-16";
    return std::nullopt;
}

class Writer {
public:
    Writer(std::string_view indent, const Replacer& replacer) : indent_(indent), replacer_(replacer) {}

    // The outermost value has depth 0 and each container adds one. The limit also ends the
    // recursion for a value that contains itself, which would otherwise never finish.
    void value(const Dynamic& key, const Dynamic& raw, int depth) {
        if (depth > kMaxDepth) throw Error("JSON value nested deeper than " + std::to_string(kMaxDepth) + " levels");
        // The replacer runs before the type is looked at, so its result decides what is written,
        // and the children visited are those of the replacement.
        const Dynamic v = replacer_ ? replacer_(key, raw) : raw;
        switch (v.type()) {
            case Type::Null: out_ += "null"; break;
            case Type::Bool: out_ += v.asBool() ? "true" : "false"; break;
            case Type::Int: appendInt(out_, v.asInt()); break;
            case Type::Float: number(v.asFloat()); break;
            case Type::String: string(v.asString()); break;
            case Type::Array: array(*v.asArray(), depth); break;
            case Type::Record: {
                std::vector<std::pair<std::string_view, const Dynamic*>> fields;
                for (const auto& [name, fv] : *v.asRecord()) fields.emplace_back(name, &fv);
                object(fields, depth);
                break;
            }
            case Type::Object: {
                std::vector<std::string> names = v.fieldNames();
                std::vector<Dynamic> values;
                values.reserve(names.size());
                // field() returns by value, so the results are kept here while object() works with
                // pointers to them. Pointers are taken only once the vector is full and no longer
                // moves.
                for (const auto& n : names) values.push_back(v.field(n));
                std::vector<std::pair<std::string_view, const Dynamic*>> fields;
                for (std::size_t i = 0; i < names.size(); ++i) fields.emplace_back(names[i], &values[i]);
                object(fields, depth);
                break;
            }
            // Only the constructor index is written; arguments are dropped, and a null handle
            // gives 0. Parsing the text back yields an Int.
            case Type::Enum: out_ += std::to_string(v.asEnum() ? v.asEnum()->index : 0); break;
            default: out_ += "null"; break;  // functions, classes, enum types
        }
    }

    std::string take() { return std::move(out_); }

private:
    void number(double d) {
        // JSON has no notation for NaN or the infinities.
        if (!std::isfinite(d))
            out_ += "null";
        else
            appendFloat(out_, d);
    }

    void string(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        for (std::size_t i = 0; i < s.size();) {
            // Unsigned, because a plain char may be negative and bytes from 0x80 up would then
            // fail the test below.
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
                // decodeNext moves i past the sequence it read, hence the continue before the ++i
                // below.
                str::appendUtf8(out_, str::decodeNext(s, i));  // broken bytes become U+FFFD
                continue;
            }
            ++i;
            switch (c) {
                case '"': out_ += "\\\""; break;
                case '\\': out_ += "\\\\"; break;
                case '\n': out_ += "\\n"; break;
                case '\r': out_ += "\\r"; break;
                case '\t': out_ += "\\t"; break;
                case '\b': out_ += "\\b"; break;
                case '\f': out_ += "\\f"; break;
                default:
                    if (c < 0x20) {
                        out_ += "\\u00";
                        out_ += kHex[c >> 4];
                        out_ += kHex[c & 15];
                    } else {
                        out_ += static_cast<char>(c);
                    }
            }
        }
        out_ += '"';
    }

    void newline(int depth) {
        // An empty indent means compact output with no line breaks at all.
        if (indent_.empty()) return;
        out_ += '\n';
        for (int i = 0; i < depth; ++i) out_ += indent_;
    }

    void array(const ArrayData& items, int depth) {
        if (items.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i) out_ += ',';
            newline(depth + 1);
            // Array items reach the replacer with their index as an Int key, record and object
            // fields with their name as a String.
            value(Dynamic(static_cast<int32_t>(i)), items[i], depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void object(const std::vector<std::pair<std::string_view, const Dynamic*>>& fields, int depth) {
        bool first = true;
        out_ += '{';
        for (const auto& [name, fv] : fields) {
            // Function fields are left out before the replacer could see them, whereas a function
            // inside an array is written as null to keep the later indexes in place.
            if (fv->isFunction()) continue;
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            string(name);
            out_ += indent_.empty() ? ":" : ": ";
            value(Dynamic(name), *fv, depth + 1);
        }
        // first is still true when no field was written, so an object with nothing but functions
        // becomes {} even with an indent.
        if (!first) newline(depth);
        out_ += '}';
    }

    // Both indent_ and replacer_ are borrowed from the caller and must outlive the Writer.
    std::string_view indent_;
    const Replacer& replacer_;
    std::string out_;
};

}  // namespace

std::string position(std::string_view text, std::size_t offset) { return location(text, offset + 1); }

Dynamic parse(std::string_view text) {
    // Comes before the NUL check, which would otherwise report UTF-16 or UTF-32 text as a stray
    // zero byte.
    if (const auto encoding = wideEncoding(text)) throw Error("Invalid JSON: the text is " + *encoding + ", not UTF-8");
    // The parser takes a zero byte for the end of the text and would drop all that follows.
    if (const std::size_t zero = text.find('\0'); zero != std::string_view::npos)
        throw Error("Invalid JSON at " + position(text, zero) + ": a NUL byte");
    Builder b;
    bool ok;
    try {
        // The final true makes the parser strict: anything but whitespace after the first complete
        // value is an error.
        ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true);
    } catch (const TooDeep&) {
        throw Error("Invalid JSON at " + position(text, tooDeepAt(text)) + ": nested deeper than " +
                    std::to_string(kMaxDepth) + " levels");
    }
    if (!ok) throw Error("Invalid JSON at " + location(text, b.errorAt()) + ": " + errorDetail(b.error()));
    return std::move(b.result);
}

std::string stringify(const Dynamic& value, std::string_view indent, const Replacer& replacer) {
    Writer w(indent, replacer);
    w.value(Dynamic(""), value, 0);
    return w.take();
}

}  // namespace rt::json

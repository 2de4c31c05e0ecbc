#include "runtime/Json.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

namespace rt::json {

namespace {

// Builds Dynamic values straight from the parser's events (no intermediate tree).
class Builder : public nlohmann::json_sax<nlohmann::json> {
public:
    Dynamic result;

    bool null() override { return put(Dynamic()); }
    bool boolean(bool v) override { return put(Dynamic(v)); }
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
    bool binary(binary_t&) override { return put(Dynamic()); }

    bool start_object(std::size_t) override {
        Frame f;
        f.record = std::make_shared<RecordData>();
        return open(std::move(f));
    }
    bool key(string_t& k) override {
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
        errorAt_ = position;
        error_ = e.what();
        return false;
    }

    std::size_t errorAt() const { return errorAt_; }
    const std::string& error() const { return error_; }

private:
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
            top.record->set(top.key, std::move(v));
        }
        return true;
    }
    bool open(Frame f) {
        if (stack_.size() >= std::size_t(kMaxDepth))
            throw Error("JSON nested deeper than " + std::to_string(kMaxDepth) + " levels");
        stack_.push_back(std::move(f));
        return true;
    }
    bool close() {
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

class Writer {
public:
    Writer(std::string_view indent, const Replacer& replacer) : indent_(indent), replacer_(replacer) {}

    void value(const Dynamic& key, const Dynamic& raw, int depth) {
        if (depth > kMaxDepth) throw Error("JSON value nested deeper than " + std::to_string(kMaxDepth) + " levels");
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
                for (const auto& n : names) values.push_back(v.field(n));
                std::vector<std::pair<std::string_view, const Dynamic*>> fields;
                for (std::size_t i = 0; i < names.size(); ++i) fields.emplace_back(names[i], &values[i]);
                object(fields, depth);
                break;
            }
            case Type::Enum: out_ += std::to_string(v.asEnum() ? v.asEnum()->index : 0); break;
            default: out_ += "null"; break;  // functions, classes, enum types
        }
    }

    std::string take() { return std::move(out_); }

private:
    void number(double d) {
        if (!std::isfinite(d))
            out_ += "null";
        else
            appendFloat(out_, d);
    }

    void string(std::string_view s) {
        static constexpr char kHex[] = "0123456789abcdef";
        out_ += '"';
        for (std::size_t i = 0; i < s.size();) {
            const auto c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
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
            value(Dynamic(static_cast<int32_t>(i)), items[i], depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void object(const std::vector<std::pair<std::string_view, const Dynamic*>>& fields, int depth) {
        bool first = true;
        out_ += '{';
        for (const auto& [name, fv] : fields) {
            if (fv->isFunction()) continue;
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            string(name);
            out_ += indent_.empty() ? ":" : ": ";
            value(Dynamic(name), *fv, depth + 1);
        }
        if (!first) newline(depth);
        out_ += '}';
    }

    std::string_view indent_;
    const Replacer& replacer_;
    std::string out_;
};

}  // namespace

Dynamic parse(std::string_view text) {
    Builder b;
    bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &b, nlohmann::json::input_format_t::json, true);
    if (!ok) throw Error("Invalid JSON at " + location(text, b.errorAt()) + ": " + errorDetail(b.error()));
    return std::move(b.result);
}

std::string stringify(const Dynamic& value, std::string_view indent, const Replacer& replacer) {
    Writer w(indent, replacer);
    w.value(Dynamic(""), value, 0);
    return w.take();
}

}  // namespace rt::json

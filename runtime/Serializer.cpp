// Tags: n null, z int 0, i int, k NaN, p +inf, m -inf, d float, t/f bools,
// y<len>:<url-encoded> string, R<n> earlier string, a..h array (u<k> for k
// nulls), o<name value>..g record, b..h string map, q:<key><value>..h int
// map, M..h object map, l..h list, v<ms> date, s<len>:<base64> bytes,
// c<class><fields>g instance, w<enum><ctor>:<n><args> enum value, A/B class
// or enum type. Strings are numbered in order of first appearance.
#include "runtime/Serializer.h"

#include <cmath>
#include <limits>

#include "runtime/Class.h"
#include "runtime/Containers.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

namespace rt {

namespace {

// The usual base64 order, but with '%' and ':' as the last two digits. base64Value must stay the
// exact inverse of this table, or byte buffers already saved would decode to other data.
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789%:";
// "u" runs may not make more null cells than this in one text.
constexpr size_t kMaxNullCells = size_t(1) << 20;

// Inverse of kBase64. The result is 0 to 63, or -1 for a character outside the alphabet, which the
// 's' reader turns into an error.
int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '%') return 62;
    if (c == ':') return 63;
    return -1;
}

// Turns each three bytes into four digits and writes no padding, so a tail of two bytes gives
// three digits and a tail of one gives two. The reader works out the tail from the digit count
// alone.
void appendBase64(std::string& out, const std::vector<uint8_t>& bytes) {
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap around for a buffer of fewer than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kBase64[v >> 18];
        out += kBase64[(v >> 12) & 63];
        out += kBase64[(v >> 6) & 63];
        out += kBase64[v & 63];
    }
    const size_t rest = bytes.size() - i;
    if (rest == 2) {
        // Sixteen bits fill two digits and leave four bits for the third, which is filled up with
        // two zero bits on the right.
        const uint32_t v = uint32_t(bytes[i]) << 8 | bytes[i + 1];
        out += kBase64[v >> 10];
        out += kBase64[(v >> 4) & 63];
        out += kBase64[(v << 2) & 63];
    } else if (rest == 1) {
        // One byte gives six bits and then two bits followed by four zeros: 0xFF becomes 63 and
        // 48, written ":w".
        const uint32_t v = bytes[i];
        out += kBase64[v >> 2];
        out += kBase64[(v << 4) & 63];
    }
}

}  // namespace

// ---- writing ----

std::string Serializer::run(const Dynamic& value) {
    Serializer s;
    s.serialize(value);
    return s.out_;
}

// Repeated calls append to the same text and go on with the same string numbers, so a later value
// may refer to a string of an earlier one. Such text has to be read by one Unserializer, called
// once per value.
void Serializer::serialize(const Dynamic& v) { value(v, 0); }

// Called before a container writes its tag. The outermost value has depth 0, so depths 0 to 511
// pass and a container at 512 throws. After a throw out_ still holds the text written up to that
// point.
void Serializer::enter(int depth) const {
    if (depth >= kSerialMaxDepth)
        throw Error("Cannot serialize a value nested deeper than " + std::to_string(kSerialMaxDepth) +
                    " levels (is it cyclic?)");
}

// Field names, map keys, class names and enum names all come through here, so they share one
// numbering with ordinary string values.
void Serializer::string(const std::string& s) {
    auto it = strings_.find(s);
    if (it != strings_.end()) {
        out_ += 'R';
        appendInt(out_, it->second);
        return;
    }
    // The table size before the insertion is the new string's number, so the first one gets 0. The
    // reader appends to its own table in the same order, and the two must never drift apart.
    strings_.emplace(s, static_cast<int>(strings_.size()));
    const std::string enc = str::urlEncode(s);
    out_ += 'y';
    // The length counts encoded bytes, which lets the reader cut the string out before decoding
    // it: "a b" is written as "y5:a%20b".
    out_ += std::to_string(enc.size());
    out_ += ':';
    out_ += enc;
}

// NaN and the infinities are picked out first because they have letters of their own, and
// readNumber refuses them in digit form.
void Serializer::number(double d) {
    if (std::isnan(d)) {
        out_ += 'k';
    } else if (std::isinf(d)) {
        out_ += d > 0 ? 'p' : 'm';
    } else if (auto small = smallWholeInt(d)) {
        // Data holds such floats as ints, so they are written as ints.
        if (*small == 0) {
            out_ += 'z';
        } else {
            out_ += 'i';
            appendInt(out_, *small);
        }
    } else {
        out_ += 'd';
        appendFloat(out_, d);
    }
}

// Appends one value, calling itself with depth + 1 for what a container holds. The array [1, null,
// null, "a", "a"] comes out as "ai1u2y1:aR0h": the two nulls become one run and the second "a"
// refers to string 0.
void Serializer::value(const Dynamic& v, int depth) {
    switch (v.type()) {
        case Type::Null: out_ += 'n'; return;
        case Type::Bool: out_ += v.asBool() ? 't' : 'f'; return;
        case Type::Int:
            if (v.asInt() == 0) {
                out_ += 'z';
            } else {
                out_ += 'i';
                appendInt(out_, v.asInt());
            }
            return;
        case Type::Float: number(v.asFloat()); return;
        case Type::String: string(v.asString()); return;
        case Type::Array: {
            enter(depth);
            out_ += 'a';
            size_t nulls = 0;
            // Nulls are only counted as they are met. The run is written when another element or
            // the end of the array follows, as 'n' for one null and as 'u' with the count for
            // more.
            auto flush = [&] {
                if (nulls == 1) out_ += 'n';
                if (nulls > 1) out_ += 'u' + std::to_string(nulls);
                nulls = 0;
            };
            for (const Dynamic& e : *v.asArray()) {
                if (e.isNull()) {
                    ++nulls;
                    continue;
                }
                flush();
                value(e, depth + 1);
            }
            // Writes the nulls at the end of the array, which no later element would flush;
            // without it the array would come back shorter.
            flush();
            out_ += 'h';
            return;
        }
        case Type::Record:
            enter(depth);
            out_ += 'o';
            for (const auto& [name, fv] : *v.asRecord()) {
                // In a list of records with the same fields, each name is spelled out once and is
                // a short reference from then on.
                string(name);
                value(fv, depth + 1);
            }
            out_ += 'g';
            return;
        case Type::Object: object(v, depth); return;
        case Type::Function: throw Error("Cannot serialize function");
        case Type::Class:
            out_ += 'A';
            string(v.asClass()->name());
            return;
        case Type::EnumType:
            out_ += 'B';
            string(v.asEnumType()->name());
            return;
        case Type::Enum: {
            enter(depth);
            const EnumValueData& e = *v.asEnum();
            if (!e.type) throw Error("Cannot serialize " + v.toString());
            out_ += 'w';
            string(e.type->name());
            string(EnumInfo::nameOf(e));
            // The arguments have no closing letter; the count after the colon says how many values
            // follow.
            out_ += ':';
            appendInt(out_, static_cast<int32_t>(e.args.size()));
            for (const Dynamic& a : e.args) value(a, depth + 1);
            return;
        }
    }
    // Each case above returns or throws, so only a type the switch does not list gets here.
    throw Error("Cannot serialize " + v.toString());
}

// Tries the library types one after another and falls back to the class description last. An
// object matching a library type is therefore written in its compact form, even if it has a class
// description too.
void Serializer::object(const Dynamic& v, int depth) {
    enter(depth);
    const ObjectPtr obj = v.asObject();
    if (auto m = std::dynamic_pointer_cast<StringMap>(obj)) {
        out_ += 'b';
        m->forEach([&](const std::string& k, const Dynamic& e) {
            string(k);
            value(e, depth + 1);
        });
        out_ += 'h';
    } else if (auto m = std::dynamic_pointer_cast<IntMap>(obj)) {
        out_ += 'q';
        m->forEach([&](int32_t k, const Dynamic& e) {
            // The colon announces another key, so the reader can tell an entry from the closing
            // 'h'. A map from 1 to true is written as "q:1th".
            out_ += ':';
            appendInt(out_, k);
            value(e, depth + 1);
        });
        out_ += 'h';
    } else if (auto m = std::dynamic_pointer_cast<ObjectMap>(obj)) {
        out_ += 'M';
        m->forEach([&](const Dynamic& k, const Dynamic& e) {
            value(k, depth + 1);
            value(e, depth + 1);
        });
        out_ += 'h';
    } else if (auto l = std::dynamic_pointer_cast<List>(obj)) {
        out_ += 'l';
        for (const Dynamic& e : l->items()) value(e, depth + 1);
        out_ += 'h';
    } else if (auto d = std::dynamic_pointer_cast<Date>(obj)) {
        out_ += 'v';
        appendFloat(out_, d->getTime());
    } else if (auto b = std::dynamic_pointer_cast<Bytes>(obj)) {
        const size_t n = b->data().size();
        out_ += 's';
        // Digits needed for n bytes, rounded up: 1 byte gives 13 / 6 = 2, 2 bytes give 21 / 6 = 3
        // and 3 bytes give 29 / 6 = 4. This has to equal what appendBase64 writes.
        out_ += std::to_string((n * 8 + 5) / 6);
        out_ += ':';
        appendBase64(out_, b->data());
    } else if (const ClassInfo* info = obj->classInfo()) {
        out_ += 'c';
        string(info->name());
        for (const std::string& name : info->instanceFields()) {
            const MemberInfo* m = info->findMember(name);
            // Methods, names without a member entry, fields that cannot be read and fields holding
            // a function are left out silently, whereas a function anywhere else in the tree
            // raises an error.
            if (!m || m->kind == MemberInfo::Kind::Method) continue;
            Dynamic fv;
            if (!info->getField(*obj, name, fv) || fv.isFunction()) continue;
            string(name);
            value(fv, depth + 1);
        }
        out_ += 'g';
    } else {
        throw Error("Cannot serialize " + v.toString());
    }
}

// ---- reading ----

Dynamic Unserializer::run(std::string_view text) { return Unserializer(text).unserialize(); }

// Reads one value and leaves pos_ just behind it. Another call goes on from there with the same
// string table and the same budget of null cells.
Dynamic Unserializer::unserialize() {
    if (pos_ >= text_.size()) fail("no value");
    return value(0);
}

// Reports the current pos_, a byte offset, so callers move pos_ back to the offending byte or tag
// before they call this.
void Unserializer::fail(const std::string& why) const {
    throw Error("Invalid serialized data at position " + std::to_string(pos_) + ": " + why);
}

char Unserializer::next() {
    if (pos_ >= text_.size()) fail("unexpected end of data");
    return text_[pos_++];
}

// False at the end of the text. A loop waiting for a closing letter then goes on to read another
// item, and next() reports the missing data, so an unclosed container cannot loop forever.
bool Unserializer::peek(char c) const { return pos_ < text_.size() && text_[pos_] == c; }

int32_t Unserializer::readInt() {
    const bool neg = peek('-');
    if (neg) ++pos_;
    int64_t acc = 0;
    const size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
        acc = acc * 10 + (text_[pos_++] - '0');
        // Tested after each digit so that acc cannot overflow however many digits follow.
        // 2147483648 itself is let through here because it is valid after a minus sign; the check
        // below refuses it without one.
        if (acc > int64_t(1) << 31) fail("integer out of range");
    }
    if (pos_ == start) fail("digits expected");
    acc = neg ? -acc : acc;
    if (acc > INT32_MAX) fail("integer out of range");
    return static_cast<int32_t>(acc);
}

// Reads "<n>:" and makes sure that n bytes remain, so callers may index that far without further
// checks.
size_t Unserializer::readLength() {
    const int32_t n = readInt();
    if (n < 0) fail("negative length");
    if (next() != ':') {
        --pos_;
        fail("':' expected after a length");
    }
    if (size_t(n) > text_.size() - pos_) fail("length " + std::to_string(n) + " runs past the end");
    return size_t(n);
}

// Takes the longest run of number characters. None of them is a tag, a closing letter or the colon
// before an int key, so the run cannot swallow the start of the next item.
double Unserializer::readNumber() {
    const size_t start = pos_;
    while (pos_ < text_.size()) {
        const char c = text_[pos_];
        if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')
            ++pos_;
        else
            break;
    }
    const std::string_view token = text_.substr(start, pos_ - start);
    const double d = parseFloat(token);
    if (token.empty() || std::isnan(d) || std::isinf(d)) {
        pos_ = start;
        fail("number expected");
    }
    return d;
}

std::string Unserializer::readKey(int depth) {
    const size_t at = pos_;
    // Looks at the tag before reading, so a key of another kind is refused without building its
    // value.
    if (!peek('y') && !peek('R')) fail("string key expected");
    Dynamic k = value(depth);
    if (!k.isString()) {
        pos_ = at;
        fail("string key expected");
    }
    return k.asString();
}

// Reads one tag and its content. Closing letters are consumed by the container that waits for
// them; met anywhere else they are unknown tags.
Dynamic Unserializer::value(int depth) {
    const size_t at = pos_;
    const char tag = next();
    // Run first by each container case. It applies the same limit as Serializer::enter and keeps
    // nested input from exhausting the call stack.
    auto container = [&] {
        if (depth >= kSerialMaxDepth) {
            pos_ = at;
            fail("nested deeper than " + std::to_string(kSerialMaxDepth) + " levels");
        }
    };
    switch (tag) {
        case 'n': return Dynamic();
        case 't': return Dynamic(true);
        case 'f': return Dynamic(false);
        case 'z': return Dynamic(0);
        case 'i': return Dynamic(readInt());
        case 'k': return Dynamic(std::numeric_limits<double>::quiet_NaN());
        case 'p': return Dynamic(std::numeric_limits<double>::infinity());
        case 'm': return Dynamic(-std::numeric_limits<double>::infinity());
        case 'd': {
            const double d = readNumber();
            // A whole number in float form becomes an Int, as the writer would have stored it, so
            // "d5" and "i5" give the same value if smallWholeInt accepts 5.
            if (auto small = smallWholeInt(d)) return Dynamic(*small);
            return Dynamic(d);
        }
        case 'y': {
            const size_t len = readLength();
            std::string s = str::urlDecode(text_.substr(pos_, len));
            pos_ += len;
            // Stored even when the same text came before, because references count the 'y' entries
            // read so far.
            strings_.push_back(s);
            return Dynamic(std::move(s));
        }
        case 'R': {
            const int32_t n = readInt();
            if (n < 0 || size_t(n) >= strings_.size()) {
                pos_ = at;
                fail("string reference " + std::to_string(n) + " out of range");
            }
            return Dynamic(strings_[size_t(n)]);
        }
        case 'a': {
            container();
            auto items = std::make_shared<ArrayData>();
            while (!peek('h')) {
                if (peek('u')) {
                    ++pos_;
                    const int32_t k = readInt();
                    // nullCells_ never exceeds the cap, so the subtraction cannot wrap. The budget
                    // covers the whole text, not one array: many short runs use it up just as one
                    // long run does.
                    if (k < 0 || size_t(k) > kMaxNullCells - nullCells_) fail("null run too long");
                    nullCells_ += size_t(k);
                    items->resize(items->size() + size_t(k));
                    continue;
                }
                items->push_back(value(depth + 1));
            }
            ++pos_;
            return Dynamic(std::move(items));
        }
        case 'o': {
            container();
            auto rec = std::make_shared<RecordData>();
            while (!peek('g')) {
                // The key is read in a statement of its own because the order in which call
                // arguments are evaluated is not fixed, and the value could otherwise be read
                // first.
                std::string key = readKey(depth + 1);
                rec->set(key, value(depth + 1));
            }
            ++pos_;
            return Dynamic(std::move(rec));
        }
        case 'b': {
            container();
            auto map = std::make_shared<StringMap>();
            while (!peek('h')) {
                std::string key = readKey(depth + 1);
                map->set(key, value(depth + 1));
            }
            ++pos_;
            return Dynamic(std::move(map));
        }
        case 'q': {
            container();
            auto map = std::make_shared<IntMap>();
            while (!peek('h')) {
                if (next() != ':') {
                    --pos_;
                    fail("':' expected before an int key");
                }
                const int32_t key = readInt();
                map->set(key, value(depth + 1));
            }
            ++pos_;
            return Dynamic(std::move(map));
        }
        case 'v': {
            const double ms = readNumber();
            return Dynamic(Date::fromTime(ms));
        }
        case 's': {
            const size_t len = readLength();
            // One digit left over holds only six bits, too few for a byte, so no buffer encodes to
            // such a length.
            if (len % 4 == 1) fail("bad byte data length");
            std::vector<uint8_t> bytes;
            bytes.reserve(len * 3 / 4);
            uint32_t acc = 0;
            int bits = 0;
            for (size_t i = 0; i < len; ++i) {
                const int v = base64Value(text_[pos_]);
                if (v < 0) fail("bad byte data character");
                ++pos_;
                // Bits collect in acc, and a byte is taken from the top once eight are there. For
                // ":w", 63 and 48 make the 12 bits 4080; 4080 >> 4 gives 0xFF, and the four zero
                // bits left are dropped.
                acc = (acc << 6) | uint32_t(v);
                bits += 6;
                if (bits >= 8) {
                    bits -= 8;
                    bytes.push_back(uint8_t(acc >> bits));
                    acc &= (1u << bits) - 1;
                }
            }
            return Dynamic(std::make_shared<Bytes>(std::move(bytes)));
        }
        case 'c': case 'C': case 'w': case 'A': case 'B': case 'l': case 'M':
            // Building classes or enums named by a file would let it run any constructor.
            pos_ = at;
            fail(std::string("'") + tag + "' values are not accepted in save data");
        default:
            pos_ = at;
            // Bytes outside printable ASCII are named by number, which keeps control characters
            // and broken UTF-8 out of the message.
            if (static_cast<unsigned char>(tag) < 0x20 || static_cast<unsigned char>(tag) >= 0x7F)
                fail("unknown tag byte " + std::to_string(static_cast<unsigned char>(tag)));
            fail(std::string("unknown tag '") + tag + "'");
    }
}

}  // namespace rt

/*
 * Runtime behaviour of the language's dynamically typed value, a tagged variant whose larger kinds
 * are held through handles. Values enter through the constructors, which turn an empty handle into
 * null, and leave through the as... accessors, which check the tag and throw on a mismatch. Text,
 * field access, indexing, calls, equality and hashing each switch on that tag and pass on to the
 * class, enum, function or record behind it. Equality and DynamicHash have to change together,
 * since ObjectMap uses both on its keys. RecordData, at the end, keeps a list of entries in
 * insertion order and a name index that must agree with it.
 */
#include "runtime/Dynamic.h"

#include <cmath>
#include <limits>

#include "runtime/Class.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Num.h"
#include "runtime/Object.h"

namespace rt {

// Copying copies the handle, not what it points to: two copies of an array value share one
// ArrayData, so a setAt through one is seen through the other. A moved-from value can keep its
// kind with an empty handle, so assign to it before reading it again.
Dynamic::Dynamic(const Dynamic& other) = default;
Dynamic::Dynamic(Dynamic&& other) noexcept = default;
Dynamic& Dynamic::operator=(const Dynamic& other) = default;
Dynamic& Dynamic::operator=(Dynamic&& other) noexcept = default;
Dynamic::~Dynamic() = default;

// Values are copied everywhere; keep them at two words plus the tag.
static_assert(sizeof(Dynamic) <= 24);

const char* typeName(Type t) noexcept {
    switch (t) {
    case Type::Null: return "Null";
    case Type::Bool: return "Bool";
    case Type::Int: return "Int";
    case Type::Float: return "Float";
    case Type::String: return "String";
    case Type::Array: return "Array";
    case Type::Record: return "Record";
    case Type::Function: return "Function";
    case Type::Object: return "Object";
    case Type::Class: return "Class";
    case Type::EnumType: return "Enum";
    case Type::Enum: return "EnumValue";
    }
    return "Unknown";
}

// ---- Function ----

Dynamic Function::invoke(std::span<const Dynamic> args) const {
    if (!impl_)
        throw Error("Cannot call null function");
    return impl_->call(args);
}

// Two function values are equal when they share an implementation or when their separately made
// implementations have equal identities. A null function equals only another null function.
bool Function::operator==(const Function& other) const noexcept {
    if (impl_ == other.impl_)
        return true;
    if (!impl_ || !other.impl_)
        return false;
    return impl_->identity == other.impl_->identity;
}

// Mixes the identity's code, self and both extra words, because functions equal by identity may
// have different impl_ pointers. Hashing the pointer instead would separate equal keys in an
// ObjectMap.
std::size_t Function::hash() const noexcept {
    if (!impl_)
        return 0;
    const FunctionIdentity& id = impl_->identity;
    std::size_t h = std::hash<const void*>{}(id.code);
    h = h * 31 + std::hash<const void*>{}(id.self);
    h = h * 31 + std::hash<uint64_t>{}(id.extra[0]);
    return h * 31 + std::hash<uint64_t>{}(id.extra[1]);
}

int Function::arity() const noexcept { return impl_ ? impl_->arity : 0; }

// ---- Dynamic ----

Dynamic::Dynamic(const char* s) : v_(std::make_shared<const std::string>(s ? s : "")) {}
// The text is stored as a shared const string, so copies of the value share it and nobody can
// alter it under another holder.
Dynamic::Dynamic(std::string_view s) : v_(std::make_shared<const std::string>(s)) {}
Dynamic::Dynamic(const std::string& s) : v_(std::make_shared<const std::string>(s)) {}
Dynamic::Dynamic(std::string&& s) : v_(std::make_shared<const std::string>(std::move(s))) {}

// Empty handles are null, so that "a null array" and "null" are one value.
Dynamic::Dynamic(Array a) noexcept {
    // With an empty handle v_ stays at its initial null. The Array cases further down rely on
    // this: they dereference the handle without checking it.
    if (a) v_ = std::move(a);
}
Dynamic::Dynamic(Record r) noexcept {
    if (r) v_ = std::move(r);
}
Dynamic::Dynamic(Function f) noexcept {
    if (f) v_ = std::move(f);
}
Dynamic::Dynamic(const ClassInfo* c) noexcept {
    if (c) v_ = c;
}
Dynamic::Dynamic(const EnumInfo* e) noexcept {
    if (e) v_ = e;
}
Dynamic::Dynamic(EnumValue e) noexcept {
    if (e) v_ = std::move(e);
}

// Always throws, so the std::get after a check in the accessors runs only for the right kind. The
// free typeName needs its rt:: prefix here because the member of the same name hides it.
void Dynamic::wrongKind(Type wanted) const {
    throw Error(std::string("Expected ") + rt::typeName(wanted) + ", got " + typeName());
}

bool Dynamic::asBool() const {
    if (!isBool()) wrongKind(Type::Bool);
    return std::get<bool>(v_);
}

int32_t Dynamic::asInt() const {
    if (!isInt()) wrongKind(Type::Int);
    return std::get<int32_t>(v_);
}

// An Int widens without loss, as a double holds every int32_t exactly. Null and Bool are refused,
// unlike in toNumber, which never throws.
double Dynamic::asFloat() const {
    if (isInt()) return std::get<int32_t>(v_);
    if (!isFloat()) wrongKind(Type::Float);
    return std::get<double>(v_);
}

// The reference points into the shared string and lasts only while some value still holds that
// string. Null throws here, whereas asArray and its like accept it, so Convert<std::string> tests
// for null itself.
const std::string& Dynamic::asString() const {
    if (!isString()) wrongKind(Type::String);
    return *std::get<StringPtr>(v_);
}

namespace {
// Gives the accessors something lasting to refer to when the value is null: one static empty
// handle for each T.
template <class T>
const T& emptyOf() {
    static const T empty{};
    return empty;
}
}  // namespace

// Null yields an empty handle, not an empty array, so test the result before dereferencing it.
// Convert<std::vector<T>> returns early on null for this reason.
const Array& Dynamic::asArray() const {
    if (isNull()) return emptyOf<Array>();
    if (!isArray()) wrongKind(Type::Array);
    return std::get<Array>(v_);
}

const Record& Dynamic::asRecord() const {
    if (isNull()) return emptyOf<Record>();
    if (!isRecord()) wrongKind(Type::Record);
    return std::get<Record>(v_);
}

const Function& Dynamic::asFunction() const {
    if (isNull()) return emptyOf<Function>();
    if (!isFunction()) wrongKind(Type::Function);
    return std::get<Function>(v_);
}

const ClassInfo* Dynamic::asClass() const {
    if (isNull()) return nullptr;
    if (!isClass()) wrongKind(Type::Class);
    return std::get<const ClassInfo*>(v_);
}

const EnumInfo* Dynamic::asEnumType() const {
    if (isNull()) return nullptr;
    if (!isEnumType()) wrongKind(Type::EnumType);
    return std::get<const EnumInfo*>(v_);
}

const EnumValue& Dynamic::asEnum() const {
    if (isNull()) return emptyOf<EnumValue>();
    if (!isEnum()) wrongKind(Type::Enum);
    return std::get<EnumValue>(v_);
}

// Strings are not parsed: the text "12" gives NaN, and so does null.
double Dynamic::toNumber() const noexcept {
    switch (type()) {
    case Type::Int: return std::get<int32_t>(v_);
    case Type::Float: return std::get<double>(v_);
    case Type::Bool: return std::get<bool>(v_) ? 1.0 : 0.0;
    default: return std::numeric_limits<double>::quiet_NaN();
    }
}

// Only null, false, zero and NaN count as false. An empty string, array or record is true.
bool Dynamic::isTruthy() const noexcept {
    switch (type()) {
    case Type::Null: return false;
    case Type::Bool: return std::get<bool>(v_);
    case Type::Int: return std::get<int32_t>(v_) != 0;
    case Type::Float: {
        const double d = std::get<double>(v_);
        return d != 0.0 && !std::isnan(d);
    }
    default: return true;
    }
}

// ---- text ----

std::string Dynamic::toString() const {
    if (isString()) return asString();
    std::string out;
    appendTo(out);
    return out;
}

void Dynamic::appendTo(std::string& out) const { appendNested(out, 0); }

// Arrays and records may hold themselves; past this depth the text stops instead of the stack.
constexpr int kMaxTextDepth = 64;

void Dynamic::appendNested(std::string& out, int depth) const {
    // The outermost value has depth 0 and each array, record or enum argument adds one. An array
    // whose sole element is itself therefore prints 65 opening brackets (depths 0 to 64), then
    // "...", then 65 closing ones.
    if (depth > kMaxTextDepth) {
        out += "...";
        return;
    }
    switch (type()) {
    case Type::Null: out += "null"; break;
    case Type::Bool: out += std::get<bool>(v_) ? "true" : "false"; break;
    case Type::Int: appendInt(out, std::get<int32_t>(v_)); break;
    case Type::Float: appendFloat(out, std::get<double>(v_)); break;
    case Type::String: out += *std::get<StringPtr>(v_); break;
    case Type::Array: {
        out += '[';
        bool first = true;
        for (const Dynamic& e : *std::get<Array>(v_)) {
            // Array elements are joined without a space, record fields with one: [1,2] but { a :
            // 1, b : 2 }.
            if (!first) out += ',';
            first = false;
            e.appendNested(out, depth + 1);
        }
        out += ']';
        break;
    }
    case Type::Record: {
        const RecordData& r = *std::get<Record>(v_);
        if (r.empty()) {
            out += "{}";
            break;
        }
        out += "{ ";
        bool first = true;
        for (const auto& [k, v] : r) {
            if (!first) out += ", ";
            first = false;
            out += k;
            out += " : ";
            v.appendNested(out, depth + 1);
        }
        out += " }";
        break;
    }
    case Type::Function: out += "<function>"; break;
    case Type::Object: out += std::get<ObjectPtr>(v_)->toString(); break;
    case Type::Class: out += std::get<const ClassInfo*>(v_)->name(); break;
    case Type::EnumType: out += std::get<const EnumInfo*>(v_)->name(); break;
    case Type::Enum: {
        const EnumValueData& e = *std::get<EnumValue>(v_);
        out += EnumInfo::nameOf(e);
        // A constructor without arguments prints as its bare name, without parentheses.
        if (!e.args.empty()) {
            out += '(';
            for (std::size_t i = 0; i < e.args.size(); ++i) {
                if (i) out += ',';
                e.args[i].appendNested(out, depth + 1);
            }
            out += ')';
        }
        break;
    }
    }
}

// ---- by name ----

Dynamic Dynamic::field(std::string_view name) const {
    // Reading is lenient: null, numbers, strings and arrays give null for any name. setField
    // throws for those kinds, except that it ignores a write to null.
    switch (type()) {
    case Type::Record: return std::get<Record>(v_)->get(name);
    case Type::Object: {
        const ObjectPtr& o = std::get<ObjectPtr>(v_);
        Dynamic out;
        if (const ClassInfo* c = o->classInfo()) c->getField(*o, name, out);
        return out;
    }
    case Type::Class: return std::get<const ClassInfo*>(v_)->getStatic(name);
    case Type::EnumType: {
        // An argument-less constructor reads as its value.
        const EnumInfo* e = std::get<const EnumInfo*>(v_);
        const int i = e->indexOf(name);
        return i >= 0 ? Dynamic(e->value(i)) : Dynamic();
    }
    default: return Dynamic();
    }
}

// Const because the write goes to the shared record, object or class, not to this handle. For an
// object the result is whatever the class's setField returns, which need not be the value passed
// in.
Dynamic Dynamic::setField(std::string_view name, const Dynamic& value) const {
    switch (type()) {
    case Type::Null: return Dynamic();
    case Type::Record: std::get<Record>(v_)->set(name, value); return value;
    case Type::Object: {
        const ObjectPtr& o = std::get<ObjectPtr>(v_);
        const ClassInfo* c = o->classInfo();
        if (!c) throw Error("Invalid field:" + std::string(name));
        return c->setField(*o, name, value, Access::Property);
    }
    case Type::Class: std::get<const ClassInfo*>(v_)->setStatic(name, value); return value;
    default: throw Error("Invalid field:" + std::string(name));
    }
}

bool Dynamic::hasField(std::string_view name) const {
    switch (type()) {
    case Type::Record: return std::get<Record>(v_)->has(name);
    case Type::Object: {
        const ClassInfo* c = std::get<ObjectPtr>(v_)->classInfo();
        return c && c->findMember(name);
    }
    case Type::Class: return std::get<const ClassInfo*>(v_)->findStatic(name) != nullptr;
    case Type::EnumType: return std::get<const EnumInfo*>(v_)->indexOf(name) >= 0;
    default: return false;
    }
}

std::vector<std::string> Dynamic::fieldNames() const {
    switch (type()) {
    case Type::Record: return std::get<Record>(v_)->keys();
    case Type::Object: {
        const ClassInfo* c = std::get<ObjectPtr>(v_)->classInfo();
        return c ? c->instanceFields() : std::vector<std::string>{};
    }
    case Type::Class: return std::get<const ClassInfo*>(v_)->staticFields();
    case Type::EnumType: return std::get<const EnumInfo*>(v_)->constructorNames();
    default: return {};
    }
}

// A negative index converted to size_t becomes huge, so it fails the range test and reads as null.
Dynamic Dynamic::at(std::size_t index) const {
    if (!isArray()) return Dynamic();
    const ArrayData& a = *std::get<Array>(v_);
    return index < a.size() ? a[index] : Dynamic();
}

void Dynamic::setAt(std::size_t index, const Dynamic& value) const {
    if (!isArray()) throw Error(std::string("Cannot index ") + typeName());
    // Tested before the resize below, so that a huge index, such as a converted negative one,
    // throws instead of asking for that much memory.
    if (index >= kMaxArrayLength) throw Error("Array index out of range: " + std::to_string(index));
    ArrayData& a = *std::get<Array>(v_);
    // Writing past the end grows the array and fills the gap with nulls: index 5 on an array of 2
    // gives length 6, with 2 to 4 null.
    if (index >= a.size()) a.resize(index + 1);
    a[index] = value;
}

Dynamic Dynamic::callWith(std::span<const Dynamic> args) const {
    if (!isFunction()) throw Error(std::string("Cannot call ") + (isNull() ? "null" : typeName()));
    return std::get<Function>(v_).invoke(args);
}

// ---- equality ----

bool Dynamic::equals(const Dynamic& other) const noexcept {
    const Type a = type(), b = other.type();
    if (a != b) {
        // Int and Float are the only different kinds that can be equal; both are compared as
        // doubles, so 1 equals 1.0. Bool true does not equal 1.
        if ((a == Type::Int && b == Type::Float) || (a == Type::Float && b == Type::Int))
            return asFloat() == other.asFloat();
        return false;
    }
    switch (a) {
    case Type::Null: return true;
    case Type::Bool: return std::get<bool>(v_) == std::get<bool>(other.v_);
    case Type::Int: return std::get<int32_t>(v_) == std::get<int32_t>(other.v_);
    case Type::Float: return std::get<double>(v_) == std::get<double>(other.v_);
    case Type::String: {
        const auto& x = std::get<StringPtr>(v_);
        const auto& y = std::get<StringPtr>(other.v_);
        // The pointer test spares comparing characters when both values share one string.
        return x == y || *x == *y;
    }
    // Arrays and records compare by handle: two separately built [1] arrays are unequal. This also
    // means that an array holding itself cannot cause endless recursion here.
    case Type::Array: return std::get<Array>(v_) == std::get<Array>(other.v_);
    case Type::Record: return std::get<Record>(v_) == std::get<Record>(other.v_);
    case Type::Function: return std::get<Function>(v_) == std::get<Function>(other.v_);
    case Type::Object: return std::get<ObjectPtr>(v_) == std::get<ObjectPtr>(other.v_);
    case Type::Class: return std::get<const ClassInfo*>(v_) == std::get<const ClassInfo*>(other.v_);
    case Type::EnumType: return std::get<const EnumInfo*>(v_) == std::get<const EnumInfo*>(other.v_);
    case Type::Enum: {
        const EnumValue& x = std::get<EnumValue>(v_);
        const EnumValue& y = std::get<EnumValue>(other.v_);
        if (x == y) return true;
        // Enum values compare by content: same type, same constructor and pairwise equal
        // arguments. An array among the arguments still compares by handle.
        if (x->type != y->type || x->index != y->index || x->args.size() != y->args.size()) return false;
        for (std::size_t i = 0; i < x->args.size(); ++i)
            if (!x->args[i].equals(y->args[i])) return false;
        return true;
    }
    }
    return false;
}

// Values that equals() calls equal must hash alike, so each case follows its counterpart there:
// contents for strings and enum values, the pointer for arrays, records and objects.
std::size_t DynamicHash::operator()(const Dynamic& d) const noexcept {
    switch (d.type()) {
    case Type::Null: return 0;
    case Type::Bool: return d.asBool() ? 1 : 2;
    case Type::Int:
    case Type::Float: {
        // Int 1 and Float 1.0 are equal, so they hash alike.
        const double v = d.asFloat();
        // 0.0 and -0.0 are equal but differ in their bits, so both get one fixed hash, as does Int
        // 0.
        return v == 0.0 ? 3 : std::hash<double>{}(v);
    }
    case Type::String: return std::hash<std::string>{}(d.asString());
    case Type::Array: return std::hash<const void*>{}(d.asArray().get());
    case Type::Record: return std::hash<const void*>{}(d.asRecord().get());
    case Type::Function: return d.asFunction().hash();
    case Type::Object: return std::hash<const void*>{}(d.asObject().get());
    case Type::Class: return std::hash<const void*>{}(d.asClass());
    case Type::EnumType: return std::hash<const void*>{}(d.asEnumType());
    case Type::Enum: {
        const EnumValueData& e = *d.asEnum();
        std::size_t h = std::hash<const void*>{}(e.type) * 31 + static_cast<std::size_t>(e.index);
        for (const Dynamic& a : e.args) h = h * 31 + DynamicHash{}(a);
        return h;
    }
    }
    return 0;
}

// ---- records and helpers ----

RecordData::RecordData(std::initializer_list<Entry> fields) {
    // Going through set() settles duplicate names: a=1, b=2, a=3 leaves a=3 in first place, then
    // b=2.
    for (const auto& [k, v] : fields) set(k, v);
}

Dynamic RecordData::get(std::string_view name) const {
    const Dynamic* d = find(name);
    return d ? *d : Dynamic();
}

// The pointer leads into entries_, so don't keep it across a set, remove or clear.
const Dynamic* RecordData::find(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : &entries_[it->second].second;
}

void RecordData::set(std::string_view name, Dynamic value) {
    auto it = index_.find(name);
    if (it != index_.end()) {
        entries_[it->second].second = std::move(value);
        return;
    }
    // The size before the append is the position the new entry is about to take, so the index must
    // be filled first. An existing name, handled above, keeps its old place.
    index_.emplace(std::string(name), entries_.size());
    entries_.emplace_back(std::string(name), std::move(value));
}

bool RecordData::has(std::string_view name) const { return index_.find(name) != index_.end(); }

bool RecordData::remove(std::string_view name) {
    auto it = index_.find(name);
    if (it == index_.end()) return false;
    // Copied out first because erasing the index entry invalidates the iterator.
    const std::size_t pos = it->second;
    index_.erase(it);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    // Entries behind the removed one have moved down by one, and their index must follow: removing
    // b from a, b, c turns c's 2 into 1. Each removal thus walks the whole index, where OrderedMap
    // leaves a hole instead.
    for (auto& [k, i] : index_)
        if (i > pos) --i;
    return true;
}

void RecordData::clear() {
    entries_.clear();
    index_.clear();
}

// The names are copies, so a caller can change the record while walking them.
std::vector<std::string> RecordData::keys() const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.first);
    return out;
}

// Elements of an initializer list are const and have to be copied, while the vector overload below
// moves its argument along.
Array makeArray(std::initializer_list<Dynamic> items) { return std::make_shared<ArrayData>(items); }
Array makeArray(std::vector<Dynamic> items) { return std::make_shared<ArrayData>(std::move(items)); }
Record makeRecord(std::initializer_list<RecordData::Entry> fields) { return std::make_shared<RecordData>(fields); }

}  // namespace rt

// rt::Dynamic: the loosely typed value every by-name path of the system passes around.
//
// API (names are settled; code against them):
//   Kinds    rt::Type { Null, Bool, Int, Float, String, Array, Record, Function, Object, Class,
//            EnumType, Enum }; rt::typeName(Type) -> "Null", "Bool", "Int", "Float", ...
//   Build    Dynamic(), Dynamic(nullptr), Dynamic(true), Dynamic(1) (Int), Dynamic(1.0) (Float),
//            Dynamic("text"), Dynamic(std::string), Dynamic(rt::Array), Dynamic(rt::Record),
//            Dynamic(rt::Function), Dynamic(std::shared_ptr<T : rt::Object>),
//            Dynamic(const rt::ClassInfo*), Dynamic(const rt::EnumInfo*), Dynamic(rt::EnumValue)
//            rt::makeArray({1, "a"}), rt::makeRecord({{"a", 1}, {"b", 2.5}})
//   Query    type(), typeName(), isNull(), isBool(), isInt(), isFloat(), isNumber(), isString(),
//            isArray(), isRecord(), isFunction(), isObject(), isClass(), isEnumType(), isEnum()
//   Access   asBool(), asInt(), asFloat() (Int widens), asString(), asArray(), asRecord(),
//            asFunction(), asObject<T = Object>() (null when another class), asClass(),
//            asEnumType(), asEnum(). A wrong kind throws rt::Error; the reference kinds
//            (Array, Record, Function, Object, Class, EnumType, Enum) give an empty handle for null.
//            toNumber() (Int/Float value, Bool 1/0, else NaN), isTruthy().
//   Text     toString(): "null", "true", "1", "%.15g" floats, "NaN", "Infinity", "[a,b]",
//            "{ x : 1, y : 2 }", Object::toString(), enum "Name" / "Name(args)".
//   By name  field(name) (record field or object field/property/method through reflection,
//            class statics; null when missing), setField(name, v) (property semantics, gives
//            the stored value; "Invalid field:<name>" when an object has no such field; a write
//            to null does nothing), hasField(name), fieldNames().
//   Index    at(i) (null out of range or when not an array), setAt(i, v) (extends with nulls).
//   Call     call(a, b, ...), callWith(std::span<const Dynamic>) for functions.
//   Compare  equals(other) / operator==: numbers by value (1 == 1.0), strings by content, enum
//            values by constructor and arguments, functions by function identity, everything
//            else by identity; null == null.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace rt {

class Dynamic;
class Object;
class ClassInfo;
class EnumInfo;
class RecordData;
struct EnumValueData;
struct FunctionImpl;

// A list of values shared by reference: copies of an Array point at the same list.
using ArrayData = std::vector<Dynamic>;
using Array = std::shared_ptr<ArrayData>;
// An anonymous object shared by reference (see RecordData below).
using Record = std::shared_ptr<RecordData>;
using ObjectPtr = std::shared_ptr<Object>;
// An enum value; values without arguments are unique per constructor.
using EnumValue = std::shared_ptr<const EnumValueData>;

enum class Type : uint8_t { Null, Bool, Int, Float, String, Array, Record, Function, Object, Class, EnumType, Enum };
const char* typeName(Type t) noexcept;

// A callable value with identity. Two Functions are equal when they are the same function value,
// the same static function, or the same method bound to the same object (even when bound anew);
// closures compare by the identity of the closure. Built by the helpers in runtime/Function.h.
class Function {
public:
    Function() = default;
    explicit Function(std::shared_ptr<const FunctionImpl> impl) : impl_(std::move(impl)) {}

    explicit operator bool() const noexcept { return impl_ != nullptr; }
    bool isNull() const noexcept { return impl_ == nullptr; }
    // Calls with the given arguments; a null Function throws rt::Error.
    Dynamic invoke(std::span<const Dynamic> args) const;
    template <class... A>
    Dynamic operator()(A&&... args) const;

    // Function identity (see above); a null Function equals only a null Function.
    bool operator==(const Function& other) const noexcept;
    std::size_t hash() const noexcept;
    // Number of declared parameters, or -1 when it takes any.
    int arity() const noexcept;
    const FunctionImpl* impl() const noexcept { return impl_.get(); }

private:
    std::shared_ptr<const FunctionImpl> impl_;
};

class Dynamic {
public:
    Dynamic() noexcept = default;
    Dynamic(std::nullptr_t) noexcept {}
    // Out of line: the variant's copy and destruction would otherwise be compiled into every
    // function that passes a value around.
    Dynamic(const Dynamic& other);
    Dynamic(Dynamic&& other) noexcept;
    Dynamic& operator=(const Dynamic& other);
    Dynamic& operator=(Dynamic&& other) noexcept;
    ~Dynamic();
    template <class B>
        requires std::is_same_v<B, bool>
    Dynamic(B b) noexcept : v_(b) {}
    Dynamic(int32_t i) noexcept : v_(i) {}
    // Other integer types keep their low 32 bits, as the language's Int does.
    template <class I>
        requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, int32_t> &&
                 !std::is_same_v<I, char>)
    Dynamic(I i) noexcept : v_(static_cast<int32_t>(static_cast<uint32_t>(i))) {}
    Dynamic(double d) noexcept : v_(d) {}
    Dynamic(float f) noexcept : v_(static_cast<double>(f)) {}
    Dynamic(const char* s);
    Dynamic(std::string_view s);
    Dynamic(const std::string& s);
    Dynamic(std::string&& s);
    Dynamic(Array a) noexcept;
    Dynamic(Record r) noexcept;
    Dynamic(Function f) noexcept;
    template <class T>
        requires std::is_base_of_v<Object, T>
    Dynamic(std::shared_ptr<T> o) noexcept;
    Dynamic(const ClassInfo* c) noexcept;
    Dynamic(const EnumInfo* e) noexcept;
    Dynamic(EnumValue e) noexcept;

    Type type() const noexcept { return static_cast<Type>(v_.index()); }
    const char* typeName() const noexcept { return rt::typeName(type()); }
    bool isNull() const noexcept { return type() == Type::Null; }
    bool isBool() const noexcept { return type() == Type::Bool; }
    bool isInt() const noexcept { return type() == Type::Int; }
    bool isFloat() const noexcept { return type() == Type::Float; }
    bool isNumber() const noexcept { return isInt() || isFloat(); }
    bool isString() const noexcept { return type() == Type::String; }
    bool isArray() const noexcept { return type() == Type::Array; }
    bool isRecord() const noexcept { return type() == Type::Record; }
    bool isFunction() const noexcept { return type() == Type::Function; }
    bool isObject() const noexcept { return type() == Type::Object; }
    bool isClass() const noexcept { return type() == Type::Class; }
    bool isEnumType() const noexcept { return type() == Type::EnumType; }
    bool isEnum() const noexcept { return type() == Type::Enum; }

    bool asBool() const;
    int32_t asInt() const;
    double asFloat() const;
    const std::string& asString() const;
    const Array& asArray() const;
    const Record& asRecord() const;
    const Function& asFunction() const;
    template <class T = Object>
    std::shared_ptr<T> asObject() const;
    const ClassInfo* asClass() const;
    const EnumInfo* asEnumType() const;
    const EnumValue& asEnum() const;

    double toNumber() const noexcept;
    bool isTruthy() const noexcept;

    std::string toString() const;
    void appendTo(std::string& out) const;

    Dynamic field(std::string_view name) const;
    // Gives what was stored (a property setter's answer where it has one).
    Dynamic setField(std::string_view name, const Dynamic& value) const;
    bool hasField(std::string_view name) const;
    std::vector<std::string> fieldNames() const;

    Dynamic at(std::size_t index) const;
    // Indexes past kMaxArrayLength throw rt::Error rather than allocate without bound.
    void setAt(std::size_t index, const Dynamic& value) const;
    static constexpr std::size_t kMaxArrayLength = std::size_t{1} << 24;

    Dynamic callWith(std::span<const Dynamic> args) const;
    template <class... A>
    Dynamic call(A&&... args) const;

    bool equals(const Dynamic& other) const noexcept;
    friend bool operator==(const Dynamic& a, const Dynamic& b) noexcept { return a.equals(b); }

private:
    using StringPtr = std::shared_ptr<const std::string>;
    // The order follows rt::Type.
    using Storage = std::variant<std::monostate, bool, int32_t, double, StringPtr, Array, Record, Function, ObjectPtr,
                                 const ClassInfo*, const EnumInfo*, EnumValue>;
    static Storage objectStorage(ObjectPtr o) noexcept {
        return o ? Storage(std::in_place_index<static_cast<std::size_t>(Type::Object)>, std::move(o)) : Storage();
    }
    Storage v_;
    [[noreturn]] void wrongKind(Type wanted) const;
    void appendNested(std::string& out, int depth) const;
};

// Hash consistent with Dynamic::equals (numbers by value, strings by content, ...), for maps
// keyed by values.
struct DynamicHash {
    std::size_t operator()(const Dynamic& d) const noexcept;
};

// An anonymous object: fields kept in insertion order, looked up by hash.
class RecordData {
public:
    using Entry = std::pair<std::string, Dynamic>;

    RecordData() = default;
    RecordData(std::initializer_list<Entry> fields);

    // Null when missing.
    Dynamic get(std::string_view name) const;
    const Dynamic* find(std::string_view name) const;
    // Adds at the end, or replaces in place keeping the position.
    void set(std::string_view name, Dynamic value);
    bool has(std::string_view name) const;
    bool remove(std::string_view name);
    void clear();
    std::vector<std::string> keys() const;
    std::size_t size() const noexcept { return entries_.size(); }
    bool empty() const noexcept { return entries_.empty(); }
    auto begin() const noexcept { return entries_.begin(); }
    auto end() const noexcept { return entries_.end(); }

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, std::size_t, Hash, std::equal_to<>> index_;
};

struct EnumValueData {
    const EnumInfo* type = nullptr;
    int index = 0;
    std::vector<Dynamic> args;
};

Array makeArray(std::initializer_list<Dynamic> items = {});
Array makeArray(std::vector<Dynamic> items);
Record makeRecord(std::initializer_list<RecordData::Entry> fields = {});

// ---- templates ----

template <class T>
    requires std::is_base_of_v<Object, T>
Dynamic::Dynamic(std::shared_ptr<T> o) noexcept : v_(objectStorage(ObjectPtr(std::move(o)))) {}

template <class T>
std::shared_ptr<T> Dynamic::asObject() const {
    if (isNull())
        return nullptr;
    if (!isObject())
        wrongKind(Type::Object);
    const auto& p = std::get<ObjectPtr>(v_);
    if constexpr (std::is_same_v<T, Object>)
        return p;
    else
        return std::dynamic_pointer_cast<T>(p);
}

template <class... A>
Dynamic Dynamic::call(A&&... args) const {
    const Dynamic list[sizeof...(A) + 1] = {Dynamic(std::forward<A>(args))..., Dynamic()};
    return callWith(std::span<const Dynamic>(list, sizeof...(A)));
}

template <class... A>
Dynamic Function::operator()(A&&... args) const {
    const Dynamic list[sizeof...(A) + 1] = {Dynamic(std::forward<A>(args))..., Dynamic()};
    return invoke(std::span<const Dynamic>(list, sizeof...(A)));
}

}  // namespace rt

template <>
struct std::hash<rt::Dynamic> {
    std::size_t operator()(const rt::Dynamic& d) const noexcept { return rt::DynamicHash{}(d); }
};
template <>
struct std::hash<rt::Function> {
    std::size_t operator()(const rt::Function& f) const noexcept { return f.hash(); }
};

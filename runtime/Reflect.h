// Reflection: the class and enum registry, rt::ClassBuilder, and the by-name helpers over
// values (class of a value, `is` checks, creation by class, enum creation by name).
//
// Declaring a reflected class:
//   // PxPoint.h
//   class PxPoint : public rt::Object {
//       RT_CLASS(PxPoint)          // declares describe(), staticClassInfo(), classInfo()
//   public: ...
//   };
//   // PxPoint.cpp
//   RT_REGISTER_CLASS(PxPoint)    // builds and registers the descriptor at load time
//   void PxPoint::describe(rt::ClassBuilder<PxPoint>& c) {
//       c.name("engine.math.PxPoint").parent<rt::Object>();
//       c.constructor<double, double>({"x", "y"}, {0.0, 0.0});
//       c.property("x", &PxPoint::get_x, &PxPoint::set_x);
//       c.method("set", &PxPoint::set);
//   }
// C++ enums: RT_REGISTER_ENUM(PxSaveStatus, "engine.util.PxSaveStatus", "SUCCESS", "PENDING", "ERROR")
// Enums with arguments: static rt::EnumRegistrar r("engine.X", {{"IMAGE", 0}, {"USER", 1}});
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "runtime/Class.h"
#include "runtime/Convert.h"
#include "runtime/Dynamic.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Object.h"

namespace rt {

// ---- registry ----

// Takes ownership; a second class under a taken name is refused (the first stays).
const ClassInfo* registerClass(std::unique_ptr<ClassInfo> info);
const EnumInfo* registerEnum(std::unique_ptr<EnumInfo> info, std::type_index cppType);

const ClassInfo* findClass(std::string_view fullName);
const ClassInfo* findClassBySimpleName(std::string_view simpleName);
// Full name first, then the simple name (the first class registered under it).
const ClassInfo* resolveClass(std::string_view name);
const ClassInfo* findClassByType(std::type_index t);
template <class T>
const ClassInfo* classOf() { return findClassByType(typeid(T)); }

const EnumInfo* findEnum(std::string_view fullName);
const EnumInfo* resolveEnum(std::string_view name);
template <class E>
const EnumInfo* enumOf() { return enumInfoFor(typeid(E)); }

// ---- the language's type helpers over values ----

// The registered class of an object value; null for any other value.
const ClassInfo* getClass(const Dynamic& v);
// Full class name of an object or class value; null otherwise.
Dynamic getClassName(const Dynamic& v);
const ClassInfo* getSuperClass(const ClassInfo* c);
// Instance of the class or a subclass.
bool isOf(const Dynamic& v, const ClassInfo* c);
template <class T>
bool isOf(const Dynamic& v) { return isOf(v, classOf<T>()); }
bool isOf(const Dynamic& v, const EnumInfo* e);
// Class instances, records, strings, arrays and class values are objects; null, numbers,
// booleans, functions and enum values are not.
bool isObjectValue(const Dynamic& v);
ObjectPtr createInstance(const ClassInfo* c, std::span<const Dynamic> args = {});
ObjectPtr createEmptyInstance(const ClassInfo* c);
const EnumInfo* getEnum(const Dynamic& v);
Dynamic getEnumName(const Dynamic& v);  // full name of an enum value's or enum type's enum
int enumIndex(const Dynamic& v);        // -1 when not an enum value
std::string enumConstructor(const Dynamic& v);
std::string enumText(const Dynamic& v);  // "PxSaveStatus.SUCCESS"
std::vector<Dynamic> enumParameters(const Dynamic& v);
EnumValue createEnum(const EnumInfo* e, std::string_view ctorName, std::span<const Dynamic> args = {});
EnumValue createEnumIndex(const EnumInfo* e, int index, std::span<const Dynamic> args = {});

// Raw field access by name (no setter runs for a property with a backing field).
Dynamic getFieldRaw(const Dynamic& target, std::string_view name);
void setFieldRaw(const Dynamic& target, std::string_view name, const Dynamic& value);
// Calls a method value (or a function field) by name.
Dynamic callMethod(const Dynamic& target, std::string_view name, std::span<const Dynamic> args = {});

// ---- building ----

namespace detail {

// The conversions of a loosely typed write ("integer conversion", "truth value", "text"):
// where the strict rule refuses a value, a plain kind still takes something.
template <class V>
bool looseFrom(const Dynamic& d, V& out) {
    if constexpr (std::is_same_v<V, bool>) {
        out = d.isTruthy();
        return true;
    } else if constexpr (std::is_integral_v<V>) {
        if (d.isString()) out = static_cast<V>(parseInt(d.asString()).value_or(0));
        else if (d.isBool()) out = d.asBool() ? 1 : 0;
        else out = 0;
        return true;
    } else if constexpr (std::is_floating_point_v<V>) {
        out = static_cast<V>(d.isString() ? parseFloat(d.asString()) : d.toNumber());
        return true;
    } else if constexpr (std::is_same_v<V, std::string>) {
        out = d.toString();
        return true;
    } else {
        return false;
    }
}

// Converts a value written to a field, or throws the field's type error.
template <class V>
V convertField(const ClassInfo* cls, std::string_view field, const Dynamic& value, bool loose) {
    V converted{};
    if (Convert<V>::from(value, converted) || (loose && looseFrom(value, converted))) return converted;
    throw conversionError("Invalid field type for " + cls->simpleName() + "." + std::string(field), Convert<V>::name(),
                          value);
}

template <class V>
Dynamic storeConverted(const ClassInfo* cls, std::string_view field, V& slot, const Dynamic& value, bool loose) {
    slot = convertField<V>(cls, field, value, loose);
    return Convert<V>::to(slot);
}

template <class T, class... A, std::size_t... I>
std::shared_ptr<T> construct(std::span<const Dynamic> args, const std::vector<Dynamic>& defaults,
                             std::index_sequence<I...>) {
    constexpr std::size_t n = sizeof...(A);
    // Defaults cover the trailing parameters; a missing or null argument takes its default.
    [[maybe_unused]] auto pick = [&](std::size_t i) -> const Dynamic& {
        static const Dynamic none;
        if (i < args.size() && !args[i].isNull()) return args[i];
        const std::size_t firstDefault = n - std::min(n, defaults.size());
        if (i >= firstDefault) return defaults[i - firstDefault];
        return i < args.size() ? args[i] : none;
    };
    [[maybe_unused]] auto conv = [&]<class P>(std::size_t i, std::type_identity<P>) {
        P out{};
        const Dynamic& d = pick(i);
        if (!Convert<P>::from(d, out))
            throw conversionError("Invalid argument " + std::to_string(i + 1), Convert<P>::name(), d);
        return out;
    };
    return std::make_shared<T>(conv(I, std::type_identity<std::decay_t<A>>{})...);
}

// A method given as a lambda (T&, args...) bound to an object.
struct BoundInvoker final : FunctionImpl {
    std::weak_ptr<Object> weak;
    Object* raw = nullptr;
    std::function<Dynamic(Object&, std::span<const Dynamic>)> fn;
    Dynamic call(std::span<const Dynamic> args) const override;
};
Function bindInvoker(Object& self, const void* key, int arity,
                     const std::function<Dynamic(Object&, std::span<const Dynamic>)>& fn);

template <class T, class M>
Function bindMember(Object& self, M m) {
    T& obj = static_cast<T&>(self);
    if (self.weak_from_this().expired()) return methodRaw(&obj, m);
    return method(std::static_pointer_cast<T>(self.shared_from_this()), m);
}

template <class F>
struct DropFirst;
template <class First, class... Rest>
struct DropFirst<std::tuple<First, Rest...>> {
    using type = std::tuple<Rest...>;
};

template <class T>
const ClassInfo* buildClass();

}  // namespace detail

template <class T>
class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    ClassBuilder& name(std::string fullName) {
        info_.setName(std::move(fullName));
        return *this;
    }
    template <class P>
    ClassBuilder& parent() {
        static_assert(std::is_base_of_v<P, T>, "parent must be a base class");
        info_.setParentType(typeid(P));
        return *this;
    }

    // Typed constructor; defaults cover the trailing parameters.
    template <class... A>
    ClassBuilder& constructor(std::vector<std::string> params = {}, std::vector<Dynamic> defaults = {}) {
        info_.setFactory(std::move(params), [defaults = std::move(defaults)](std::span<const Dynamic> args) -> ObjectPtr {
            return detail::construct<T, A...>(args, defaults, std::index_sequence_for<A...>{});
        });
        if constexpr (std::is_default_constructible_v<T>)
            info_.setEmptyFactory([] { return std::make_shared<T>(); });
        return *this;
    }
    // A factory over the raw argument list.
    ClassBuilder& factory(std::vector<std::string> params, std::function<std::shared_ptr<T>(std::span<const Dynamic>)> f) {
        info_.setFactory(std::move(params), [f = std::move(f)](std::span<const Dynamic> args) -> ObjectPtr { return f(args); });
        if constexpr (std::is_default_constructible_v<T>)
            info_.setEmptyFactory([] { return std::make_shared<T>(); });
        return *this;
    }

    // A plain data member: read and written directly (with the value checked against its type).
    template <class V>
    ClassBuilder& field(std::string fieldName, V T::*member) {
        MemberInfo m;
        m.name = fieldName;
        m.kind = MemberInfo::Kind::Field;
        m.typeName = Convert<V>::name();
        m.get = [member](Object& o) { return Convert<V>::to(static_cast<T&>(o).*member); };
        const ClassInfo* cls = &info_;
        m.set = [member, cls, fieldName, loose = loose_](Object& o, const Dynamic& v) {
            return detail::storeConverted(cls, fieldName, static_cast<T&>(o).*member, v, loose);
        };
        info_.addMember(std::move(m));
        return *this;
    }
    // A read-only data member.
    template <class V>
    ClassBuilder& readOnlyField(std::string fieldName, V T::*member) {
        MemberInfo m;
        m.name = std::move(fieldName);
        m.kind = MemberInfo::Kind::Property;
        m.typeName = Convert<V>::name();
        m.get = [member](Object& o) { return Convert<V>::to(static_cast<T&>(o).*member); };
        info_.addMember(std::move(m));
        return *this;
    }

    // A property: reads run the getter (a const method or a data member), writes by name run
    // the setter. With a data member as the getter, a raw write stores into it directly.
    template <class G, class S>
    ClassBuilder& property(std::string propName, G getter, S setter) {
        MemberInfo m = readPart(propName, getter);
        using V = typename SetterArg<S>::type;
        m.typeName = Convert<V>::name();
        const ClassInfo* cls = &info_;
        m.set = [setter, cls, propName, loose = loose_](Object& o, const Dynamic& v) -> Dynamic {
            V converted = detail::convertField<V>(cls, propName, v, loose);
            T& self = static_cast<T&>(o);
            using R = typename SetterArg<S>::result;
            if constexpr (std::is_void_v<R>) {
                (self.*setter)(std::move(converted));
                return v;
            } else {
                return Convert<std::decay_t<R>>::to((self.*setter)(std::move(converted)));
            }
        };
        if constexpr (std::is_member_object_pointer_v<G>) {
            using F = std::remove_cvref_t<decltype(std::declval<T&>().*getter)>;
            m.setRaw = [getter, cls, propName, loose = loose_](Object& o, const Dynamic& v) {
                return detail::storeConverted(cls, propName, static_cast<T&>(o).*getter, v, loose);
            };
            (void)sizeof(F);
        }
        info_.addMember(std::move(m));
        return *this;
    }
    // A read-only property: a write by name is refused.
    template <class G>
    ClassBuilder& property(std::string propName, G getter) {
        info_.addMember(readPart(propName, getter));
        return *this;
    }

    // A method: a member function, or a callable taking (T&, args...).
    template <class M>
    ClassBuilder& method(std::string methodName, M m) {
        MemberInfo info;
        info.name = std::move(methodName);
        info.kind = MemberInfo::Kind::Method;
        info.typeName = "Function";
        if constexpr (std::is_member_function_pointer_v<M>) {
            using Tr = detail::MethodTraits<T, M>;
            info.arity = std::tuple_size_v<typename Tr::Args>;
            info.invoke = [m](Object& o, std::span<const Dynamic> args) {
                T* self = &static_cast<T&>(o);
                auto f = [self, m](auto&&... a) -> decltype(auto) { return (self->*m)(std::forward<decltype(a)>(a)...); };
                return detail::Invoker<typename Tr::Result, typename Tr::Args>::run(f, args);
            };
            info.bind = [m](Object& o) { return detail::bindMember<T>(o, m); };
        } else {
            using Tr = detail::CallableTraits<M>;
            using Args = typename detail::DropFirst<typename Tr::Args>::type;
            info.arity = std::tuple_size_v<Args>;
            info.invoke = [m](Object& o, std::span<const Dynamic> args) {
                T& self = static_cast<T&>(o);
                auto f = [&self, &m](auto&&... a) -> decltype(auto) { return m(self, std::forward<decltype(a)>(a)...); };
                return detail::Invoker<typename Tr::Result, Args>::run(f, args);
            };
            auto key = std::make_shared<char>(0);  // identity of this method, shared by all bindings
            const int arity = info.arity;
            info.bind = [key, arity, inv = info.invoke](Object& o) { return detail::bindInvoker(o, key.get(), arity, inv); };
        }
        info_.addMember(std::move(info));
        return *this;
    }

    // A static variable, read and written by name.
    template <class V>
    ClassBuilder& staticField(std::string fieldName, V* variable) {
        StaticInfo s;
        s.name = fieldName;
        s.kind = StaticInfo::Kind::Field;
        s.typeName = Convert<V>::name();
        s.get = [variable] { return Convert<V>::to(*variable); };
        if constexpr (!std::is_const_v<V>) {
            const ClassInfo* cls = &info_;
            s.set = [variable, cls, fieldName, loose = loose_](const Dynamic& v) {
                return detail::storeConverted(cls, fieldName, *variable, v, loose);
            };
        }
        info_.addStatic(std::move(s));
        return *this;
    }
    // A static property through getter (and optional setter) functions.
    template <class G>
    ClassBuilder& staticProperty(std::string propName, G getter) {
        StaticInfo s;
        s.name = std::move(propName);
        s.kind = StaticInfo::Kind::Property;
        s.get = [getter] { return Convert<std::decay_t<decltype(getter())>>::to(getter()); };
        info_.addStatic(std::move(s));
        return *this;
    }
    template <class G, class S>
    ClassBuilder& staticProperty(std::string propName, G getter, S setter) {
        staticProperty(propName, getter);
        StaticInfo& s = const_cast<StaticInfo&>(*info_.findStatic(propName));
        using Tr = detail::CallableTraits<S>;
        using V = std::decay_t<std::tuple_element_t<0, typename Tr::Args>>;
        const ClassInfo* cls = &info_;
        s.set = [setter, cls, propName, loose = loose_](const Dynamic& v) -> Dynamic {
            V converted = detail::convertField<V>(cls, propName, v, loose);
            using R = typename Tr::Result;
            if constexpr (std::is_void_v<R>) {
                setter(std::move(converted));
                return v;
            } else {
                return Convert<std::decay_t<R>>::to(setter(std::move(converted)));
            }
        };
        return *this;
    }
    // A static function: a function pointer (identity by address) or a callable.
    template <class F>
    ClassBuilder& staticFunction(std::string fnName, F f) {
        StaticInfo s;
        s.name = std::move(fnName);
        s.kind = StaticInfo::Kind::Function;
        s.typeName = "Function";
        if constexpr (std::is_pointer_v<F> && std::is_function_v<std::remove_pointer_t<F>>)
            s.function = rt::staticFunction(f);
        else
            s.function = rt::func(std::move(f));
        info_.addStatic(std::move(s));
        return *this;
    }
    // A read-only static value.
    ClassBuilder& constant(std::string constName, Dynamic value) {
        StaticInfo s;
        s.name = std::move(constName);
        s.kind = StaticInfo::Kind::Field;
        s.typeName = value.typeName();
        s.get = [value] { return value; };
        info_.addStatic(std::move(s));
        return *this;
    }

    // Fields and properties declared after this take loosely typed writes: Int fields the
    // value's integer conversion (a text through parseInt, true as 1, else 0), Float fields its
    // number (a text through parseFloat), Bool fields its truth, String fields its text. Other
    // kinds keep the strict rule.
    ClassBuilder& looseWrites(bool on = true) {
        loose_ = on;
        return *this;
    }

    ClassInfo& info() { return info_; }

private:
    template <class S>
    struct SetterArg;
    template <class C, class R, class A>
    struct SetterArg<R (C::*)(A)> {
        using type = std::decay_t<A>;
        using result = R;
    };
    template <class C, class R, class A>
    struct SetterArg<R (C::*)(A) noexcept> : SetterArg<R (C::*)(A)> {};

    template <class G>
    MemberInfo readPart(const std::string& propName, G getter) {
        MemberInfo m;
        m.name = propName;
        m.kind = MemberInfo::Kind::Property;
        if constexpr (std::is_member_object_pointer_v<G>) {
            using V = std::remove_cvref_t<decltype(std::declval<T&>().*getter)>;
            m.typeName = Convert<V>::name();
            m.get = [getter](Object& o) { return Convert<V>::to(static_cast<T&>(o).*getter); };
        } else {
            using V = std::decay_t<decltype((std::declval<T&>().*getter)())>;
            m.typeName = Convert<V>::name();
            m.get = [getter](Object& o) { return Convert<V>::to((static_cast<T&>(o).*getter)()); };
        }
        return m;
    }

    ClassInfo& info_;
    bool loose_ = false;
};

namespace detail {
template <class T>
const ClassInfo* buildClass() {
    auto info = std::make_unique<ClassInfo>(typeid(T), std::string());
    ClassBuilder<T> b(*info);
    T::describe(b);
    return registerClass(std::move(info));
}
}  // namespace detail

// Registers an enum whose constructors may take arguments (no C++ enum behind it).
class EnumRegistrar {
public:
    struct Ctor {
        const char* name;
        int arity = 0;
    };
    EnumRegistrar(std::string fullName, std::initializer_list<Ctor> ctors);
    const EnumInfo* info() const noexcept { return info_; }

private:
    const EnumInfo* info_;
};

const EnumInfo* registerCppEnum(std::type_index cppType, std::string fullName, std::initializer_list<const char*> names);

}  // namespace rt

#define RT_DETAIL_CAT2(a, b) a##b
#define RT_DETAIL_CAT(a, b) RT_DETAIL_CAT2(a, b)

// Inside the class body (leaves the access at private).
#define RT_CLASS(T)                                        \
public:                                                    \
    static void describe(::rt::ClassBuilder<T>& c);        \
    static const ::rt::ClassInfo* staticClassInfo();       \
    const ::rt::ClassInfo* classInfo() const override;     \
                                                           \
private:

// In the class's .cpp, at namespace scope.
#define RT_REGISTER_CLASS(T)                                                   \
    const ::rt::ClassInfo* T::staticClassInfo() {                              \
        static const ::rt::ClassInfo* const info = ::rt::detail::buildClass<T>(); \
        return info;                                                           \
    }                                                                          \
    const ::rt::ClassInfo* T::classInfo() const { return T::staticClassInfo(); } \
    static const ::rt::ClassInfo* const RT_DETAIL_CAT(rtRegisteredClass_, __LINE__) = T::staticClassInfo();

#define RT_REGISTER_ENUM(E, fullName, ...)                                                  \
    static const ::rt::EnumInfo* const RT_DETAIL_CAT(rtRegisteredEnum_, __LINE__) =         \
        ::rt::registerCppEnum(typeid(E), fullName, {__VA_ARGS__});

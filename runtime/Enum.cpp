/*
 * Registers an enumeration's constructors and hands out its values. Constructors are added first,
 * each taking the next index; lookups by name go through index_ to that index, then into ctors_.
 * Constructors without arguments get one shared value at registration, the others a new value per
 * create call.
 */
#include "runtime/Enum.h"

#include "runtime/Error.h"

namespace rt {

// The simple name is what follows the last dot: "engine.util.PxSaveStatus" gives "PxSaveStatus". A
// name without a dot is kept whole.
EnumInfo::EnumInfo(std::string fullName) : name_(std::move(fullName)) {
    const auto dot = name_.rfind('.');
    simpleName_ = dot == std::string::npos ? name_ : name_.substr(dot + 1);
}

void EnumInfo::addConstructor(std::string ctorName, int arity) {
    Constructor c;
    c.name = std::move(ctorName);
    c.arity = arity;
    const int index = static_cast<int>(ctors_.size());
    if (arity == 0) {
        auto v = std::make_shared<EnumValueData>();
        // Values point back here with a raw pointer, so this EnumInfo must outlive them.
        v->type = this;
        v->index = index;
        c.value = std::move(v);
    }
    // emplace ignores a name already present: the first constructor keeps the name, a later
    // duplicate is reachable by index only. Must run before c is moved away.
    index_.emplace(c.name, index);
    ctors_.push_back(std::move(c));
}

std::vector<std::string> EnumInfo::constructorNames() const {
    std::vector<std::string> out;
    out.reserve(ctors_.size());
    for (const Constructor& c : ctors_) out.push_back(c.name);
    return out;
}

int EnumInfo::indexOf(std::string_view ctorName) const {
    auto it = index_.find(std::string(ctorName));
    return it == index_.end() ? -1 : it->second;
}

EnumValue EnumInfo::value(int index) const {
    if (index < 0 || index >= static_cast<int>(ctors_.size())) return nullptr;
    return ctors_[static_cast<std::size_t>(index)].value;
}

EnumValue EnumInfo::create(std::string_view ctorName, std::span<const Dynamic> args) const {
    const int i = indexOf(ctorName);
    if (i < 0) throw Error("No such constructor " + std::string(ctorName) + " in " + simpleName_);
    return create(i, args);
}

EnumValue EnumInfo::create(int index, std::span<const Dynamic> args) const {
    if (index < 0 || index >= static_cast<int>(ctors_.size()))
        throw Error("No constructor " + std::to_string(index) + " in " + simpleName_);
    const Constructor& c = ctors_[static_cast<std::size_t>(index)];
    if (static_cast<int>(args.size()) != c.arity)
        throw Error("Constructor " + simpleName_ + "." + c.name + " takes " + std::to_string(c.arity) +
                    " arguments, got " + std::to_string(args.size()));
    if (c.arity == 0) return c.value;
    auto v = std::make_shared<EnumValueData>();
    v->type = this;
    v->index = index;
    v->args.assign(args.begin(), args.end());
    return v;
}

// Requires a set type and a valid index; neither is checked. The reference points into ctors_, so
// a later addConstructor may invalidate it.
const std::string& EnumInfo::nameOf(const EnumValueData& v) {
    return v.type->ctors_[static_cast<std::size_t>(v.index)].name;
}

std::string EnumInfo::qualifiedText(const EnumValueData& v) {
    return v.type->simpleName_ + "." + nameOf(v);
}

}  // namespace rt

// rt::EnumInfo: a registered enumeration (constructors with or without arguments).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "runtime/Dynamic.h"

namespace rt {

class EnumInfo {
public:
    struct Constructor {
        std::string name;
        int arity = 0;       // 0: a unique value without arguments
        EnumValue value;     // the unique value when arity == 0
    };

    explicit EnumInfo(std::string fullName);
    EnumInfo(const EnumInfo&) = delete;
    EnumInfo& operator=(const EnumInfo&) = delete;

    const std::string& name() const noexcept { return name_; }          // "engine.util.PxSaveStatus"
    const std::string& simpleName() const noexcept { return simpleName_; }  // "PxSaveStatus"
    const std::vector<Constructor>& constructors() const noexcept { return ctors_; }
    std::vector<std::string> constructorNames() const;
    int indexOf(std::string_view ctorName) const;  // -1 when missing

    // The unique value of an argument-less constructor (null when out of range or it takes
    // arguments).
    EnumValue value(int index) const;
    // Creates by constructor name or index; throws rt::Error for an unknown name or a wrong
    // argument count.
    EnumValue create(std::string_view ctorName, std::span<const Dynamic> args = {}) const;
    EnumValue create(int index, std::span<const Dynamic> args = {}) const;

    // Constructor name of a value; "Type.Name" text ("PxSaveStatus.SUCCESS").
    static const std::string& nameOf(const EnumValueData& v);
    static std::string qualifiedText(const EnumValueData& v);

    // ---- building ----
    void addConstructor(std::string ctorName, int arity = 0);

private:
    std::string name_;
    std::string simpleName_;
    std::vector<Constructor> ctors_;
    std::unordered_map<std::string, int> index_;
};

}  // namespace rt

// rt::Object: base of every class reachable by name (reflection, saves, scripts).
#pragma once

#include <memory>
#include <string>

namespace rt {

class ClassInfo;

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;
    // The registered descriptor of the most derived registered class (see RT_CLASS).
    virtual const ClassInfo* classInfo() const;
    // Text form used by Dynamic::toString and traces; defaults to the class's full name.
    virtual std::string toString() const;
};

}  // namespace rt

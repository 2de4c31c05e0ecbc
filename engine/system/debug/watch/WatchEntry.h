#pragma once
// One line of the watch: a field of an object, a named value or a console expression, with the
// name it is shown under. Its text is read again on every refresh, so it follows the value.

#include "runtime/Dynamic.h"

#include <optional>
#include <string>

class WatchEntry {
public:
    enum class Kind { Field, Quick, Expression };

    static WatchEntry field(const rt::Dynamic& object, const std::string& fieldName,
                            const std::optional<std::string>& displayName);
    static WatchEntry quick(const std::string& name, const rt::Dynamic& value);
    static WatchEntry expression(const std::string& expression, const std::optional<std::string>& displayName);

    // The current value as text; a failing read or expression gives its error, not an exception.
    std::string valueText() const;
    // "name: value".
    std::string line() const { return displayName + ": " + valueText(); }

    Kind kind = Kind::Field;
    rt::Dynamic object;  // the watched object, or a quick entry's value
    std::string fieldName;  // the field, or the expression
    std::string displayName;
};

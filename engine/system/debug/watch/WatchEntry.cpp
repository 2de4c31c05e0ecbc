/*
 * Builds the three kinds of watch entry and reads their value on demand. The factories fill the
 * same few fields differently, and valueText uses the kind to tell how to read them.
 */
#include "engine/system/debug/watch/WatchEntry.h"

#include "engine/system/debug/console/ConsoleUtil.h"

#include <exception>

WatchEntry WatchEntry::field(const rt::Dynamic& object, const std::string& fieldName,
                             const std::optional<std::string>& displayName) {
    WatchEntry e;
    e.kind = Kind::Field;
    e.object = object;
    e.fieldName = fieldName;
    e.displayName = displayName.value_or(fieldName);
    return e;
}

// The value itself is stored as the object; the field name stays empty and is not read for this
// kind.
WatchEntry WatchEntry::quick(const std::string& name, const rt::Dynamic& value) {
    WatchEntry e;
    e.kind = Kind::Quick;
    e.object = value;
    e.displayName = name;
    return e;
}

WatchEntry WatchEntry::expression(const std::string& expression, const std::optional<std::string>& displayName) {
    WatchEntry e;
    e.kind = Kind::Expression;
    e.fieldName = expression;
    e.displayName = displayName.value_or(expression);
    return e;
}

std::string WatchEntry::valueText() const {
    try {
        switch (kind) {
        case Kind::Field: return object.field(fieldName).toString();
        case Kind::Quick: return object.toString();
        // The expression runs again at each read, so any side effect it has is repeated on every
        // refresh.
        case Kind::Expression: return ConsoleUtil::runCommand(fieldName).toString();
        }
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
    return {};
}

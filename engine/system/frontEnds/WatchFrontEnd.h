#pragma once
// PxG.watch: the values the debugger's watch window shows, each read again whenever the window
// refreshes. Entries are kept whether or not the debugger is open.

#include "engine/system/debug/watch/WatchEntry.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class WatchFrontEnd : public rt::Object {
    RT_CLASS(WatchFrontEnd)

public:
    WatchFrontEnd() = default;

    // A field of an object; a second add of the same object and field changes nothing.
    void add(const rt::Dynamic& object, const std::string& field, const std::optional<std::string>& displayName = std::nullopt);
    void remove(const rt::Dynamic& object, const std::string& field);
    // A named value; adding the name again replaces its value.
    void addQuick(const std::string& name, const rt::Dynamic& value);
    void removeQuick(const std::string& name);
    // A console expression, evaluated on every refresh.
    void addExpression(const std::string& expression, const std::optional<std::string>& displayName = std::nullopt);
    void removeExpression(const std::string& expression);
    // The pointer's screen position.
    void addMouse();
    void removeMouse();

    const std::vector<WatchEntry>& entries() const { return entries_; }

private:
    std::vector<WatchEntry> entries_;
};

using WatchFrontEndPtr = std::shared_ptr<WatchFrontEnd>;

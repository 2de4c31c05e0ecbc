#pragma once
// One adjustable setting shown as a row of an option page: label, description, the name of the
// setting it edits, its kind, default, range, step and display. The value itself lives only in the
// settings; the record reads and writes it by name every time.

#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class AttachedText;

class Option : public rt::Object {
    RT_CLASS(Option)

public:
    // The text that marks "no default given": the kind's own default is used then.
    static constexpr const char* NO_DEFAULT = "null variable value";

    Option(const std::string& name, const std::string& description = "", const std::string& variable = "",
           const std::string& type = "bool", const rt::Dynamic& defaultValue = rt::Dynamic(std::string(NO_DEFAULT)),
           const std::vector<std::string>& options = {});

    rt::Dynamic getValue() const;
    void setValue(const rt::Dynamic& value);
    void change();
    void setChild(const std::shared_ptr<AttachedText>& valueText) { child = valueText; }

    // The row's value text; null without one.
    rt::Dynamic get_text() const;
    void set_text(const rt::Dynamic& value);
    // The kind, normalised and stored back on every read.
    const std::string& get_type();

    std::shared_ptr<AttachedText> child;
    std::function<void()> onChange;
    std::string type = "bool";
    bool showBoyfriend = false;
    double scrollSpeed = 50;
    std::string variable;
    rt::Dynamic defaultValue;
    int32_t curOption = 0;
    std::vector<std::string> options;
    rt::Dynamic changeValue = rt::Dynamic(int32_t(1));
    rt::Dynamic minValue;
    rt::Dynamic maxValue;
    int32_t decimals = 1;
    std::string displayFormat = "%v";
    std::string description;
    std::string name = "Unknown";

protected:
    // Builds the record without touching the value: for a subclass whose store is reachable only
    // once its own constructor runs; that constructor calls settle() itself.
    struct Unsettled {};
    Option(Unsettled, const std::string& name, const std::string& description, const std::string& variable,
           const std::string& type, const rt::Dynamic& defaultValue, const std::vector<std::string>& options);

    // Where the value is read and written; the settings unless a subclass keeps it elsewhere.
    virtual rt::Dynamic readSetting() const;
    virtual void writeSetting(const rt::Dynamic& value);
    // The constructor's steps that touch the value; a subclass whose store is set up after the base
    // runs them again from its own constructor.
    void settle(const std::string& kindGiven);
};

using OptionPtr = std::shared_ptr<Option>;

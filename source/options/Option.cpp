/*
 * Ties one option row to a setting that is looked up by name through the class information of
 * ClientPrefs. Reads and writes go through the virtual readSetting() and writeSetting(), so a
 * subclass can keep its value elsewhere. Construction is split for the same reason: a virtual call
 * made in the base constructor reaches only the base version, so the steps that touch the value
 * sit in settle(), which a subclass can run later.
 */
#include "source/options/Option.h"

#include "runtime/Class.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/screens/AttachedText.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

RT_REGISTER_CLASS(Option)

namespace optionrecord {
// The casts to unsigned char are needed because isspace and tolower are undefined for negative
// char values. Text made only of spaces gives an empty string.
std::string trimLower(const std::string& s) {
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a]))) ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1]))) --b;
    std::string out = s.substr(a, b - a);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
}  // namespace optionrecord

Option::Option(const std::string& name_, const std::string& description_, const std::string& variable_,
               const std::string& type_, const rt::Dynamic& defaultValue_, const std::vector<std::string>& options_)
    : Option(Unsettled{}, name_, description_, variable_, type_, defaultValue_, options_) {
    settle(type_);
}

Option::Option(Unsettled, const std::string& name_, const std::string& description_, const std::string& variable_,
               const std::string& type_, const rt::Dynamic& defaultValue_, const std::vector<std::string>& options_)
    : type(type_), variable(variable_), defaultValue(defaultValue_), options(options_), description(description_),
      name(name_) {
    // A null default counts as not given, just like the marker text. A percent then starts at 1,
    // the top of its range, and a string at its first choice.
    if (defaultValue.isNull() || defaultValue.toString() == NO_DEFAULT) {
        if (type == "bool") defaultValue = false;
        else if (type == "int" || type == "float") defaultValue = int32_t(0);
        else if (type == "percent") defaultValue = int32_t(1);
        else if (type == "string") defaultValue = options.empty() ? std::string() : options.front();
        else defaultValue = rt::Dynamic();
    }
    // Percent values are held as fractions from 0 to 1, so the step, scroll speed and decimals are
    // scaled to that range.
    if (type_ == "percent") {
        displayFormat = "%v%";
        changeValue = 0.01;
        minValue = int32_t(0);
        maxValue = int32_t(1);
        scrollSpeed = 0.5;
        decimals = 2;
    }
}

// Writes the default only when the setting reads as null, so a value already there is kept.
void Option::settle(const std::string& kindGiven) {
    if (getValue().isNull() && !defaultValue.isNull()) setValue(defaultValue);
    if (kindGiven == "string") {
        const std::string current = getValue().toString();
        const auto it = std::find(options.begin(), options.end(), current);
        // A current value of "C" among "A", "B", "C" gives 2. A value not in the list gives 0, but
        // the setting itself is left unchanged.
        curOption = it == options.end() ? 0 : static_cast<int32_t>(it - options.begin());
    }
}

rt::Dynamic Option::readSetting() const { return ClientPrefs::staticClassInfo()->getStatic(variable); }

void Option::writeSetting(const rt::Dynamic& value) {
    const rt::ClassInfo* prefs = ClientPrefs::staticClassInfo();
    if (!prefs->findStatic(variable)) {
        RT_TRACE("The option \"" + name + "\" names no setting \"" + variable + "\"; nothing is written");
        return;
    }
    // The exception ends here with a trace, so callers of setValue() are not told that the write
    // failed.
    try {
        prefs->setStatic(variable, value);
    } catch (const std::exception& e) {
        RT_TRACE("The setting \"" + variable + "\" cannot take " + value.toString() + ": " + e.what());
    }
}

rt::Dynamic Option::getValue() const { return readSetting(); }
void Option::setValue(const rt::Dynamic& value) { writeSetting(value); }

// setValue() does not call this; whoever changes the value must do so for onChange to run. The
// check matters because calling an empty std::function throws.
void Option::change() {
    if (onChange) onChange();
}

rt::Dynamic Option::get_text() const { return child ? rt::Dynamic(child->text) : rt::Dynamic(); }

void Option::set_text(const rt::Dynamic& value) {
    if (!child) return;
    child->changeText(value.isNull() ? std::string() : value.toString());
}

// " Integer " becomes "int", and an unknown kind becomes "bool". Results map to themselves, so
// repeated calls are stable.
const std::string& Option::get_type() {
    const std::string k = optionrecord::trimLower(type);
    if (k == "fl") type = "float";
    else if (k == "integer") type = "int";
    else if (k == "str") type = "string";
    else if (k == "int" || k == "float" || k == "percent" || k == "string") type = k;
    else type = "bool";
    return type;
}

void Option::describe(rt::ClassBuilder<Option>& c) {
    c.name("options.Option").parent<rt::Object>();
    c.field("name", &Option::name);
    c.field("description", &Option::description);
    c.field("variable", &Option::variable);
    c.field("type", &Option::type);
    c.field("scrollSpeed", &Option::scrollSpeed);
    c.field("decimals", &Option::decimals);
    c.field("displayFormat", &Option::displayFormat);
    c.field("showBoyfriend", &Option::showBoyfriend);
    c.field("curOption", &Option::curOption);
    c.method("getValue", &Option::getValue);
    c.method("setValue", &Option::setValue);
    c.method("change", &Option::change);
}

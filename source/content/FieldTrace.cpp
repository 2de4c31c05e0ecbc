/*
 * Words and writes the trace lines about bad fields in data files, and offers checks that readers
 * call before using a value. The checks return true for a usable or null value; otherwise they
 * trace one line and return false, leaving the fallback to the caller. Lines about a wrong kind
 * are built from kindOf through wrongKindText, so the wording stays the same everywhere. No state
 * is kept between calls.
 */
#include "source/content/FieldTrace.h"

#include "runtime/Trace.h"

// The answers are worded to fit after "is" in wrongKindText. Records and objects share one answer.
std::string FieldTrace::kindOf(const rt::Dynamic& value) {
    if (value.isNumber()) return "a number";
    if (value.isString()) return "a string";
    if (value.isBool()) return "true or false";
    if (value.isArray()) return "an array";
    if (value.isRecord() || value.isObject()) return "an object";
    if (value.isNull()) return "null";
    return "a value of another kind";
}

std::string FieldTrace::wrongKindText(const std::string& field, const rt::Dynamic& value, const std::string& wanted) {
    return "\"" + field + "\" is " + kindOf(value) + ", not " + wanted;
}

// The outcome is only text: the caller must itself do what it announces, such as using the
// default.
void FieldTrace::wrongKind(const std::string& file, const std::string& field, const rt::Dynamic& value,
                           const std::string& wanted, const std::string& outcome) {
    RT_TRACE(file + ": " + wrongKindText(field, value, wanted) + "; " + outcome);
}

void FieldTrace::badValue(const std::string& file, const std::string& field, const std::string& problem,
                          const std::string& outcome) {
    RT_TRACE(file + ": \"" + field + "\" " + problem + "; " + outcome);
}

void FieldTrace::missingFile(const std::string& file, const std::string& field, const std::string& missing,
                             const std::string& outcome) {
    RT_TRACE(file + ": \"" + field + "\" names " + missing + ", which is not there; " + outcome);
}

// True does not promise a number: null passes too, so the caller has to handle it before
// converting. The same holds for the other checks below.
bool FieldTrace::number(const std::string& file, const std::string& field, const rt::Dynamic& value,
                        const std::string& outcome) {
    if (value.isNull() || value.isNumber()) return true;
    wrongKind(file, field, value, "a number", outcome);
    return false;
}

bool FieldTrace::text(const std::string& file, const std::string& field, const rt::Dynamic& value,
                      const std::string& outcome) {
    if (value.isNull() || value.isString()) return true;
    wrongKind(file, field, value, "a string", outcome);
    return false;
}

bool FieldTrace::flag(const std::string& file, const std::string& field, const rt::Dynamic& value,
                      const std::string& outcome) {
    // Numbers pass beside booleans, yet the message for anything else names only "true or false".
    if (value.isNull() || value.isBool() || value.isNumber()) return true;
    wrongKind(file, field, value, "true or false", outcome);
    return false;
}

bool FieldTrace::array(const std::string& file, const std::string& field, const rt::Dynamic& value,
                       const std::string& outcome) {
    if (value.isNull() || (value.isArray() && value.asArray())) return true;
    wrongKind(file, field, value, "an array", outcome);
    return false;
}

// Entries past the count are not looked at: with a count of 2, [1, 2, "x"] passes, [1] is reported
// as having 1 entries, and [1, "x"] is reported at index 1.
bool FieldTrace::numbers(const std::string& file, const std::string& field, const rt::Dynamic& value, std::size_t count,
                         const std::string& outcome) {
    if (value.isNull()) return true;
    const std::string wanted = "an array of " + std::to_string(count) + " numbers";
    if (!value.isArray() || !value.asArray()) {
        wrongKind(file, field, value, wanted, outcome);
        return false;
    }
    const rt::ArrayData& entries = *value.asArray();
    // The length has to be settled before the loop, which indexes up to count.
    if (entries.size() < count) {
        badValue(file, field, "has " + std::to_string(entries.size()) + " entries, not " + wanted, outcome);
        return false;
    }
    for (std::size_t i = 0; i < count; ++i)
        if (!entries[i].isNumber()) {
            // The line names the entry, as in "offset[1]", and checking stops there, so a field
            // gets at most one line.
            wrongKind(file, entryField(field, i), entries[i], "a number", outcome);
            return false;
        }
    return true;
}

std::string FieldTrace::entryField(const std::string& array, std::size_t index, const std::string& field) {
    std::string out = array + "[" + std::to_string(index) + "]";
    // Without a field name the result ends at the bracket, which is the form numbers uses.
    if (!field.empty()) out += "." + field;
    return out;
}

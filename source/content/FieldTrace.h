#pragma once
// The lines a mod's data file gets when one of its fields is of the wrong kind, holds a value
// the game cannot use, or names a file that is not there. One wording for every reader:
//   mods/x/characters/a.json: "scale" is a string, not a number; using 1
// A missing key (or null) is no mistake here: each reader has its own default for it.

#include "runtime/Dynamic.h"

#include <cstddef>
#include <string>

class FieldTrace {
public:
    FieldTrace() = delete;

    // "a string", "a number", "true or false", "an array", "an object", "null".
    static std::string kindOf(const rt::Dynamic& value);
    // "\"field\" is a string, not a number" (no file, no outcome): for readers that give up on
    // the whole file and say so themselves.
    static std::string wrongKindText(const std::string& field, const rt::Dynamic& value, const std::string& wanted);

    // "<file>: \"field\" is <kind>, not <wanted>; <outcome>" (outcome: "using 1", "it is left out").
    static void wrongKind(const std::string& file, const std::string& field, const rt::Dynamic& value,
                          const std::string& wanted, const std::string& outcome);
    // "<file>: \"field\" <problem>; <outcome>", for a value of the right kind that cannot be used.
    static void badValue(const std::string& file, const std::string& field, const std::string& problem,
                         const std::string& outcome);
    // "<file>: \"field\" names <missing>, which is not there; <outcome>".
    static void missingFile(const std::string& file, const std::string& field, const std::string& missing,
                            const std::string& outcome);

    // Checks that trace through wrongKind and say whether the value is usable; null passes
    // (as "not given") and gives false from the kind tests below only when asked to.
    static bool number(const std::string& file, const std::string& field, const rt::Dynamic& value, const std::string& outcome);
    static bool text(const std::string& file, const std::string& field, const rt::Dynamic& value, const std::string& outcome);
    // A flag as the files write it: true/false, or a number (non-zero integer part is true).
    static bool flag(const std::string& file, const std::string& field, const rt::Dynamic& value, const std::string& outcome);
    static bool array(const std::string& file, const std::string& field, const rt::Dynamic& value, const std::string& outcome);
    // An array of at least `count` entries whose first `count` are numbers: "an array of 2 numbers".
    static bool numbers(const std::string& file, const std::string& field, const rt::Dynamic& value, std::size_t count,
                        const std::string& outcome);

    // "animations[2].fps": the name of a field inside an entry of an array.
    static std::string entryField(const std::string& array, std::size_t index, const std::string& field = "");
};

#pragma once
// The error of the console's parser and interpreter: a message fit for the console's output.

#include <stdexcept>
#include <string>

class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;

    // Reading or writing a field of null.
    static ScriptError invalidAccess(const std::string& field) { return ScriptError("Invalid access to field " + field); }
};

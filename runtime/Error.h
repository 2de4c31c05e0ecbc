// rt::Error: the system's exception; carries the thrown value and its text.
#pragma once

#include <exception>
#include <string>

#include "runtime/Dynamic.h"

namespace rt {

class Error : public std::exception {
public:
    explicit Error(std::string message);
    explicit Error(const char* message) : Error(std::string(message)) {}
    // Throws any value; the text is the value's text form.
    explicit Error(Dynamic value);

    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& message() const noexcept { return text_; }
    const Dynamic& value() const noexcept { return value_; }

private:
    Dynamic value_;
    std::string text_;
};

}  // namespace rt

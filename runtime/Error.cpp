/*
 * Sets value_ before text_, which may be read from it.
 */
#include "runtime/Error.h"

namespace rt {

Error::Error(std::string message) : value_(message), text_(std::move(message)) {}

Error::Error(Dynamic value) : value_(std::move(value)), text_(value_.toString()) {}

}  // namespace rt

#pragma once
// Translation of SDL key symbols into the platform's key codes, typed character codes and key
// locations. Arguments are the raw SDL values (SDL_Keycode, SDL_Keymod bits) so this header
// stays free of SDL.

#include "platform/events/KeyboardEvent.h"

#include <cstdint>

namespace platform::keys {

// 0 for keys the platform has no code for.
int keyCodeFromSDL(std::int32_t sdlKeycode);
// The character a US keyboard types for the key with the given modifiers; 0 when none. Letters
// always give a non-zero code, also with Control or Alt held (Control+V still types "v").
int charCodeFromSDL(std::int32_t sdlKeycode, std::uint16_t sdlMod);
KeyLocation keyLocationFromSDL(std::int32_t sdlKeycode);

} // namespace platform::keys

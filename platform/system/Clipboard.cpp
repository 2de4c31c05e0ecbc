/*
 * Decides anew on each call between SDL's clipboard and a text held in the process behind one
 * mutex. The two stores are not synchronised when the choice changes.
 */
#include "platform/system/Clipboard.h"

#include <SDL.h>

#include <mutex>

namespace platform {

namespace {

struct Local {
    std::mutex m;
    std::optional<std::string> text;
    bool processOnly = false;
};

Local& local() {
    static Local l;
    return l;
}

// The lock ends with this call, so callers can take the same mutex afterwards; it is not
// recursive, and calling this with it held would deadlock.
bool useSystem() {
    std::lock_guard lock(local().m);
    return !local().processOnly && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

}  // namespace

std::optional<std::string> Clipboard::getText() {
    if (useSystem()) {
        if (!SDL_HasClipboardText()) return std::nullopt;
        char* raw = SDL_GetClipboardText();
        if (!raw) return std::nullopt;
        std::string text(raw);
        SDL_free(raw);
        if (text.empty()) return std::nullopt;
        return text;
    }
    std::lock_guard lock(local().m);
    if (local().text && local().text->empty()) return std::nullopt;
    return local().text;
}

void Clipboard::setText(const std::string& text) {
    if (useSystem() && SDL_SetClipboardText(text.c_str()) == 0) return;
    std::lock_guard lock(local().m);
    local().text = text;
}

void Clipboard::setProcessOnly(bool processOnly) {
    std::lock_guard lock(local().m);
    local().processOnly = processOnly;
}

}  // namespace platform

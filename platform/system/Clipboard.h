#pragma once
// The system clipboard's text. Without a video subsystem (headless runs) it is a value kept in
// this process, so copy and paste still pair up.

#include <optional>
#include <string>

namespace platform {

class Clipboard {
public:
    // The clipboard text, or none when it holds no text (an empty text counts as none).
    static std::optional<std::string> getText();
    static void setText(const std::string& text);
    // Test hook: true keeps every call in the process even when a video subsystem runs.
    static void setProcessOnly(bool processOnly);
};

}  // namespace platform

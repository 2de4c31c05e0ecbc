#pragma once
// The debugger's watch window: one line per entry of the watch front end, refreshed on every
// update so each line follows its value.

#include "engine/system/debug/Window.h"

#include <memory>
#include <string>
#include <vector>

namespace platform { class TextField; }

class Watch : public Window {
public:
    explicit Watch(const std::string& title, const std::shared_ptr<platform::BitmapData>& icon = nullptr,
                   double width = 0, double height = 0, bool resizable = true,
                   std::optional<platform::Rectangle> bounds = std::nullopt, bool closable = false,
                   bool alwaysOnTop = true)
        : Window(title, icon, width, height, resizable, bounds, closable, alwaysOnTop) {}

    // Reads the entries of PxG.watch again.
    void update() override;
    void destroy() override;

    // The lines as shown, one per entry.
    std::vector<std::string> lines() const;

private:
    std::vector<std::shared_ptr<platform::TextField>> lines_;
};

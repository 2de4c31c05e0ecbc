#pragma once
// A toolkit widget: a sprite with a settable size, a name within its layout, and the flag that
// lets its events reach the layout container.

#include <optional>
#include <string>

class IPxUIWidget {
public:
    virtual ~IPxUIWidget() = default;
    virtual double get_width() const = 0;
    virtual double set_width(double value) = 0;
    virtual double get_height() const = 0;
    virtual double set_height(double value) = 0;
    virtual std::optional<std::string> get_name() const = 0;
    virtual bool get_broadcastToPxUI() const = 0;
};

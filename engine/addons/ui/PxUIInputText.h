/*
 * Joins the input text to the widget, resize and params interfaces by forwarding their accessors
 * to the base field, so a caller holding any of these interfaces reads and writes the same state.
 * Edits enter through onChange, which raises the events named here unless broadcasting is off.
 */
#pragma once
// The toolkit's text field: an input text with a widget name that reports its edits to the
// screen as widget events.

#include "engine/addons/ui/PxInputText.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"
#include "engine/addons/ui/interfaces/IResizable.h"

#include <optional>
#include <string>

class PxUIInputText : public PxInputText, public IPxUIWidget, public IResizable, public IHasParams {
    RT_CLASS(PxUIInputText)

public:
    // Sent after the delete or input event of the same edit; Enter does not send it.
    static constexpr const char* CHANGE_EVENT = "change_input_text";
    static constexpr const char* ENTER_EVENT = "enter_input_text";
    static constexpr const char* DELETE_EVENT = "delete_input_text";
    static constexpr const char* INPUT_EVENT = "input_input_text";

    using PxInputText::PxInputText;

    void resize(double width, double height) override;
    void onChange(const std::string& action) override;

    // The size lives in the base class; these overrides keep no copy that could drift from it.
    double get_width() const override { return PxInputText::get_width(); }
    double set_width(double value) override { return PxInputText::set_width(value); }
    double get_height() const override { return PxInputText::get_height(); }
    double set_height(double value) override { return PxInputText::set_height(value); }
    std::optional<std::string> get_name() const override { return name; }
    bool get_broadcastToPxUI() const override { return broadcastToPxUI; }
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array list) override { return PxInputText::set_params(std::move(list)); }

    std::optional<std::string> name;
    // When false, onChange stops after the base handling and sends no event.
    bool broadcastToPxUI = true;
};

using PxUIInputTextPtr = std::shared_ptr<PxUIInputText>;

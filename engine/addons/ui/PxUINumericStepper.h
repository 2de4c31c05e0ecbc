#pragma once
// A number with a text field and plus and minus buttons: the buttons step it, typing sets it at
// every keystroke, it is kept within its limits, and each change by the user is reported to the
// screen. Text that is not yet a number (a lone sign, a letter) is left as typed and changes
// nothing, so the value is never not-a-number.

#include "engine/addons/ui/PxUIGroup.h"
#include "engine/addons/ui/PxUITypedButton.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IPxUIClickable.h"
#include "engine/text/PxText.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

using PxUISpriteLabelButton = PxUITypedButton<PxSprite>;

class PxUINumericStepper : public PxUIGroup, public IHasParams, public IPxUIClickable {
    RT_CLASS(PxUINumericStepper)

public:
    static constexpr int32_t STACK_VERTICAL = 0;
    static constexpr int32_t STACK_HORIZONTAL = 1;
    static constexpr const char* CLICK_EVENT = "click_numeric_stepper";
    static constexpr const char* EDIT_EVENT = "edit_numeric_stepper";
    static constexpr const char* CHANGE_EVENT = "change_numeric_stepper";

    explicit PxUINumericStepper(double x = 0, double y = 0, double stepSize = 1, double defaultValue = 0,
                                double min = -999, double max = 999, int32_t decimals = 0,
                                int32_t stack = STACK_HORIZONTAL, std::shared_ptr<PxText> textField = nullptr,
                                std::shared_ptr<PxUITypedButtonBase> plus = nullptr,
                                std::shared_ptr<PxUITypedButtonBase> minus = nullptr, bool isPercent = false);
    // Connects the field and the buttons to this stepper; run once after construction.
    static std::shared_ptr<PxUINumericStepper> make(double x = 0, double y = 0, double stepSize = 1,
                                                    double defaultValue = 0, double min = -999, double max = 999,
                                                    int32_t decimals = 0, int32_t stack = STACK_HORIZONTAL);
    void build();

    double set_value(double n);
    double get_value() const { return value; }
    double set_min(double n);
    double set_max(double n);
    int32_t set_decimals(int32_t count);
    bool set_isPercent(bool flag);
    int32_t set_stack(int32_t layout);
    bool get_skipButtonUpdate() const override { return skipButtonUpdate; }
    bool set_skipButtonUpdate(bool flag) override;
    int32_t set_color(int32_t color) override;
    rt::Array get_params() const override { return params; }
    rt::Array set_params(rt::Array list) override { return params = std::move(list); }

    // The number rounded to d decimals, halves up, in the shortest plain form.
    static std::string decimalize(double n, int32_t d);
    // The number the text begins with; none when it does not begin with one.
    static std::optional<double> leadingNumber(const std::string& text);

    void _onPlus();
    void _onMinus();
    void _onInputTextEvent(const std::string& text, const std::string& action);
    void _doCallback(const char* event);

    std::shared_ptr<PxUITypedButtonBase> button_plus;
    std::shared_ptr<PxUITypedButtonBase> button_minus;
    std::shared_ptr<PxText> text_field;
    double stepSize = 0;
    int32_t decimals = 0;
    double min = 0;
    double max = 10;
    double value = 0;
    int32_t stack = STACK_HORIZONTAL;
    bool isPercent = false;
    rt::Array params;
    bool skipButtonUpdate = false;

private:
    double _initialValue;
    int32_t _initialStack;
    bool _built = false;
};

using PxUINumericStepperPtr = std::shared_ptr<PxUINumericStepper>;

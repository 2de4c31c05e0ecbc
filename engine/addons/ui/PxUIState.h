#pragma once
// The toolkit's screen state and the base of every game screen: a transitionable state with a
// root layout container (a member), a tooltip manager, an optional widget cursor, the event
// sinks widgets report to, text lookup through a localisation provider or a fallback, and a
// deferred rebuild of the root container after a window resize.

#include "engine/addons/transition/PxTransitionableState.h"
#include "engine/addons/ui/interfaces/IPxUIState.h"
#include "runtime/Xml.h"

#include <memory>
#include <optional>
#include <string>

class PxSubState;
class PxUI;
class PxUITooltip;

class PxUIState : public PxTransitionableState, public IPxUIState {
    RT_CLASS(PxUIState)

public:
    explicit PxUIState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    void openSubState(const PxSubStatePtr& subState) override;
    void closeSubState() override;
    void onResize(int32_t width, int32_t height) override;

    void cleanup();
    void _cleanupUIVars();
    void setUIVariable(const std::string& key, const std::string& value);
    void resizeScreen(double, double) {}
    virtual void onShowTooltip(const std::shared_ptr<PxUITooltip>&) {}
    void forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) override;
    void onCursorEvent(const std::string& code, const std::shared_ptr<IPxUIWidget>& target);
    void getEvent(const std::string&, const rt::Dynamic&, const rt::Dynamic&, const rt::Array& = nullptr) override {}
    rt::Dynamic getRequest(const std::string&, const rt::Dynamic&, const rt::Dynamic&,
                           const rt::Array& = nullptr) override {
        return {};
    }
    // With neither provider nor fallback the flag itself.
    std::string getText(const std::string& flag, const std::optional<std::string>& context = std::nullopt,
                        std::optional<bool> safe = std::nullopt);
    std::shared_ptr<PxUICursor> createCursor();
    std::shared_ptr<PxUI> createUI(const rt::Xml& data = {}, std::weak_ptr<IEventGetter> ptr = {},
                                   std::weak_ptr<PxUI> superIndex = {}, std::shared_ptr<IFireTongue> tongue = nullptr,
                                   std::optional<std::string> liveFilePath = std::nullopt);
    void loadUIFromData(const rt::Xml& data);
    void reloadUI();

    std::shared_ptr<PxUITooltipManager> get_tooltips() const override { return tooltips; }
    std::shared_ptr<PxUICursor> get_cursor() const override { return cursor; }
    std::shared_ptr<IFireTongue> get_tongue() const override { return _tongue; }

    inline static std::shared_ptr<IFireTongue> static_tongue;

    bool destroyed = false;
    std::shared_ptr<PxUICursor> cursor;
    bool hideCursorOnSubstate = false;
    bool _cursorHidden = false;
    std::shared_ptr<PxUITooltipManager> tooltips;
    std::string _xml_id;
    bool _makeCursor = false;
    // Layout variables set while there is no root container (texts by name).
    rt::Record _ui_vars;
    std::shared_ptr<PxUI> _ui;
    std::shared_ptr<IFireTongue> _tongue;
    bool reload_ui_on_resize = false;
    bool _reload = false;
    int32_t _reload_countdown = 0;
    // (flag, context, safe) -> text, used when there is no provider.
    rt::Function getTextFallback;

protected:
    std::weak_ptr<IEventGetter> asEventGetter();
};
using PxUIStatePtr = std::shared_ptr<PxUIState>;


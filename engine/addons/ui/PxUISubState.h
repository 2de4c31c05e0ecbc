/*
 * Declares a substate that is set up through its public fields before create reads them: the
 * layout id, the cursor flag and the text fallback. Calls that need the root container do nothing
 * until create has made it, and again after destroy has dropped it. Subclasses receive widget
 * events by overriding the empty getEvent.
 */
#pragma once
// The substate counterpart of the UI state: a root layout container, a tooltip manager, an
// optional widget cursor and the event sinks, shown over a state. It rebuilds after a resize
// five updates later, and takes the rebuild flag from a UI state parent.

#include "engine/PxSubState.h"
#include "engine/addons/ui/interfaces/IPxUIState.h"
#include "runtime/Function.h"
#include "runtime/Xml.h"

#include <memory>
#include <optional>
#include <string>

class PxUI;
class PxUITooltip;

class PxUISubState : public PxSubState, public IPxUIState {
    RT_CLASS(PxUISubState)

public:
    explicit PxUISubState(uint32_t bgColor = 0);

    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    void onResize(int32_t width, int32_t height) override;

    void forceScrollFactor(double x, double y);
    void forceFocus(bool b, const std::shared_ptr<IPxUIWidget>& thing) override;
    // Entry point for the widget cursor; it forwards to getEvent, so overriding that one is enough
    // to see cursor events too.
    void onCursorEvent(const std::string& code, const std::shared_ptr<IPxUIWidget>& target);
    virtual void onShowTooltip(const std::shared_ptr<PxUITooltip>&) {}
    void getEvent(const std::string&, const rt::Dynamic&, const rt::Dynamic&, const rt::Array& = nullptr) override {}
    // Answers each request with a null value unless a subclass overrides it.
    rt::Dynamic getRequest(const std::string&, const rt::Dynamic&, const rt::Dynamic&,
                           const rt::Array& = nullptr) override {
        return {};
    }
    std::string getText(const std::string& flag, const std::optional<std::string>& context = std::nullopt,
                        std::optional<bool> safe = std::nullopt);
    void cleanup();
    std::shared_ptr<PxUICursor> createCursor();
    std::shared_ptr<PxUI> createUI(const rt::Xml& data = {}, std::weak_ptr<IEventGetter> ptr = {},
                                   std::weak_ptr<PxUI> superIndex = {}, std::shared_ptr<IFireTongue> tongue = nullptr,
                                   std::optional<std::string> liveFilePath = std::nullopt);
    void reloadUI();

    std::shared_ptr<PxUITooltipManager> get_tooltips() const override { return tooltips; }
    std::shared_ptr<PxUICursor> get_cursor() const override { return cursor; }
    std::shared_ptr<IFireTongue> get_tongue() const override { return _tongue; }

    bool destroyed = false;
    // Stays null unless _makeCursor was true when create ran.
    std::shared_ptr<PxUICursor> cursor;
    bool _makeCursor = false;
    std::shared_ptr<PxUITooltipManager> tooltips;
    std::string _xml_id;
    std::shared_ptr<PxUI> _ui;
    std::shared_ptr<IFireTongue> _tongue;
    // create replaces this with the parent's value if the parent is a UI state.
    bool reload_ui_on_resize = false;
    bool _reload = false;
    // Updates left before the rebuild; it counts only while _reload is true.
    int32_t _reload_countdown = 0;
    // Consulted only while _tongue is null. It must be set before create, which copies it to the
    // container.
    rt::Function getTextFallback;

private:
    std::weak_ptr<IEventGetter> asEventGetter();
};

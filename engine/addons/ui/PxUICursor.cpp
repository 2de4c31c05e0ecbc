#include "engine/addons/ui/PxUICursor.h"

#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/interfaces/IPxUIWidget.h"

PxUICursor::PxUICursor(rt::Function cb) : PxSprite(0, 0), callback(std::move(cb)) {}

void PxUICursor::addWidgetsFromUI(const std::shared_ptr<PxUI>& ui) {
    if (!ui) return;
    ui->forEach([this](const PxSpritePtr& m) {
        if (dynamic_cast<IPxUIWidget*>(m.get())) _widgets.push_back(m);
    });
}

int32_t PxUICursor::findVisibleLocation(int32_t index) {
    const int32_t n = static_cast<int32_t>(_widgets.size());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t at = ((index + i) % n + n) % n;
        PxSpritePtr w = _widgets[size_t(at)].lock();
        if (!w || !w->visible) continue;
        location = at;
        set_x(w->x);
        set_y(w->y);
        return at;
    }
    location = -1;
    return -1;
}

void PxUICursor::destroy() {
    callback = rt::Function();
    _widgets.clear();
    PxSprite::destroy();
}

RT_REGISTER_CLASS(PxUICursor)

void PxUICursor::describe(rt::ClassBuilder<PxUICursor>& c) {
    c.name("engine.addons.ui.PxUICursor").parent<PxSprite>();
    c.constructor<rt::Function>({"callback"}, {rt::Dynamic()});
    c.field("callback", &PxUICursor::callback);
    c.field("location", &PxUICursor::location);
    c.method("addWidgetsFromUI", &PxUICursor::addWidgetsFromUI);
    c.method("findVisibleLocation", &PxUICursor::findVisibleLocation);
    c.method("destroy", &PxUICursor::destroy);
}

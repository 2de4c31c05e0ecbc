#include "engine/addons/ui/PxUI.h"

#include "engine/PxG.h"
#include "engine/addons/ui/interfaces/IEventGetter.h"
#include "engine/addons/ui/interfaces/IFireTongue.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"

PxUI::PxUI(rt::Xml, std::weak_ptr<IEventGetter> ptr, std::weak_ptr<PxUI> superIndex, std::shared_ptr<IFireTongue> tongue,
           std::string livePath, rt::Record vars)
    : PxUIGroup(0, 0),
      liveFilePath(std::move(livePath)),
      _ptr(std::move(ptr)),
      _superIndex(std::move(superIndex)),
      _tongue(std::move(tongue)),
      _variable_index(rt::makeRecord()) {
    if (vars)
        for (const std::string& key : vars->keys()) _variable_index->set(key, vars->get(key));
}

void PxUI::load(const rt::Xml&) {
    _focus = nullptr;
    loaded = true;
    if (auto getter = _ptr.lock()) getter->getEvent("finish_load", rt::Dynamic(shared_from_this()), rt::Dynamic());
}

void PxUI::setVariable(const std::string& key, const std::string& value) { _variable_index->set(key, value); }

std::string PxUI::getVariable(const std::string& key) const {
    const rt::Dynamic v = _variable_index ? _variable_index->get(key) : rt::Dynamic();
    return v.isNull() ? "" : v.toString();
}

void PxUI::cleanup() {
    BitmapFrontEnd& cache = PxG::bitmap();
    for (const std::string& key : _assetKeys) cache.removeByKey(key);
    for (const std::string& key : _scaledAssetKeys) cache.removeByKey(key);
    _assetKeys.clear();
    _scaledAssetKeys.clear();
}

std::shared_ptr<IPxUIWidget> PxUI::set_focus(std::shared_ptr<IPxUIWidget> widget) {
    _focus = std::move(widget);
    return _focus;
}

void PxUI::destroy() {
    _focus = nullptr;
    _tongue = nullptr;
    getTextFallback = rt::Function();
    PxUIGroup::destroy();
}

RT_REGISTER_CLASS(PxUI)

void PxUI::describe(rt::ClassBuilder<PxUI>& c) {
    c.name("engine.addons.ui.PxUI").parent<PxUIGroup>();
    c.factory({"data", "ptr", "superIndex", "tongue", "liveFilePath", "vars"}, [](std::span<const rt::Dynamic> a) {
        rt::Record vars = a.size() > 5 && a[5].isRecord() ? a[5].asRecord() : nullptr;
        std::string path = a.size() > 4 && a[4].isString() ? a[4].asString() : "";
        return std::make_shared<PxUI>(rt::Xml(), std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>(), nullptr, path,
                                      vars);
    });
    c.field("getTextFallback", &PxUI::getTextFallback);
    c.field("liveFilePath", &PxUI::liveFilePath);
    c.field("loaded", &PxUI::loaded);
    c.method("setVariable", &PxUI::setVariable);
    c.method("getVariable", &PxUI::getVariable);
    c.method("cleanup", &PxUI::cleanup);
    c.method("destroy", &PxUI::destroy);
}

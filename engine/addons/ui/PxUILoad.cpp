// The layout container's document reader: indexes, the screen region, injects and includes,
// definitions, defaults, variables, modes and groups, one widget per element through the
// dispatch by tag, then the post-load pass (sizes, positions, order, modes, failure checks).
#include "engine/addons/ui/PxUI.h"

#include "engine/PxG.h"
#include "engine/addons/ui/PxUIRegion.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/addons/ui/U.h"
#include "engine/addons/ui/interfaces/IFireTongue.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/ILabeled.h"
#include "engine/addons/ui/interfaces/IResizable.h"
#include "runtime/Error.h"

#include <algorithm>
#include <cmath>

namespace pxui_load {

// Bounds on what one document may ask for: nesting of conditional blocks and layouts, and the
// number of files spliced in (a file that injects itself would otherwise never end).
constexpr int32_t kMaxDepth = 32;
constexpr int32_t kMaxInjects = 64;
// Counts nested layouts across all containers. Each nested layout is a new PxUI, so a member
// counter would start again at 0 on every level.
int32_t layoutDepth = 0;

// Used to pick the loader, so tags match in any case. The unsigned char parameter matters: tolower
// is undefined for negative values.
std::string lowerName(const rt::Xml& e) {
    std::string n = e.name();
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
    return n;
}

// Gives an empty element, which tests as false, when no direct child has the name.
rt::Xml firstNamed(const rt::Xml& e, const char* name) {
    for (const rt::Xml& c : e.elementsNamed(name)) return c;
    return {};
}

// Layout ids name files under the layout folder; one that climbs out of it is refused.
bool safeId(const std::string& id) {
    if (id.empty()) return false;
    // The prefix is taken off first, so that "raw:/a" and "raw:../a" are judged by the path behind
    // it.
    std::string rest = id;
    if (rest.rfind("raw:", 0) == 0 || rest.rfind("RAW:", 0) == 0) rest = rest.substr(4);
    if (rest.empty() || rest[0] == '/' || rest.find('\\') != std::string::npos) return false;
    size_t start = 0;
    while (start <= rest.size()) {
        const size_t slash = rest.find('/', start);
        // Only a whole path segment counts: "a/../b" is refused, while "a..b/c" passes.
        if (rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start) == "..") return false;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return true;
}

// Throws on a refused id. Both callers run it inside guarded and check for an empty result
// themselves.
rt::Xml readLayoutFile(const std::string& id) {
    if (!safeId(id)) throw rt::Error("refused layout id \"" + id + "\"");
    return U::xml(id, std::string("xml"), false);
}

}  // namespace pxui_load

using namespace pxui_load;

// The order matters. Injects come first because they change the document's children, then
// includes, definitions, defaults, variables, modes and groups, since widget loading looks these
// up. Widgets follow, and the post-load pass runs once all of them exist.
void PxUI::load(const rt::Xml& data) {
    _group_index.clear();
    _asset_index.clear();
    _tag_index.clear();
    _definition_index.clear();
    _mode_index.clear();
    _mode_order.clear();
    // Unlike the other indexes, variables are not cleared, so values set before a load remain
    // until the document sets them again.
    if (!_variable_index) _variable_index.emplace();
    _indexed = true;
    focus = nullptr;
    loaded = true;
    // An empty document still counts as loaded and reports that it has finished.
    if (!data) {
        _onFinishLoad();
        return;
    }
    // Only a container without a living parent index makes the "screen" region, which covers the
    // whole game size unless overridden.
    if (!_superIndexUI.lock()) {
        auto screen = std::make_shared<PxUIRegion>(0, 0, PxG::width, PxG::height);
        screen->name = "screen";
        addAsset(screen, "screen");
        if (rt::Xml so = firstNamed(data, "screen_override"); so && _loadTest(so)) {
            guarded(so, "screen override", [&] {
                _loadPosition(so, screen);
                // Width and height are held between 1 and 65536, so an override of 0 becomes 1.
                screen->set_width(std::clamp(_loadWidth(so, PxG::width), 1.0, 65536.0));
                screen->set_height(std::clamp(_loadHeight(so, PxG::height), 1.0, 65536.0));
            });
        }
    }
    _data = data;
    readInjects(data);
    readIncludes(data);
    guarded(data, "point size", [&] { _loadPointSize(data); });
    for (const rt::Xml& def : data.elementsNamed("definition")) {
        guarded(def, "definition", [&] {
            if (!_loadTest(def)) return;
            const std::string key = U::xml_name(def);
            // These prefixes mark keys written for defaults and included definitions; a plain
            // definition may not take one over.
            if (key.find("default:") != std::string::npos || key.find("include:") != std::string::npos) return;
            _definition_index[key] = U::unparentXML(def);
        });
    }
    for (const rt::Xml& def : data.elementsNamed("default")) {
        guarded(def, "default", [&] {
            // The key is the prefix plus the tag it applies to: a default named "button" is stored
            // as "default:button" and merged into every button element by _loadThingGetInfo.
            if (_loadTest(def)) _definition_index["default:" + U::xml_name(def)] = U::unparentXML(def);
        });
    }
    for (const rt::Xml& var : data.elementsNamed("variable")) {
        guarded(var, "variable", [&] {
            if (!_loadTest(var)) return;
            const std::string key = U::xml_name(var);
            if (!key.empty()) setVariable(key, U::xml_str(var, "value"));
        });
    }
    for (const rt::Xml& mode : data.elementsNamed("mode")) {
        guarded(mode, "mode", [&] {
            if (!_loadTest(mode)) return;
            const std::string key = mode.get("name").value_or(mode.get("id").value_or(""));
            // Conditional changes are worked out now and stored with the mode, so they reflect the
            // locale and window size at load time.
            rt::Xml stored = U::unparentXML(applyNodeConditionals(mode));
            U::unparentXML(mode);
            // A repeated mode name replaces the content but keeps its first place in the order,
            // which decides between several default modes.
            if (!_mode_index.count(key)) _mode_order.push_back(key);
            _mode_index[key] = stored;
        });
    }
    for (const rt::Xml& g : data.elementsNamed("group")) {
        guarded(g, "group", [&] {
            if (!_loadTest(g)) return;
            const std::string key = U::xml_name(g);
            const std::string custom = U::xml_str(g, "custom");
            PxUIGroupPtr group;
            if (!custom.empty()) {
                // The event getter may supply its own group object; without an object in the
                // answer, a plain group is made.
                rt::Dynamic answer = getRequest("ui_get_group:", rt::Dynamic(shared_from_this()), custom);
                if (answer.isObject()) group = answer.asObject<PxUIGroup>();
            }
            if (!group) group = std::make_shared<PxUIGroup>(0, 0);
            group->name = key;
            // All groups exist before the first widget loads, so a widget can name a group that
            // stands later in the document.
            _group_index[key] = group;
            add(group);
        });
    }
    for (const rt::Xml& child : data.elements()) _loadSub(child, 0);
    _postLoad(data);
}

// Replaces each inject among the root's direct children with the elements of its file. The search
// starts over after every splice, so injects brought in by a file are handled too. The root is
// changed in place, and load reads the same document afterwards.
void PxUI::readInjects(const rt::Xml& document) {
    rt::Xml root = document;
    int32_t spliced = 0;
    while (true) {
        rt::Xml inject = firstNamed(root, "inject");
        if (!inject) break;
        const std::string id = U::xml_name(inject);
        rt::Xml file;
        if (spliced >= kMaxInjects) {
            rt::trace("PxUI", 0, _traceName() + ": more than " + std::to_string(kMaxInjects) +
                                     " injected files; the rest are left out");
        } else {
            guarded(inject, "inject", [&] {
                file = readLayoutFile(id);
                if (!file) throw rt::Error("layout \"" + id + "\" could not be read");
            });
        }
        if (!file) {
            // Nothing to put in its place: it goes, so the loop moves on to the next one.
            root.removeChild(inject);
            // Past the limit the remaining injects are removed in one go, so the message appears
            // once.
            if (spliced >= kMaxInjects)
                while (rt::Xml rest = firstNamed(root, "inject")) root.removeChild(rest);
            continue;
        }
        ++spliced;
        size_t position = 0;
        // Counts every kind of child, not just elements, because insertChild takes its position
        // among all of them.
        for (const rt::Xml& c : root.children()) {
            if (c == inject) break;
            ++position;
        }
        // If the inject cannot be removed, the search would find the same one forever, so the loop
        // ends.
        if (!root.removeChild(inject)) break;
        // Clones are inserted, as the originals belong to the file's own tree. With children a,
        // inject, b and a file holding x and y, they land at 1 and 2, giving a, x, y, b.
        for (const rt::Xml& e : file.elements()) root.insertChild(e.clone(), position++);
    }
}

// Takes only definitions, point size and defaults from a file; its widgets are ignored.
void PxUI::readIncludes(const rt::Xml& root) {
    for (const rt::Xml& inc : root.elementsNamed("include")) {
        guarded(inc, "include", [&] {
            const std::string id = U::xml_name(inc);
            rt::Xml file = readLayoutFile(id);
            if (!file) throw rt::Error("layout \"" + id + "\" could not be read");
            // The prefix keeps an included definition from overwriting one of the same name in the
            // document.
            for (const rt::Xml& def : file.elementsNamed("definition"))
                _definition_index["include:" + U::xml_name(def)] = U::unparentXML(def);
            _loadPointSize(file);
            // Defaults share one key with the document's own. Those are read later in load, so the
            // document wins.
            for (const rt::Xml& def : file.elementsNamed("default"))
                if (_loadTest(def)) _definition_index["default:" + U::xml_name(def)] = U::unparentXML(def);
        });
    }
}

// Returns the new widget, or null when the element acts on existing widgets, is handled elsewhere,
// fails its conditions or has no loader. A null makes _loadSub skip naming, adding and placing.
PxSpritePtr PxUI::_loadThing(const std::string& type, const rt::Xml& data) {
    rt::Xml info = _loadThingGetInfo(data);
    if (!info) return nullptr;
    if (type == "align") {
        _alignThing(info);
        return nullptr;
    }
    if (type == "change") {
        _changeThing(info);
        return nullptr;
    }
    if (type == "failure") {
        // Only collected here; _postLoad runs the checks when sizes and modes are settled.
        if (!_failure_checks) _failure_checks.emplace();
        _failure_checks->push_back(U::unparentXML(info));
        return nullptr;
    }
    if (type == "position") {
        if (PxSpritePtr w = getAsset(U::xml_name(info))) _loadPosition(info, w);
        return nullptr;
    }
    // Read by other steps. Returning here keeps these tags from reaching the registered loaders
    // and the event getter.
    if (type == "default" || type == "group" || type == "include" || type == "inject" || type == "load_if" ||
        type == "mode" || type == "definition" || type == "variable" || type == "point_size" ||
        type == "screen_override" || type == "cursor")
        return nullptr;
    if (type == "region") return _loadRegion(info);
    if (type == "sprite") return _loadSprite(info);
    if (type == "box") return _loadBox(info);
    if (type == "line") return _loadLine(info);
    if (type == "bar") return _loadBar(info);
    if (type == "text") return _loadText(info);
    if (type == "tile_test") return _loadTileTest(info);
    if (type == "chrome" || type == "nine_slice" || type == "nine_slice_sprite" || type == "nineslice" ||
        type == "nineslicesprite")
        return _load9SliceSprite(info);
    if (type == "layout" || type == "ui") return _loadLayout(info);
    if (type == "button") return _loadButton(info);
    if (type == "button_toggle") return _loadButton(info, true, true);
    if (type == "checkbox") return _loadCheckBox(info);
    if (type == "dropdown" || type == "dropdown_menu" || type == "pulldown" || type == "pulldown_menu")
        return _loadDropDownMenu(info);
    if (type == "radio_group") return _loadRadioGroup(info);
    if (type == "tab_menu") return _loadTabMenu(info);
    if (type == "input_text") return _loadInputText(info);
    if (type == "num_stepper" || type == "numeric_stepper" || type == "numstepper") return _loadNumericStepper(info);
    // Registered loaders are asked after the built-in tags, so they can add tags but not replace
    // those above.
    if (auto it = widgetLoaders().find(type); it != widgetLoaders().end()) return it->second(*this, info, type);
    rt::Array params = std::make_shared<rt::ArrayData>();
    // The getter receives the merged element as its data and the element as written as a
    // parameter.
    params->push_back(rt::Dynamic(data.toString()));
    rt::Dynamic answer = getRequest("ui_get:" + type, rt::Dynamic(shared_from_this()), info.toString(), params);
    if (answer.isObject()) return answer.asObject<PxSprite>();
    return nullptr;
}

// Merges in a fixed order: the default for the tag, then the definition named by use_def, then
// conditional changes, and last the load test. The test therefore also sees conditions that came
// from a default or definition.
rt::Xml PxUI::_loadThingGetInfo(const rt::Xml& data) {
    rt::Xml info = data;
    if (rt::Xml def = getDefinition("default:" + data.name())) info = consolidateData(info, def, true);
    // Read from the merged element, so a default can itself supply the definition to use.
    const std::string use = U::xml_str(info, "use_def", true);
    if (!use.empty()) {
        rt::Xml def = getDefinition(use);
        // A missing definition is only reported; consolidateData then returns the element as it
        // was.
        if (!def) rt::trace("PxUI", 0, _traceName() + ": <" + data.name() + "> names no definition \"" + use + "\"");
        info = consolidateData(info, def, false);
    }
    info = applyNodeConditionals(info);
    return _loadTest(info) ? info : rt::Xml();
}

// Starts from a copy of the definition and lays the element over it, so the element wins. A
// definition with width 100 and label A under an element with width 50 gives width 50 and label A.
rt::Xml PxUI::consolidateData(const rt::Xml& data, const rt::Xml& definition, bool combine) {
    if (!data) return definition;
    if (!definition) return data;
    rt::Xml copy = definition.clone();
    if (copy.kind() == rt::Xml::Kind::Document) copy = copy.firstElement();
    for (const std::string& att : data.attributes()) copy.set(att, data.get(att).value_or(""));
    copy.setName(data.name());
    // Written even when the element has no name, so that the definition's name never becomes the
    // widget's.
    copy.set("name", data.exists("name") || data.exists("id") ? U::xml_name(data) : std::string());
    for (const rt::Xml& child : data.elements()) {
        if (combine) {
            std::vector<rt::Xml> mine = data.elementsNamed(child.name());
            std::vector<rt::Xml> theirs = copy.elementsNamed(child.name());
            // Only a child that is single on both sides can be paired without doubt; its
            // attributes are merged, and those the element leaves out stay as defined.
            if (mine.size() == 1 && theirs.size() == 1) {
                for (const std::string& att : child.attributes()) theirs[0].set(att, child.get(att).value_or(""));
                continue;
            }
        }
        // Goes in front of the definition's children, so a lookup that takes the first child of a
        // name finds the element's own.
        copy.insertChild(child.clone(), 0);
    }
    return copy;
}

rt::Xml PxUI::applyNodeConditionals(const rt::Xml& info) const {
    if (!info) return info;
    const bool locale = !info.elementsNamed("locale").empty();
    const bool quordef = !info.elementsNamed("quordef").empty();
    const bool window = !info.elementsNamed("window").empty();
    if (!locale && !quordef && !window) return info;
    // The changes below are written into the element, so they go to a copy and the source document
    // stays reusable.
    rt::Xml copy = info.clone();
    if (copy.kind() == rt::Xml::Kind::Document) copy = copy.firstElement();
    // Later steps overwrite earlier ones: an attribute changed by both locale and window ends with
    // the window's value.
    if (locale) copy = applyNodeChanges(copy, "locale");
    if (quordef) copy = applyNodeChanges(copy, "quordef");
    if (window) copy = applyNodeChanges(copy, "window");
    return copy;
}

// Writes into the element it is given, copying the attributes of each matching node's change
// children onto it.
rt::Xml PxUI::applyNodeChanges(const rt::Xml& element, const std::string& nodeName) const {
    rt::Xml data = element;
    std::string current;
    if (nodeName == "locale") {
        // Without a translation source no locale can match, so nothing changes.
        if (!_ptr_tongue) return data;
        current = _ptr_tongue->get_locale();
        std::transform(current.begin(), current.end(), current.begin(), [](unsigned char c) { return std::tolower(c); });
    } else if (nodeName == "window") {
        // Compared as exact text: a 1280 by 720 game matches only a node named "1280,720".
        current = std::to_string(PxG::width) + "," + std::to_string(PxG::height);
    }
    for (const rt::Xml& node : data.elementsNamed(nodeName)) {
        const std::string n = U::xml_name(node);
        // A quordef node has no single current value to compare with; a name that checks true is
        // made the current one, so it passes the next line.
        if (nodeName == "quordef" && U::checkQuordef(n)) current = n;
        if (n != current) continue;
        for (const rt::Xml& change : node.elementsNamed("change"))
            for (const std::string& att : change.attributes()) data.set(att, change.get(att).value_or(""));
    }
    return data;
}

PxUIPtr PxUI::createUI(const rt::Xml& data) {
    auto ui = PxUI::make(rt::Xml(), std::static_pointer_cast<IEventGetter>(self()), self(), _ptr_tongue,
                         liveFilePath.value_or(""), std::nullopt);
    // Paths are set before load, because loading may already create further layouts that copy them
    // from this one.
    ui->liveFilePath = liveFilePath;
    ui->sourceName = sourceName;
    if (data) ui->load(data);
    return ui;
}

// Builds a nested container from the element's own content. The position is read by this
// container, and the depth count stops layouts that contain themselves.
PxSpritePtr PxUI::_loadLayout(const rt::Xml& data) {
    if (layoutDepth >= kMaxDepth) throw rt::Error("layouts nested too deep");
    const std::string key = U::xml_str(data, "name", true);
    const double x = _loadX(data), y = _loadY(data);
    ++layoutDepth;
    PxUIPtr ui;
    try {
        ui = createUI(data);
    } catch (...) {
        // The count must also go down on failure, or each failed layout would use up a level for
        // good.
        --layoutDepth;
        throw;
    }
    --layoutDepth;
    ui->set_x(x);
    ui->set_y(y);
    ui->name = key;
    return ui;
}

// Loads one element and its place in the container; a load_if block stands for its children, which
// load only if its test passes. Blocks nested deeper than kMaxDepth are skipped.
void PxUI::_loadSub(const rt::Xml& data, int32_t depth) {
    if (!data.isElement() || depth > kMaxDepth) return;
    guarded(data, "element", [&] {
        const std::string tag = lowerName(data);
        if (tag == "load_if") {
            if (_loadTest(data))
                for (const rt::Xml& child : data.elements()) _loadSub(child, depth + 1);
            return;
        }
        const std::string key = U::xml_name(data);
        PxUIGroupPtr group;
        if (const std::string g = U::xml_str(data, "group"); !g.empty()) group = getGroup(g);
        PxSpritePtr widget = _loadThing(tag, data);
        if (!widget) return;
        _loadGlobals(data, widget);
        if (!key.empty()) {
            // The later widget takes over the name. The first stays where it was added but can no
            // longer be found by that name.
            if (auto it = _asset_index.find(key); it != _asset_index.end() && it->second != widget)
                rt::trace("PxUI", 0, _traceName() + ": a second widget named \"" + key + "\" replaces the first");
            _asset_index[key] = widget;
            _setWidgetName(widget, key);
            if (const std::string tags = U::xml_str(data, "tags"); !tags.empty()) {
                // Splits at commas without trimming, so "a, b" gives "a" and " b". Tags refer to
                // widgets by name, so an unnamed widget gets none.
                std::vector<std::string> list;
                size_t start = 0;
                while (true) {
                    const size_t comma = tags.find(',', start);
                    list.push_back(tags.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                    if (comma == std::string::npos) break;
                    start = comma + 1;
                }
                _addTags(list, key);
            }
        }
        _loadTooltip(widget, data);
        if (group)
            group->add(widget);
        else
            add(widget);
        // Placed after the add, because adding to a group shifts the widget by the group's
        // position.
        _loadPosition(data, widget);
    });
}

// Tests an element against its own load_if children; all of them must pass.
bool PxUI::_loadTest(const rt::Xml& data) const {
    if (!data || !data.isElement()) return false;
    if (data.name() == "load_if" && !_loadTestSub(data)) return false;
    // Only a load_if without child elements is a condition on its parent. One with children is a
    // block that is tested when it is loaded.
    for (const rt::Xml& c : data.elementsNamed("load_if"))
        if (c.elements().empty() && !_loadTestSub(c)) return false;
    return true;
}

// Each kind of condition present must agree with "is", and absent kinds are skipped. With "is"
// false, every one given has to fail for the test to pass.
bool PxUI::_loadTestSub(const rt::Xml& data) const {
    const bool is = U::xml_bool(data, "is", true);
    const double aspect = U::xml_f(data, "aspect_ratio", -1);
    if (aspect != -1) {
        // The cast avoids integer division, and the floor of 1 avoids dividing by a height of 0.
        const double ratio = double(PxG::width) / std::max(1, PxG::height);
        const double diff = std::fabs(ratio - aspect);
        bool match = true;
        if (data.exists("tolerance")) {
            // At 1280 by 720 the ratio is about 1.778; against 1.6 the difference is 0.178, so a
            // tolerance of 0.1 does not match.
            match = diff <= U::xml_f(data, "tolerance", 0.1);
        } else if (data.exists("tolerance_plus") || data.exists("tolerance_minus")) {
            // One-sided limits: plus applies when the screen is wider than asked, minus when it is
            // narrower. A side that is not given has no limit.
            const double plus = U::xml_f(data, "tolerance_plus", -1), minus = U::xml_f(data, "tolerance_minus", -1);
            if (ratio > aspect && plus != -1 && diff > plus) match = false;
            if (ratio < aspect && minus != -1 && diff > minus) match = false;
        }
        if (match != is) return false;
    }
    if (PxPointPtr res = U::xml_pt(data, "resolution")) {
        // Here the tolerance is a pair: 800,600 with 10,10 accepts widths from 790 to 810 and
        // heights from 590 to 610. Without it the size must be exact.
        PxPointPtr tol = U::xml_pt(data, "tolerance");
        const double tx = tol ? tol->x : 0, ty = tol ? tol->y : 0;
        const bool match = std::fabs(res->x - PxG::width) <= tx && std::fabs(res->y - PxG::height) <= ty;
        if (match != is) return false;
    }
    if (const std::string q = U::xml_str(data, "quordef", true); !q.empty()) {
        if ((U::checkQuordef(q) == U::xml_bool(data, "value", true)) != is) return false;
    }
    const std::string variable = U::xml_str(data, "variable");
    if (variable.empty()) return true;
    std::optional<VariableCondition> cond = parseVarValue(variable);
    // A condition that cannot be parsed does not block loading.
    if (!cond) return true;
    const bool result =
        checkVariable(cond->variable, cond->value, U::xml_str(data, "type", true, std::string("string")), cond->op);
    return result == is;
}

void PxUI::_loadGlobals(const rt::Xml& data, const PxSpritePtr& widget) {
    if (!widget) return;
    widget->set_visible(U::xml_bool(data, "visible", true));
    widget->set_active(U::xml_bool(data, "active", true));
    widget->ID = U::xml_i(data, "num_id", 0);
    const double alpha = U::xml_f(data, "alpha", 1);
    // An alpha that is not a finite number falls back to fully opaque.
    widget->set_alpha(std::isfinite(alpha) ? alpha : 1);
}

// Second pass over the same elements, now that every widget exists and references to later ones
// can be resolved. The default mode is applied before the failure checks, so they judge the layout
// as it will be shown.
void PxUI::_postLoad(const rt::Xml& data) {
    _postLoaded = true;
    for (const rt::Xml& child : data.elements()) _postLoadThing(lowerName(child), child);
    for (const std::string& key : _mode_order) {
        rt::Xml mode = _mode_index[key];
        if (mode && U::xml_bool(mode, "is_default")) {
            guarded(mode, "default mode", [&] { setMode(key); });
            // Only the first default mode in document order is applied.
            break;
        }
    }
    if (_failure_checks) {
        for (const rt::Xml& f : *_failure_checks) {
            bool fired = false;
            guarded(f, "failure check", [&] { fired = _checkFailure(f); });
            if (fired) {
                failed = true;
                // The first check that fires ends the search, so failed_by keeps its value.
                break;
            }
        }
        _failure_checks->clear();
        // Dropped so that a later load does not run these checks again.
        _failure_checks.reset();
    }
    _onFinishLoad();
}

// Repeats align, change and position for elements whose targets were not loaded in the first pass,
// then sizes and places the element's own widget.
void PxUI::_postLoadThing(const std::string& type, const rt::Xml& data, int32_t depth) {
    if (!data.isElement() || depth > kMaxDepth) return;
    guarded(data, "post-load step", [&] {
        if (type == "load_if") {
            if (_loadTest(data))
                for (const rt::Xml& child : data.elements()) _postLoadThing(lowerName(child), child, depth + 1);
            return;
        }
        if (!_loadTest(data)) return;
        const std::string key = U::xml_name(data);
        // Groups and widgets are kept in separate indexes. The result may be null, which is normal
        // for elements such as align that make no widget.
        PxSpritePtr thing = type == "group" ? PxSpritePtr(getGroup(key)) : getAsset(key);
        if (type == "align") _alignThing(data);
        if (type == "change") _changeThing(data);
        if (type == "position") {
            if (thing) _loadPosition(data, thing);
            return;
        }
        if (type == "cursor") _loadCursor(data);
        if (!thing) return;
        if (type != "group") {
            if (auto* r = dynamic_cast<IResizable*>(thing.get())) {
                double ww = _getDataSize("w", U::xml_str(data, "width"), 0);
                double wh = _getDataSize("h", U::xml_str(data, "height"), 0);
                std::optional<double> want_w, want_h;
                // A size of 0 means none was given; one equal to the current size needs no change.
                if (ww != 0 && ww != r->get_width()) want_w = ww;
                if (wh != 0 && wh != r->get_height()) want_h = wh;
                if (std::optional<SizeLimits> limits = calcMaxMinSize(data)) {
                    if (want_w) {
                        // The wanted size is first held within the limits, then both limits are
                        // set to it. Wanting 300 with limits 100 to 200 gives 200 for both, which
                        // leaves the resize no choice.
                        double w = std::min(std::max(*want_w, limits->min_width), limits->max_width);
                        limits->min_width = limits->max_width = w;
                    }
                    if (want_h) {
                        double h = std::min(std::max(*want_h, limits->min_height), limits->max_height);
                        limits->min_height = limits->max_height = h;
                    }
                    _resizeThing(thing, *limits);
                }
            }
            // Placed afresh from the origin, because the first pass placed it before its size and
            // its neighbours were final.
            thing->set_x(0);
            thing->set_y(0);
            _loadPosition(data, thing);
        }
        const std::string sendTo = U::xml_str(data, "send_to", true);
        if (sendTo == "back" || sendTo == "bottom") _sendTo(thing, -1);
        else if (sendTo == "front" || sendTo == "top") _sendTo(thing, 1);
        if (type == "group") return;
        // A nested container that has already run its own post-load pass is not told to do so
        // again.
        if (auto nested = std::dynamic_pointer_cast<PxUI>(thing); nested && !nested->_postLoaded)
            nested->getEvent("post_load", rt::Dynamic(shared_from_this()), rt::Dynamic());
    });
}

// Turns each list of comma-separated names into one row of widgets, in the order written.
void PxUI::_loadCursor(const rt::Xml& data) {
    std::vector<rt::Xml> lists = data.elementsNamed("list");
    if (lists.empty()) return;
    hasCursorLists = true;
    for (const rt::Xml& l : lists) {
        const std::string ids = U::xml_str(l, "ids");
        std::vector<PxSpritePtr> widgets;
        size_t start = 0;
        while (true) {
            const size_t comma = ids.find(',', start);
            const std::string id = ids.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            // Unknown names are left out, and a row stays in place even if it ends up empty.
            if (PxSpritePtr w = getAsset(id)) widgets.push_back(w);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        cursorLists.push_back(std::move(widgets));
    }
}

// Compares a widget's width or height with a limit and returns true when the failure condition
// holds. A missing widget or an unreadable value never fires.
bool PxUI::_checkFailure(const rt::Xml& data) {
    PxSpritePtr w = getAsset(U::xml_str(data, "target", true));
    if (!w) return false;
    const std::string property = U::xml_str(data, "property", true);
    const std::string compare = U::xml_str(data, "compare", true);
    const std::string value = U::xml_str(data, "value", true);
    const bool h = property == "h" || property == "height", wd = property == "w" || property == "width";
    const double e = h ? w->get_height() : (wd ? w->get_width() : 0);
    double f = 0;
    const double p = U::perc_to_float(value);
    if (std::isfinite(p)) {
        // A percentage is taken of the screen: 50% with property height on a screen 720 high gives
        // 360.
        f = h ? p * screenHeight() : (wd ? p * screenWidth() : 0);
    } else {
        if (!U::isStrNum(value)) return false;
        f = std::strtod(value.c_str(), nullptr);
        if (!std::isfinite(f)) return false;
    }
    // failed_by is the distance from the limit: a height of 90 checked for less than 100 fails by
    // 10.
    if (compare == "<" && e < f) return failed_by = f - e, true;
    if (compare == "<=" && e <= f) return failed_by = f - e, true;
    if ((compare == "=" || compare == "==") && e == f) return failed_by = 0, true;
    if (compare == ">" && e > f) return failed_by = e - f, true;
    if (compare == ">=" && e >= f) return failed_by = e - f, true;
    return false;
}

// Applies only the attributes present to an existing widget. It runs in both passes, so a target
// defined further down is reached in the second.
void PxUI::_changeThing(const rt::Xml& data) {
    PxSpritePtr w = getAsset(U::xml_name(data));
    if (!w) return;
    // -1 marks a side that was not given.
    double nw = -1, nh = -1;
    for (const std::string& att : data.attributes()) {
        if (att == "height") nh = _loadHeight(data);
        else if (att == "width") nw = _loadWidth(data);
        else if (att == "label") {
            if (auto* l = dynamic_cast<ILabeled*>(w.get()))
                if (auto label = l->getLabel()) label->set_text(_loadString(data, "label"));
        } else if (att == "text") {
            if (auto* t = dynamic_cast<PxUIText*>(w.get())) t->set_text(_loadString(data, "text"));
        }
    }
    if (auto* r = dynamic_cast<IResizable*>(w.get()); r && (nw != -1 || nh != -1)) {
        // A side left out keeps its current size, so changing the width alone does not alter the
        // height.
        if (nw == -1) nw = r->get_width();
        if (nh == -1) nh = r->get_height();
        if (nw > 0 && nh > 0 && std::isfinite(nw) && std::isfinite(nh)) r->resize(nw, nh);
    }
    // Params are replaced only when the element has some; otherwise the widget keeps its own.
    if (!data.elementsNamed("param").empty())
        if (auto* hp = dynamic_cast<IHasParams*>(w.get())) hp->set_params(getParams(data));
}

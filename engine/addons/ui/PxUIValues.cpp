// The layout container's value rules: measurement texts (numbers, percentages, point units,
// references with one formula operator, stretches), rounding, colours, texts, fonts, borders,
// parameters, size limits, variables and conditions, anchors, positions and alignment.
#include "engine/addons/ui/PxUI.h"

#include "engine/PxG.h"
#include "engine/addons/ui/U.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/PxAssets.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/addons/ui/interfaces/IHasParams.h"
#include "engine/addons/ui/interfaces/IResizable.h"
#include "engine/util/PxColor.h"
#include "platform/display/BitmapData.h"
#include "platform/geom/Point.h"
#include "platform/geom/Rectangle.h"
#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <regex>

namespace pxui_values {

constexpr double kInf = std::numeric_limits<double>::infinity();

bool isWidth(const std::string& t) { return t == "w" || t == "width"; }
bool isHeight(const std::string& t) { return t == "h" || t == "height"; }

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

// A number text as U.isStrNum accepts it; texts it accepts that hold no digits ("-", ".") are not
// numbers here.
std::optional<double> number(const std::string& text) {
    if (!U::isStrNum(text)) return std::nullopt;
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v) || text.find_first_of("0123456789") == std::string::npos) return std::nullopt;
    return v;
}

// "word.word" anywhere in the text, without a regex engine on every measurement.
bool hasReference(const std::string& text) {
    auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
    for (size_t i = 1; i + 1 < text.size(); ++i)
        if (text[i] == '.' && word(text[i - 1]) && word(text[i + 1])) return true;
    return false;
}

int32_t toInt(double v) {
    if (!std::isfinite(v)) return 0;
    return static_cast<int32_t>(std::clamp(v, -2147483648.0, 2147483647.0));
}

int32_t colorOf(const std::string& text) {
    auto c = PxColor::fromString(text);
    if (!c) throw rt::Error(U::parseHexError(text));
    return c->value();
}

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t at = text.find(sep, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) break;
        start = at + 1;
    }
    return parts;
}

}  // namespace pxui_values

using namespace pxui_values;

Rounding PxUI::getRound(const rt::Xml& data, const std::string& fallback) {
    const std::string word = U::xml_str(data, "round", true, fallback);
    if (word == "-1" || word == "down" || word == "floor") return Rounding::Floor;
    if (word == "1" || word == "ceil" || word == "ceiling" || word == "up") return Rounding::Ceil;
    if (word == "0" || word == "round" || word == "true") return Rounding::Round;
    return Rounding::None;
}

double PxUI::doRound(double value, Rounding rounding) {
    switch (rounding) {
        case Rounding::Floor: return toInt(std::floor(value));
        case Rounding::Ceil: return toInt(std::ceil(value));
        case Rounding::Round: return toInt(std::floor(value + 0.5));
        case Rounding::None: break;
    }
    return value;
}

double PxUI::_getDataSize(const std::string& target, const std::string& text, double fallback) const {
    if (auto n = number(text)) return *n;
    const double p = U::perc_to_float(text);
    if (std::isfinite(p)) {
        if (isHeight(target)) return p * screenHeight();
        if (target == "scale" || target == "scale_x" || target == "scale_y") return p;
        if (isWidth(target)) return p * screenWidth();
        return fallback;
    }
    if (text.rfind("stretch:", 0) == 0) {
        std::string rest = text;
        for (size_t at; (at = rest.find("stretch:")) != std::string::npos;) rest.erase(at, 8);
        const std::vector<std::string> parts = split(rest, ',');
        if (parts.size() < 2) return fallback;
        const double s0 = _getStretch(0, target, parts[0]);
        const double s1 = _getStretch(1, target, parts[1]);
        if (s0 == -1 || s1 == -1) return fallback;
        return s1 - s0;
    }
    if (text.rfind("asset:", 0) == 0) {
        std::string rest = text;
        for (size_t at; (at = rest.find("asset:")) != std::string::npos;) rest.erase(at, 6);
        return _getStretch(1, target, rest);
    }
    if (hasReference(text)) return _getStretch(1, target, text);
    const size_t pt = text.find("pt");
    if (pt != std::string::npos && pt + 2 == text.size() && pt > 0) {
        if (auto n = number(text.substr(0, pt))) {
            if (isHeight(target)) return *n * _pointY;
            if (isWidth(target)) return *n * _pointX;
        }
    }
    return fallback;
}

std::optional<PxUI::Operation> PxUI::_getOperation(const std::string& text) const {
    size_t best = std::string::npos;
    char op = 0;
    for (char candidate : {'+', '-', '*', '/', '^'}) {
        const size_t at = text.find(candidate);
        if (at != std::string::npos && (best == std::string::npos || at < best)) {
            best = at;
            op = candidate;
        }
    }
    if (best == std::string::npos || best + 1 == text.size()) return std::nullopt;
    Operation result;
    result.reference = text.substr(0, best);
    result.op = op;
    std::string operand = text.substr(best + 1);
    const size_t pt = operand.find("pt");
    if (pt != std::string::npos && pt + 2 == operand.size()) {
        for (size_t at; (at = operand.find("pt")) != std::string::npos;) operand.erase(at, 2);
        result.pointUnits = true;
    }
    if (auto n = number(operand))
        result.operand = *n;
    else
        result.operand = getAssetProperty(1, "", operand);
    if (result.operand == 0 && operand != "0") return std::nullopt;
    return result;
}

double PxUI::_doOperation(double value, char op, double operand) {
    switch (op) {
        case '*': return value * operand;
        case '+': return value + operand;
        case '-': return value - operand;
        case '/': return operand == 0 ? value : value / operand;
        case '^': return std::pow(value, operand);
        default: return value;
    }
}

double PxUI::_getStretch(int32_t index, const std::string& target, const std::string& text) const {
    std::optional<Operation> op = _getOperation(text);
    const std::string reference = op ? op->reference : text;
    if (op && op->pointUnits) op->operand *= isWidth(target) ? _pointX : _pointY;
    const double r = getAssetProperty(index, target, reference);
    if (r == -1 || !op) return r;
    const double v = _doOperation(r, op->op, op->operand);
    return std::isfinite(v) ? v : -1;
}

double PxUI::getAssetProperty(int32_t index, const std::string& target, const std::string& reference) const {
    std::string id = reference, prop;
    if (const size_t dot = reference.find('.'); dot != std::string::npos) {
        id = reference.substr(0, dot);
        const size_t next = reference.find('.', dot + 1);
        prop = reference.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1);
    }
    PxSpritePtr w = getAsset(id);
    if (!w) {
        if (id == "bottom" || id == "down") return screenHeight();
        if (id == "right") return screenWidth();
        if (id == "left" || id == "top" || id == "up") return 0;
        if (auto n = number(id)) return *n;
        return -1;
    }
    const double x = w->x, y = w->y, width = w->get_width(), height = w->get_height();
    const bool vertical = isHeight(target), horizontal = isWidth(target);
    if (prop.empty()) {
        if (vertical) return index == 0 ? y + height : (index == 1 ? y : 0);
        if (horizontal) return index == 0 ? x + width : (index == 1 ? x : 0);
        return 0;
    }
    if (prop == "bottom" || prop == "down") return y + height;
    if (prop == "center") return vertical ? y + height * 0.5 : (horizontal ? x + width * 0.5 : 0);
    if (prop == "centerx") return vertical || horizontal ? 0 : x + width * 0.5;
    if (prop == "centery") return vertical || horizontal ? 0 : y + height * 0.5;
    if (prop == "halfheight") return height * 0.5;
    if (prop == "halfwidth") return width * 0.5;
    if (prop == "height") return height;
    if (prop == "width") return width;
    if (prop == "right") return x + width;
    if (prop == "top" || prop == "up" || prop == "y") return y;
    if (prop == "left" || prop == "x") return x;
    return 0;
}

namespace pxui_values {
std::string defaultText(double v) {
    if (v == std::floor(v) && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
    return std::to_string(v);
}
}  // namespace pxui_values

double PxUI::_loadWidth(const rt::Xml& data, double fallback, const std::string& attribute,
                        const std::string& roundDefault) const {
    const std::string text = U::xml_str(data, attribute, true, defaultText(fallback));
    return doRound(_getDataSize("w", text, fallback), getRound(data, roundDefault));
}

double PxUI::_loadHeight(const rt::Xml& data, double fallback, const std::string& attribute,
                         const std::string& roundDefault) const {
    const std::string text = U::xml_str(data, attribute, true, defaultText(fallback));
    return doRound(_getDataSize("h", text, fallback), getRound(data, roundDefault));
}

void PxUI::_loadPointSize(const rt::Xml& data) {
    rt::Xml ps;
    for (const rt::Xml& e : data.elementsNamed("point_size")) {
        ps = e;
        break;
    }
    if (!ps) return;
    double px = _loadWidth(ps, -1, "x"), py = _loadHeight(ps, -1, "y");
    if (px < 1 && py < 1) {
        py = _loadHeight(ps, -1, "value");
        px = py;
    }
    if (px > 0) _pointX = px;
    if (py > 0) _pointY = py;
}

int32_t PxUI::_loadColor(const rt::Xml& data, const std::string& attribute, int32_t fallback) const {
    std::string text = U::xml_str(data, attribute, true);
    if (text.empty() && data.name() == attribute) text = U::xml_str(data, "value", true);
    if (text.empty()) return fallback;
    return colorOf(text);
}

std::string PxUI::_loadString(const rt::Xml& data, const std::string& attribute) const {
    return getText(U::xml_str(data, attribute), U::xml_str(data, "context", true, std::string("ui")), true,
                   U::xml_str(data, "code", true));
}

std::optional<std::string> PxUI::_loadFontFace(const rt::Xml& data) const {
    const std::string f = U::xml_str(data, "font");
    if (f.empty()) return std::nullopt;
    return font(f, U::xml_str(data, "style"), ".ttf");
}

FontDefPtr PxUI::_loadFontDef(const rt::Xml& data) const {
    FontDefPtr def = FontDef::fromXML(data);
    const int32_t size = toInt(_loadHeight(data, 8, "size"));
    if (def) def->set_size(std::clamp(size, 1, 512));
    return def;
}

BorderDefPtr PxUI::_loadBorder(const rt::Xml& data) const {
    BorderDefPtr border = BorderDef::fromXML(data);
    const double size = doRound(_getDataSize("h", U::xml_str(data, "border_size"), 1), getRound(data, "floor"));
    if (border) border->size = std::clamp(toInt(size), 0, 64);
    return border;
}

std::shared_ptr<ButtonLabelStyle> PxUI::getLabelStyleFromData(const rt::Xml& data) const {
    std::optional<std::string> align;
    if (std::string a = U::xml_str(data, "align"); !a.empty()) align = a;
    return std::make_shared<ButtonLabelStyle>(_loadFontDef(data), align, _loadColor(data), _loadBorder(data));
}

std::shared_ptr<ButtonLabelStyle> PxUI::getLabelStyleFromDefinition(const std::string& key, bool recursive) const {
    rt::Xml def = getDefinition(key, recursive);
    return def ? getLabelStyleFromData(def) : nullptr;
}

std::shared_ptr<platform::BitmapData> PxUI::_loadBitmapRect(const std::string& key, const std::string& rect) {
    const U::OptString path = U::gfx(key);
    if (!path) return nullptr;
    std::shared_ptr<platform::BitmapData> source = U::getBmp(PxGraphicAsset(*path));
    if (!source || !source->valid()) return nullptr;
    std::vector<std::string> parts = rt::str::split(rect, ",");
    if (parts.size() != 4) return nullptr;
    int32_t v[4];
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<int32_t> n = rt::parseInt(rt::str::trim(parts[i]));
        if (!n) return nullptr;
        v[i] = *n;
    }
    // A mod's rectangle is cut to the image, so no size it writes makes a bitmap larger than the image.
    if (v[2] <= 0 || v[3] <= 0 || v[2] > source->width() || v[3] > source->height()) return nullptr;
    auto out = platform::BitmapData::create(v[2], v[3], true, 0x00FFFFFF);
    if (!out) return nullptr;
    out->copyPixels(*source, platform::Rectangle(v[0], v[1], v[2], v[3]), platform::Point(0, 0), nullptr, nullptr,
                    false);
    return out;
}

rt::Array PxUI::getParams(const rt::Xml& data) {
    std::vector<rt::Xml> params = data.elementsNamed("param");
    if (params.empty()) return nullptr;
    std::vector<std::pair<int32_t, rt::Dynamic>> entries;
    for (const rt::Xml& p : params) {
        if (!p.exists("type") || !p.exists("value")) continue;
        const std::string type = U::xml_str(p, "type", true);
        const std::string value = U::xml_str(p, "value");
        rt::Dynamic v;
        if (type == "bool" || type == "boolean") {
            const std::string l = lower(value);
            v = l == "true" || l == "1";
        } else if (type == "int") {
            v = toInt(std::strtod(value.c_str(), nullptr));
        } else if (type == "float") {
            const double d = std::strtod(value.c_str(), nullptr);
            v = std::isfinite(d) ? d : 0.0;
        } else if (type == "color" || type == "hex") {
            v = colorOf(value);
        } else {
            v = value;
        }
        entries.emplace_back(U::xml_i(p, "sort", -1), v);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return sortParams(a.first, b.first) < 0; });
    auto list = std::make_shared<rt::ArrayData>();
    for (auto& e : entries) list->push_back(e.second);
    return list;
}

void PxUI::_changeParamsThing(const rt::Xml& data) {
    PxSpritePtr widget = getAsset(U::xml_name(data));
    if (auto* has = dynamic_cast<IHasParams*>(widget.get())) has->set_params(getParams(data));
}

PxPointPtr PxUI::_loadCompass(const rt::Xml& data, const std::string& attribute) {
    const std::string w = U::xml_str(data, attribute, true, std::string("nw"));
    PxPointPtr p = PxPoint::get(0, 0);
    if (w == "n" || w == "u") p->set(0.5, 0);
    else if (w == "ne" || w == "ur") p->set(1, 0);
    else if (w == "w") p->set(0, 0.5);
    else if (w == "c" || w == "center" || w == "m" || w == "mid") p->set(0.5, 0.5);
    else if (w == "e" || w == "r") p->set(1, 0.5);
    else if (w == "sw" || w == "ll") p->set(0, 1);
    else if (w == "s") p->set(0.5, 1);
    else if (w == "se" || w == "lr") p->set(1, 1);
    return p;
}

AnchorPtr PxUI::_loadAnchor(const rt::Xml& data) const {
    const double ox = _loadX(data, 0), oy = _loadY(data, 0);
    std::vector<rt::Xml> anchors = data.elementsNamed("anchor");
    if (anchors.empty()) return nullptr;
    const rt::Xml& a = anchors.front();
    return std::make_shared<Anchor>(ox, oy, U::xml_str(a, "x", true, std::string("right")),
                                    U::xml_str(a, "y", true, std::string("top")),
                                    U::xml_str(a, "x-flush", true, std::string("left")),
                                    U::xml_str(a, "y-flush", true, std::string("top")));
}

std::optional<SizeLimits> PxUI::calcMaxMinSize(const rt::Xml& data, std::optional<double> width,
                                               std::optional<double> height) const {
    SizeLimits s{0, 0, kInf, kInf};
    auto measure = [&](const rt::Xml& e, double fallback) {
        const Rounding r = getRound(e, "");
        double w = doRound(_getDataSize("w", U::xml_str(e, "width"), fallback), r);
        double h = doRound(_getDataSize("h", U::xml_str(e, "height"), fallback), r);
        return std::pair<double, double>(w, h);
    };
    if (auto exact = data.elementsNamed("exact_size"); !exact.empty()) {
        for (const rt::Xml& e : exact) {
            auto [w, h] = measure(e, 0);
            s.min_width = s.max_width = w;
            s.min_height = s.max_height = h;
        }
    } else if (auto mins = data.elementsNamed("min_size"); !mins.empty()) {
        for (const rt::Xml& e : mins) {
            auto [w, h] = measure(e, 0);
            s.min_width = std::max(s.min_width, w);
            s.min_height = std::max(s.min_height, h);
        }
    } else if (auto maxs = data.elementsNamed("max_size"); !maxs.empty()) {
        for (const rt::Xml& e : maxs) {
            auto [w, h] = measure(e, kInf);
            s.max_width = std::min(s.max_width, w);
            s.max_height = std::min(s.max_height, h);
        }
    } else {
        return std::nullopt;
    }
    if (width) {
        if (s.min_width < *width) s.min_width = *width;
        if (s.max_width > *width) s.max_width = *width;
    }
    if (height) {
        if (s.min_height < *height) s.min_height = *height;
        if (s.max_height > *height) s.max_height = *height;
    }
    if (s.max_width <= 0) s.max_width = kInf;
    if (s.max_height <= 0) s.max_height = kInf;
    return s;
}

void PxUI::_resizeThing(const PxSpritePtr& widget, const SizeLimits& limits) {
    auto* resizable = dynamic_cast<IResizable*>(widget.get());
    if (!resizable) return;
    double w = resizable->get_width(), h = resizable->get_height();
    const double ow = w, oh = h;
    if (w < limits.min_width) w = limits.min_width;
    else if (w > limits.max_width) w = limits.max_width;
    if (h < limits.min_height) h = limits.min_height;
    else if (h > limits.max_height) h = limits.max_height;
    if ((w != ow || h != oh) && std::isfinite(w) && std::isfinite(h)) resizable->resize(w, h);
}

PxPointPtr PxUI::getResizeRatio(const rt::Xml& data, int32_t axis) {
    auto parse = [](const std::string& t) {
        const double v = std::strtod(t.c_str(), nullptr);
        return std::isfinite(v) ? v : -1.0;
    };
    if (std::string x = U::xml_str(data, "resize_ratio_x", true); !x.empty()) return PxPoint::get(parse(x), 0);
    if (std::string y = U::xml_str(data, "resize_ratio_y", true); !y.empty()) return PxPoint::get(parse(y), 1);
    return PxPoint::get(U::xml_f(data, "resize_ratio", -1), axis);
}

bool PxUI::checkVariable(const std::string& name, const std::string& value, const std::string& type,
                         const std::string& op, bool recursive) const {
    const std::string current = getVariable(name, recursive).value_or("");
    return U::compareStringVars(current, value, type, op);
}

std::optional<VariableCondition> PxUI::parseVarValue(const std::string& text) {
    for (const char* op : {"!==", "==", "!=", "<=", ">=", "=", "<", ">"}) {
        const size_t at = text.find(op);
        if (at == std::string::npos) continue;
        const std::string o(op);
        // Exactly two parts: the operator occurs once.
        if (text.find(o, at + o.size()) != std::string::npos) continue;
        return VariableCondition{text.substr(0, at), text.substr(at + o.size()), o};
    }
    return std::nullopt;
}

bool PxUI::loadSmooth(const rt::Xml& data, bool fallback) {
    std::string text = U::xml_str(data, "smooth", true, std::string(fallback ? "true" : "false"));
    if (data.exists("smooth") && text.empty())
        text = U::xml_str(data, "antialias", true, std::string(fallback ? "true" : "false"));
    return U::boolify(text);
}

int32_t PxUI::_loadTileRule(const rt::Xml& data) {
    const std::string t = U::xml_str(data, "tile", true);
    if (t == "h" || t == "horizontal") return 0x10;
    if (t == "v" || t == "vertical") return 0x01;
    if (t == "all" || t == "both" || t == "hv" || t == "true" || t == "vh") return 0x11;
    return 0x00;
}

std::string PxUI::loadScaledSrc(const rt::Xml& data, const std::string& attribute, const std::string& scaleName,
                                int32_t tilesWide, int32_t tilesTall) {
    const std::string src = U::xml_str(data, attribute);
    if (src.empty()) return "";
    const std::string path = U::gfx(src).value_or("");
    for (const rt::Xml& c : data.elementsNamed(scaleName)) {
        const double ratio = U::xml_f(c, "screen_ratio", -1);
        const bool fits = ratio < 0 || (ratio > 0 && std::fabs(ratio - double(PxG::width) / std::max(1, PxG::height)) <=
                                                         U::xml_f(c, "tolerance", 0.1));
        if (!fits) continue;
        const BitmapDataPtr source = U::getBmp(PxGraphicAsset(path));
        const double toHeight = _loadHeight(c, -1, "to_height");
        double factor = -1;
        if (toHeight != -1) {
            if (source && source->height() > 0) factor = toHeight / source->height();
        } else {
            const double scale = _loadScale(c, -1);
            factor = scale != -1 ? scale : _loadScale(c, -1, "value");
        }
        double sx = factor, sy = factor;
        if (factor == -1) {
            sx = _loadWidth(c, -1, "scale_x");
            sy = _loadHeight(c, -1, "scale_y");
        }
        double w = _loadWidth(c, -1), h = _loadHeight(c, -1);
        if (sx > 0 && sy > 0) {
            if (source && (w == -1 || h == -1)) {
                w = source->width();
                h = source->height();
            }
            w *= sx;
            h *= sy;
        }
        if (w == 0 || h == 0) return path;
        // A scaled copy is a bitmap of its own: keep mods from asking for one of any size.
        w = std::min(w, 8192.0);
        h = std::min(h, 8192.0);
        const std::string id = src + U::xml_str(c, "suffix");
        std::string key;
        if (tilesWide <= 1 && tilesTall <= 1) {
            key = U::loadScaledImage(id, w, h, loadSmooth(c, true)).value_or("");
        } else {
            if (!source) return path;
            const int32_t across = std::max(tilesWide, 1), down = std::max(tilesTall, 1);
            key = U::scaleAndStoreTileset(U::gfx(id).value_or(""), sy, source->width() / across,
                                          source->height() / down, static_cast<int32_t>(std::trunc(w)),
                                          static_cast<int32_t>(std::trunc(h / down)), loadSmooth(c, true));
        }
        addToScaledAssets(key);
        return key;
    }
    return path;
}

std::optional<std::vector<int32_t>> PxUI::load9SliceSprite_scaleSub(std::optional<std::vector<int32_t>> slice9,
                                                                    const rt::Xml& data, const std::string& graphic,
                                                                    const std::string& attribute) {
    const std::string source = U::gfx(U::xml_str(data, attribute)).value_or("");
    if (source == graphic || !slice9) return slice9;
    BitmapDataPtr scaled;
    if (const PxGraphicPtr cached = PxG::bitmap().get(graphic)) scaled = cached->bitmap;
    if (!scaled) scaled = PxAssets::getBitmapData(graphic);
    const BitmapDataPtr original = PxAssets::getBitmapData(source);
    if (!scaled || !original || !scaled->valid() || !original->valid()) return slice9;
    const double sw = scaled->width(), sh = scaled->height(), ow = original->width(), oh = original->height();
    const double rx = sw / ow, ry = sh / oh;
    if (std::fabs(rx - 1) <= 0.001 && std::fabs(ry - 1) <= 0.001) return slice9;
    std::vector<int32_t>& cut = *slice9;
    if (cut.size() < 4) cut.resize(4, 0);
    // Cuts come from mod files: clamp before scaling so no product leaves the integer range.
    const auto within = [](double v, double size) { return std::clamp(v, -size, 2 * size); };
    cut[0] = static_cast<int32_t>(std::trunc(within(cut[0], ow) * rx));
    cut[1] = static_cast<int32_t>(std::trunc(within(cut[1], oh) * ry));
    cut[2] = static_cast<int32_t>(sw - std::trunc((ow - within(cut[2], ow)) * rx));
    cut[3] = static_cast<int32_t>(sh - std::trunc((oh - within(cut[3], oh)) * ry));
    return slice9;
}

// ---- placement ----

double PxUI::_getAnchorPos(const PxSpritePtr&, const std::string& axis, const std::string& side) const {
    if (side.empty() || side == "left" || side == "top" || side == "up") return 0;
    if (side == "right") return screenWidth();
    if (side == "bottom" || side == "down") return screenHeight();
    if (side == "center") return axis == "x" ? screenWidth() * 0.5 : (axis == "y" ? screenHeight() * 0.5 : 0);
    const double p = U::perc_to_float(side);
    if (std::isfinite(p)) return axis == "x" ? p * screenWidth() : (axis == "y" ? p * screenHeight() : 0);
    if (hasReference(side)) return _getStretch(1, axis == "x" ? "w" : (axis == "y" ? "h" : ""), side);
    return 0;
}

void PxUI::_loadPosition(const rt::Xml& data, const PxSpritePtr& widget) {
    if (!widget) return;
    const double ox = _loadX(data, 0), oy = _loadY(data, 0);
    std::vector<rt::Xml> anchors = data.elementsNamed("anchor");
    if (!anchors.empty()) {
        const rt::Xml& a = anchors.front();
        const std::string ax = U::xml_str(a, "x"), ay = U::xml_str(a, "y");
        const Rounding r = getRound(a, "");
        double px = doRound(_getAnchorPos(widget, "x", ax), r), py = doRound(_getAnchorPos(widget, "y", ay), r);
        const std::string fx = U::xml_str(a, "x-flush", true), fy = U::xml_str(a, "y-flush", true);
        if (!ax.empty() || !ay.empty()) {
            if (fx == "center") px -= widget->get_width() * 0.5;
            else if (fx == "right") px -= widget->get_width();
            if (fy == "center") py -= widget->get_height() * 0.5;
            else if (fy == "bottom" || fy == "down") py -= widget->get_height();
            if (!ax.empty()) widget->set_x(px);
            if (!ay.empty()) widget->set_y(py);
        }
    }
    if (U::xml_bool(data, "center_x")) widget->set_x((PxG::width - widget->get_width()) * 0.5);
    if (U::xml_bool(data, "center_y")) widget->set_y((PxG::height - widget->get_height()) * 0.5);
    const std::string on = U::xml_str(data, "center_on");
    auto centerOn = [&](const std::string& id, bool cx, bool cy) {
        PxSpritePtr other = getAsset(id);
        if (!other || other == widget) return;
        if (cx) widget->set_x(other->x + (other->get_width() - widget->get_width()) * 0.5);
        if (cy) widget->set_y(other->y + (other->get_height() - widget->get_height()) * 0.5);
    };
    if (!on.empty()) {
        centerOn(on, true, true);
    } else {
        if (std::string x = U::xml_str(data, "center_on_x"); !x.empty()) centerOn(x, true, false);
        if (std::string y = U::xml_str(data, "center_on_y"); !y.empty()) centerOn(y, false, true);
    }
    widget->set_x(widget->x + ox);
    widget->set_y(widget->y + oy);
}

PxSpritePtr PxUI::_center(const PxSpritePtr& widget, bool centerX, bool centerY) {
    if (!widget) return widget;
    if (centerX) widget->set_x((PxG::width - widget->get_width()) * 0.5);
    if (centerY) widget->set_y((PxG::height - widget->get_height()) * 0.5);
    return widget;
}

void PxUI::_delta(const PxSpritePtr& widget, double dx, double dy) {
    if (!widget) return;
    widget->set_x(widget->x + dx);
    widget->set_y(widget->y + dy);
}

void PxUI::_alignThing(const rt::Xml& data, bool) {
    std::vector<rt::Xml> objects = data.elementsNamed("objects");
    if (objects.empty()) throw rt::Error("PxUI._alignThing(): <objects> node not found!");
    for (const rt::Xml& obj : objects) {
        const std::vector<std::string> names = split(U::xml_str(obj, "value", true), ',');
        const std::string axis = U::xml_str(data, "axis", true);
        if (axis != "horizontal" && axis != "vertical")
            throw rt::Error("PxUI._alignThing(): axis must be \"horizontal\" or \"vertical\"!");
        const bool h = axis == "horizontal";
        const double spacing = _getDataSize(h ? "w" : "h", U::xml_str(data, "spacing", true), -1);
        const bool resize = U::xml_bool(data, "resize", false);
        const bool grow = U::xml_bool(data, "grow", true), shrink = U::xml_bool(data, "shrink", true);
        double lo = -1, hi = -1;
        if (auto bounds = data.elementsNamed("bounds"); !bounds.empty()) {
            const rt::Xml& b = bounds.front();
            lo = _getDataSize(h ? "w" : "h", U::xml_str(b, h ? "left" : "top"), -1);
            hi = _getDataSize(h ? "w" : "h", U::xml_str(b, h ? "right" : "bottom"), -1);
        }
        if (lo != -1 && hi != -1 && lo < hi) _doAlign(names, axis, spacing, resize, lo, hi, grow, shrink);
        if (!data.elementsNamed("anchor").empty() || data.exists("x") || data.exists("y"))
            for (const std::string& n : names)
                if (PxSpritePtr w = getAsset(n)) _loadPosition(data, w);
    }
}

void PxUI::_doAlign(const std::vector<std::string>& names, const std::string& axis, double spacing, bool resize,
                    double boundMin, double boundMax, bool grow, bool shrink) {
    const bool h = axis == "horizontal";
    std::vector<PxSpritePtr> found;
    for (const std::string& n : names)
        if (PxSpritePtr w = getAsset(n)) found.push_back(w);
    if (found.empty()) return;
    const double range = boundMax - boundMin;
    // One widget has no gaps to share: it takes the start, and a resize gives it the whole range.
    const int32_t spaces = static_cast<int32_t>(names.size()) - 1;
    double total = 0;
    for (const PxSpritePtr& w : found) total += h ? w->get_width() : w->get_height();
    double objectSize = 0, space = 0;
    if (resize) {
        objectSize = (range - spaces * spacing) / static_cast<double>(names.size());
        space = spacing;
    } else {
        space = spaces > 0 ? (range - total) / spaces : 0;
    }
    objectSize = toInt(std::trunc(objectSize));
    space = toInt(std::trunc(space));
    double pos = boundMin;
    for (const PxSpritePtr& w : found) {
        double size = h ? w->get_width() : w->get_height();
        if (resize) {
            if (auto* r = dynamic_cast<IResizable*>(w.get())) {
                const double current = h ? r->get_width() : r->get_height();
                if ((objectSize > current && grow) || (objectSize < current && shrink) || objectSize == current) {
                    if (objectSize > 0) {
                        if (h)
                            r->resize(objectSize, r->get_height());
                        else
                            r->resize(r->get_width(), objectSize);
                    }
                }
            }
            size = objectSize;
        }
        if (h)
            w->set_x(pos);
        else
            w->set_y(pos);
        pos += size + space;
    }
}

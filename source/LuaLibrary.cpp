#include "source/LuaLibrary.h"

#include "source/LuaCallbacks.h"
#include "source/ModchartSprite.h"
#include "source/PlayState.h"

#include "engine/group/PxTypedGroupBase.h"
#include "engine/tweens/PxEase.h"
#include "runtime/Num.h"
#include "runtime/Str.h"

#include <cmath>
#include <limits>
#include <utility>

namespace lualib {

namespace {
const rt::Dynamic kNil;
}  // namespace

const rt::Dynamic& Args::value(std::size_t i) const { return i < values_.size() ? values_[i] : kNil; }

std::optional<std::string> Args::text(std::size_t i) const {
    const rt::Dynamic& v = value(i);
    if (v.isNull()) return std::nullopt;
    if (v.isString()) return v.asString();
    return v.toString();
}

std::string Args::text(std::size_t i, std::string_view fallback) const {
    std::optional<std::string> t = text(i);
    return t ? std::move(*t) : std::string(fallback);
}

double Args::number(std::size_t i, double fallback) const {
    const rt::Dynamic& v = value(i);
    if (v.isNumber() || v.isBool()) return v.toNumber();
    if (v.isString()) {
        const double parsed = rt::parseFloat(v.asString());
        return std::isnan(parsed) ? fallback : parsed;
    }
    return fallback;
}

int32_t Args::whole(std::size_t i, int32_t fallback) const {
    const rt::Dynamic& v = value(i);
    if (v.isInt()) return v.asInt();
    if (v.isNull()) return fallback;
    return wholeNumber(number(i, fallback));
}

bool Args::flag(std::size_t i, bool fallback) const {
    const rt::Dynamic& v = value(i);
    if (v.isNull()) return fallback;
    if (v.isBool()) return v.asBool();
    if (v.isNumber()) return wholeNumber(v.toNumber()) != 0;
    return false;
}

int32_t wholeNumber(double v) noexcept {
    if (std::isnan(v)) return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min();
    constexpr double hi = std::numeric_limits<int32_t>::max();
    if (v <= lo) return std::numeric_limits<int32_t>::min();
    if (v >= hi) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

int32_t colorFromText(const std::optional<std::string>& text) {
    const std::string_view t = text ? std::string_view(*text) : std::string_view("null");
    uint32_t value = 0xff;
    std::string_view digits = t;
    if (t.starts_with("0x")) {
        value = 0;
        digits.remove_prefix(2);
    }
    for (const char c : digits) {
        uint32_t d;
        if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
        else break;
        value = (value << 4) | d;  // more than eight digits keep the last eight
    }
    return static_cast<int32_t>(value);
}

namespace {

struct NamedEase {
    const char* scriptName;
    double (*fn)(double);
};
constexpr NamedEase kScriptEases[] = {
    {"backin", &PxEase::backIn},
    {"backinout", &PxEase::backInOut},
    {"backout", &PxEase::backOut},
    {"bouncein", &PxEase::bounceIn},
    {"bounceinout", &PxEase::bounceInOut},
    {"bounceout", &PxEase::bounceOut},
    {"circin", &PxEase::circIn},
    {"circinout", &PxEase::circInOut},
    {"circout", &PxEase::circOut},
    {"cubein", &PxEase::cubeIn},
    {"cubeinout", &PxEase::cubeInOut},
    {"cubeout", &PxEase::cubeOut},
    {"elasticin", &PxEase::elasticIn},
    {"elasticinout", &PxEase::elasticInOut},
    {"elasticout", &PxEase::elasticOut},
    {"expoin", &PxEase::expoIn},
    {"expoinout", &PxEase::expoInOut},
    {"expoout", &PxEase::expoOut},
    {"quadin", &PxEase::quadIn},
    {"quadinout", &PxEase::quadInOut},
    {"quadout", &PxEase::quadOut},
    {"quartin", &PxEase::quartIn},
    {"quartinout", &PxEase::quartInOut},
    {"quartout", &PxEase::quartOut},
    {"quintin", &PxEase::quintIn},
    {"quintinout", &PxEase::quintInOut},
    {"quintout", &PxEase::quintOut},
    {"sinein", &PxEase::sineIn},
    {"sineinout", &PxEase::sineInOut},
    {"sineout", &PxEase::sineOut},
    {"smoothstepin", &PxEase::smoothStepIn},
    {"smoothstepinout", &PxEase::smoothStepInOut},
    {"smoothstepout", &PxEase::smoothStepOut},
    {"smootherstepin", &PxEase::smootherStepIn},
    {"smootherstepinout", &PxEase::smootherStepInOut},
    {"smootherstepout", &PxEase::smootherStepOut},
};

struct NamedBlend {
    const char* scriptName;
    platform::BlendMode mode;
};
constexpr NamedBlend kScriptBlends[] = {
    {"add", platform::BlendMode::ADD},           {"alpha", platform::BlendMode::ALPHA},
    {"darken", platform::BlendMode::DARKEN},     {"difference", platform::BlendMode::DIFFERENCE},
    {"erase", platform::BlendMode::ERASE},       {"hardlight", platform::BlendMode::HARDLIGHT},
    {"invert", platform::BlendMode::INVERT},     {"layer", platform::BlendMode::LAYER},
    {"lighten", platform::BlendMode::LIGHTEN},   {"multiply", platform::BlendMode::MULTIPLY},
    {"overlay", platform::BlendMode::OVERLAY},   {"screen", platform::BlendMode::SCREEN},
    {"shader", platform::BlendMode::SHADER},     {"subtract", platform::BlendMode::SUBTRACT},
};

std::string scriptWord(const std::optional<std::string>& name) {
    return name ? rt::str::toLowerCase(rt::str::trim(*name)) : std::string();
}

}  // namespace

rt::Function easeByName(const std::optional<std::string>& name) {
    const std::string word = scriptWord(name);
    for (const NamedEase& e : kScriptEases)
        if (word == e.scriptName) return rt::staticFunction(e.fn);
    return rt::staticFunction(&PxEase::linear);
}

platform::BlendMode blendModeByName(const std::optional<std::string>& name) {
    const std::string word = scriptWord(name);
    for (const NamedBlend& b : kScriptBlends)
        if (word == b.scriptName) return b.mode;
    return platform::BlendMode::NORMAL;
}

rt::Dynamic playStateValue() {
    if (!PlayState::instance) return {};
    return rt::Dynamic(PlayState::instance->shared_from_this());
}

bool isDead() { return playStateValue().field("isDead").isTruthy(); }

rt::Dynamic pathRoot() {
    // By name: the game-over screen is a neighbour's class.
    if (isDead()) {
        if (const rt::ClassInfo* gameOver = rt::findClass("GameOverSubstate")) return gameOver->getStatic("instance");
    }
    return playStateValue();
}

rt::Dynamic tagged(Tags, const std::string&) { return {}; }
void setTagged(Tags, const std::string&, const rt::Dynamic&) {}
void removeTagged(Tags, const std::string&) {}

std::shared_ptr<ModchartSprite> taggedSprite(const std::string& tag) {
    const rt::Dynamic v = tagged(Tags::Sprites, tag);
    return v.isObject() ? v.asObject<ModchartSprite>() : nullptr;
}

rt::Dynamic taggedText(const std::string& tag) { return tagged(Tags::Texts, tag); }

std::shared_ptr<PxTypedGroupBase> strumLineNotes() { return nullptr; }

void callOnLuas(const std::string&, rt::Array) {}

void trace(KelvorLua*, const std::string&, bool, bool) {}

}  // namespace lualib

void registerLuaLibrary(KelvorLua&) {}

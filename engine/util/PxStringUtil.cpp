/*
 * Turns values into display and debug text, and picks apart web addresses, bitmaps and
 * comma-separated lists. Class and enum names both go through formatPackage, getDomain builds on
 * getHost, and imageToCSV loads an asset and hands it to bitmapToCSV, which shares one grid writer
 * with arrayToCSV. The only state kept here between calls is three regexes built on first use;
 * each holds the groups of its latest match, so these must be read before it matches again. The
 * closing part registers the helpers by name, with small adapters that fill in defaults and
 * convert arrays and maps.
 */
#include "engine/util/PxStringUtil.h"

#include "engine/math/PxMath.h"
#include "platform/display/BitmapData.h"
#include "platform/utils/Assets.h"
#include "runtime/Containers.h"
#include "runtime/Function.h"
#include "runtime/Num.h"
#include "runtime/Regex.h"
#include "runtime/Str.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

RT_REGISTER_CLASS(PxStringUtil)

namespace {

std::string twoDigits(int32_t v) { return (v < 10 ? "0" : "") + rt::intToText(v); }

// Group 1 is the host, after an optional scheme and user part; a port may follow. The pattern is
// anchored at the start only, so a path after the host is ignored. The group itself is optional,
// so a match does not prove that a host was found.
rt::Regex& hostRegex() {
    static rt::Regex re(
        "^(?:[a-z][a-z0-9+\\-.]*://)?(?:[a-z0-9\\-._~%!$&'()*+,;=]+@)?([a-z0-9\\-._~%]{3,}|\\[[a-f0-9:.]+\\])?(?::[0-9]+)?",
        "i");
    return re;
}

rt::Regex& localHostRegex() {
    static rt::Regex re("^(localhost|[0-9.]+|\\[[a-f0-9:.]+\\])$", "i");
    return re;
}

// Group 1 is the last two labels of a dotted name: "one.two.three" gives "two.three". A single
// label does not match.
rt::Regex& domainRegex() {
    static rt::Regex re("^(?:[a-z0-9\\-]+\\.)*([a-z0-9\\-]+\\.[a-z0-9\\-]+)$", "i");
    return re;
}

// Values written as in arrayToCSV: ", " within a row, a line feed before every row but the first.
template <class ValueAt>
std::string gridText(int32_t rows, int32_t width, ValueAt valueAt) {
    std::string csv;
    for (int32_t r = 0; r < rows; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            // Separators are written before a value, never after it, so neither a row nor the
            // whole text ends in one. Two rows of two give "1, 0", a line feed, then "0, 1".
            if (c == 0) {
                if (r > 0) csv += '\n';
            } else {
                csv += ", ";
            }
            csv += rt::intToText(valueAt(r, c));
        }
    }
    return csv;
}

std::vector<std::string> items(const std::string& text) { return rt::str::split(text, ","); }

// The hex prefix must be the item's first two characters; an item with a leading space or sign
// goes to parseIntClamped instead. Hex text that does not parse counts as 0.
int32_t intItem(const std::string& item) {
    if (item.size() >= 2 && item[0] == '0' && (item[1] == 'x' || item[1] == 'X'))
        return rt::parseInt(item).value_or(0);
    return rt::parseIntClamped(item);
}

}  // namespace

std::string PxStringUtil::formatTicks(int32_t startTicks, int32_t endTicks) {
    // Widened to double before subtracting, since the difference of two int32 values can overflow.
    // The order of the two ticks does not matter; a span of 1500 gives "1.5s".
    const double span = std::fabs(static_cast<double>(endTicks) - static_cast<double>(startTicks));
    return rt::floatToText(span / 1000) + "s";
}

// For example, 125.5 gives 2 whole minutes, then 125 mod 60 = 5 padded to "05", so "2:05"; with
// showMS the remaining 0.5 becomes 50 hundredths, "2:05.50".
std::string PxStringUtil::formatTime(double seconds, bool showMS) {
    std::string text = rt::intToText(rt::toInt(seconds / 60)) + ":";
    const int32_t whole = rt::toInt(seconds);
    text += twoDigits(rt::modInt(whole, 60));
    if (showMS) text += "." + twoDigits(rt::toInt((seconds - whole) * 100));
    return text;
}

// Cuts the whole part into groups of three from the right and prepends each one. 1234567.5 yields
// 567, then 234, then 1, and ends as "1,234,567.50" in the English style.
std::string PxStringUtil::formatMoney(double amount, bool showDecimal, bool englishStyle) {
    const bool negative = amount < 0;
    amount = std::fabs(amount);
    double whole = std::floor(amount);
    // The largest finite double has 309 digits, or 103 groups, so the limit of 110 passes below
    // cannot cut short a finite amount.
    std::string text, separator;
    // The bound keeps a non-finite amount from looping for ever.
    for (int guard = 0; whole > 0 && guard < 110; ++guard) {
        // The separator stays empty during the first pass, so the lowest group gets none after it.
        if (!text.empty() && separator.empty()) separator = englishStyle ? "," : ".";
        const double next = std::floor(whole / 1000);
        const double group = whole - next * 1000;
        std::string zeros;
        // Only a group with more digits to its left is padded: 1005 gives "005" and then "1", so
        // "1,005".
        if (next > 0) {
            if (group < 100) zeros += "0";
            if (group < 10) zeros += "0";
        }
        text = zeros + rt::floatToText(group) + separator + text;
        whole = next;
    }
    if (text.empty()) text = "0";
    if (showDecimal) {
        // Cents are cut off, not rounded: 1.999 gives 199 - 100 = 99.
        const double cents = std::floor(amount * 100) - std::floor(amount) * 100;
        text += englishStyle ? "." : ",";
        if (cents < 10) text += "0";
        text += rt::floatToText(cents);
    }
    return negative ? "-" + text : text;
}

std::string PxStringUtil::formatBytes(double bytes, int32_t precision) {
    static const char* const units[] = {"Bytes", "kB", "MB", "GB", "TB", "PB"};
    int unit = 0;
    // Stops at the last unit, so the index stays inside the table and larger sizes remain in PB.
    // 1536 is divided once and gives "1.5kB".
    while (bytes >= 1024 && unit < 5) {
        bytes *= 1.0 / 1024;
        ++unit;
    }
    return rt::floatToText(PxMath::roundDecimal(bytes, precision)) + units[unit];
}

std::string PxStringUtil::formatArray(const rt::Array& array) {
    std::string text;
    if (!array || array->empty()) return text;
    // The count is taken once and the size checked again on each pass, so elements added while
    // texts are being built are not followed and a shrunken array is not read past its end.
    const std::size_t count = array->size();
    for (std::size_t i = 0; i < count && i < array->size(); ++i) {
        if (i > 0) text += ", ";
        (*array)[i].appendTo(text);
    }
    return text;
}

std::optional<std::string> PxStringUtil::formatPackage(const std::optional<std::string>& cl, bool simple) {
    if (!cl) return std::nullopt;
    std::string name = rt::str::replace(*cl, "::", ".");
    if (simple) {
        const auto dot = name.rfind('.');
        // A name without a dot has no package part and is returned whole.
        if (dot != std::string::npos) name = name.substr(dot + 1);
    }
    return name;
}

std::optional<std::string> PxStringUtil::getClassName(const rt::Dynamic& objectOrClass, bool simple) {
    const rt::Dynamic name = rt::getClassName(objectOrClass);
    if (!name.isString()) return std::nullopt;
    return formatPackage(name.asString(), simple);
}

std::optional<std::string> PxStringUtil::getEnumName(const rt::Dynamic& enumValueOrEnum, bool simple) {
    const rt::Dynamic name = rt::getEnumName(enumValueOrEnum);
    if (!name.isString()) return std::nullopt;
    return formatPackage(name.asString(), simple);
}

// Two values without a class name compare equal, as both give none. With simple set, classes of
// the same name in different packages also count as the same.
bool PxStringUtil::sameClassName(const rt::Dynamic& object1, const rt::Dynamic& object2, bool simple) {
    return getClassName(object1, simple) == getClassName(object2, simple);
}

std::string PxStringUtil::getDebugString(const std::vector<LabelValuePairPtr>& labelValuePairs) {
    std::string output = "(";
    bool wrote = false;
    for (std::size_t i = 0; i < labelValuePairs.size(); ++i) {
        const LabelValuePairPtr& pair = labelValuePairs[i];
        if (!pair) continue;
        output += pair->label + ": ";
        const rt::Dynamic& value = pair->value;
        if (value.isNumber())
            output += rt::floatToText(PxMath::roundDecimal(value.asFloat(), debugPrecision));
        else
            value.appendTo(output);
        output += " | ";
        // The pair may be returned only now: value is a reference into it and has just been read.
        LabelValuePair::_pool().put(pair);
        wrote = true;
    }
    // Cuts "| " and lets trim take the space before it. With nothing written the text is just "(",
    // and shortening that by two would underflow the size.
    if (wrote) {
        output.resize(output.size() - 2);
        output = rt::str::trim(output);
    }
    return output + ")";
}

std::string PxStringUtil::getHost(std::string_view url) {
    rt::Regex& re = hostRegex();
    if (!re.match(url)) return "";
    const std::optional<std::string> host = re.matched(1);
    if (!host) return "";
    // Decoding comes before lower-casing, so letters that were percent-encoded are lowered too.
    return rt::str::toLowerCase(rt::str::urlDecode(*host));
}

std::string PxStringUtil::getDomain(std::string_view url) {
    const std::string host = getHost(url);
    // Must run before the domain test: dotted numbers also fit domainRegex, which would return
    // their last two parts as a domain.
    if (localHostRegex().match(host)) return "";
    rt::Regex& re = domainRegex();
    if (re.match(host)) return rt::str::toLowerCase(re.matched(1).value_or(""));
    return "";
}

// The colour is given without "#", which is added here. Tags nest with the font innermost, then
// bold, italic and underline outermost.
std::string PxStringUtil::htmlFormat(std::string_view text, int32_t size, const std::optional<std::string>& color,
                                     bool bold, bool italic, bool underlined) {
    std::string html = "<font size='" + rt::intToText(size) + "' color='#" + color.value_or("FFFFFF") + "'>" +
                       std::string(text) + "</font>";
    if (bold) html = "<b>" + html + "</b>";
    if (italic) html = "<i>" + html + "</i>";
    if (underlined) html = "<u>" + html + "</u>";
    return html;
}

std::string PxStringUtil::arrayToCSV(const std::vector<int32_t>& data, int32_t width, bool invert) {
    // Also keeps the division below from dividing by zero.
    if (width <= 0) return "";
    const int32_t rows = static_cast<int32_t>(data.size() / static_cast<std::size_t>(width));
    return gridText(rows, width, [&](int32_t r, int32_t c) {
        const int32_t v = data[static_cast<std::size_t>(r) * width + c];
        // Only 0 and 1 trade places; other values pass through unchanged.
        if (invert && (v == 0 || v == 1)) return 1 - v;
        return v;
    });
}

std::string PxStringUtil::bitmapToCSV(const platform::BitmapData& source, bool invert, int32_t scale,
                                      std::vector<int32_t>* colorMap) {
    const platform::BitmapData* bitmap = &source;
    platform::BitmapDataPtr scaled;
    // A scale below 2, including zero and negative ones, uses the source as it is.
    if (scale >= 2) {
        // Sides are computed in 64 bits, so the product cannot overflow before it is compared with
        // the limit. Returning here leaves colorMap untouched.
        const int64_t w = static_cast<int64_t>(source.width()) * scale, h = static_cast<int64_t>(source.height()) * scale;
        if (w > platform::BitmapData::kMaxSide || h > platform::BitmapData::kMaxSide) return "";
        scaled = platform::BitmapData::create(static_cast<int>(w), static_cast<int>(h));
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x) {
                // Each pixel becomes a block of scale by scale: at scale 2, pixel (1, 0) fills
                // columns 2 and 3 of rows 0 and 1.
                const uint32_t p = source.getPixel(x, y);
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) scaled->setPixel(x * scale + dx, y * scale + dy, p);
            }
        bitmap = scaled.get();
    }
    if (colorMap)
        for (int32_t& entry : *colorMap) entry &= 0xFFFFFF;
    const int32_t width = bitmap->width(), height = bitmap->height();
    return gridText(height, width, [&](int32_t y, int32_t x) -> int32_t {
        const uint32_t p = bitmap->getPixel(x, y);
        if (colorMap) {
            // With a map the value is the index of the first equal entry, or -1 when there is
            // none, and invert has no effect.
            auto it = std::find(colorMap->begin(), colorMap->end(), static_cast<int32_t>(p));
            return it == colorMap->end() ? -1 : static_cast<int32_t>(it - colorMap->begin());
        }
        if (invert) return p > 0 ? 1 : 0;
        // Without a map a black pixel gives 1 and any other colour 0; invert swaps the two.
        return p == 0 ? 1 : 0;
    });
}

std::string PxStringUtil::imageToCSV(std::string_view key, bool invert, int32_t scale, std::vector<int32_t>* colorMap) {
    if (!platform::Assets::exists(key)) return "";
    auto bitmap = platform::Assets::getBitmapData(key, false);
    return bitmap ? bitmapToCSV(*bitmap, invert, scale, colorMap) : "";
}

std::string PxStringUtil::filterDigits(std::string_view input) {
    std::string out;
    // Signs and decimal points go as well: "-1.5" becomes "15".
    for (char c : input)
        if (c >= '0' && c <= '9') out += c;
    return out;
}

bool PxStringUtil::contains(const std::optional<std::string>& s, std::string_view str) {
    // None contains nothing, while an empty str is found in any text that is given.
    return s && s->find(str) != std::string::npos;
}

std::string PxStringUtil::insert(std::string_view s, int32_t position, std::string_view insertion) {
    // A negative position inserts at the front. The position is turned into a byte offset because
    // substr counts bytes; substr throws on an offset beyond the end, so byteOffset must not
    // return one.
    const std::size_t at = rt::str::byteOffset(s, static_cast<std::size_t>(std::max(position, 0)));
    return std::string(s.substr(0, at)) + std::string(insertion) + std::string(s.substr(at));
}

std::string PxStringUtil::remove(std::string_view s, std::string_view sub) {
    if (sub.empty()) return std::string(s);
    return rt::str::replace(s, sub, "");
}

std::vector<std::string>& PxStringUtil::sortAlphabetically(std::vector<std::string>& list) {
    std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
        return rt::str::toLowerCase(a) < rt::str::toLowerCase(b);
    });
    return list;
}

std::optional<std::vector<int32_t>> PxStringUtil::toIntArray(const std::optional<std::string>& data) {
    if (isNullOrEmpty(data)) return std::nullopt;
    std::vector<int32_t> out;
    // Each item gives exactly one value, so positions match those in the text: "0x1F,7" gives 31
    // and 7.
    for (const std::string& item : items(*data)) out.push_back(intItem(item));
    return out;
}

std::optional<std::vector<double>> PxStringUtil::toFloatArray(const std::optional<std::string>& data) {
    if (isNullOrEmpty(data)) return std::nullopt;
    std::vector<double> out;
    for (const std::string& item : items(*data)) out.push_back(rt::parseFloat(item));
    return out;
}

// ---- by name ----

namespace {

std::vector<LabelValuePairPtr> pairsOf(const rt::Array& array) {
    std::vector<LabelValuePairPtr> pairs;
    if (array)
        for (const rt::Dynamic& d : *array) pairs.push_back(d.asObject<LabelValuePair>());
    return pairs;
}

// Accepts a record or a string map; anything else gives the empty text.
std::string mapKeys(const rt::Dynamic& map) {
    if (map.isRecord() && map.asRecord()) return PxStringUtil::formatStringMap(*map.asRecord());
    if (auto strings = map.asObject<rt::StringMap>()) {
        std::string text;
        for (const std::string& k : strings->keys()) text += k + ", ";
        if (text.size() >= 2) text.resize(text.size() - 2);
        return text;
    }
    return "";
}

}  // namespace

// Function pointers carry no default arguments, so the adapters take optionals and supply the
// defaults themselves; keep these in step with the header.
void PxStringUtil::describe(rt::ClassBuilder<PxStringUtil>& c) {
    using OptB = std::optional<bool>;
    using OptI = std::optional<int32_t>;
    using OptS = std::optional<std::string>;
    c.name("engine.util.PxStringUtil").parent<rt::Object>();
    c.staticFunction("formatTicks", &PxStringUtil::formatTicks);
    c.staticFunction("formatTime", [](double s, bool ms) { return formatTime(s, ms); });
    c.staticFunction("formatMoney", [](double a, OptB d, OptB e) { return formatMoney(a, d.value_or(true), e.value_or(true)); });
    c.staticFunction("formatBytes", [](double b, OptI p) { return formatBytes(b, p.value_or(2)); });
    c.staticFunction("formatArray", [](rt::Array a) { return formatArray(a); });
    c.staticFunction("formatStringMap", [](rt::Dynamic map) { return mapKeys(map); });
    c.staticFunction("formatPackage", [](OptS cl, bool simple) { return formatPackage(cl, simple); });
    c.staticFunction("getClassName", [](rt::Dynamic o, bool simple) { return getClassName(o, simple); });
    c.staticFunction("getEnumName", [](rt::Dynamic e, bool simple) { return getEnumName(e, simple); });
    c.staticFunction("sameClassName",
                     [](rt::Dynamic a, rt::Dynamic b, OptB simple) { return sameClassName(a, b, simple.value_or(true)); });
    c.staticFunction("getDebugString", [](rt::Array pairs) { return getDebugString(pairsOf(pairs)); });
    c.staticFunction("getHost", [](std::string url) { return getHost(url); });
    c.staticFunction("getDomain", [](std::string url) { return getDomain(url); });
    c.staticFunction("htmlFormat", [](std::string text, OptI size, OptS color, bool b, bool i, bool u) {
        return htmlFormat(text, size.value_or(12), color, b, i, u);
    });
    c.staticFunction("arrayToCSV",
                     [](std::vector<int32_t> data, int32_t width, bool invert) { return arrayToCSV(data, width, invert); });
    // bitmapToCSV is not offered by name: bitmaps are not script values (an asset key is).
    c.staticFunction("imageToCSV", [](rt::Dynamic image, bool invert, OptI scale, rt::Array colorMap) {
        if (!image.isString()) return std::string();
        std::vector<int32_t> map;
        if (colorMap)
            for (const rt::Dynamic& d : *colorMap) map.push_back(rt::toInt(d.toNumber()));
        // No array means black-and-white mode, whereas an empty array is still a map and turns
        // every pixel into -1.
        std::string csv = imageToCSV(image.asString(), invert, scale.value_or(1), colorMap ? &map : nullptr);
        // bitmapToCSV masks the copy, so the entries are written back for the script's own array
        // to show the change.
        if (colorMap)
            for (std::size_t i = 0; i < map.size() && i < colorMap->size(); ++i) (*colorMap)[i] = map[i];
        return csv;
    });
    c.staticFunction("filterDigits", [](std::string s) { return filterDigits(s); });
    c.staticFunction("contains", [](OptS s, std::string part) { return contains(s, part); });
    c.staticFunction("insert", [](std::string s, int32_t pos, std::string ins) { return insert(s, pos, ins); });
    c.staticFunction("remove", [](std::string s, std::string part) { return remove(s, part); });
    c.staticFunction("isNullOrEmpty", [](OptS s) { return isNullOrEmpty(s); });
    c.staticFunction("sortAlphabetically", [](rt::Array list) {
        if (!list) return list;
        // Reorders the script's own array by the text of its items, so 10 sorts before 9. Unlike
        // sortAlphabetically, items with equal text keep their order.
        std::stable_sort(list->begin(), list->end(), [](const rt::Dynamic& a, const rt::Dynamic& b) {
            return rt::str::toLowerCase(a.toString()) < rt::str::toLowerCase(b.toString());
        });
        return list;
    });
    c.staticFunction("toIntArray", [](OptS s) { return toIntArray(s); });
    c.staticFunction("toFloatArray", [](OptS s) { return toFloatArray(s); });
}

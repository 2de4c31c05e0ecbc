#pragma once
// Class-wide text helpers: display text for times, money and sizes; debug text from label-value
// pairs; class names; host and domain of a web address; tile data from grids and bitmaps; and
// small string operations. No state.

#include "engine/util/LabelValuePair.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform { class BitmapData; }

class PxStringUtil : public rt::Object {
    RT_CLASS(PxStringUtil)

public:
    PxStringUtil() = delete;

    // Decimals of numbers in debug texts; the debugger front end keeps it in step with its own.
    static inline int32_t debugPrecision = 3;

    static std::string formatTicks(int32_t startTicks, int32_t endTicks);
    // "m:ss", with ".hh" (truncated hundredths) when asked; minutes are not carried into hours.
    static std::string formatTime(double seconds, bool showMS = false);
    static std::string formatMoney(double amount, bool showDecimal = true, bool englishStyle = true);
    static std::string formatBytes(double bytes, int32_t precision = 2);

    static std::string formatArray(const rt::Array& array);
    // The keys, each followed by ", ", with the last separator cut; values are not shown.
    template <class Map>
    static std::string formatStringMap(const Map& map) {
        std::string text;
        for (const auto& entry : map) text += keyOf(entry) + ", ";
        if (text.size() >= 2) text.resize(text.size() - 2);
        return text;
    }

    // "a::b.C" -> "a.b.C"; with simple only "C". None stays none.
    static std::optional<std::string> formatPackage(const std::optional<std::string>& cl, bool simple = false);
    static std::optional<std::string> getClassName(const rt::Dynamic& objectOrClass, bool simple = false);
    static std::optional<std::string> getEnumName(const rt::Dynamic& enumValueOrEnum, bool simple = false);
    static bool sameClassName(const rt::Dynamic& object1, const rt::Dynamic& object2, bool simple = true);

    // "(label: value | label: value)"; numbers rounded to debugPrecision. The pairs go back to
    // their pool and must not be used afterwards.
    static std::string getDebugString(const std::vector<LabelValuePairPtr>& labelValuePairs);

    static std::string getHost(std::string_view url);
    static std::string getDomain(std::string_view url);

    static std::string htmlFormat(std::string_view text, int32_t size = 12,
                                  const std::optional<std::string>& color = std::nullopt, bool bold = false,
                                  bool italic = false, bool underlined = false);

    // Rows of width values: ", " within a row, a line feed between rows; a partial last row is dropped.
    static std::string arrayToCSV(const std::vector<int32_t>& data, int32_t width, bool invert = false);
    // One value per pixel. colorMap entries lose their alpha byte in place.
    static std::string bitmapToCSV(const platform::BitmapData& bitmap, bool invert = false, int32_t scale = 1,
                                   std::vector<int32_t>* colorMap = nullptr);
    // The bitmap under an asset key (read past the cache); the empty text when there is none.
    static std::string imageToCSV(std::string_view key, bool invert = false, int32_t scale = 1,
                                  std::vector<int32_t>* colorMap = nullptr);

    static std::string filterDigits(std::string_view input);
    static bool contains(const std::optional<std::string>& s, std::string_view str);
    static std::string insert(std::string_view s, int32_t position, std::string_view insertion);
    static std::string remove(std::string_view s, std::string_view sub);
    static bool isNullOrEmpty(const std::optional<std::string>& s) { return !s || s->empty(); }
    // Case-insensitive, in place; texts equal but for case keep no defined order.
    static std::vector<std::string>& sortAlphabetically(std::vector<std::string>& list);
    // None for none or the empty text; items split at "," (not trimmed).
    static std::optional<std::vector<int32_t>> toIntArray(const std::optional<std::string>& data);
    static std::optional<std::vector<double>> toFloatArray(const std::optional<std::string>& data);

private:
    template <class E>
    static std::string keyOf(const E& entry) {
        if constexpr (requires { entry.first; })
            return entry.first;
        else
            return entry.key;
    }
};

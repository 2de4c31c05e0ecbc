#pragma once
// The game's static helpers: the difficulty list and chart-file suffixes, trimmed lines of text
// files, clamping and number ranges, a sprite's dominant colour, sound precaching and opening a
// web address in the browser.

#include "runtime/Object.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class PxSprite;

class CoolUtil : public rt::Object {
    RT_CLASS(CoolUtil)

public:
    CoolUtil() = delete;

    static std::vector<std::string> defaultDifficulties;
    static std::string defaultDifficulty;
    static std::vector<std::string> difficulties;

    // "" for an index outside the list.
    static std::string difficultyString();
    static std::string getDifficultyFilePath(std::optional<int32_t> num = std::nullopt);
    static std::vector<std::string> coolTextFile(const std::string& path);
    static std::vector<std::string> listFromString(const std::string& text);
    static double boundTo(double value, double min, double max);
    static std::vector<int32_t> numberArray(int32_t max, int32_t min = 0);
    static int32_t dominantColor(const std::shared_ptr<PxSprite>& sprite);
    static void precacheSound(const std::string& sound, const std::optional<std::string>& library = std::nullopt);
    // Starts the browser with the address as one argument (never through a shell); an address
    // with control characters is refused with a trace line.
    static void browserLoad(const std::string& site);
    // The address browserLoad opens.
    static std::string browserAddress(const std::string& site);

    // The web addresses the game opens: its own, fixed in the program.
    static constexpr const char* kInviteAddress = "https://discord.gg/kelvor";
    static constexpr const char* kReleasePage = "https://github.com/brasshound42/kelvor/releases";
    // Opens one of the addresses above (through PxG::openURL); any other is refused with a trace
    // line. True when it was handed on.
    static bool openGameAddress(const std::string& address);
};

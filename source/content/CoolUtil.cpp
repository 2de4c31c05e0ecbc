/*
 * Turns difficulty indexes into labels and file suffixes, cuts text into trimmed lines, finds a
 * sprite's dominant colour, loads sounds ahead of use and passes web addresses to the system. The
 * difficulty lookups share the static list and fall back to PlayState::storyDifficulty, so their
 * answers change whenever either one does. Highscore builds its keys from the same suffix. File
 * reading, name formatting and sound lookup go through Paths.
 */
#include "source/content/CoolUtil.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "platform/display/BitmapData.h"
#include "platform/system/FileSystem.h"
#include "platform/system/System.h"
#include "platform/utils/Assets.h"
#include "runtime/Containers.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"

#include <algorithm>

RT_REGISTER_CLASS(CoolUtil)

std::vector<std::string> CoolUtil::defaultDifficulties = {"Easy", "Normal", "Hard"};
std::string CoolUtil::defaultDifficulty = "Normal";
// Starts empty, so each lookup by index finds nothing until the list is filled.
std::vector<std::string> CoolUtil::difficulties;

namespace {
// Codes 9 to 13 include tab, line feed and carriage return, so a line ending in "\r\n" loses its
// "\r" too.
bool isTrimmed(char c) { return c == ' ' || (c >= 9 && c <= 13); }
std::string trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && isTrimmed(s[b])) ++b;
    while (e > b && isTrimmed(s[e - 1])) --e;
    return s.substr(b, e - b);
}
// The pointer leads into the static list and must not be kept across a change to it. Null stands
// for an index outside the list, negative ones included.
const std::string* difficultyAt(int32_t i) {
    return i >= 0 && static_cast<std::size_t>(i) < CoolUtil::difficulties.size() ? &CoolUtil::difficulties[i] : nullptr;
}
}  // namespace

std::string CoolUtil::difficultyString() {
    const std::string* name = difficultyAt(PlayState::storyDifficulty);
    return name ? rt::str::toUpperCase(*name) : "";
}

std::string CoolUtil::getDifficultyFilePath(std::optional<int32_t> num) {
    const std::string* name = difficultyAt(num.value_or(PlayState::storyDifficulty));
    // The default difficulty has no suffix: with Easy, Normal, Hard, index 1 gives "" and index 2
    // gives "-hard". An index outside the list gives "" as well, so it ends up at the default's
    // file.
    if (!name || *name == defaultDifficulty) return "";
    return Paths::formatToSongPath("-" + *name);
}

std::vector<std::string> CoolUtil::coolTextFile(const std::string& path) {
    // Tested first so that a file that does not exist yields an empty list without the trace line
    // readFile writes on failure.
    if (!platform::FileSystem::isFile(path)) return {};
    auto text = Paths::readFile(path);
    return text ? listFromString(*text) : std::vector<std::string>{};
}

std::vector<std::string> CoolUtil::listFromString(const std::string& text) {
    std::vector<std::string> lines;
    // Trimming the whole text first drops blank lines at both ends, while those in between stay as
    // empty strings: "a\n\nb\n" gives "a", "", "b". Empty text still gives one empty string, not
    // an empty list.
    const std::string whole = trim(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = whole.find('\n', start);
        lines.push_back(trim(whole.substr(start, nl == std::string::npos ? std::string::npos : nl - start)));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// The lower bound is applied last and wins when the bounds cross: boundTo(5, 10, 0) is 10.
double CoolUtil::boundTo(double value, double min, double max) { return std::max(min, std::min(max, value)); }

// The upper end comes first and is left out: numberArray(5, 2) gives 2, 3, 4. The result is empty
// when min is not below max.
std::vector<int32_t> CoolUtil::numberArray(int32_t max, int32_t min) {
    std::vector<int32_t> out;
    for (int32_t i = min; i < max; ++i) out.push_back(i);
    return out;
}

// Tallies each non-zero pixel value in the frame-sized top left part of the bitmap and returns the
// most frequent. Without a sprite or pixels the answer is opaque black.
int32_t CoolUtil::dominantColor(const std::shared_ptr<PxSprite>& sprite) {
    auto pixels = sprite ? sprite->get_pixels() : nullptr;
    rt::IntMap counts;
    if (pixels) {
        // The smaller of frame and bitmap size keeps the reads inside the bitmap.
        const int w = std::min(sprite->get_frameWidth(), pixels->width());
        const int h = std::min(sprite->get_frameHeight(), pixels->height());
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y) {
                const auto colour = static_cast<int32_t>(pixels->getPixel32(x, y));
                if (colour == 0) continue;
                counts.set(colour, counts.exists(colour) ? counts.get(colour).asInt() + 1 : 1);
            }
    }
    // Black's tally is put back to 0 after counting, so outlines cannot win over another colour:
    // 5000 black and 10 red pixels give red. The entry also makes sure the map is never empty.
    counts.set(static_cast<int32_t>(0xFF000000), 0);
    int32_t maxCount = 0, result = 0;
    counts.forEach([&](int32_t colour, const rt::Dynamic& count) {
        // With ">=" the zero entry for black can be chosen when it stands alone; among equal
        // counts the colour visited last wins.
        if (count.asInt() >= maxCount) {
            maxCount = count.asInt();
            result = colour;
        }
    });
    return result;
}

void CoolUtil::precacheSound(const std::string& sound, const std::optional<std::string>& library) {
    const PxSoundSource source = Paths::sound(sound, library);
    if (!source.key) return;  // a mod sound, cached by Paths already
    const std::string& key = *source.key;
    if (platform::Assets::cache().hasSound(key)) return;
    // The key may be listed as a sound or as music; one listed as neither is passed over silently.
    if (platform::Assets::exists(key, platform::AssetType::SOUND) || platform::Assets::exists(key, platform::AssetType::MUSIC))
        platform::Assets::getSound(key, true);
}

std::string CoolUtil::browserAddress(const std::string& site) {
    return site.rfind("http://", 0) == 0 || site.rfind("https://", 0) == 0 ? site : "http://" + site;
}

void CoolUtil::browserLoad(const std::string& site) {
    const std::string address = browserAddress(site);
    if (!platform::System::openURL(address)) RT_TRACE("Cannot open the browser for " + address);
}

bool CoolUtil::openGameAddress(const std::string& address) {
    // The whole address has to match, so one of these with anything appended is refused. The
    // prefix test below still applies if a constant is ever changed to something that is not a web
    // address.
    const bool own = address == kInviteAddress || address == kReleasePage;
    const bool web = address.rfind("https://", 0) == 0 || address.rfind("http://", 0) == 0;
    if (!own || !web) {
        RT_TRACE("Not opening " + address + ": the game opens only its own addresses");
        return false;
    }
    PxG::openURL(address);
    return true;
}

// Scripts reach these members by the names given here; browserAddress and openGameAddress are not
// among them.
void CoolUtil::describe(rt::ClassBuilder<CoolUtil>& c) {
    c.name("CoolUtil").parent<rt::Object>();
    c.staticField("defaultDifficulties", &defaultDifficulties);
    c.staticField("defaultDifficulty", &defaultDifficulty);
    c.staticField("difficulties", &difficulties);
    c.staticFunction("difficultyString", &difficultyString);
    c.staticFunction("getDifficultyFilePath", &getDifficultyFilePath);
    c.staticFunction("coolTextFile", &coolTextFile);
    c.staticFunction("listFromString", &listFromString);
    c.staticFunction("boundTo", &boundTo);
    c.staticFunction("numberArray", &numberArray);
    c.staticFunction("dominantColor", &dominantColor);
    c.staticFunction("precacheSound", &precacheSound);
    c.staticFunction("browserLoad", &browserLoad);
}

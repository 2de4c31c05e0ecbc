#include "source/screens/ScreenNotice.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxState.h"
#include "engine/math/PxPoint.h"
#include "engine/system/frontEnds/CameraFrontEnd.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"

#include <algorithm>

RT_REGISTER_CLASS(ScreenNotice)

std::weak_ptr<ScreenNotice> ScreenNotice::current_;
std::weak_ptr<PxState> ScreenNotice::owner_;

namespace {
constexpr int32_t kSize = 16;
constexpr int32_t kSmallestSize = 10;
// Clear of the help bars that menus keep along the bottom edge.
constexpr double kBottomGap = 34;
constexpr double kSideMargin = 8;
// Bytes of a line laid out at all: more than any screen's width shows at the smallest size, and
// few enough that a mod's name of any length lays out in no time.
constexpr std::size_t kMaxBytes = 1024;
constexpr const char* kEllipsis = "\u2026";

// One line whatever the text holds: breaks and other control characters become spaces.
std::string oneLine(std::string line) {
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
    return line;
}

double roomOnScreen() { return PxG::width - 2 * kSideMargin; }
}  // namespace

// Sized to its text, so that its width tells whether the line fits.
ScreenNotice::ScreenNotice() : PxText(0, 0, 0, "", kSize) {
    setFormat(Paths::font("vcr.ttf"), kSize, static_cast<int32_t>(0xFFFFFFFFu), "left", PxTextBorderStyle::OUTLINE,
              static_cast<int32_t>(0xFF000000u));
    set_borderSize(1.5);
    scrollFactor->set(0, 0);
    visible = false;
}

bool ScreenNotice::fitsWhole(const std::string& line) {
    if (line.size() > kMaxBytes) return false;
    const auto probe = std::make_shared<ScreenNotice>();
    probe->set_text(oneLine(line));
    return probe->get_width() <= roomOnScreen();
}

void ScreenNotice::show(const std::string& line) {
    const double room = roomOnScreen();
    std::string text = oneLine(line);
    const bool cut = rt::str::cutUtf8(text, kMaxBytes);
    set_size(kSize);
    set_text(cut ? text + kEllipsis : text);
    // A long line gets smaller letters before it runs off the screen's sides,
    for (int32_t size = kSize - 1; size >= kSmallestSize && get_width() > room; --size) set_size(size);
    // and past the smallest it ends where the screen does, in an ellipsis: the longest start that fits.
    if (get_width() > room) {
        std::size_t fits = 0, over = rt::str::length(text);
        while (over - fits > 1) {
            const std::size_t mid = (fits + over) / 2;
            set_text(rt::str::substr(text, 0, static_cast<int32_t>(mid)) + kEllipsis);
            (get_width() > room ? over : fits) = mid;
        }
        set_text(rt::str::substr(text, 0, static_cast<int32_t>(fits)) + kEllipsis);
    }
    set_x(std::max(kSideMargin, (PxG::width - get_width()) / 2));
    set_y(PxG::height - kBottomGap - get_height());
    // Over whatever the screen draws: the last camera of the list draws last.
    if (PxG::cameras && !PxG::cameras->list.empty())
        set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{PxG::cameras->list.back()}));
    set_alpha(1);
    visible = true;
    remaining = SHOW_SECONDS;
}

void ScreenNotice::hide() {
    remaining = 0;
    visible = false;
}

void ScreenNotice::update(double elapsed) {
    PxText::update(elapsed);
    if (remaining <= 0) return;
    remaining = std::max(0.0, remaining - elapsed);
    set_alpha(std::min(1.0, remaining / FADE_SECONDS));
    if (remaining == 0) visible = false;
}

std::shared_ptr<ScreenNotice> ScreenNotice::ofCurrentScreen() {
    const PxStatePtr state = PxG::get_state();
    if (!state) return nullptr;
    auto notice = current_.lock();
    if (notice && owner_.lock() == state) return notice;
    notice = std::make_shared<ScreenNotice>();
    state->add(notice);
    current_ = notice;
    owner_ = state;
    return notice;
}

void ScreenNotice::post(const std::string& line) {
    RT_TRACE(line);
    if (auto notice = ofCurrentScreen()) notice->show(line);
}

void ScreenNotice::describe(rt::ClassBuilder<ScreenNotice>& c) {
    c.name("ScreenNotice").parent<PxText>();
    c.constructor<>();
    c.field("remaining", &ScreenNotice::remaining);
    c.method("show", &ScreenNotice::show);
    c.staticFunction("post", &ScreenNotice::post);
}

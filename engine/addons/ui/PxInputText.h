#pragma once
// The engine's editable text field: a text that listens to the stage's key-downs while it has
// focus, keeps a caret and a selection, filters, case-converts and length-limits what is typed
// or pasted, reports every edit through its callback, takes focus from mouse clicks, and draws
// a one-colour border, a background and a blinking caret around the text.

#include "engine/math/PxRect.h"
#include "engine/text/PxText.h"
#include "platform/text/TextEditing.h"
#include "runtime/Dynamic.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform { class Event; class EventDispatcher; }
namespace rt { class Regex; }
class PxTimer;

class PxInputText : public PxText {
    RT_CLASS(PxInputText)

public:
    static constexpr int32_t NO_FILTER = 0;
    static constexpr int32_t ONLY_ALPHA = 1;
    static constexpr int32_t ONLY_NUMERIC = 2;
    static constexpr int32_t ONLY_ALPHANUMERIC = 3;
    static constexpr int32_t CUSTOM_FILTER = 4;
    static constexpr int32_t ALL_CASES = 0;
    static constexpr int32_t UPPER_CASE = 1;
    static constexpr int32_t LOWER_CASE = 2;
    static constexpr const char* BACKSPACE_ACTION = "backspace";
    static constexpr const char* DELETE_ACTION = "delete";
    static constexpr const char* ENTER_ACTION = "enter";
    static constexpr const char* INPUT_ACTION = "input";

    explicit PxInputText(double x = 0, double y = 0, int32_t width = 150, std::optional<std::string> text = std::nullopt,
                         int32_t size = 8, int32_t textColor = static_cast<int32_t>(0xFF000000u),
                         int32_t backgroundColor = static_cast<int32_t>(0xFFFFFFFFu), bool embeddedFont = true);
    ~PxInputText() override;

    // ---- overrides ----
    void destroy() override;
    void update(double elapsed) override;
    void draw() override;
    double set_x(double value) override;
    double set_y(double value) override;
    void calcFrame(bool runOnCpp = false) override;
    const std::string& set_text(const std::string& value) override;
    int32_t set_size(int32_t value) override;
    // Reports an edit; the toolkit field turns it into widget events.
    virtual void onChange(const std::string& action);

    // ---- properties ----
    int32_t set_caretIndex(int32_t index);
    bool set_hasFocus(bool flag);
    int32_t set_lines(int32_t count);
    int32_t set_maxLength(int32_t limit);
    // A mode outside 0 to 4 is refused (traced) and the old one kept.
    int32_t set_filterMode(int32_t mode);
    int32_t set_forceCase(int32_t mode);
    std::shared_ptr<rt::Regex> set_customFilterPattern(std::shared_ptr<rt::Regex> pattern);
    bool get_passwordMode() const;
    bool set_passwordMode(bool flag);
    int32_t set_backgroundColor(int32_t color);
    int32_t set_fieldBorderColor(int32_t color);
    int32_t set_fieldBorderThickness(int32_t pixels);
    int32_t set_caretColor(int32_t color);
    int32_t set_caretWidth(int32_t pixels);
    rt::Array set_params(rt::Array list);

    // ---- operations ----
    std::string filter(const std::string& text) const;
    static std::string insertSubstring(const std::string& source, const std::string& insertion, int32_t index);
    int32_t getCaretIndex();
    int32_t getCharIndexAtPoint(double px, double py) const;
    PxRectPtr getCharBoundaries(int32_t index) const;
    void prepareCharBoundaries(int32_t count);
    void onSetTextCheck();
    std::string getAlignStr() const;
    void toggleCaret();
    void drawSprite(const PxSpritePtr& sprite);
    void onKeyDown(platform::Event& event);

    // The selection, from the anchor to the caret (empty when they meet).
    int32_t selectionBegin() const;
    int32_t selectionEnd() const;
    std::string selectedText() const;
    void setSelection(int32_t anchor, int32_t caret);

    // ---- fields ----
    std::shared_ptr<rt::Regex> customFilterPattern;
    std::function<void(const std::string&, const std::string&)> callback;
    // Ctrl+V is left to the owner: the V types its letter like a plain key, and the owner's paste
    // takes that letter back.
    bool ownerPastes = false;
    bool background = false;
    int32_t caretColor = static_cast<int32_t>(0xFF000000u);
    int32_t caretWidth = 1;
    rt::Array params;
    bool hasFocus = false;
    int32_t caretIndex = 0;
    std::function<void()> focusGained;
    std::function<void()> focusLost;
    int32_t forceCase = ALL_CASES;
    int32_t maxLength = 0;
    int32_t lines = 1;
    int32_t filterMode = NO_FILTER;
    int32_t fieldBorderColor = static_cast<int32_t>(0xFF000000u);
    int32_t fieldBorderThickness = 1;
    int32_t backgroundColor = static_cast<int32_t>(0xFFFFFFFFu);
    PxSpritePtr backgroundSprite;
    std::shared_ptr<PxTimer> _caretTimer;
    PxSpritePtr caret;
    PxSpritePtr fieldBorderSprite;
    std::vector<PxRectPtr> _charBoundaries;
    bool _hasCharBoundaries = false;
    double lastScroll = 0;
    // Where a Shift selection started; -1 when nothing is selected.
    int32_t selectionAnchor = -1;

private:
    void makeCaret(int32_t w, int32_t h, int32_t color, const std::optional<std::string>& key);
    void applyEdit(platform::TextEditing& editing, const char* action);
    void listen(bool add);
    std::weak_ptr<platform::EventDispatcher> _listeningOn;
    bool _constructed = false;
    bool _destroyed = false;
};

using PxInputTextPtr = std::shared_ptr<PxInputText>;

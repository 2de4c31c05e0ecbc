#pragma once
// What the file editors share: the JSON text of a record, the save and open dialogs with their
// outcome traces, the name shortening and proposals, the paste rule of the text fields, the
// typing guard that keeps the editor's keys and the volume keys away from a focused field, the
// way back to the hub, and presence texts that are sent once typing settles.

#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "runtime/Dynamic.h"

#include <functional>
#include <memory>
#include <optional>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {
class Event;
class FileReference;
}  // namespace platform

class PxUITabMenu;
class IEventGetter;

class EditorFile {
public:
    // Where the outcomes of an editor's open dialog are traced: its source name and one line each.
    struct TracePlace {
        std::string file;
        int loaded = 0;
        int cancelled = 0;
        int error = 0;
    };
    // What keeps a parsed file from being one this editor takes ("has no \"weekName\""); empty
    // when it is one.
    using Check = std::function<std::string(const rt::Dynamic& record)>;
    // A taken file: the parsed record and the file name less its extension.
    using Take = std::function<void(const rt::Dynamic& record, const std::string& name)>;

    static constexpr const char* SAVE_PROBLEM = "Problem saving file";
    static constexpr const char* LOAD_PROBLEM = "Problem loading file";
    static constexpr const char* LOAD_CANCELLED = "Cancelled file loading.";
    static constexpr const char* LOADED = "Successfully loaded file: ";

    // The record as JSON, one tab per level, keys in the record's own order.
    static std::string jsonText(const rt::Dynamic& record);
    // A chosen file's name less its last five characters (the ".json"); empty when shorter.
    static std::string shortName(const std::string& fileName);
    // The proposed name from an image name: trimmed, cut at "_" (first or last piece), lower
    // case, spaces removed, ".json" added.
    static std::string imageFileName(const std::string& image, bool lastPiece);
    // The paste rule: the text less one final "v" or "V" (the letter the V key just typed), then
    // the clipboard text without its line feeds.
    static std::string clipboardAdd(const std::optional<std::string>& prefix, const std::optional<std::string>& clipboard);
    // The editor's paste: the fields leave Ctrl+V to it (ownPaste); in a typing frame with CONTROL
    // held, V just pressed and text on the clipboard, the field's text goes through clipboardAdd,
    // the caret to its end, and the owner hears the change as if it had been typed.
    static void ownPaste(const std::vector<PxUIInputTextPtr>& fields);
    static bool paste(const PxUIInputTextPtr& typing, IEventGetter& owner);
    // The first field of the list that has the keyboard focus; null when none has.
    static PxUIInputTextPtr focusedField(const std::vector<PxUIInputTextPtr>& fields);
    // Sets the volume hot keys off while typing, back to the title screen's lists otherwise.
    static void volumeKeys(bool typing);
    // A frame's typing guard: the focused field (volume keys off, ENTER releases it unless
    // keepEnter), or null (volume keys restored).
    static PxUIInputTextPtr guard(const std::vector<PxUIInputTextPtr>& fields, bool keepEnter = false);
    // The typed fields of number steppers, to guard like text fields: a "-" or a "0" typed into
    // one must not change the volume, nor an arrow key move what the editor edits.
    static std::vector<PxUIInputTextPtr> stepperFields(const std::vector<std::shared_ptr<PxUINumericStepper>>& steppers);
    // An editor panel: one tab per name (its label too), the tabs spread over the width.
    static std::shared_ptr<PxUITabMenu> tabMenu(const std::vector<std::string>& names);
    // Back to the editor hub through the fade, the menu music started again from its beginning.
    static void backToHub();

    // A record field as text ("" for none), and a number with a fallback.
    static std::string text(const rt::Dynamic& record, const char* key);
    // "has no \"key\"" for the first of the keys the record has no value for; empty when it has all.
    static std::string lacks(const rt::Dynamic& record, std::initializer_list<const char*> keys);
    static double number(const rt::Dynamic& value, double fallback);
    // Element i of a number-list field; missing counts as 0. `at` extends the list to hold i.
    static double pairAt(const rt::Dynamic& record, const char* key, size_t i);
    static void setPairAt(const rt::Dynamic& record, const char* key, size_t i, double value);
    // A list shown as "[a,b]".
    static std::string listText(const rt::Dynamic& list);

    // ---- the dialog in progress ----
    // The game goes on while a dialog is up: its outcome reaches the handlers below in a later
    // frame, and a save or load asked for meanwhile does nothing (traced).
    // Offers the text under the proposed name; nothing for an empty text.
    void save(const std::string& text, const std::string& proposedName);
    void load(TracePlace place, Check check, Take take);
    bool open() const { return _file != nullptr; }

    void onSaveComplete(platform::Event& e);
    void onSaveCancel(platform::Event& e);
    void onSaveError(platform::Event& e);
    void onLoadComplete(platform::Event& e);
    void onLoadCancel(platform::Event& e);
    void onLoadError(platform::Event& e);

    std::shared_ptr<platform::FileReference> _file;

private:
    bool busy() const;
    void dropSaveListeners();
    void dropLoadListeners();

    TracePlace place;
    Check check;
    Take take;
};

// A presence text that follows typing: the newest one is sent once it has stood for a while,
// so a burst of keystrokes makes one update.
class EditorPresence {
public:
    static constexpr double SETTLE_SECONDS = 0.5;
    void set(const std::string& details, const std::string& state);
    // Sends what has settled; the clock is the screen's elapsed time.
    void update(double elapsed);
    // Sends what is pending at once.
    void flush();

    std::optional<std::string> sentState;

private:
    std::string details;
    std::optional<std::string> pending;
    double age = 0;
};

/*
 * Holds one file dialog at a time: save() or load() puts a file reference in _file with listeners
 * for its outcomes, and the handler that answers takes the listeners off and clears _file, which
 * lets the next dialog open. load() also parks its trace place, check and taker in members until
 * that handler runs; a chosen file is then read, parsed, checked and handed to the taker. The
 * static helpers around this shape names, records and field text without touching the dialog. The
 * presence part keeps the newest text back until it has stood long enough, then sends it if its
 * state differs from the last one sent.
 */
#include "source/editors/EditorFile.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/addons/ui/interfaces/IEventGetter.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "platform/events/Event.h"
#include "platform/net/FileFilter.h"
#include "platform/net/FileReference.h"
#include "platform/system/Clipboard.h"
#include "platform/system/FileSystem.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/MasterEditorMenu.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/MusicBeatState.h"
#include "source/screens/TitleState.h"

#include <algorithm>

namespace {

using platform::EventListener;

// Adding and removing each build a fresh listener here, so removal rests on two listeners made
// from the same method and the same object counting as equal.
template <void (EditorFile::*M)(platform::Event&)>
EventListener editorListener(EditorFile* self) {
    return EventListener::method<EditorFile, M>(self);
}

}  // namespace

std::string EditorFile::jsonText(const rt::Dynamic& record) { return rt::json::stringify(record, "\t"); }

// The cut goes by length and not by extension: "week1.json" gives "week1", and a name of exactly
// five characters gives an empty text.
std::string EditorFile::shortName(const std::string& fileName) {
    return fileName.size() < 5 ? std::string() : fileName.substr(0, fileName.size() - 5);
}

// For " Dad_Battle Icon" the last piece gives "battleicon.json" and the first gives "dad.json". An
// image name that is blank after trimming proposes just ".json".
std::string EditorFile::imageFileName(const std::string& image, bool lastPiece) {
    const std::vector<std::string> pieces = rt::str::split(rt::str::trim(image), "_");
    std::string piece = pieces.empty() ? std::string() : (lastPiece ? pieces.back() : pieces.front());
    piece = rt::str::toLowerCase(piece);
    // std::remove only moves the kept characters forward and returns their new end; erase then
    // cuts off the leftover tail.
    piece.erase(std::remove(piece.begin(), piece.end(), ' '), piece.end());
    return piece + ".json";
}

// "abcv" with "x\ny" on the clipboard gives "abcxy". A missing prefix or clipboard counts as empty
// text.
std::string EditorFile::clipboardAdd(const std::optional<std::string>& prefix, const std::optional<std::string>& clipboard) {
    std::string out = prefix.value_or("");
    // Just one letter goes, so "vv" keeps its first "v". The emptiness test must come first, as
    // back() on an empty string is undefined.
    if (!out.empty() && (out.back() == 'v' || out.back() == 'V')) out.pop_back();
    for (char c : clipboard.value_or(""))
        if (c != '\n') out += c;
    return out;
}

void EditorFile::ownPaste(const std::vector<PxUIInputTextPtr>& fields) {
    for (const auto& f : fields)
        if (f) f->ownerPastes = true;
}

// True means the field's text was replaced and the owner told; on false nothing was changed here.
// CONTROL is tested as held and V as just pressed, so holding both pastes once.
bool EditorFile::paste(const PxUIInputTextPtr& typing, IEventGetter& owner) {
    if (!typing || !PxG::keys || !PxG::keys->pressed->check(PxKey::CONTROL) || !PxG::keys->justPressed->check(PxKey::V))
        return false;
    const std::optional<std::string> clip = platform::Clipboard::getText();
    if (!clip) return false;
    typing->set_text(clipboardAdd(typing->get_text(), clip));
    // The length is read back from the field after the set, so the caret matches what the field
    // now holds.
    typing->set_caretIndex(static_cast<int32_t>(rt::str::length(typing->get_text())));
    owner.getEvent(PxUIInputText::CHANGE_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(typing)), {}, rt::makeArray({}));
    return true;
}

PxUIInputTextPtr EditorFile::focusedField(const std::vector<PxUIInputTextPtr>& fields) {
    for (const auto& f : fields)
        if (f && f->hasFocus) return f;
    return nullptr;
}

// The lists belong to PxG::sound and outlive the editor's frame: once emptied they stay empty
// until a call with false, so a screen that is left while a field has focus must still get that
// call made.
void EditorFile::volumeKeys(bool typing) {
    if (!PxG::sound) return;
    if (typing) {
        PxG::sound->muteKeys = std::vector<int32_t>{};
        PxG::sound->volumeDownKeys = std::vector<int32_t>{};
        PxG::sound->volumeUpKeys = std::vector<int32_t>{};
    } else {
        PxG::sound->muteKeys = TitleState::muteKeys;
        PxG::sound->volumeDownKeys = TitleState::volumeDownKeys;
        PxG::sound->volumeUpKeys = TitleState::volumeUpKeys;
    }
}

// A null stepper, or one whose text_field is not an input text, is left out, so positions in the
// result need not match those in the list given.
std::vector<PxUIInputTextPtr> EditorFile::stepperFields(const std::vector<std::shared_ptr<PxUINumericStepper>>& steppers) {
    std::vector<PxUIInputTextPtr> out;
    for (const auto& s : steppers)
        if (auto field = s ? std::dynamic_pointer_cast<PxUIInputText>(s->text_field) : nullptr) out.push_back(field);
    return out;
}

// Meant for each frame, since the call that finds no focus is the one that gives the volume keys
// back. In the frame where ENTER releases a field, that field is still returned and the volume
// keys stay off, so the caller treats the frame as typing and the same ENTER does not also act as
// an editor key.
PxUIInputTextPtr EditorFile::guard(const std::vector<PxUIInputTextPtr>& fields, bool keepEnter) {
    PxUIInputTextPtr focused = focusedField(fields);
    volumeKeys(focused != nullptr);
    if (focused && !keepEnter && PxG::keys && PxG::keys->justPressed->check(PxKey::ENTER)) focused->set_hasFocus(false);
    return focused;
}

std::shared_ptr<PxUITabMenu> EditorFile::tabMenu(const std::vector<std::string>& names) {
    rt::Array tabs = rt::makeArray({});
    for (const std::string& n : names) tabs->push_back(rt::Dynamic(rt::makeRecord({{"name", n}, {"label", n}})));
    auto menu = PxUITabMenu::make(nullptr, std::nullopt, tabs, nullptr, true);
    // The pages' labels are white: a dark back keeps them readable.
    if (const auto back = menu->getBack()) back->set_color(static_cast<int32_t>(0xFF4A4A4Au));
    return menu;
}

void EditorFile::backToHub() {
    MusicBeatState::switchState(std::make_shared<MasterEditorMenu>());
    if (PxG::sound) PxG::sound->playMusic(Paths::music("freakyMenu"));
}

// Keys are tried in the order given, and one that is present but null counts as missing. The
// record itself is not tested here; onLoadComplete runs its check on records alone.
std::string EditorFile::lacks(const rt::Dynamic& record, std::initializer_list<const char*> keys) {
    for (const char* key : keys)
        if (record.field(key).isNull()) return std::string("has no \"") + key + "\"";
    return {};
}

// A value that is not text is converted, so a field holding 7 reads as "7"; something that is no
// record reads as empty.
std::string EditorFile::text(const rt::Dynamic& record, const char* key) {
    const rt::Dynamic v = record.isRecord() ? record.field(key) : rt::Dynamic();
    return v.isNull() ? std::string() : v.toString();
}

double EditorFile::number(const rt::Dynamic& value, double fallback) { return value.isNumber() ? value.asFloat() : fallback; }

// With [10] under the key, i = 0 gives 10 and i = 1 gives 0. An element that is not a number also
// gives 0, so the result cannot tell a missing entry from a real zero.
double EditorFile::pairAt(const rt::Dynamic& record, const char* key, size_t i) {
    const rt::Dynamic v = record.isRecord() ? record.field(key) : rt::Dynamic();
    if (!v.isArray() || i >= v.asArray()->size()) return 0;
    return number(v.asArray()->at(i), 0);
}

// With no list under the key, i = 1 and value 5, an empty list is stored, padded to [0,0] and then
// becomes [0,5]. A value there that is not a list is replaced; a target that is no record is left
// alone.
void EditorFile::setPairAt(const rt::Dynamic& record, const char* key, size_t i, double value) {
    if (!record.isRecord()) return;
    rt::Dynamic list = record.field(key);
    if (!list.isArray()) {
        list = rt::Dynamic(rt::makeArray({}));
        record.asRecord()->set(key, list);
    }
    // A reference into the list the record holds, so the padding and the write below reach the
    // record without setting the field again.
    auto& items = *list.asArray();
    while (items.size() <= i) items.push_back(0);
    // Whole numbers stay integers in the written file; one past the int range (a broken file's
    // 2.3e35) stays a float.
    if (rt::isInt32(value)) items[i] = static_cast<int32_t>(value);
    else items[i] = value;
}

// An empty list shows as "[]", a null as "null", and another value that is not a list as its own
// text without brackets.
std::string EditorFile::listText(const rt::Dynamic& list) {
    if (!list.isArray()) return list.isNull() ? "null" : list.toString();
    std::string out = "[";
    const auto& items = *list.asArray();
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i].toString();
    return out + "]";
}

// ---- dialogs ----

bool EditorFile::busy() const {
    // The game goes on while a dialog is up; a second one would end the first one's handle.
    if (_file) RT_TRACE(platform::FileReference::BUSY_MESSAGE);
    return _file != nullptr;
}

void EditorFile::save(const std::string& data, const std::string& proposedName) {
    // Emptiness is tested first, so an empty save asked for during a dialog returns without the
    // busy trace.
    if (data.empty() || busy()) return;
    _file = std::make_shared<platform::FileReference>();
    // The local copy keeps the reference alive until save() returns, even if a handler clears
    // _file during the call. Listeners go on before the dialog opens so that no outcome is missed.
    const auto file = _file;
    file->addEventListener(platform::Event::COMPLETE, editorListener<&EditorFile::onSaveComplete>(this));
    file->addEventListener(platform::Event::CANCEL, editorListener<&EditorFile::onSaveCancel>(this));
    file->addEventListener("ioError", editorListener<&EditorFile::onSaveError>(this));
    file->save(data, proposedName);
}

// Ends the save: clearing _file is what makes busy() let the next dialog through. It must come
// last, since the removals go through _file.
void EditorFile::dropSaveListeners() {
    if (!_file) return;
    _file->removeEventListener(platform::Event::COMPLETE, editorListener<&EditorFile::onSaveComplete>(this));
    _file->removeEventListener(platform::Event::CANCEL, editorListener<&EditorFile::onSaveCancel>(this));
    _file->removeEventListener("ioError", editorListener<&EditorFile::onSaveError>(this));
    _file = nullptr;
}

void EditorFile::onSaveComplete(platform::Event&) { dropSaveListeners(); }
void EditorFile::onSaveCancel(platform::Event&) { dropSaveListeners(); }
void EditorFile::onSaveError(platform::Event&) {
    dropSaveListeners();
    // Without this line a failed save looks like a good one, and leaving drops the edits.
    RT_TRACE(SAVE_PROBLEM);
}

void EditorFile::load(TracePlace where, Check accepts, Take taker) {
    // Tested before the members are overwritten, so a refused call leaves the running dialog its
    // own place, check and taker.
    if (busy()) return;
    place = std::move(where);
    check = std::move(accepts);
    take = std::move(taker);
    _file = std::make_shared<platform::FileReference>();
    const auto file = _file;
    file->addEventListener("select", editorListener<&EditorFile::onLoadComplete>(this));
    file->addEventListener(platform::Event::CANCEL, editorListener<&EditorFile::onLoadCancel>(this));
    file->addEventListener("ioError", editorListener<&EditorFile::onLoadError>(this));
    file->browse({platform::FileFilter("JSON", "json")});
}

// Leaves _file set, unlike dropSaveListeners, because onLoadComplete still needs the chosen path.
// The load handlers clear it themselves.
void EditorFile::dropLoadListeners() {
    if (!_file) return;
    _file->removeEventListener("select", editorListener<&EditorFile::onLoadComplete>(this));
    _file->removeEventListener(platform::Event::CANCEL, editorListener<&EditorFile::onLoadCancel>(this));
    _file->removeEventListener("ioError", editorListener<&EditorFile::onLoadError>(this));
}

// The taker, if set, is called on every way out: with the record and short name on success, with a
// null record and an empty name otherwise. It must therefore test the record before using it.
void EditorFile::onLoadComplete(platform::Event&) {
    dropLoadListeners();
    const auto file = _file;
    // Cleared before the reading starts, so each return below leaves the editor able to open
    // another dialog.
    _file = nullptr;
    if (!file || file->path().empty()) {
        if (take) take(rt::Dynamic(), "");
        return;
    }
    // Stays null for an empty file, which is then refused below.
    rt::Dynamic record;
    try {
        const std::string text = platform::FileSystem::getContent(file->path());
        if (!text.empty()) record = rt::json::parse(text);
    } catch (const std::exception& e) {
        // A broken file is the modder's to mend; the record being edited stays.
        rt::trace(place.file, place.error, std::string(LOAD_PROBLEM) + ": " + file->name() + ": " + e.what());
        if (take) take(rt::Dynamic(), "");
        return;
    }
    // Three cases: a null record has no problem text, a parsed value such as [1] "holds no
    // object", and a record is put to the check if there is one.
    const std::string problem = !record.isRecord() ? (record.isNull() ? std::string() : "it holds no object")
                                : check ? check(record) : std::string();
    // Both tests are needed: a null record comes with an empty problem, and a real record may
    // still fail the check. The null case is refused without a trace.
    if (!record.isRecord() || !problem.empty()) {
        // Not this editor's kind of file: say why, and the record being edited stays.
        if (!problem.empty()) rt::trace(place.file, place.error, std::string(LOAD_PROBLEM) + ": " + file->name() + ": " + problem);
        if (take) take(rt::Dynamic(), "");
        return;
    }
    const std::string name = shortName(file->name());
    rt::trace(place.file, place.loaded, LOADED + name);
    if (take) take(record, name);
}

// Here and in onLoadError the taker is not called; the trace is the sole sign of the outcome.
void EditorFile::onLoadCancel(platform::Event&) {
    dropLoadListeners();
    _file = nullptr;
    rt::trace(place.file, place.cancelled, LOAD_CANCELLED);
}

void EditorFile::onLoadError(platform::Event&) {
    dropLoadListeners();
    _file = nullptr;
    rt::trace(place.file, place.error, LOAD_PROBLEM);
}

// ---- presence ----

void EditorPresence::set(const std::string& newDetails, const std::string& state) {
    details = newDetails;
    pending = state;
    // Every new text restarts the clock: texts set at 0 s and 0.3 s make one send, at about 0.8 s.
    age = 0;
}

// With frames of 0.2 s the age goes 0.2, 0.4, 0.6, and the text is sent in the third frame.
void EditorPresence::update(double elapsed) {
    if (!pending) return;
    age += elapsed;
    if (age >= SETTLE_SECONDS) flush();
}

void EditorPresence::flush() {
    if (!pending) return;
    // The state alone is compared, so new details with an unchanged state send nothing. Before the
    // first send sentState is unset and differs from whatever is pending.
    if (pending != sentState) DiscordClient::changePresence(details, pending);
    sentState = pending;
    // Without this, update() would come back to the same text in each later frame.
    pending.reset();
}

/*
 * Builds the chart editor's screen and turns its widget events into edits of the chart record held
 * in `_song`. `create()` takes the chart from `PlayState::SONG`, loads the audio, then builds the
 * grid, strum line, tab box and note groups in an order that later steps rely on. From then on
 * `getEvent()` writes changed widget values into the record or the selected entry and, where the
 * picture depends on them, calls `updateGrid()`. Loading another chart does not patch this screen:
 * it replaces `PlayState::SONG` and resets the state, so `create()` runs again. `curSection` and
 * `lastSong` are static and carry over between those runs.
 */
#include "source/editors/chart/ChartingState.h"

#include "engine/addons/ui/PxUITabMenu.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxObject.h"
#include "engine/PxSprite.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/util/PxSave.h"
#include "runtime/Function.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/content/Paths.h"
#include "source/editors/chart/ChartAudio.h"
#include "source/editors/chart/ChartEditorFiles.h"
#include "source/editors/chart/ChartWaveform.h"
#include "source/editors/DropDownButton.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/play/Conductor.h"
#include "source/play/HealthIcon.h"
#include "source/play/Note.h"
#include "source/play/PlayState.h"
#include "source/play/StrumNote.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/AttachedSprite.h"

#include <cmath>

RT_REGISTER_CLASS(ChartingState)

int32_t ChartingState::curSection = 0;
// Compared with the new song's name near the end of `create()` and then overwritten, so it must
// outlive a single editor instance.
std::string ChartingState::lastSong;
bool ChartingState::vortex = false;
int32_t ChartingState::curQuant = 0;
const std::vector<std::string> ChartingState::noteTypeList{"", "Alt Animation", "Hey!", "Hurt Note", "GF Sing", "No Animation"};
const std::vector<std::string> ChartingState::tabNames{"Song", "Section", "Note", "Events", "Charting"};

namespace {

// The tab box's height as the editor lays it out (the help lines start below it).
constexpr double kBoxWidth = 300;
constexpr double kBoxHeight = 400;

// Pairs of event name and help text. The list is a function-local static: it is built on the first
// call, so the order in which other statics are initialised does not matter to it.
const std::vector<std::pair<std::string, std::string>>& builtInEvents() {
    static const std::vector<std::pair<std::string, std::string>> list{
        {"", "Nothing. Yep, that's right."},
        {"Hey!", "Plays the \"Hey!\" animation from Bopeebo,\nValue 1: BF = Only Boyfriend, GF = Only Girlfriend,\nSomething else = Both.\nValue 2: Custom animation duration,\nleave it blank for 0.6s"},
        {"Set GF Speed", "Sets GF head bopping speed,\nValue 1: 1 = Normal speed,\n2 = 1/2 speed, 4 = 1/4 speed etc.\nUsed on Fresh during the beatbox parts.\n\nWarning: Value must be integer!"},
        {"Blammed Lights", "Value 1: 0 = Turn off, 1 = Blue, 2 = Green,\n3 = Pink, 4 = Red, 5 = Orange, Anything else = Random.\n\nNote to modders: This effect is starting to get \nREEEEALLY overused, this isn't very creative bro smh."},
        {"Kill Henchmen", "For Mom's songs, don't use this please, i love them :("},
        {"Add Camera Zoom", "Used on MILF on that one \"hard\" part\nValue 1: Camera zoom add (Default: 0.015)\nValue 2: UI zoom add (Default: 0.03)\nLeave the values blank if you want to use Default."},
        {"BG Freaks Expression", "Should be used only in \"school\" Stage!"},
        {"Trigger BG Ghouls", "Should be used only in \"schoolEvil\" Stage!"},
        {"Play Animation", "Plays an animation on a Character,\nonce the animation is completed,\nthe animation changes to Idle\n\nValue 1: Animation to play.\nValue 2: Character (Dad, BF, GF)"},
        {"Camera Follow Pos", "Value 1: X\nValue 2: Y\n\nThe camera won't change the follow point\nafter using this, for getting it back\nto normal, leave both values blank."},
        {"Alt Idle Animation", "Sets a specified suffix after the idle animation name.\nYou can use this to trigger 'idle-alt' if you set\nValue 2 to -alt\n\nValue 1: Character to set (Dad, BF or GF)\nValue 2: New suffix (Leave it blank to disable)"},
        {"Screen Shake", "Value 1: Camera shake\nValue 2: HUD shake\n\nEvery value works as the following example: \"1, 0.05\".\nThe first number (1) is the duration.\nThe second number (0.05) is the intensity."},
        {"Change Character", "Value 1: Character to change (Dad, BF, GF)\nValue 2: New character's name"},
        {"Change Scroll Speed", "Value 1: Scroll Speed Multiplier (1 is default)\nValue 2: Time it takes to change fully in seconds."},
        {"ExplosionEvent", "boom c:"},
    };
    return list;
}

// Each call makes a new record with its own "events" and "notes" arrays, so edits to one default
// chart cannot show up in another. "notes" starts empty, which is why `create()` adds a section
// straight after taking this chart.
rt::Dynamic defaultChart() {
    return rt::Dynamic(rt::makeRecord({{"speed", 1},
                                       {"stage", "stage"},
                                       {"player1", "bf"},
                                       {"player2", "dad"},
                                       {"player3", rt::Dynamic()},
                                       {"events", rt::makeArray()},
                                       {"notes", rt::makeArray()},
                                       {"splashSkin", "noteSplashes"},
                                       {"validScore", false},
                                       {"gfVersion", "gf"},
                                       {"bpm", 150},
                                       {"arrowSkin", ""},
                                       {"needsVoices", true},
                                       {"song", "Test"}}));
}

// Sets the scroll factor to 0 on the sprite and on everything nested in it, so that camera
// movement does not shift them. The sprite itself must not be null; group members that are null or
// not sprites fail the cast and are skipped.
void fixToScreen(const PxSpritePtr& sprite) {
    sprite->scrollFactor->set(0, 0);
    // A drop-down's buttons draw their label sprite (the arrow, a row's text) themselves.
    if (auto button = std::dynamic_pointer_cast<DropDownButton>(sprite); button && button->label) button->label->scrollFactor->set(0, 0);
    // A group is a sprite too, so the recursion reaches any depth: box, page, widget, then the
    // widget's own buttons.
    if (auto group = std::dynamic_pointer_cast<PxSpriteGroup>(sprite))
        for (const PxBasicPtr& member : group->membersValue())
            if (auto child = std::dynamic_pointer_cast<PxSprite>(member)) fixToScreen(child);
}

// Null when the sender is no object or is of another type, so each caller tests the result before
// using it.
template <class T>
std::shared_ptr<T> senderAs(const rt::Dynamic& sender) {
    return sender.isObject() ? std::dynamic_pointer_cast<T>(sender.asObject<rt::Object>()) : nullptr;
}

}  // namespace

ChartingState::ChartingState() : eventStuff(builtInEvents()) {}

// The fallback is a fresh array that is not stored in the chart: anything pushed into it would be
// lost. `create()` therefore puts a real array under "notes" when the field holds something else.
rt::Array ChartingState::sections() const {
    const rt::Dynamic notes = _song.field("notes");
    return notes.isArray() ? notes.asArray() : rt::makeArray();
}

// Has the same detached fallback as `sections()`.
rt::Array ChartingState::events() const {
    const rt::Dynamic list = _song.field("events");
    return list.isArray() ? list.asArray() : rt::makeArray();
}

// Gives null for an index outside the list and for an element that is not a record, so one
// `isNull()` test covers both. The negative check must come before the cast, which would turn -1
// into a huge index.
rt::Dynamic ChartingState::sectionAt(int32_t i) const {
    const rt::Array list = sections();
    if (i < 0 || static_cast<size_t>(i) >= list->size()) return {};
    const rt::Dynamic& s = (*list)[static_cast<size_t>(i)];
    return s.isRecord() ? s : rt::Dynamic();
}

// Although const, this can change the chart: a section without a "sectionNotes" array is given an
// empty one, so notes pushed into the result stay in the section. Only when there is no such
// section is the returned array detached.
rt::Array ChartingState::sectionNotesOf(int32_t i) const {
    const rt::Dynamic s = sectionAt(i);
    if (s.isNull()) return rt::makeArray();
    rt::Dynamic list = s.field("sectionNotes");
    if (!list.isArray()) {
        list = rt::makeArray();
        s.setField("sectionNotes", list);
    }
    return list.asArray();
}

// Section length in whole steps, from 1 to 1000000, with 16 for anything outside that. 12.7 gives
// 12, while 0.5 and 2000000 both give 16. NaN fails both comparisons and gives 16 too, so the cast
// only sees values that fit.
int32_t ChartingState::usableLength(int32_t i) const {
    const double length = numberOr(sectionAt(i).field("lengthInSteps"), 16);
    return length >= 1 && length <= 1e6 ? static_cast<int32_t>(length) : 16;
}

// Notes and events share the one selection. A note keeps its sustain length in element 2; an entry
// with null there counts as an event. Writing a number into element 2 of an event would thus turn
// it into a note for every caller of this test.
bool ChartingState::selectionIsEvent() const {
    return curSelectedNote && rt::Dynamic(curSelectedNote).at(2).isNull();
}

// Null when there is no sound front end or no track is loaded, so callers have to test it.
std::shared_ptr<PxSound> ChartingState::music() const { return PxG::sound ? PxG::sound->music : nullptr; }

double ChartingState::musicTime() const {
    const auto m = music();
    return m ? m->get_time() : 0;
}

// A time that is NaN or infinite moves the music to 0 instead of being passed on.
void ChartingState::setMusicTime(double t) const {
    if (auto m = music()) m->set_time(std::isfinite(t) ? t : 0);
}

// The order of the steps matters throughout: the song name comes before the audio, the audio
// before the waveform, the tab pages before the calls that read their widgets, and sprites are
// added from back to front.
void ChartingState::create() {
    // 1. The chart: the play state's own object, or a new default one stored there.
    if (PlayState::SONG.isRecord()) {
        _song = PlayState::SONG;
    } else {
        _song = defaultChart();
        addSection();
        PlayState::SONG = _song;
    }
    // A chart without lists would leave nothing to edit into.
    if (!_song.field("notes").isArray()) _song.setField("notes", rt::makeArray());
    if (!_song.field("events").isArray()) _song.setField("events", rt::makeArray());

    // Runs before the first `Paths::image()` of this screen, so it cannot take away an image
    // loaded below.
    Paths::destroyLoadedImages();
    DiscordClient::changePresence("Chart Editor", rt::str::replace(_song.field("song").toString(), "-", " "));
    vortex = PxG::save && PxG::save->data.field("chart_vortex").isTruthy();

    auto bg = std::make_shared<PxSprite>(0, 0, Paths::image("menuDesat"));
    bg->scrollFactor->set(0, 0);
    bg->set_color(static_cast<int32_t>(0xFF222222u));
    add(bg);

    // Added while still empty to hold its place in the drawing order, above the backdrop and below
    // the waveform. The grid itself is made by `reloadGridLayer()` further down.
    gridLayer = std::make_shared<PxTypedGroup<PxBasic>>();
    add(gridLayer);

    // Starts one cell in, because column 0 is the event column and the bars span the eight note
    // columns. The bitmap is only a transparent placeholder of screen size: after a first drawing,
    // the next `updateWaveform()` swaps it for one that is 320 pixels wide and as high as the
    // grid.
    waveformSprite = std::make_shared<PxSprite>(GRID_SIZE, 0);
    waveformSprite->makeGraphic(PxG::width, PxG::height, 0x00FFFFFF);
    add(waveformSprite);

    auto eventIcon = std::make_shared<PxSprite>(-GRID_SIZE - 5, -90, Paths::image("eventArrow"));
    leftIcon = std::make_shared<HealthIcon>("bf");
    rightIcon = std::make_shared<HealthIcon>("dad");
    eventIcon->scrollFactor->set(1, 1);
    leftIcon->scrollFactor->set(1, 1);
    rightIcon->scrollFactor->set(1, 1);
    eventIcon->setGraphicSize(30, 30);
    leftIcon->setGraphicSize(0, 45);
    rightIcon->setGraphicSize(0, 45);
    add(eventIcon);
    add(leftIcon);
    add(rightIcon);
    // The two halves of four note columns start at 40 and 200, with cells of 40 pixels. The icons
    // stand a little inside them, at 40 + 10 = 50 and 40 * 5.2 = 208.
    leftIcon->setPosition(GRID_SIZE + 10, -100);
    rightIcon->setPosition(GRID_SIZE * 5.2, -100);

    curRenderedSustains = std::make_shared<PxTypedGroup<PxBasic>>();
    curRenderedNotes = std::make_shared<PxTypedGroup<Note>>();
    curRenderedNoteType = std::make_shared<PxTypedGroup<PxBasic>>();
    nextRenderedSustains = std::make_shared<PxTypedGroup<PxBasic>>();
    nextRenderedNotes = std::make_shared<PxTypedGroup<Note>>();

    const int32_t count = static_cast<int32_t>(sections()->size());
    // `curSection` is static and may come from a longer chart. With 12 sections a left-over 40
    // becomes 11; with no sections at all it becomes 0.
    if (curSection >= count) curSection = std::max(0, count - 1);
    if (curSection < 0) curSection = 0;

    if (PxG::mouse) PxG::mouse->set_visible(true);
    tempBpm = numberOr(_song.field("bpm"), 0);
    addSection();
    // Must be set before `loadAudioBuffer()` and `loadSong()`, which both find their tracks by
    // this name.
    currentSongName = Paths::formatToSongPath(_song.field("song").toString());
    loadAudioBuffer();
    reloadGridLayer();
    loadSong();
    Conductor::changeBPM(numberOr(_song.field("bpm"), 0));
    Conductor::mapBPMChanges(_song);

    bpmTxt = std::make_shared<PxText>(1000, 50, 0, "", 16);
    bpmTxt->scrollFactor->set(0, 0);
    add(bpmTxt);

    strumLine = std::make_shared<PxSprite>(0, 50);
    // Nine cells wide: the event column and the eight note columns.
    strumLine->makeGraphic(GRID_SIZE * 9, 4);
    add(strumLine);

    quant = std::make_shared<AttachedSprite>("chart_quant", "chart_quant");
    quant->animation->addByPrefix("q", "chart_quant", 0, false);
    quant->animation->play("q", true, false, 0);
    quant->sprTracker = strumLine;
    quant->xAdd = -32;
    quant->yAdd = 8;
    add(quant);

    strumLineNotes = std::make_shared<PxTypedGroup<StrumNote>>();
    for (int32_t i = 0; i < 8; ++i) {
        // Columns 1 to 8 hold two sets of the four directions. For i = 5 the note stands at 40 * 6
        // = 240 with direction 5 % 4 = 1.
        auto note = std::make_shared<StrumNote>(GRID_SIZE * (i + 1), strumLine->y, i % 4, 0);
        note->setGraphicSize(GRID_SIZE, GRID_SIZE);
        note->updateHitbox();
        note->playAnim("static", true);
        strumLineNotes->add(note);
        note->scrollFactor->set(1, 1);
    }
    add(strumLineNotes);

    camPos = std::make_shared<PxObject>(0, 0, 1, 1);
    camPos->setPosition(strumLine->x + CAM_OFFSET, strumLine->y);

    dummyArrow = std::make_shared<PxSprite>();
    dummyArrow->makeGraphic(GRID_SIZE, GRID_SIZE);
    add(dummyArrow);

    rt::Array tabs = rt::makeArray();
    // The same string serves as the tab's id and its caption, and `set_selected_tab_id()` below
    // picks the first tab by it.
    for (const std::string& name : tabNames) tabs->push_back(rt::makeRecord({{"name", name}, {"label", name}}));
    UI_box = PxUITabMenu::make(nullptr, std::nullopt, tabs, nullptr, true);
    UI_box->resize(kBoxWidth, kBoxHeight);
    UI_box->set_x(PxG::width / 2.0 + GRID_SIZE / 2.0);
    UI_box->set_y(25);
    UI_box->scrollFactor->set(0, 0);
    UI_box->setScrollFactor(0, 0);

    text = "W/S or Mouse Wheel - Change Conductor's strum time\n\t\t\nA or Left/D or Right - Go to the previous/next "
           "section\n\t\t\nHold Shift to move 4x faster\n\t\t\nHold Control and click on an arrow to select it\n\t\t\nZ/X - "
           "Zoom in/out\n\t\t\n\n\t\t\nEsc - Test your chart inside Chart Editor\n\t\t\nEnter - Play your chart\n\t\t\nQ/E - "
           "Decrease/Increase Note Sustain Length\n\t\t\nSpace - Stop/Resume song";
    // The hints are separated by lines holding just two tabs, so the pieces alternate between hint
    // and spacer, and neighbouring hints usually end up 28 pixels apart.
    const std::vector<std::string> lines = rt::str::split(text, "\n");
    for (size_t i = 0; i < lines.size(); ++i) {
        auto line = std::make_shared<PxText>(UI_box->x, UI_box->y + kBoxHeight + 8 + 14.0 * static_cast<double>(i), 0,
                                             lines[i], 16);
        line->setFormat(Paths::font("vcr.ttf"), 16, static_cast<int32_t>(0xFFFFFFFFu), "left");
        line->scrollFactor->set(0, 0);
        add(line);
    }
    add(UI_box);

    addSongUI();
    addSectionUI();
    addNoteUI();
    addEventsUI();
    addChartingUI();
    // The pages came after the menu's own scroll factor was set: fix every widget to the screen,
    // down to the parts of nested widgets (a drop-down's header button, a stepper's buttons).
    fixToScreen(UI_box);
    UI_box->set_selected_tab_id(tabNames.front());
    updateHeads();
    // Has to follow `addChartingUI()` and `loadAudioBuffer()`: it reads the waveform check boxes
    // and the decoded buffers, and draws nothing while either is lacking.
    updateWaveform();

    // The groups were created early but are added only now, so that notes and sustains are drawn
    // over the grid, the waveform and the strum line.
    add(curRenderedSustains);
    add(curRenderedNotes);
    add(curRenderedNoteType);
    add(nextRenderedSustains);
    add(nextRenderedNotes);

    // Reopening the editor on the same song skips this call, so the section chosen by the clamping
    // above is kept. The name is stored afterwards, since storing it first would make the test
    // always fail.
    if (lastSong != currentSongName) changeSection();
    lastSong = currentSongName;

    zoomTxt = std::make_shared<PxText>(10, 10, 0, "Zoom: 1x", 16);
    zoomTxt->scrollFactor->set(0, 0);
    add(zoomTxt);

    updateGrid();
    prepareNoteTextures();
    MusicBeatState::create();
}

// The empty `weak_ptr` means that the page is given no event receiver of its own.
std::shared_ptr<PxUI> ChartingState::newPage(const std::string& name) {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>{});
    page->name = name;
    return page;
}

// Sorts events by id first, then finds the widget: check boxes by their label text, steppers by
// name, input fields by being the very object held in a member. Rewording a label or renaming a
// stepper therefore disconnects it unless the string here changes too. Unknown ids and names are
// ignored.
void ChartingState::getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) {
    // May be null when there is no current section. The branches that write to the section check
    // this first; song-wide ones such as "song_speed" work without it.
    const rt::Dynamic sec = section();
    if (id == PxUICheckBox::CLICK_EVENT) {
        auto box = senderAs<PxUICheckBox>(sender);
        if (!box || sec.isNull()) return;
        const std::string label = box->get_text();
        if (label == "Must hit section") {
            sec.setField("mustHitSection", box->checked);
            updateGrid();
            updateHeads();
        } else if (label == "GF section") {
            sec.setField("gfSection", box->checked);
            updateGrid();
            updateHeads();
        } else if (label == "Change BPM") {
            sec.setField("changeBPM", box->checked);
        } else if (label == "Alt Animation") {
            sec.setField("altAnim", box->checked);
        }
    } else if (id == PxUINumericStepper::CHANGE_EVENT) {
        auto stepper = senderAs<PxUINumericStepper>(sender);
        // A stepper without a name cannot be matched to a field, and reading the name below would
        // dereference nothing.
        if (!stepper || !stepper->name) return;
        const std::string& name = *stepper->name;
        const double value = stepper->value;
        if (name == "section_length") {
            if (sec.isNull()) return;
            // Stored as an integer, so a fraction in the stepper is cut off.
            sec.setField("lengthInSteps", static_cast<int32_t>(value));
            updateGrid();
        } else if (name == "song_speed") {
            _song.setField("speed", value);
        } else if (name == "song_bpm") {
            tempBpm = value;
            Conductor::mapBPMChanges(_song);
            Conductor::changeBPM(value);
        } else if (name == "note_susLength") {
            // The event test protects the selection: element 2 is what tells notes from events,
            // and a length written there would make an event pass for a note.
            if (curSelectedNote && !selectionIsEvent()) {
                (*curSelectedNote)[2] = value;
                updateGrid();
            } else {
                // With no note selected there is nothing to hold a length, so the stepper goes
                // back to 0 rather than showing a value that was not stored.
                stepper->set_value(0);
            }
        } else if (name == "section_bpm") {
            if (sec.isNull()) return;
            sec.setField("bpm", value);
            updateGrid();
        } else if (name == "inst_volume") {
            if (auto m = music()) m->set_volume(value);
        } else if (name == "voices_volume") {
            if (vocals) vocals->set_volume(value);
        }
    } else if (id == PxUIInputText::CHANGE_EVENT) {
        auto input = senderAs<PxUIInputText>(sender);
        if (!input) return;
        if (input == noteSplashesInputText) {
            _song.setField("splashSkin", input->text);
        } else if (curSelectedNote && (input == value1InputText || input == value2InputText)) {
            if (!selectionIsEvent()) return;
            // An event is [time, list], and each item of the list is [name, value 1, value 2].
            // `curEventSelected` picks the item, as one event entry can hold several. With
            // `curEventSelected` 1, typing in the second field changes entry[1][1][2].
            const rt::Dynamic shown = rt::Dynamic(curSelectedNote).at(1).at(static_cast<size_t>(curEventSelected));
            // The pick may not lead to an item, for instance when the list is empty; there is then
            // nothing to write into.
            if (!shown.isArray()) return;
            shown.setAt(input == value1InputText ? 1 : 2, input->text);
            updateGrid();
        } else if (curSelectedNote && input == strumTimeInputText) {
            // Text that gives no finite number stores 0, so a half-typed field cannot put NaN into
            // the chart as a time.
            const double t = rt::parseFloat(input->text);
            (*curSelectedNote)[0] = std::isfinite(t) ? t : 0.0;
            updateGrid();
        }
    }
}

// ---- audio and files ----

void ChartingState::loadAudioBuffer() { ChartAudio::loadAudioBuffer(currentSongName, audioBuffers); }

// The old vocals are handed in and replaced before `generateSong()` sets up the music. Both tracks
// must exist before the last call, which gets the start of the current section as their position.
void ChartingState::loadSong() {
    vocals = ChartAudio::loadVocals(currentSongName, vocals);
    generateSong();
    ChartAudio::parkTracks(vocals, sectionStartTime());
}

void ChartingState::generateSong() {
    // `create()` gets here through `loadSong()` before it builds the tab pages, so the volume
    // stepper and the mute box may still be null. Without a stepper no volume is passed on.
    const std::optional<double> volume = instVolume ? std::optional<double>(instVolume->value) : std::nullopt;
    // The callback belongs to the music, which may outlast this screen. A shared pointer would
    // keep the editor alive for as long as the callback; the weak one lets it go, and the callback
    // then returns at once. `shared_from_this()` also requires that the editor is owned by a
    // `shared_ptr`.
    std::weak_ptr<ChartingState> self = std::static_pointer_cast<ChartingState>(shared_from_this());
    // At the music's end both tracks wait at the song's start: the vocals alone would play on
    // over a stopped instrumental and strum line.
    ChartAudio::generateSong(currentSongName, volume, check_mute_inst && check_mute_inst->checked,
                             rt::func([self]() {
                                 auto editor = self.lock();
                                 if (!editor) return;
                                 // Reads the vocals from the editor when the music ends rather
                                 // than capturing them, so a track loaded in the meantime is the
                                 // one rewound.
                                 ChartAudio::rewindTracks(editor->vocals);
                                 editor->changeSection();
                                 // Set after `changeSection()`, so that the two refreshes below
                                 // show section 0 whatever index that call left behind.
                                 curSection = 0;
                                 editor->updateGrid();
                                 editor->updateSectionUI();
                             }));
}

// Gathers the editor's present state into one request. It can be called before the widgets or the
// grid exist: a missing check box counts as off, and without a grid the size falls back to 9 by 32
// cells, 360 by 1280 pixels.
void ChartingState::updateWaveform() {
    if (!waveformSprite) return;
    ChartWaveform::Request request;
    request.enabled = waveformEnabled && waveformEnabled->checked;
    request.useInstrumental = waveformUseInstrumental && waveformUseInstrumental->checked;
    request.instrumental = audioBuffers[ChartAudio::INSTRUMENTAL];
    request.vocals = audioBuffers[ChartAudio::VOCALS];
    request.sectionStartMs = sectionStartTime();
    request.section = section();
    // Sets, with the section's length and the zoom, how much sound a pixel row covers. At 100 ms a
    // step, 16 steps, zoom 1 and 44100 Hz, a row stands for 1600 * 1.1 * 0.0625 = 110 frames, so
    // 640 rows cover 70400 frames or about 1.6 s, the length of the section. Zoom 2 halves that to
    // 55 frames a row.
    request.stepCrochet = Conductor::stepCrochet;
    request.zoom = zoomFactor();
    request.gridWidth = gridBG ? gridBG->width : GRID_SIZE * 9;
    request.gridHeight = gridBG ? gridBG->height : GRID_SIZE * 32;
    // `waveformPrinted` goes in by reference: it tells the drawing whether old bars need clearing
    // and comes back true only if this call got as far as drawing.
    ChartWaveform::updateWaveform(*waveformSprite, waveformPrinted, request);
}

namespace {

// A save that could not open its dialog says so; how an open one ends is traced when it ends
// (a failed write only).
void traceOutcome(const ChartEditorFiles::SaveOutcome& outcome) {
    if (outcome.status == ChartEditorFiles::SaveOutcome::Status::Busy) RT_TRACE(outcome.message());
}

}  // namespace

void ChartingState::saveLevel() { traceOutcome(ChartEditorFiles::saveLevel(_song, _file)); }
void ChartingState::saveEvents() { traceOutcome(ChartEditorFiles::saveEvents(_song, _file)); }

void ChartingState::autosaveSong() {
    if (PxG::save) ChartEditorFiles::autosaveSong(_song, *PxG::save);
}

// The new chart reaches the editor through `PlayState::SONG`, which the next `create()` picks up
// after the reset. If loading gives nothing, neither is touched and the current chart stays open.
void ChartingState::loadJson(const std::string& song) {
    if (auto chart = ChartEditorFiles::loadJson(song)) {
        PlayState::SONG = *chart;
        MusicBeatState::resetState();
    }
}

// Swaps the chart in the same way as `loadJson()`, and does nothing without a save.
void ChartingState::loadAutosave() {
    if (!PxG::save) return;
    if (auto chart = ChartEditorFiles::loadAutosave(*PxG::save)) {
        PlayState::SONG = *chart;
        MusicBeatState::resetState();
    }
}

void ChartingState::loadEvents() {
    // Loaded before anything is cleared, so a failed load leaves the present events as they are.
    const auto loaded = ChartEditorFiles::loadEvents(_song);
    if (!loaded) return;
    clearEvents();
    _song.setField("events", *loaded);
    // Goes to the section already shown, to refresh the view without moving to another one.
    changeSection(curSection);
}

// Publishes members to the runtime under string names. These strings are separate from the C++
// names, so renaming a member here does not rename it for code that looks it up at run time.
void ChartingState::describe(rt::ClassBuilder<ChartingState>& c) {
    c.name("editors.ChartingState").parent<MusicBeatState>();
    c.constructor<>();
    c.staticField("curSection", &curSection);
    c.staticField("lastSong", &lastSong);
    c.staticField("vortex", &vortex);
    c.staticField("curQuant", &curQuant);
    c.field("_song", &ChartingState::_song);
    c.field("currentSongName", &ChartingState::currentSongName);
    c.field("curEventSelected", &ChartingState::curEventSelected);
    c.field("tempBpm", &ChartingState::tempBpm);
    c.field("currentType", &ChartingState::currentType);
    c.field("curZoom", &ChartingState::curZoom);
    c.method("create", &ChartingState::create);
    c.method("update", &ChartingState::update);
    c.method("updateGrid", &ChartingState::updateGrid);
    c.method("reloadGridLayer", &ChartingState::reloadGridLayer);
    c.method("clearSong", &ChartingState::clearSong);
    c.method("clearEvents", &ChartingState::clearEvents);
    c.method("getNotes", &ChartingState::getNotes);
    // Wrapped in lambdas because a plain method pointer carries no default arguments; through
    // these entries the arguments are spelled out.
    c.method("sectionStartTime", [](ChartingState& s, int32_t add) { return s.sectionStartTime(add); });
    c.method("changeSection", [](ChartingState& s, int32_t sec, bool move) { s.changeSection(sec, move); });
    c.method("addSection", [](ChartingState& s, int32_t length) { s.addSection(length); });
}

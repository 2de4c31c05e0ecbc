#pragma once
// The chart editor: edits the chart in PlayState::SONG in place, one section at a time, on a grid
// of one event column and eight note lanes, with a tab box of panels beside it. The chart stays
// loosely typed: entries are the chart's own lists, and the selection and the section clipboard
// hold those very lists.

#include "source/screens/MusicBeatState.h"
#include "source/editors/chart/ChartGridPool.h"
#include "source/editors/chart/ChartGridStacks.h"

#include "runtime/Dynamic.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class AttachedPxText;
class AttachedSprite;
class PxUITabMenu;
struct ChartAudioBuffer;
namespace platform {
class FileReference;
}
class HealthIcon;
class Note;
class PxButton;
class PxGraphic;
class PxObject;
class PxSprite;
class PxText;
class PxSound;
class PxUI;
class PxUICheckBox;
class PxUIDropDownMenuCustom;
class PxUIInputText;
class PxUINumericStepper;
class StrumNote;
template <class T>
class PxTypedGroup;
class PxBasic;

class ChartingState : public MusicBeatState {
    RT_CLASS(ChartingState)

public:
    static constexpr int32_t GRID_SIZE = 40;
    // Index of the section on the grid; kept between visits.
    static int32_t curSection;
    // Song of the last visit: coming back to it keeps the section.
    static std::string lastSong;
    static bool vortex;
    static int32_t curQuant;
    static const std::vector<std::string> noteTypeList;

    ChartingState();

    void create() override;
    void update(double elapsed) override;
    void destroy() override;
    void getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    // ---- grid ----
    void reloadGridLayer();
    // The height of the checkerboard tile that paints a grid of the given height.
    static int32_t chartGridTileHeight(int32_t gridHeight);
    // A solid piece: one pixel row stretched to the height.
    static std::shared_ptr<PxSprite> chartGridStrip(double x, double y, int32_t width, double height, uint32_t colour);
    void updateGrid();
    void updateHeads();
    void updateZoom();
    double getStrumTime(double y, bool zoomed = true) const;
    double getYfromStrum(double strumTime, bool zoomed = true) const;
    double sectionStartTime(int32_t add = 0) const;
    int32_t recalculateSteps(double add = 0);
    std::shared_ptr<Note> setupNoteData(const rt::Array& entry, bool isNextSection);
    std::shared_ptr<PxSprite> setupSusNote(const Note& note) const;
    // The atlas of every kind of note the chart holds (the skin, and each note type drawn from
    // another), made into textures while the editor opens: the first note of a kind to scroll
    // into view would otherwise decode and upload megabytes in a frame of play.
    void prepareNoteTextures();
    static void setAllLabelsOffset(PxButton& button, double x, double y);
    static std::string loadHealthIconFromCharacter(const std::string& name);

    // ---- events panel ----
    void addEventsUI();
    void changeEventSelected(int32_t change = 0);
    static std::string getEventName(const rt::Dynamic& events);
    void chooseEvent(const std::string& id);
    void removeShownEvent();
    void addEventToSelection();

    // ---- editing ----
    void addNote(std::optional<double> strum = std::nullopt, std::optional<int32_t> data = std::nullopt,
                 std::optional<int32_t> type = std::nullopt);
    void deleteNote(const Note& note);
    void selectNote(const Note& note);
    void doANoteThing(double cs, int32_t d, int32_t style);
    void changeNoteSustain(double value);
    void updateNoteUI();
    void addSection(int32_t lengthInSteps = 16);
    void changeSection(int32_t sec = 0, bool updateMusic = true);
    void resetSection(bool songBeginning = false);
    void updateSectionUI();
    void clearEvents();
    void clearSong();
    rt::Array getNotes() const;

    // ---- section and note panels ----
    void addSectionUI();
    void addNoteUI();
    void copySection();
    void pasteSection();
    void clearSection();
    void swapSection();
    void copyLastSection(int32_t offset);
    void chooseNoteType(const std::string& id);

    // ---- song and charting panels ----
    void addSongUI();
    void addChartingUI();
    void reloadAudio();
    void clearNotes();
    static std::vector<std::string> characterList();
    static std::vector<std::string> stageList();
    // Names of the files of a folder that end with `ending` (the ending cut off), in listing order.
    static std::vector<std::string> namesIn(const std::string& folder, const std::string& ending);

    // ---- audio and files (their own classes do the work) ----
    void loadAudioBuffer();
    void loadSong();
    void generateSong();
    void updateWaveform();
    void saveLevel();
    void saveEvents();
    void autosaveSong();
    void loadJson(const std::string& song);
    void loadAutosave();
    void loadEvents();

    // ---- reading the chart ----
    static double numberOr(const rt::Dynamic& v, double fallback) { return v.isNumber() ? v.toNumber() : fallback; }
    rt::Array sections() const;
    rt::Array events() const;
    // Section i, or null past the chart.
    rt::Dynamic sectionAt(int32_t i) const;
    rt::Array sectionNotesOf(int32_t i) const;
    // The section's length in steps as the grid uses it: 16 for a length of 0 or less.
    int32_t usableLength(int32_t i) const;
    double zoomFactor() const { return zoomList[static_cast<size_t>(curZoom)]; }
    bool selectionIsEvent() const;
    // The chart lane of a drawn note (its direction, moved by 4 when its side is the other).
    int32_t laneOf(const Note& note) const;
    // Inside the current section's part of the grid (mouse position in whole pixels).
    bool insideGrid(double x, double y) const;
    std::shared_ptr<PxSound> music() const;
    double musicTime() const;
    void setMusicTime(double t) const;

    // ---- chart and selection ----
    rt::Dynamic _song;
    std::string currentSongName;
    rt::Array curSelectedNote;
    int32_t curEventSelected = 0;
    double tempBpm = 0;
    int32_t currentType = 0;
    int32_t sectionToCopy = 0;
    rt::Array notesCopied;

    // ---- tables and settings ----
    std::vector<std::pair<std::string, std::string>> eventStuff;
    std::map<int32_t, std::string> noteTypeIntMap;
    std::map<std::string, int32_t> noteTypeMap;
    std::vector<double> zoomList{0.5, 1, 2, 4, 8, 12, 16, 24};
    int32_t curZoom = 1;
    std::vector<double> quants{4, 2, 4.0 / 3.0, 1, 0.5};
    int32_t gridMult = 2;
    int32_t CAM_OFFSET = 360;
    double lastConductorPos = 0;
    double colorSine = 0;
    std::string text;

    // ---- scene ----
    std::shared_ptr<PxUITabMenu> UI_box;
    std::shared_ptr<PxText> bpmTxt;
    std::shared_ptr<PxText> zoomTxt;
    std::shared_ptr<PxObject> camPos;
    std::shared_ptr<PxSprite> strumLine;
    std::shared_ptr<PxSprite> dummyArrow;
    std::shared_ptr<PxSprite> waveformSprite;
    std::shared_ptr<PxSprite> gridBG;
    std::shared_ptr<AttachedSprite> quant;
    std::shared_ptr<PxTypedGroup<StrumNote>> strumLineNotes;
    std::shared_ptr<HealthIcon> leftIcon;
    std::shared_ptr<HealthIcon> rightIcon;
    std::shared_ptr<PxTypedGroup<PxBasic>> gridLayer;
    std::shared_ptr<PxTypedGroup<PxBasic>> curRenderedSustains;
    std::shared_ptr<PxTypedGroup<Note>> curRenderedNotes;
    std::shared_ptr<PxTypedGroup<PxBasic>> curRenderedNoteType;
    std::shared_ptr<PxTypedGroup<PxBasic>> nextRenderedSustains;
    std::shared_ptr<PxTypedGroup<Note>> nextRenderedNotes;
    std::shared_ptr<PxSound> vocals;
    std::array<std::shared_ptr<ChartAudioBuffer>, 2> audioBuffers;
    std::shared_ptr<platform::FileReference> _file;
    bool waveformPrinted = true;

    // ---- key blocking ----
    std::vector<std::shared_ptr<PxUIInputText>> blockPressWhileTypingOn;
    std::vector<std::shared_ptr<PxUINumericStepper>> blockPressWhileTypingOnStepper;
    std::vector<std::shared_ptr<PxUIDropDownMenuCustom>> blockPressWhileScrolling;

    // ---- panel widgets ----
    std::shared_ptr<PxUIInputText> UI_songTitle, noteSkinInputText, noteSplashesInputText;
    std::shared_ptr<PxUIDropDownMenuCustom> stageDropDown;
    std::shared_ptr<PxUICheckBox> check_mustHitSection, check_gfSection, check_changeBPM, check_altAnim;
    std::shared_ptr<PxUINumericStepper> stepperLength, stepperSectionBPM;
    std::shared_ptr<PxUINumericStepper> stepperSusLength;
    std::shared_ptr<PxUIInputText> strumTimeInputText;
    std::shared_ptr<PxUIDropDownMenuCustom> noteTypeDropDown;
    std::shared_ptr<PxUIDropDownMenuCustom> eventDropDown;
    std::shared_ptr<PxText> descText, selectedEventText;
    std::shared_ptr<PxUIInputText> value1InputText, value2InputText;
    std::shared_ptr<PxUICheckBox> check_mute_inst, check_vortex, playSoundBf, playSoundDad, metronome,
        disableAutoScrolling, waveformEnabled, waveformUseInstrumental;
    std::shared_ptr<PxUINumericStepper> metronomeStepper, metronomeOffsetStepper, instVolume, voicesVolume;

    // The tabs in the order the editor makes them (Tab steps through the first three).
    static const std::vector<std::string> tabNames;

private:
    std::shared_ptr<PxUI> newPage(const std::string& name);
    bool inputBlocked();
    bool updateKeys(double elapsed);
    void updateVortexKeys();
    void placeStrumLine();
    void correctMusicBounds();
    rt::Dynamic section() const { return sectionAt(curSection); }

    // What places every note of one redraw: worked out once, not for each note.
    struct NotePlacement {
        double sectionStart[2] = {0, 0};
        bool sidesDiffer = false;
        double span = 0;
        double zoom = 1;
        // The chart's skins: a kept note serves only the skins it loaded.
        std::string skins;
    };
    NotePlacement notePlacement() const;
    // Where and how one chart entry is drawn, worked out without making its note.
    struct GridLook {
        double time = 0;
        int32_t lane = 0;  // -1 for an event
        int32_t direction = 0;
        bool isEvent = false;
        std::optional<std::string> noteType;
        // The entry names its type: a label shows it.
        bool typed = false;
        double sustain = 0;
        std::string eventName, eventVal1, eventVal2;
        int32_t eventLength = 0;
        double x = 0, y = 0;
    };
    using GridStacks = ChartGridStacks<GridLook>;
    // Normalises the entry's type as drawing it does, and places it.
    void lookOf(const rt::Array& entry, bool isNextSection, const NotePlacement& placement, GridLook& look);
    // A note drawn as `look` for the chart's skins, kept from the last redraw where one is free.
    std::shared_ptr<Note> drawnNote(const GridLook& look, const std::string& skins);
    // The height of a sustain's trail.
    double trailHeight(double sustain) const;
    static std::string eventLabel(const GridLook& look);
    // Event labels a section draws, one a spot: past any real chart's events in one section.
    static constexpr int32_t kMaxEventLabels = 256;
    // Adds the entry to the stack of its spot and look.
    void stackEntry(GridStacks& stacks, const GridLook& look, bool mustPress);
    void drawStacks(GridStacks& stacks, bool current, const std::string& skins);
    // One frame's play-back of the shown section: each entry's alpha, selection pulse, receptor
    // light and hit sound.
    void playBack();
    // The drawn note under the point that a click on the entries drawn one by one would reach
    // (the first of the walk), of the direction when one is given; null when none is there.
    std::shared_ptr<Note> firstShownAt(double x, double y, std::optional<int32_t> direction = std::nullopt);
    // The shown section's entries and those of the next, by stack.
    GridStacks shownStacks, nextStacks;
    // Reused by every redraw: an entry's look and its stack's key.
    GridLook scratchLook;
    std::string stackKey;
    std::shared_ptr<AttachedPxText> gridLabel(bool event, const std::string& text);
    // Pieces drawn by the last redraw, handed out again by the next one.
    ChartGridPool<Note> notePool;
    ChartGridPool<AttachedPxText> labelPool;
    mutable ChartGridPool<PxSprite> trailPool;
    // The heads' icons, each counted as one more use while the editor is open: a page turn that
    // swaps the singers' sides shows each icon in the other head, and an icon that no head uses
    // for a moment would be dropped from the cache and its image decoded again.
    std::map<const PxGraphic*, std::shared_ptr<PxGraphic>> heldIcons;
};

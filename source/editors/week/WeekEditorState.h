#pragma once
// The week editor's story page: a week file's songs, story-menu characters, background, names,
// lock and difficulties, previewed as the story menu shows a week. The statics (file name, the
// open dialog, a week just loaded) are shared with the free-play page.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Dynamic.h"
#include "source/editors/EditorFile.h"
#include "source/screens/MusicBeatState.h"

#include <memory>
#include <string>
#include <vector>

class PxUITabMenu;
class MenuCharacter;
class MenuItem;
class PxSprite;
class PxText;
class PxUICheckBox;

class WeekEditorState : public MusicBeatState {
    RT_CLASS(WeekEditorState)

public:
    static std::string weekFileName;
    static rt::Dynamic loadedWeek;
    static bool loadError;
    static EditorFile files;
    static const EditorFile::TracePlace TRACE_PLACE;

    explicit WeekEditorState(rt::Dynamic weekFile = rt::Dynamic());

    void create() override;
    void update(double elapsed) override;
    void getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    void addEditorBox();
    void addWeekUI();
    void addOtherUI();
    void reloadAllShit();
    void reloadBG();
    void reloadWeekThing();
    void recalculateStuffPosition();
    void updateText();

    static void loadWeek();
    static void saveWeek(const rt::Dynamic& weekFile);
    // The "Songs:" field's text applied to the record's song list (see the page's rules).
    static void applySongList(const rt::Dynamic& weekFile, const std::string& fieldText);
    // The song names of a record; empty for a record without songs.
    static std::vector<std::string> songNames(const rt::Dynamic& weekFile);
    // An image key under the mods tree or the assets.
    static bool imageExists(const std::string& key);

    rt::Dynamic weekFile;
    std::shared_ptr<PxText> txtWeekTitle;
    std::shared_ptr<PxSprite> bgSprite;
    std::shared_ptr<PxSprite> lock;
    std::shared_ptr<PxText> txtTracklist;
    std::shared_ptr<PxTypedGroup<MenuCharacter>> grpWeekCharacters;
    std::shared_ptr<MenuItem> weekThing;
    std::shared_ptr<PxText> missingFileText;
    std::shared_ptr<PxUITabMenu> UI_box;
    std::vector<PxUIInputTextPtr> blockPressWhileTypingOn;
    PxUIInputTextPtr songsInputText, opponentInputText, boyfriendInputText, girlfriendInputText, backgroundInputText,
        displayNameInputText, weekNameInputText, weekFileInputText, weekBeforeInputText, difficultiesInputText;
    std::shared_ptr<PxUICheckBox> hideCheckbox;
    std::shared_ptr<PxUICheckBox> lockedCheckbox;
    EditorPresence presence;

private:
    PxUIInputTextPtr field(double x, double y, int32_t width);
    void writeCharacters();
    // The notice says which of the three characters have no usable file and whether the
    // background picture is missing (as the story menu counts them), or goes when nothing is.
    void showLackingNotice();
};

/*
 * Runs the on-screen editor for one week record: the text fields and check boxes write into
 * weekFile as they change, and the preview of title image, background, characters and track list
 * is redrawn from that record. create builds the preview sprites first, then the tabs with their
 * fields, and reloadAllShit then fills the fields from the record. Later edits arrive through
 * getEvent, which refreshes just the preview parts that depend on the changed field. A loaded file
 * takes another way: the dialog's callback leaves the record in the static loadedWeek, and update
 * moves it into weekFile at the start of a frame.
 */
#include "source/editors/week/WeekEditorState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/input/mouse/PxMouse.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "engine/util/PxAxes.h"
#include "runtime/Str.h"
#include "source/content/Paths.h"
#include "source/content/WeekData.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "source/editors/week/WeekEditorFreeplayState.h"
#include "source/input/ClientPrefs.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/MenuItem.h"
#include "source/screens/ScreenNotice.h"
#include "source/screens/StoryMenuState.h"

RT_REGISTER_CLASS(WeekEditorState)

std::string WeekEditorState::weekFileName = "week1";
// A hand-over slot from the load callback to update; null means that nothing is waiting.
rt::Dynamic WeekEditorState::loadedWeek;
// Set by the load callback: true when it receives a null record, false again once a record is
// accepted.
bool WeekEditorState::loadError = false;
EditorFile WeekEditorState::files;
const EditorFile::TracePlace WeekEditorState::TRACE_PLACE{"source/editors/WeekEditorState", 482, 508, 520};

namespace {

// Builds an entry in the layout applySongList relies on: index 0 the name, index 1 the icon, index
// 2 a list of three numbers. The last two are the same defaults applySongList puts into an entry
// whose icon is missing, so change both places together.
rt::Dynamic weekSong(const std::string& name) {
    return rt::Dynamic(rt::makeArray({name, "dad", rt::makeArray({146, 113, 253})}));
}

// A song's icon counts as missing when it is null, or text that starts with a non-zero number
// (a number where a name belongs).
bool weekIconMissing(const rt::Dynamic& icon) {
    if (icon.isNull()) return true;
    // The number 0 does not count as missing, and neither does empty text. Text is judged by its
    // first character alone, so "2dad" is missing and "dad" is not.
    if (icon.isNumber()) return icon.toNumber() != 0;
    const std::string s = icon.toString();
    return !s.empty() && s[0] >= '1' && s[0] <= '9';
}

// Gives empty text for a record without a character list, a list that is too short, or a null
// entry, so callers can ask for slots 0 to 2 without checking the record first.
std::string weekCharacterAt(const rt::Dynamic& weekFile, size_t i) {
    const rt::Dynamic list = weekFile.isRecord() ? weekFile.field("weekCharacters") : rt::Dynamic();
    if (!list.isArray() || i >= list.asArray()->size()) return "";
    const rt::Dynamic v = list.asArray()->at(i);
    return v.isNull() ? "" : v.toString();
}

}  // namespace

// Starts from the template of WeekData, so that weekFile can be edited even when no record is
// passed. The static file name goes back to "week1" only in that case; a caller that passes a
// record keeps the name currently being edited.
WeekEditorState::WeekEditorState(rt::Dynamic week) : weekFile(WeekData::createWeekFile()) {
    if (week.isRecord()) weekFile = std::move(week);
    else weekFileName = "week1";
}

bool WeekEditorState::imageExists(const std::string& key) {
    return Paths::imageExists(key);
}

// Returns one name per song entry, in order. A malformed or nameless entry gives empty text
// instead of being skipped, so the positions still match the record's list.
std::vector<std::string> WeekEditorState::songNames(const rt::Dynamic& weekFile) {
    std::vector<std::string> names;
    const rt::Dynamic songs = weekFile.isRecord() ? weekFile.field("songs") : rt::Dynamic();
    if (!songs.isArray()) return names;
    for (const rt::Dynamic& s : *songs.asArray()) {
        const rt::Dynamic name = s.isArray() && !s.asArray()->empty() ? s.asArray()->at(0) : rt::Dynamic();
        names.push_back(name.isNull() ? "" : name.toString());
    }
    return names;
}

// Matches names to songs by position, not by name, and edits the existing entries in place so that
// they keep their icon and numbers. With songs A, B, C and the text "A, X", C is dropped and B's
// entry is renamed X but keeps B's icon. The reference is const, yet the record behind it is
// changed.
void WeekEditorState::applySongList(const rt::Dynamic& weekFile, const std::string& fieldText) {
    if (!weekFile.isRecord()) return;
    std::vector<std::string> names = rt::str::split(rt::str::trim(fieldText), ",");
    // Keeps at least one name in the list, so clearing the field leaves a single song with an
    // empty name rather than no songs.
    if (names.empty()) names.emplace_back();
    for (auto& n : names) n = rt::str::trim(n);
    rt::Dynamic songs = weekFile.field("songs");
    if (!songs.isArray()) {
        songs = rt::Dynamic(rt::makeArray({}));
        weekFile.asRecord()->set("songs", songs);
    }
    auto& list = *songs.asArray();
    while (list.size() > names.size()) list.pop_back();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i >= list.size()) {
            list.push_back(weekSong(names[i]));
            continue;
        }
        // An entry of the wrong kind is replaced by a list and then padded to three items, so that
        // the indexes 0 to 2 used below exist.
        if (!list[i].isArray()) list[i] = rt::Dynamic(rt::makeArray({}));
        auto& entry = *list[i].asArray();
        while (entry.size() < 3) entry.emplace_back();
        entry[0] = names[i];
        // The icon and the numbers are reset together; an entry with a usable icon keeps both.
        if (weekIconMissing(entry[1])) {
            entry[1] = "dad";
            entry[2] = rt::Dynamic(rt::makeArray({146, 113, 253}));
        }
    }
}

// The order matters: addEditorBox already calls reloadWeekThing, which uses weekThing, lock and
// missingFileText, so those must exist before it. reloadAllShit in turn needs every field that
// addEditorBox creates, as well as the character group and both texts.
void WeekEditorState::create() {
    txtWeekTitle = std::make_shared<PxText>(PxG::width * 0.7, 10, 0, "", 32);
    txtWeekTitle->setFormat("VCR OSD Mono", 32, static_cast<int32_t>(0xFFFFFFFFu), "right");
    txtWeekTitle->set_alpha(0.7);

    const auto ui = Paths::getSparrowAtlas("campaign_menu_UI_assets");
    auto yellowBG = std::make_shared<PxSprite>(0, 56);
    yellowBG->makeGraphic(PxG::width, 386, static_cast<int32_t>(0xFFF9CF51u));
    bgSprite = std::make_shared<PxSprite>(0, 56);
    bgSprite->set_antialiasing(ClientPrefs::globalAntialiasing);

    weekThing = std::make_shared<MenuItem>(0, bgSprite->y + 396, weekFileName);
    // The height can be asked for only once the item exists, so the final position takes a second
    // step: down by the item's own height plus 20.
    weekThing->set_y(weekThing->y + weekThing->get_height() + 20);
    weekThing->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(weekThing);

    auto blackBar = std::make_shared<PxSprite>();
    blackBar->makeGraphic(PxG::width, 56, static_cast<int32_t>(0xFF000000u));
    add(blackBar);

    grpWeekCharacters = std::make_shared<PxTypedGroup<MenuCharacter>>();

    lock = std::make_shared<PxSprite>();
    // Without the atlas the lock stays a sprite with no frames of its own. It is still created,
    // because other methods use lock without a null check.
    if (ui) {
        lock->set_frames(ui);
        lock->animation->addByPrefix("lock", "lock");
        lock->animation->play("lock");
    }
    lock->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(lock);

    missingFileText = std::make_shared<PxText>(0, 0, PxG::width, "");
    missingFileText->setFormat(Paths::font("vcr.ttf"), 24, static_cast<int32_t>(0xFFFFFFFFu), "center",
                               PxTextBorderStyle::OUTLINE, static_cast<int32_t>(0xFF000000u));
    missingFileText->set_borderSize(2);
    missingFileText->set_visible(false);
    add(missingFileText);

    for (size_t i = 0; i < 3; ++i) {
        // Places the three characters a quarter of the screen apart. For a width of 1280 the x
        // values are 170, 490 and 810.
        auto character = std::make_shared<MenuCharacter>(PxG::width * 0.25 * static_cast<double>(1 + i) - 150,
                                                         weekCharacterAt(weekFile, i));
        character->set_y(character->y + 70);
        grpWeekCharacters->add(character);
    }
    add(yellowBG);
    add(bgSprite);
    add(grpWeekCharacters);

    auto tracksSprite = std::make_shared<PxSprite>(PxG::width * 0.07, bgSprite->y + 435);
    tracksSprite->loadGraphic(Paths::image("Menu_Tracks"));
    tracksSprite->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(tracksSprite);

    txtTracklist = std::make_shared<PxText>(PxG::width * 0.05, tracksSprite->y + 60, 0, "", 32);
    txtTracklist->set_alignment("center");
    txtTracklist->set_font(Paths::font("vcr.ttf"));
    txtTracklist->set_color(static_cast<int32_t>(0xFFE55777u));
    add(txtTracklist);
    add(txtWeekTitle);

    addEditorBox();
    reloadAllShit();
    if (PxG::mouse) PxG::mouse->set_visible(true);
    MusicBeatState::create();
}

// Fills both tabs before the box is added to the page, then adds the three buttons. It calls
// shared_from_this, so the page must already be owned by a shared_ptr; it cannot be called from
// the constructor.
void WeekEditorState::addEditorBox() {
    UI_box = EditorFile::tabMenu({"Week", "Other"});
    UI_box->resize(250, 375);
    UI_box->set_x(PxG::width - UI_box->get_width());
    UI_box->set_y(PxG::height - UI_box->get_height());
    UI_box->scrollFactor->set(0, 0);
    addWeekUI();
    addOtherUI();
    UI_box->set_selected_tab_id("Week");
    add(UI_box);

    // Centres each button first and then shifts it, so the offsets -120, 0 and 120 are measured
    // from the middle of the screen.
    const auto button = [this](const char* label, double shift, std::function<void()> onClick) {
        auto b = PxButton::make(0, 650, std::string(label), std::move(onClick));
        b->screenCenter(PxAxes::X);
        b->set_x(b->x + shift);
        add(b);
    };
    button("Load Week", -120, [] { loadWeek(); });
    // The callbacks hold the page weakly. The page keeps the buttons, so a strong pointer inside
    // them would form a cycle and the page would not be released.
    std::weak_ptr<WeekEditorState> self = std::static_pointer_cast<WeekEditorState>(shared_from_this());
    button("Freeplay", 0, [self] {
        if (auto page = self.lock()) MusicBeatState::switchState(std::make_shared<WeekEditorFreeplayState>(page->weekFile));
    });
    button("Save Week", 120, [self] {
        if (auto page = self.lock()) saveWeek(page->weekFile);
    });
}

// Creates an empty field and enters it in blockPressWhileTypingOn, the list update passes to
// EditorFile::guard before it reacts to Escape. A field made without this method would be left out
// of that check.
PxUIInputTextPtr WeekEditorState::field(double x, double y, int32_t width) {
    auto f = std::make_shared<PxUIInputText>(x, y, width, std::string(), 8);
    blockPressWhileTypingOn.push_back(f);
    return f;
}

// Each row is placed from the y of an earlier field, so the fields must be created in this order,
// and moving one shifts those that follow from it.
void WeekEditorState::addWeekUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Week";
    songsInputText = field(10, 30, 200);
    opponentInputText = field(10, songsInputText->y + 40, 70);
    boyfriendInputText = field(opponentInputText->x + 75, opponentInputText->y, 70);
    girlfriendInputText = field(boyfriendInputText->x + 75, opponentInputText->y, 70);
    backgroundInputText = field(10, opponentInputText->y + 40, 120);
    displayNameInputText = field(10, backgroundInputText->y + 60, 200);
    weekNameInputText = field(10, displayNameInputText->y + 60, 150);
    weekFileInputText = field(10, weekNameInputText->y + 40, 100);
    // The file name field is still empty here, so this shows the missing-file line. reloadAllShit
    // repeats the call once the name is filled in.
    reloadWeekThing();

    std::weak_ptr<WeekEditorState> self = std::static_pointer_cast<WeekEditorState>(shared_from_this());
    hideCheckbox = PxUICheckBox::make(10, weekFileInputText->y + 40, {}, {}, "Hide Week from Story Mode?", 100);
    // Check boxes write to the record from their own callback, because getEvent handles nothing
    // but text field changes.
    hideCheckbox->callback = [self] {
        if (auto s = self.lock()) s->weekFile.asRecord()->set("hideStoryMode", s->hideCheckbox->checked);
    };

    const auto label = [&page](const PxUIInputTextPtr& f, const char* text) {
        page->add(std::make_shared<PxUIText>(f->x, f->y - 18, 0, std::string(text)));
    };
    label(songsInputText, "Songs:");
    label(opponentInputText, "Characters:");
    label(backgroundInputText, "Background Asset:");
    label(displayNameInputText, "Display Name:");
    label(weekNameInputText, "Week Name (for Reset Score Menu):");
    label(weekFileInputText, "Week File:");
    for (const auto& f : {songsInputText, opponentInputText, boyfriendInputText, girlfriendInputText, backgroundInputText,
                          displayNameInputText, weekNameInputText, weekFileInputText})
        page->add(f);
    page->add(hideCheckbox);
    UI_box->addGroup(page);
}

void WeekEditorState::addOtherUI() {
    auto page = std::make_shared<PxUI>(std::weak_ptr<IEventGetter>(), std::weak_ptr<PxUI>());
    page->name = "Other";
    std::weak_ptr<WeekEditorState> self = std::static_pointer_cast<WeekEditorState>(shared_from_this());
    lockedCheckbox = PxUICheckBox::make(10, 30, {}, {}, "Week starts Locked", 100);
    lockedCheckbox->callback = [self] {
        auto s = self.lock();
        if (!s) return;
        // The record stores the opposite of what the box says: a ticked box gives startUnlocked =
        // false and shows the lock in the preview.
        s->weekFile.asRecord()->set("startUnlocked", !s->lockedCheckbox->checked);
        s->lock->set_visible(s->lockedCheckbox->checked);
    };
    weekBeforeInputText = field(10, lockedCheckbox->y + 55, 100);
    difficultiesInputText = field(10, weekBeforeInputText->y + 60, 200);

    page->add(std::make_shared<PxUIText>(weekBeforeInputText->x, weekBeforeInputText->y - 28, 0,
                                         std::string("Week File name of the Week you have\nto finish for Unlocking:")));
    page->add(std::make_shared<PxUIText>(difficultiesInputText->x, difficultiesInputText->y - 20, 0,
                                         std::string("Difficulties:")));
    page->add(std::make_shared<PxUIText>(difficultiesInputText->x, difficultiesInputText->y + 20, 0,
                                         std::string("Default difficulties are \"Easy, Normal, Hard\"\nwithout quotes.")));
    page->add(weekBeforeInputText);
    page->add(difficultiesInputText);
    page->add(lockedCheckbox);
    UI_box->addGroup(page);
}

// Brings the whole page in line with weekFile. The fields are filled first because reloadWeekThing
// reads the file name from its field, not from weekFileName. updateText comes before
// showLackingNotice because the notice reads what the character sprites report after they have
// been switched.
void WeekEditorState::reloadAllShit() {
    std::string joined;
    for (const std::string& n : songNames(weekFile)) joined += n + ", ";
    // Cuts the last separator: "a, b, " becomes "a, b". The size check matters for a record
    // without songs, where subtracting 2 from an unsigned 0 would wrap round.
    if (joined.size() >= 2) joined.resize(joined.size() - 2);
    songsInputText->set_text(joined);
    backgroundInputText->set_text(EditorFile::text(weekFile, "weekBackground"));
    displayNameInputText->set_text(EditorFile::text(weekFile, "storyName"));
    weekNameInputText->set_text(EditorFile::text(weekFile, "weekName"));
    weekFileInputText->set_text(weekFileName);
    opponentInputText->set_text(weekCharacterAt(weekFile, 0));
    boyfriendInputText->set_text(weekCharacterAt(weekFile, 1));
    girlfriendInputText->set_text(weekCharacterAt(weekFile, 2));
    hideCheckbox->set_checked(weekFile.field("hideStoryMode").isTruthy());
    weekBeforeInputText->set_text(EditorFile::text(weekFile, "weekBefore"));
    difficultiesInputText->set_text(EditorFile::text(weekFile, "difficulties"));
    const rt::Dynamic unlocked = weekFile.field("startUnlocked");
    // Only a stored false ticks the box; a missing or non-boolean value counts as unlocked.
    lockedCheckbox->set_checked(unlocked.isBool() && !unlocked.asBool());
    lock->set_visible(lockedCheckbox->checked);
    reloadBG();
    reloadWeekThing();
    updateText();
    showLackingNotice();
}

// Hides the sprite when the name is empty or has no picture, so that the previous background does
// not stay on screen. The name "stage" leads to the key "menubackgrounds/menu_stage".
void WeekEditorState::reloadBG() {
    bgSprite->set_visible(true);
    const std::string name = EditorFile::text(weekFile, "weekBackground");
    if (name.empty()) {
        bgSprite->set_visible(false);
        return;
    }
    const std::string key = "menubackgrounds/menu_" + name;
    if (Paths::isSafeKey(key) && imageExists(key)) bgSprite->loadGraphic(Paths::image(key));
    else bgSprite->set_visible(false);
}

// Shows either the week's title image or the missing-file line, so exactly one of them is visible
// afterwards. The name comes from the text field and is tested with isSafeKey before the lookup,
// since it is free text.
void WeekEditorState::reloadWeekThing() {
    weekThing->set_visible(true);
    missingFileText->set_visible(false);
    const std::string name = rt::str::trim(weekFileInputText ? weekFileInputText->get_text() : "");
    const std::string key = "storymenu/" + name;
    if (!name.empty() && Paths::isSafeKey(key) && imageExists(key)) {
        weekThing->loadGraphic(Paths::image(key));
    } else {
        weekThing->set_visible(false);
        missingFileText->set_visible(true);
        missingFileText->set_text("MISSING FILE: images/storymenu/" + name + ".png");
    }
    // Has to follow loadGraphic, because the new picture can have another width and both the
    // centring and the lock depend on it.
    recalculateStuffPosition();
    presence.set("Week Editor", "Editting: " + weekFileName);
}

// Centres the title image first, since the lock is placed 10 pixels to the right of its new edge.
void WeekEditorState::recalculateStuffPosition() {
    weekThing->screenCenter(PxAxes::X);
    lock->set_x(weekThing->x + weekThing->get_width() + 10);
}

// Redraws what depends on the characters, the song list and the display name. It reads the record
// and not the fields, so an edit must be stored before this is called.
void WeekEditorState::updateText() {
    for (size_t i = 0; i < 3; ++i)
        if (auto c = grpWeekCharacters->memberAt(static_cast<int32_t>(i))) c->changeCharacter(weekCharacterAt(weekFile, i));
    std::string list;
    for (const std::string& n : songNames(weekFile)) list += n + "\n";
    txtTracklist->set_text(rt::str::toUpperCase(list));
    // Centres the list again for its new width and then moves it left by 35 percent of the screen,
    // which is 448 pixels at a width of 1280.
    txtTracklist->screenCenter(PxAxes::X);
    txtTracklist->set_x(txtTracklist->x - PxG::width * 0.35);
    txtWeekTitle->set_text(rt::str::toUpperCase(EditorFile::text(weekFile, "storyName")));
    // Keeps the right edge 10 pixels from the screen's edge whatever the length of the title: at a
    // width of 1280, a title 300 pixels wide starts at 970.
    txtWeekTitle->set_x(PxG::width - (txtWeekTitle->get_width() + 10));
}

void WeekEditorState::showLackingNotice() {
    std::vector<std::string> missing;
    // Overwritten by each missing item, so it is used only when there is exactly one and the text
    // is certain to belong to it. With several, one line naming them all is built instead.
    std::string reason;
    for (int32_t i = 0; i < grpWeekCharacters->length; ++i) {
        const auto c = grpWeekCharacters->memberAt(i);
        if (!c || c->lacking.empty()) continue;
        missing.push_back(c->lacking);
        reason = c->fallbackReason;
    }
    // The background the story menu would show a placeholder for.
    if (std::string bg = StoryMenuState::missingBackground(EditorFile::text(weekFile, "weekBackground")); !bg.empty()) {
        missing.push_back(bg);
        reason = MenuCharacter::lackingLine("The week", {bg});
    }
    const auto notice = ScreenNotice::ofCurrentScreen();
    if (!notice) return;
    // The line follows the fields as they are now: a name typed on to a real character takes it off.
    if (missing.empty()) notice->hide();
    else notice->show(missing.size() == 1 ? reason : MenuCharacter::lackingLine("The week", missing));
}

// Stores all three characters whichever field changed. The list is created or padded to three when
// needed, and entries after the third are left alone.
void WeekEditorState::writeCharacters() {
    rt::Dynamic list = weekFile.field("weekCharacters");
    if (!list.isArray()) {
        list = rt::Dynamic(rt::makeArray({}));
        weekFile.asRecord()->set("weekCharacters", list);
    }
    auto& items = *list.asArray();
    while (items.size() < 3) items.emplace_back("");
    items[0] = rt::str::trim(opponentInputText->get_text());
    items[1] = rt::str::trim(boyfriendInputText->get_text());
    items[2] = rt::str::trim(girlfriendInputText->get_text());
}

// Finds the edited field by comparing pointers, stores its trimmed text and then refreshes the
// parts that show it. The store comes first because the refresh methods read weekFile or
// weekFileName. The week name, the week before and the difficulties have no preview, so they are
// only stored.
void WeekEditorState::getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic&, const rt::Array&) {
    if (id != PxUIInputText::CHANGE_EVENT) return;
    const auto f = sender.isObject() ? sender.asObject<PxUIInputText>() : nullptr;
    if (!f) return;
    const auto set = [this, &f](const char* key) { weekFile.asRecord()->set(key, rt::str::trim(f->get_text())); };
    // The file name is not part of the record. It lives in the static weekFileName, which saveWeek
    // uses to name the file.
    if (f == weekFileInputText) {
        weekFileName = rt::str::trim(f->get_text());
        reloadWeekThing();
    } else if (f == opponentInputText || f == boyfriendInputText || f == girlfriendInputText) {
        writeCharacters();
        updateText();
        showLackingNotice();
    } else if (f == backgroundInputText) {
        set("weekBackground");
        reloadBG();
        showLackingNotice();
    } else if (f == displayNameInputText) {
        set("storyName");
        updateText();
    } else if (f == weekNameInputText) {
        set("weekName");
    } else if (f == songsInputText) {
        applySongList(weekFile, f->get_text());
        updateText();
    } else if (f == weekBeforeInputText) {
        set("weekBefore");
    } else if (f == difficultiesInputText) {
        set("difficulties");
    }
}

void WeekEditorState::update(double elapsed) {
    if (!loadedWeek.isNull()) {
        weekFile = loadedWeek;
        // Emptied at once, so that one load is applied a single time and later edits are not
        // overwritten on the next frame.
        loadedWeek = rt::Dynamic();
        reloadAllShit();
    }
    // While guard reports true, Escape does not leave the page.
    if (EditorFile::guard(blockPressWhileTypingOn)) {
        presence.update(elapsed);
    } else {
        presence.flush();
        if (PxG::keys && PxG::keys->justPressed->check(PxKey::ESCAPE)) EditorFile::backToHub();
    }
    MusicBeatState::update(elapsed);
    // reloadWeekThing sets only the horizontal positions. The lock and the missing-file line take
    // their height from the title image here, after the base update, so they follow it if that
    // update moved it.
    lock->set_y(weekThing->y);
    missingFileText->set_y(weekThing->y + 36);
}

// Both callbacks capture nothing and leave their result in the statics, so they do not depend on
// the page that opened the dialog still being there.
void WeekEditorState::loadWeek() {
    files.load(
        TRACE_PLACE,
        [](const rt::Dynamic& r) { return EditorFile::lacks(r, {"weekCharacters", "weekName"}); },
        [](const rt::Dynamic& record, const std::string& name) {
            // A failed load drops any waiting record but leaves weekFileName as it was, so the
            // page goes on with the week it already shows.
            if (record.isNull()) {
                loadError = true;
                loadedWeek = rt::Dynamic();
                return;
            }
            // Runs before the record is handed over, so update receives the song list as this call
            // leaves it. The file name is set in the same callback because reloadAllShit copies it
            // into its field.
            WeekData::keepSongsThatFit(record, name);
            loadedWeek = record;
            weekFileName = name;
            loadError = false;
        });
}

// The name is kept without its extension: "week1" is offered as "week1.json". The record is a
// parameter, so a caller without a WeekEditorState can save too.
void WeekEditorState::saveWeek(const rt::Dynamic& weekFile) { files.save(EditorFile::jsonText(weekFile), weekFileName + ".json"); }

// The strings are the names the runtime knows the members by, so they must stay as they are when a
// C++ member is renamed.
void WeekEditorState::describe(rt::ClassBuilder<WeekEditorState>& c) {
    c.name("editors.WeekEditorState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("weekFile", &WeekEditorState::weekFile);
    c.field("txtWeekTitle", &WeekEditorState::txtWeekTitle);
    c.field("txtTracklist", &WeekEditorState::txtTracklist);
    c.field("missingFileText", &WeekEditorState::missingFileText);
    c.field("songsInputText", &WeekEditorState::songsInputText);
    c.method("reloadAllShit", &WeekEditorState::reloadAllShit);
    c.method("updateText", &WeekEditorState::updateText);
    c.staticFunction("loadWeek", &WeekEditorState::loadWeek);
    c.staticFunction("saveWeek", &WeekEditorState::saveWeek);
}

/*
 * Runs the story mode menu: it lists the weeks, shows the chosen one's characters, background,
 * tracks and score, and starts its songs. create builds the sprites and ends in changeWeek, which
 * refreshes everything that depends on the week; update then eases the score, reads the keys and
 * keeps the locks beside their titles. The chosen week and the last difficulty's name are static,
 * so they outlive the screen. Image lookups depend on the active mod folder, so a week's folder is
 * set before its files are looked for. Once selectedWeek or movedBack is set, update takes no more
 * input.
 */
#include "source/screens/StoryMenuState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/PxSubState.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxPoint.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "engine/util/PxTimer.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/content/FieldTrace.h"
#include "source/content/Highscore.h"
#include "source/screens/LoadingState.h"
#include "source/screens/MenuCharacter.h"
#include "source/screens/MenuItem.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/content/Song.h"
#include "source/presence/DiscordClient.h"
#include "source/screens/FreeplayState.h"
#include "source/screens/FrontScreenLinks.h"
#include "source/screens/MainMenuState.h"
#include "source/screens/ResetScoreSubState.h"
#include "source/screens/ScreenNotice.h"
#include "source/content/WeekData.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(StoryMenuState)

int32_t StoryMenuState::curWeek = 0;
std::shared_ptr<rt::StringMap> StoryMenuState::weekCompleted = std::make_shared<rt::StringMap>();
std::string StoryMenuState::lastDifficultyName;

namespace {

void storyMenuSound(const char* name) {
    if (PxG::sound) PxG::sound->play(Paths::sound(name));
}

int32_t storyMenuIndexOf(const std::vector<std::string>& list, const std::string& name) {
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

// Each song entry is a list whose first element is the name. Entries of another shape, or empty
// ones, are skipped, so a place in the result need not match the place in week.songs.
std::vector<std::string> storyMenuSongNames(const WeekData& week) {
    std::vector<std::string> names;
    if (!week.songs) return names;
    for (const rt::Dynamic& entry : *week.songs) {
        const auto& parts = entry.isArray() ? entry.asArray() : nullptr;
        if (parts && !parts->empty()) names.push_back((*parts)[0].toString());
    }
    return names;
}

// A week's own list ("Easy, Hard"), read as the menu always has: the whole text trimmed, every
// entry but the first trimmed, empty ones dropped; none when the result is empty or starts empty.
std::optional<std::vector<std::string>> storyMenuWeekDifficulties(const std::string& text) {
    const std::string whole = rt::str::trim(text);
    if (whole.empty()) return std::nullopt;
    std::vector<std::string> diffs = rt::str::split(whole, ",");
    // Goes from the end so that removing an entry does not make the loop miss one. "Easy, , Hard"
    // splits in three, the blank middle one is dropped, and Easy and Hard remain.
    for (size_t i = diffs.size() - 1; i >= 1; --i) {
        if (i >= diffs.size()) continue;
        diffs[i] = rt::str::trim(diffs[i]);
        if (diffs[i].empty()) diffs.erase(std::find(diffs.begin(), diffs.end(), std::string()));
    }
    if (diffs.empty() || diffs[0].empty()) return std::nullopt;
    return diffs;
}

// A picture a week names that is not there: the file, and the week's field that names it (none
// for the title picture, which the week's own name names).
struct StoryMenuMissingPicture {
    std::string file;
    std::string field;
};

// The week's title and background pictures that are not there, with the week's mod folder
// active (where the menu looks for them).
std::vector<StoryMenuMissingPicture> storyMenuMissingPictures(const WeekData& week, const std::string& name) {
    std::vector<StoryMenuMissingPicture> missing;
    // A name that isSafeKey turns down is not looked up, and so is not reported as missing either.
    if (Paths::isSafeKey(name) && !Paths::imageExists("storymenu/" + name))
        missing.push_back({"images/storymenu/" + name + ".png", ""});
    if (std::string bg = StoryMenuState::missingBackground(week.weekBackground); !bg.empty())
        missing.push_back({std::move(bg), "weekBackground"});
    return missing;
}

// Lines for the pictures and characters a week names that are not there, with the week's mod
// folder active (where the menu looks for them).
void traceMissingWeekFiles(const WeekData& week, const std::string& name) {
    // Each line starts with the week's file, so a week without one gets no lines at all.
    if (week.file.empty()) return;
    for (const StoryMenuMissingPicture& picture : storyMenuMissingPictures(week, name)) {
        if (picture.field.empty())
            RT_TRACE(week.file + ": the week's title picture " + picture.file +
                     " is not there; the story menu shows a placeholder square for it");
        else
            FieldTrace::missingFile(week.file, picture.field, picture.file, "the story menu shows a placeholder for it");
    }
    if (!week.weekCharacters) return;
    // characterFilePath answers with the default character's path when a name has no file of its
    // own, so getting that path for another name means the file is missing. The default's own name
    // has to be skipped below, or it would be reported too.
    const std::string fallback = MenuCharacter::characterFilePath(MenuCharacter::DEFAULT_CHARACTER);
    for (std::size_t i = 0; i < week.weekCharacters->size(); ++i) {
        const rt::Dynamic& entry = (*week.weekCharacters)[i];
        if (!entry.isString() || entry.asString().empty() || entry.asString() == MenuCharacter::DEFAULT_CHARACTER) continue;
        if (MenuCharacter::characterFilePath(entry.asString()) == fallback)
            FieldTrace::missingFile(week.file, FieldTrace::entryField("weekCharacters", i),
                                    "images/menucharacters/" + entry.asString() + ".json",
                                    "using " + MenuCharacter::DEFAULT_CHARACTER);
    }
}

}  // namespace

// Null for an index outside the list, which includes every index when no weeks are loaded; callers
// test for it and do not check the range themselves.
std::shared_ptr<WeekData> StoryMenuState::weekAt(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(WeekData::weeksList.size())) return nullptr;
    return WeekData::weeksLoaded->get(WeekData::weeksList[index]).asObject<WeekData>();
}

// The one difficulty the menu offers, as an index into the current list: the third entry when
// there are three or more, otherwise the first. It depends on CoolUtil::difficulties, so it has to
// be asked again after the list changes.
int32_t StoryMenuState::pinnedDifficulty() { return CoolUtil::difficulties.size() < 3 ? 0 : 2; }

void StoryMenuState::create() {
    Paths::destroyLoadedImages();
    PlayState::isStoryMode = true;
    WeekData::reloadWeekFiles(true);
    const auto weekCount = static_cast<int32_t>(WeekData::weeksList.size());
    // curWeek survives from the last visit, and the list just reloaded may be shorter than it was
    // then.
    if (curWeek >= weekCount) curWeek = 0;
    persistentUpdate = persistentDraw = true;

    scoreText = std::make_shared<PxText>(10, 10, 0, "SCORE: 49324858", 36);
    scoreText->setFormat("VCR OSD Mono", 32);
    txtWeekTitle = std::make_shared<PxText>(PxG::width * 0.7, 10, 0, "", 32);
    txtWeekTitle->setFormat("VCR OSD Mono", 32, static_cast<int32_t>(0xFFFFFFFFu), "right");
    txtWeekTitle->set_alpha(0.7);

    const auto ui = Paths::getSparrowAtlas("campaign_menu_UI_assets");
    // The yellow panel and the background are made here because the titles take their height from
    // bgSprite, but they are added only after the titles, locks and selectors. Later members draw
    // over earlier ones, so a title that moves up passes behind the panel.
    auto yellowBG = std::make_shared<PxSprite>(0, 56);
    yellowBG->makeGraphic(PxG::width, 386, static_cast<int32_t>(0xFFF9CF51u));
    bgSprite = std::make_shared<PxSprite>(0, 56);
    bgSprite->set_antialiasing(ClientPrefs::globalAntialiasing);

    grpWeekText = std::make_shared<PxTypedGroup<MenuItem>>();
    add(grpWeekText);
    auto blackBar = std::make_shared<PxSprite>();
    blackBar->makeGraphic(PxG::width, 56, static_cast<int32_t>(0xFF000000u));
    add(blackBar);
    grpWeekCharacters = std::make_shared<PxTypedGroup<MenuCharacter>>();
    grpLocks = std::make_shared<PxTypedGroup<PxSprite>>();
    add(grpLocks);

    DiscordClient::changePresence("In the Menus", std::nullopt);

    for (int32_t i = 0; i < weekCount; ++i) {
        const auto week = weekAt(i);
        // Must come before the checks and the title's construction, which look for this week's
        // pictures in the active mod folder.
        WeekData::setDirectoryFromWeek(week);
        if (week) traceMissingWeekFiles(*week, WeekData::weeksList[i]);
        auto title = std::make_shared<MenuItem>(0, bgSprite->y + 396, WeekData::weeksList[i]);
        // The first title sits at 56 + 396 = 452, just under the yellow panel, which ends at 56 +
        // 386 = 442. Each further one is a title's height plus 20 lower.
        title->set_y(title->y + (title->get_height() + 20) * i);
        title->targetY = i;
        grpWeekText->add(title);
        title->screenCenter(PxAxes::X);
        if (weekIsLocked(i)) {
            auto lock = std::make_shared<PxSprite>(title->get_width() + 10 + title->x);
            if (ui) lock->set_frames(ui);
            lock->animation->addByPrefix("lock", "lock");
            lock->animation->play("lock");
            // The ID holds the week's index, because grpLocks contains locked weeks only and a
            // lock's place in it says nothing about which title it belongs to. update uses it to
            // find the title.
            lock->ID = i;
            lock->set_antialiasing(ClientPrefs::globalAntialiasing);
            grpLocks->add(lock);
        }
    }

    const auto firstWeek = weekAt(0);
    // The loop above left the last week's folder active, so the first week's is set again before
    // its characters load.
    WeekData::setDirectoryFromWeek(firstWeek);
    for (int32_t i = 0; i < 3; ++i) {
        // A slot the week does not list starts as the default character, and one listed as null
        // starts with none. At a width of 1280 the three stand at x 170, 490 and 810. changeWeek,
        // at the end of create, sets them again for the chosen week.
        std::optional<std::string> name = MenuCharacter::DEFAULT_CHARACTER;
        if (firstWeek && firstWeek->weekCharacters && i < static_cast<int32_t>(firstWeek->weekCharacters->size())) {
            const rt::Dynamic& entry = (*firstWeek->weekCharacters)[i];
            name = entry.isNull() ? std::nullopt : std::optional<std::string>(entry.toString());
        }
        auto character = std::make_shared<MenuCharacter>(PxG::width * 0.25 * (1 + i) - 150, name);
        character->set_y(character->y + 70);
        grpWeekCharacters->add(character);
    }

    difficultySelectors = std::make_shared<PxTypedGroup<PxBasic>>();
    add(difficultySelectors);
    const auto firstTitle = grpWeekText->memberAt(0);
    // With no weeks there is no first title to stand beside, so the arrow is a plain sprite at its
    // default place. It still has to exist, since the code below and update use it without a test.
    leftArrow = firstTitle ? std::make_shared<PxSprite>(firstTitle->x + firstTitle->get_width() + 10, firstTitle->y + 10)
                           : std::make_shared<PxSprite>();
    if (ui) leftArrow->set_frames(ui);
    leftArrow->animation->addByPrefix("idle", "arrow left");
    leftArrow->animation->addByPrefix("press", "arrow push left");
    leftArrow->animation->play("idle");
    leftArrow->set_antialiasing(ClientPrefs::globalAntialiasing);
    difficultySelectors->add(leftArrow);

    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    if (lastDifficultyName.empty()) lastDifficultyName = CoolUtil::defaultDifficulty;
    // A remembered name that is not among the defaults gives -1, which becomes 0.
    curDifficulty = std::max(0, storyMenuIndexOf(CoolUtil::defaultDifficulties, lastDifficultyName));

    sprDifficulty = std::make_shared<PxSprite>(0, leftArrow->y);
    sprDifficulty->set_antialiasing(ClientPrefs::globalAntialiasing);
    // Needs leftArrow and sprDifficulty to exist: it places the picture from the arrow.
    changeDifficulty();
    difficultySelectors->add(sprDifficulty);

    // The difficulty picture is centred in a slot 308 wide that begins 60 right of the left arrow
    // and so ends at 368; 376 leaves a gap of 8 before this arrow.
    rightArrow = std::make_shared<PxSprite>(leftArrow->x + 376, leftArrow->y);
    if (ui) rightArrow->set_frames(ui);
    rightArrow->animation->addByPrefix("idle", "arrow right");
    rightArrow->animation->addByPrefix("press", "arrow push right", 24, false);
    rightArrow->animation->play("idle");
    rightArrow->set_antialiasing(ClientPrefs::globalAntialiasing);
    difficultySelectors->add(rightArrow);

    add(yellowBG);
    add(bgSprite);
    add(grpWeekCharacters);

    auto tracksSprite = std::make_shared<PxSprite>(PxG::width * 0.07, bgSprite->y + 425);
    tracksSprite->loadGraphic(Paths::image("Menu_Tracks"));
    tracksSprite->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(tracksSprite);

    txtTracklist = std::make_shared<PxText>(PxG::width * 0.05, tracksSprite->y + 60, 0, "", 32);
    txtTracklist->set_alignment("center");
    txtTracklist->set_font(Paths::font("vcr.ttf"));
    txtTracklist->set_color(static_cast<int32_t>(0xFFE55777u));
    add(txtTracklist);
    add(scoreText);
    add(txtWeekTitle);

    // Comes after all the sprites are made, because it writes to the titles, background,
    // characters, track list and week title without testing for them.
    changeWeek();
    MusicBeatState::create();
}

void StoryMenuState::update(double elapsed) {
    // The shown score closes a share of the gap each frame, all of it when a frame takes 1/30
    // second or longer. At 60 frames a second the share is a half: from 0 towards 1000 it goes
    // 500, 750, 875 and so on. Because of the floor, a rising score could stick just below its
    // goal, so a gap under 10 is closed at once.
    const double k = std::clamp(elapsed * 30, 0.0, 1.0);
    lerpScore = static_cast<int32_t>(std::floor(lerpScore + static_cast<double>(intendedScore - lerpScore) * k));
    if (std::abs(static_cast<double>(intendedScore) - lerpScore) < 10) lerpScore = intendedScore;
    scoreText->set_text("WEEK SCORE:" + std::to_string(lerpScore));
    difficultySelectors->visible = !weekIsLocked(curWeek);
    // changeWeek picks an index by name; this puts the pinned one back before any key is handled.
    curDifficulty = pinnedDifficulty();
    if (!movedBack && !selectedWeek) handleKeys();
    const auto controls = get_controls();
    // Tests the flags again because handleKeys may have started the week in this same frame, and
    // going back must not then switch screens as well.
    if (controls && controls->get_BACK() && !movedBack && !selectedWeek) {
        storyMenuSound("cancelMenu");
        movedBack = true;
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }
    MusicBeatState::update(elapsed);
    // Runs after the parent's update, so a lock takes the height its title has by the end of this
    // frame. A member that is not a sprite, or has no title, is passed over.
    for (const auto& member : *grpLocks->members) {
        auto lock = std::dynamic_pointer_cast<PxSprite>(member);
        if (!lock) continue;
        if (auto title = grpWeekText->memberAt(lock->ID)) lock->set_y(title->y);
    }
}

// Week keys are handled first, so the later steps act on the new week. Up and down in the same
// frame cancel out. The changers prompt, the score reset and accept exclude each other, in that
// order, so one frame opens one thing at most.
void StoryMenuState::handleKeys() {
    const auto controls = get_controls();
    if (!controls) return;
    const bool up = controls->get_UI_UP_P(), down = controls->get_UI_DOWN_P();
    if (up) {
        changeWeek(-1);
        storyMenuSound("scrollMenu");
    }
    if (down) {
        changeWeek(1);
        storyMenuSound("scrollMenu");
    }
    rightArrow->animation->play(controls->get_UI_RIGHT() ? "press" : "idle");
    leftArrow->animation->play(controls->get_UI_LEFT() ? "press" : "idle");
    // A change of week also needs this refresh, since the new week may have its own difficulty
    // list and so another picture and score.
    if (controls->get_UI_RIGHT_P()) changeDifficulty(1);
    else if (controls->get_UI_LEFT_P()) changeDifficulty(-1);
    else if (up || down) changeDifficulty();

    if (PxG::keys && PxG::keys->justPressed->get_CONTROL()) {
        persistentUpdate = false;
        openSubState(FrontScreenLinks::gameplayChangers());
    } else if (controls->get_RESET()) {
        // Stops this menu from updating under the prompt, so its keys do not also move the menu;
        // closeSubState turns updating on again.
        persistentUpdate = false;
        openSubState(std::make_shared<ResetScoreSubState>("", curDifficulty, "", curWeek));
    } else if (controls->get_ACCEPT()) {
        selectWeek();
    }
}

// changeWeek with no step reloads the week's details, score included, as the prompt just closed
// may have erased it. The week is the same, so the notice is not shown a second time.
void StoryMenuState::closeSubState() {
    persistentUpdate = true;
    changeWeek();
    MusicBeatState::closeSubState();
}

// Moves the choice by the step and refreshes everything tied to the week; a step of 0 only
// refreshes. The choice wraps round: with five weeks, 4 + 1 becomes 0 and 0 - 1 becomes 4. With
// none it stays 0, weekAt gives null, and the title, background and track list come out empty.
void StoryMenuState::changeWeek(int32_t change) {
    const auto count = static_cast<int32_t>(WeekData::weeksList.size());
    curWeek += change;
    if (curWeek >= count) curWeek = 0;
    if (curWeek < 0) curWeek = std::max(0, count - 1);
    const auto week = weekAt(curWeek);
    WeekData::setDirectoryFromWeek(week);

    txtWeekTitle->set_text(week ? rt::str::toUpperCase(week->storyName) : std::string());
    // Done after the text is set, because the width it needs is the new text's. The right edge
    // ends 10 short of the screen's.
    txtWeekTitle->set_x(PxG::width - (txtWeekTitle->get_width() + 10));

    const bool unlocked = !weekIsLocked(curWeek);
    int32_t i = 0;
    for (const auto& member : *grpWeekText->members) {
        auto title = std::dynamic_pointer_cast<MenuItem>(member);
        if (!title) continue;
        // The distance from the chosen week in rows: 0 for the chosen title, negative for those
        // above it. Only the chosen title shows at full strength, and only if it is unlocked.
        title->targetY = i - curWeek;
        title->set_alpha(title->targetY == 0 && unlocked ? 1 : 0.6);
        ++i;
    }

    bgSprite->set_visible(true);
    if (!week || week->weekBackground.empty()) {
        bgSprite->set_visible(false);
    } else {
        // A picture that does not load shows the placeholder, not the last week's picture.
        if (auto picture = PxG::bitmap().add(Paths::image("menubackgrounds/menu_" + week->weekBackground))) {
            bgSprite->loadGraphic(picture);
        } else {
            // The frame drawn last stays drawn until another replaces it: let go of it too.
            bgSprite->set_frames(nullptr);
            bgSprite->set_drawnFrame(nullptr);
            bgSprite->checkEmptyFrame();
        }
    }
    PlayState::storyWeek = curWeek;

    // Starts again from the defaults, or a week without its own list would keep the one of the
    // week shown before.
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    const auto current = WeekData::getCurrentWeek();
    if (current)
        if (auto own = storyMenuWeekDifficulties(current->difficulties)) CoolUtil::difficulties = *own;

    // Keeps the last difficulty by name and not by number, as its place can differ between lists:
    // "Hard" is at 1 in "Easy, Hard". A name the list lacks falls back to the default's place in
    // the default list. updateText, next, reads the score with this index.
    curDifficulty = std::max(0, storyMenuIndexOf(CoolUtil::defaultDifficulties, CoolUtil::defaultDifficulty));
    const int32_t last = storyMenuIndexOf(CoolUtil::difficulties, lastDifficultyName);
    if (last >= 0) curDifficulty = last;
    updateText();
    // changeWeek also runs when nothing moved, such as after a prompt closes; remembering the week
    // keeps the notice from starting over then.
    if (curWeek != noticeWeek_) {
        noticeWeek_ = curWeek;
        showWeekNotice();
    }
}

// Gives the path to report, or an empty string when there is nothing to report: no background
// named, a name isSafeKey refuses, or a picture that is there.
std::string StoryMenuState::missingBackground(const std::string& weekBackground) {
    const std::string key = "menubackgrounds/menu_" + weekBackground;
    if (weekBackground.empty() || !Paths::isSafeKey(weekBackground) || Paths::imageExists(key)) return {};
    return "images/" + key + ".png";
}

// Expects changeWeek to have set the mod folder and updateText to have switched the characters,
// since it looks for the pictures anew and reads what each character lacks.
void StoryMenuState::showWeekNotice() {
    const auto week = weekAt(curWeek);
    std::vector<std::string> missing;
    if (week)
        for (const StoryMenuMissingPicture& picture : storyMenuMissingPictures(*week, WeekData::weeksList[curWeek]))
            missing.push_back(picture.file);
    for (int32_t i = 0; i < grpWeekCharacters->length; ++i)
        if (auto character = grpWeekCharacters->memberAt(i); character && !character->lacking.empty())
            missing.push_back(character->lacking);
    const auto notice = ScreenNotice::ofCurrentScreen();
    if (!notice) return;
    // Whatever the line said was about the week before.
    if (missing.empty()) {
        notice->hide();
        return;
    }
    // Names the week by its file when it has one, otherwise by its name in the list.
    const std::string subject = !week ? "The story menu" : "The week " + (week->file.empty() ? WeekData::weeksList[curWeek] : week->file);
    notice->show(MenuCharacter::lackingLine(subject, missing));
}

// The step is ignored: every call settles on the pinned difficulty, then brings the picture, the
// remembered name and the score into line with it. So the left and right keys refresh but do not
// switch.
void StoryMenuState::changeDifficulty(int32_t) {
    curDifficulty = pinnedDifficulty();
    const std::string name = curDifficulty < static_cast<int32_t>(CoolUtil::difficulties.size())
                                 ? CoolUtil::difficulties[curDifficulty]
                                 : CoolUtil::defaultDifficulty;
    // The file name is the difficulty's in lower case with dashes for spaces: "Very Hard" looks
    // for menudifficulties/very-hard.
    const PxGraphicAsset image = Paths::image("menudifficulties/" + rt::str::replace(rt::str::toLowerCase(name), " ", "-"));
    // A mod image is a graphic made from a file, with no asset key: its cache key names it.
    const std::optional<std::string> key =
        image.graphic ? (image.graphic->assetsKey ? image.graphic->assetsKey : image.graphic->key) : image.key;
    // The same picture as before is neither reloaded nor animated again, so moving between weeks
    // that share a difficulty does not make it flicker.
    if (key != lastImagePath) {
        sprDifficulty->loadGraphic(image);
        sprDifficulty->set_x(leftArrow->x + 60);
        // Centres the picture in its slot: one 200 wide moves (308 - 200) / 2 = 54 further right.
        sprDifficulty->set_x(sprDifficulty->x + (308 - sprDifficulty->get_width()) / 2);
        sprDifficulty->set_alpha(0);
        // Starts unseen 15 above the arrow's top and drops to 15 below it while fading in. The
        // tween before it is cancelled first, as two at once would both write the height and
        // alpha.
        sprDifficulty->set_y(leftArrow->y - 15);
        if (tweenDifficulty) tweenDifficulty->cancel();
        // The state holds the tween and the tween holds this callback, so a strong pointer here
        // would keep the state alive through its own member.
        std::weak_ptr<StoryMenuState> self = std::static_pointer_cast<StoryMenuState>(shared_from_this());
        const rt::Record options = rt::makeRecord({{"onComplete", rt::func([self](rt::Dynamic) {
                                                       if (auto s = self.lock()) s->tweenDifficulty = nullptr;
                                                   })}});
        tweenDifficulty = PxTween::tween(rt::Dynamic(sprDifficulty),
                                         rt::Dynamic(rt::makeRecord({{"y", leftArrow->y + 15}, {"alpha", 1}})), 0.07, options);
    }
    lastImagePath = key;
    lastDifficultyName = name;
    const auto week = weekAt(curWeek);
    intendedScore = week ? Highscore::getWeekScore(WeekData::weeksList[curWeek], curDifficulty) : 0;
}

void StoryMenuState::updateText() {
    const auto week = weekAt(curWeek);
    const rt::Array characters = week ? week->weekCharacters : nullptr;
    for (int32_t i = 0; i < grpWeekCharacters->length; ++i) {
        auto character = grpWeekCharacters->memberAt(i);
        if (!character) continue;
        // A slot that is absent or null shows no character, so nobody from the week before stays
        // on screen.
        const bool has = characters && i < static_cast<int32_t>(characters->size()) && !(*characters)[i].isNull();
        character->changeCharacter(has ? std::optional<std::string>((*characters)[i].toString()) : std::nullopt);
    }
    std::string tracks;
    if (week)
        for (const std::string& song : storyMenuSongNames(*week)) tracks += song + "\n";
    txtTracklist->set_text(rt::str::toUpperCase(tracks));
    txtTracklist->screenCenter(PxAxes::X);
    // Shifts the centred text left by 35% of the screen: at a width of 1280 its middle goes from
    // 640 to 192. It is centred anew each time because its width changes with the songs.
    txtTracklist->set_x(txtTracklist->x - PxG::width * 0.35);
    intendedScore = week ? Highscore::getWeekScore(WeekData::weeksList[curWeek], curDifficulty) : 0;
}

// A week is locked when it names a week before it, does not start unlocked, and that earlier week
// has no truthy entry in weekCompleted. An index with no week counts as unlocked, so callers that
// need a week must test for it too, as selectWeek does.
bool StoryMenuState::weekIsLocked(int32_t index) const {
    const auto week = weekAt(index);
    if (!week) return false;
    if (week->startUnlocked || week->weekBefore.empty()) return false;
    const rt::Dynamic* done = weekCompleted ? weekCompleted->find(week->weekBefore) : nullptr;
    return !done || !done->isTruthy();
}

void StoryMenuState::selectWeek() {
    const auto week = weekAt(curWeek);
    if (!week || weekIsLocked(curWeek)) {
        storyMenuSound("cancelMenu");
        return;
    }
    // The first chart is loaded before any flag or PlayState field is touched. An empty week
    // throws into the same catch as a chart that fails to load, so both leave the menu usable.
    const std::vector<std::string> playlist = storyMenuSongNames(*week);
    rt::Dynamic chart;
    try {
        if (playlist.empty()) throw rt::Error("The week " + WeekData::weeksList[curWeek] + " has no songs");
        const std::string first = rt::str::toLowerCase(playlist[0]);
        // Asks for the hard chart whatever curDifficulty says: a first song "My Song" gives "my
        // song-hard" and "my song".
        chart = Song::loadFromJson(first + "-hard", first);
    } catch (const rt::Error& e) {
        // Nothing is started: the menu stays as it was, and says why.
        ScreenNotice::post(e.what());
        storyMenuSound("cancelMenu");
        return;
    }
    // update stops reading keys once a week is chosen, but this method is also registered in
    // describe and can be called again from there. The flag keeps the sound and the flashing to
    // one time.
    if (!stopspamming) {
        storyMenuSound("confirmMenu");
        if (auto title = grpWeekText->memberAt(curWeek)) title->startFlashing();
        auto middle = grpWeekCharacters->memberAt(1);
        // Only the middle character has a confirm pose played, and only if the slot holds a
        // character.
        if (middle && middle->character && !middle->character->empty()) middle->animation->play("confirm");
        stopspamming = true;
    }
    PlayState::storyPlaylist = playlist;
    PlayState::isStoryMode = true;
    PlayState::chartingMode = false;  // the week's songs follow each other, not the chart editor
    selectedWeek = true;
    PlayState::storyDifficulty = curDifficulty;
    PlayState::SONG = chart;
    PlayState::campaignScore = 0;
    PlayState::campaignMisses = 0;
    // The switch waits a second, during which the confirm sound and flashing play. The callback
    // captures nothing from the menu, so it does not depend on this object still being there; the
    // PlayState is made only when it fires.
    startTimer = std::make_shared<PxTimer>();
    startTimer->start(1.0, rt::func([](rt::Dynamic) {
        MusicBeatState::switchState(LoadingState::getNextState(std::make_shared<PlayState>(), true));
        FreeplayState::destroyFreeplayVocals();
    }));
}

// The strings are the names the members are looked up by, so renaming a member in C++ should leave
// its string alone. The {0} gives changeDifficulty and changeWeek a default step, so that a call
// without arguments just refreshes.
void StoryMenuState::describe(rt::ClassBuilder<StoryMenuState>& c) {
    c.name("StoryMenuState").parent<MusicBeatState>();
    c.constructor<>();
    c.field("scoreText", &StoryMenuState::scoreText);
    c.field("curDifficulty", &StoryMenuState::curDifficulty);
    c.field("txtWeekTitle", &StoryMenuState::txtWeekTitle);
    c.field("bgSprite", &StoryMenuState::bgSprite);
    c.field("txtTracklist", &StoryMenuState::txtTracklist);
    c.field("grpWeekText", &StoryMenuState::grpWeekText);
    c.field("grpWeekCharacters", &StoryMenuState::grpWeekCharacters);
    c.field("grpLocks", &StoryMenuState::grpLocks);
    c.field("difficultySelectors", &StoryMenuState::difficultySelectors);
    c.field("sprDifficulty", &StoryMenuState::sprDifficulty);
    c.field("leftArrow", &StoryMenuState::leftArrow);
    c.field("rightArrow", &StoryMenuState::rightArrow);
    c.field("movedBack", &StoryMenuState::movedBack);
    c.field("selectedWeek", &StoryMenuState::selectedWeek);
    c.field("stopspamming", &StoryMenuState::stopspamming);
    c.field("tweenDifficulty", &StoryMenuState::tweenDifficulty);
    c.field("lastImagePath", &StoryMenuState::lastImagePath);
    c.field("lerpScore", &StoryMenuState::lerpScore);
    c.field("intendedScore", &StoryMenuState::intendedScore);
    c.method("update", &StoryMenuState::update);
    c.method("create", &StoryMenuState::create);
    c.method("closeSubState", &StoryMenuState::closeSubState);
    c.method("changeDifficulty", &StoryMenuState::changeDifficulty, {0});
    c.method("changeWeek", &StoryMenuState::changeWeek, {0});
    c.method("selectWeek", &StoryMenuState::selectWeek);
    c.method("updateText", &StoryMenuState::updateText);
    c.method("weekIsLocked", &StoryMenuState::weekIsLocked);
    c.staticField("curWeek", &curWeek);
    c.staticField("weekCompleted", &weekCompleted);
    c.staticField("lastDifficultyName", &lastDifficultyName);
}

/*
 * Lists the songs of the loaded weeks and lets the player browse, preview and start them. create()
 * gathers the songs, builds one row and one icon for each in the same order, and then settles the
 * selection and the difficulty. update() turns keys into changeSelection() and changeDiff(), which
 * refresh the score targets that the display runs towards. The selected song, the last difficulty
 * name and the preview's vocals are static and outlive the screen, while the mod directory and the
 * difficulty list are shared globals rewritten with each selection.
 */
#include "source/screens/FreeplayState.h"

#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "engine/input/keyboard/PxKey.h"
#include "engine/input/keyboard/PxKeyList.h"
#include "engine/input/keyboard/PxKeyboard.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/ColorTween.h"
#include "runtime/Error.h"
#include "runtime/Num.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "source/screens/Alphabet.h"
#include "source/input/ClientPrefs.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/screens/FrontScreenLinks.h"
#include "source/play/HealthIcon.h"
#include "source/content/FieldTrace.h"
#include "source/content/Highscore.h"
#include "source/screens/LoadingState.h"
#include "source/screens/MainMenuState.h"
#include "source/content/Paths.h"
#include "source/play/PlayState.h"
#include "source/screens/ResetScoreSubState.h"
#include "source/screens/ShownColour.h"
#include "source/screens/ScreenNotice.h"
#include "source/content/Song.h"
#include "source/content/WeekData.h"

#include <algorithm>
#include <cmath>

RT_REGISTER_CLASS(SongMetadata)
RT_REGISTER_CLASS(FreeplayState)

int32_t FreeplayState::curSelected = 0;
std::string FreeplayState::lastDifficultyName;
std::shared_ptr<PxSound> FreeplayState::vocals;

// The folder is taken from the mod directory in force at this moment, so that must be set before a
// song is created.
SongMetadata::SongMetadata(const std::string& song, int32_t weekNum, const std::string& character, int32_t c)
    : songName(song), week(weekNum), songCharacter(character), color(c), folder(Paths::currentModDirectory) {}

void SongMetadata::describe(rt::ClassBuilder<SongMetadata>& c) {
    c.name("SongMetadata").parent<rt::Object>();
    c.constructor<std::string, int32_t, std::string, int32_t>({"song", "week", "songCharacter", "color"},
                                                              {std::string(), 0, std::string(), static_cast<int32_t>(0xFF9271FDu)});
    c.field("songName", &SongMetadata::songName);
    c.field("week", &SongMetadata::week);
    c.field("songCharacter", &SongMetadata::songCharacter);
    c.field("color", &SongMetadata::color);
    c.field("folder", &SongMetadata::folder);
}

namespace {

// The colour of a week file's song entry: three channels clamped to 0..255, else the default.
int32_t freeplaySongColor(const rt::Dynamic& entry) {
    const rt::Dynamic rgb = entry.isArray() && entry.asArray()->size() > 2 ? entry.asArray()->at(2) : rt::Dynamic();
    // An entry without a list of at least three channels gets the default colour; a single channel
    // that is not a number counts as 0.
    if (!rgb.isArray() || rgb.asArray()->size() < 3) return static_cast<int32_t>(0xFF9271FDu);
    uint32_t argb = 0xFF000000u;
    for (int i = 0; i < 3; ++i) {
        const rt::Dynamic v = rgb.asArray()->at(i);
        const double channel = v.isNumber() ? v.asFloat() : 0;
        // NaN is replaced first, because clamping would let it through and its conversion to an
        // integer is undefined.
        const auto clamped = static_cast<uint32_t>(std::clamp(std::isnan(channel) ? 0.0 : channel, 0.0, 255.0));
        // Red, green and blue move up by 16, 8 and 0 bits: 146, 113, 253 gives 0xFF9271FD.
        argb |= clamped << (16 - 8 * i);
    }
    return static_cast<int32_t>(argb);
}

std::string freeplayText(const rt::Dynamic& v) { return v.isString() ? v.asString() : std::string(); }

// Returns -1 for a name not in the list, so callers either test for it or raise it to 0.
int32_t freeplayIndexOf(const std::vector<std::string>& list, const std::string& name) {
    const auto it = std::find(list.begin(), list.end(), name);
    return it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
}

}  // namespace

FreeplayState::FreeplayState(TransitionDataPtr transIn, TransitionDataPtr transOut)
    : MusicBeatState(std::move(transIn), std::move(transOut)) {}

// Only the list grows here. Rows and icons are built once in create(), so a song added after that
// has neither.
void FreeplayState::addSong(const std::string& songName, int32_t weekNum, const std::string& songCharacter, int32_t color) {
    songs.push_back(std::make_shared<SongMetadata>(songName, weekNum, songCharacter, color));
}

void FreeplayState::create() {
    Paths::destroyLoadedImages();
    PlayState::isStoryMode = false;
    WeekData::reloadWeekFiles(false);
    FrontScreenLinks::changePresence("In the Menus");
    for (std::size_t i = 0; i < WeekData::weeksList.size(); ++i) {
        const rt::Dynamic loaded = WeekData::weeksLoaded->get(WeekData::weeksList[i]);
        const auto week = loaded.isObject() ? std::dynamic_pointer_cast<WeekData>(loaded.asObject()) : nullptr;
        // A week that cannot be used is skipped without renumbering: the songs keep the index into
        // weeksList as their week number.
        if (!week) continue;
        // Set before the week's songs are read, since each SongMetadata copies the current mod
        // directory.
        WeekData::setDirectoryFromWeek(week);
        for (std::size_t s = 0; week->songs && s < week->songs->size(); ++s) {
            const rt::Dynamic entry = week->songs->at(s);
            // An entry holds the name, the icon and the colour, in that order. Only the entry
            // itself is required; a name or icon that is not text becomes empty.
            if (!entry.isArray() || entry.asArray()->empty()) continue;
            const std::string icon = entry.asArray()->size() > 1 ? freeplayText(entry.asArray()->at(1)) : std::string();
            // This only reports the missing picture; the icon's name is passed on unchanged.
            if (!icon.empty() && HealthIcon::isMissing(icon))
                FieldTrace::missingFile(week->file, FieldTrace::entryField("songs", s) + "[1]", "images/icons/icon-" + icon + ".png",
                                        "using the icon \"face\"");
            addSong(freeplayText(entry.asArray()->at(0)), static_cast<int32_t>(i), icon, freeplaySongColor(entry));
        }
    }
    WeekData::setDirectoryFromWeek();

    bg = std::make_shared<PxSprite>(0, 0, Paths::image("freeplay_bg"));
    bg->set_antialiasing(ClientPrefs::globalAntialiasing);
    add(bg);

    grpSongs = std::make_shared<PxTypedGroup<Alphabet>>();
    add(grpSongs);
    for (std::size_t i = 0; i < songs.size(); ++i) {
        // Rows start 70 pixels apart, the third one at y 170. targetY is counted from the first
        // row for now, and changeSelection() recounts it from the selected one.
        auto row = std::make_shared<Alphabet>(0, 30 + 70.0 * i, songs[i]->songName, true, false);
        row->isMenuItem = true;
        row->targetY = static_cast<double>(i);
        grpSongs->add(row);
        // Each icon is created under its own song's folder, as neighbouring rows may come from
        // different mods.
        Paths::currentModDirectory = songs[i]->folder;
        auto icon = std::make_shared<HealthIcon>(songs[i]->songCharacter);
        icon->sprTracker = row;
        iconArray.push_back(icon);
        add(icon);
    }
    WeekData::setDirectoryFromWeek();

    scoreText = std::make_shared<PxText>(PxG::width * 0.7, 5, 0, "", 32);
    scoreText->setFormat(Paths::font("vcr.ttf"), 32, static_cast<int32_t>(0xFFFFFFFFu), "right");
    scoreBG = std::make_shared<PxSprite>(scoreText->x - 6, 0);
    // One pixel wide on purpose: positionHighscore() stretches it to fit the score text.
    scoreBG->makeGraphic(1, 66, static_cast<int32_t>(0xFF000000u));
    scoreBG->set_alpha(0.6);
    add(scoreBG);
    diffText = std::make_shared<PxText>(scoreText->x, scoreText->y + 36, 0, "", 24);
    diffText->set_font(scoreText->get_font());
    add(diffText);
    add(scoreText);

    // The selection is kept from an earlier visit, and the list may have become shorter since.
    if (curSelected >= static_cast<int32_t>(songs.size())) curSelected = 0;
    if (!songs.empty()) {
        // The background gets the first colour directly, so that changeSelection() below sees no
        // change of an opaque colour and starts no tween on entry.
        bg->set_color(songs[curSelected]->color);
        // As the songs' colours are kept, alpha and all, so that the same song compares equal.
        intendedColor = colourWithAlpha(*bg);
    }
    if (lastDifficultyName.empty()) lastDifficultyName = CoolUtil::defaultDifficulty;
    curDifficulty = std::max(0, freeplayIndexOf(CoolUtil::defaultDifficulties, lastDifficultyName));
    // The order matters: changeSelection() installs the song's difficulty list, and changeDiff()
    // then brings the index into that list's range and writes the label.
    changeSelection();
    changeDiff();

    auto textBG = std::make_shared<PxSprite>(0, PxG::height - 26);
    textBG->makeGraphic(PxG::width, 26, static_cast<int32_t>(0xFF000000u));
    textBG->set_alpha(0.6);
    add(textBG);
    auto help = std::make_shared<PxText>(textBG->x, textBG->y + 4, PxG::width,
                                         "Press SPACE to listen to the Song / Press CTRL to open the Gameplay Changers "
                                         "Menu / Press RESET to Reset your Score and Accuracy.",
                                         16);
    help->setFormat(Paths::font("vcr.ttf"), 16, static_cast<int32_t>(0xFFFFFFFFu), "right");
    help->scrollFactor->set(0, 0);
    add(help);

    MusicBeatState::create();
}

void FreeplayState::closeSubState() {
    // A move of 0 without the sound reads the score and rating again, which the closed dialog may
    // have reset.
    changeSelection(0, false);
    MusicBeatState::closeSubState();
}

// Splits a week's comma-separated difficulties and drops empty entries after the first: "Easy,
// Hard ," gives Easy and Hard. An empty result tells the caller to keep the default list.
std::vector<std::string> FreeplayState::weekDifficulties(const std::string& text) {
    const std::string trimmed = rt::str::trim(text);
    if (trimmed.empty()) return {};
    std::vector<std::string> list = rt::str::split(trimmed, ",");
    // Runs backwards so that erasing does not shift entries still to be visited. It stops at 1,
    // which also keeps the unsigned index from passing below zero.
    for (std::size_t i = list.size() - 1; i >= 1; --i) {
        if (i >= list.size()) continue;
        list[i] = rt::str::trim(list[i]);
        if (list[i].empty()) list.erase(std::find(list.begin(), list.end(), std::string()));
    }
    // An empty first entry rejects the whole list, so ",Hard" yields nothing.
    if (list.empty() || list.front().empty()) return {};
    return list;
}

// Moves the selection and brings all that depends on it into line: background colour, score
// targets, row positions, mod directory and difficulty list. The label and the final difficulty
// index are left to changeDiff(), which create() and update() call afterwards.
void FreeplayState::changeSelection(int32_t change, bool playSound) {
    if (playSound && PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"), 0.4);
    // With no song there is nothing to select.
    if (songs.empty()) return;
    const auto count = static_cast<int32_t>(songs.size());
    curSelected += change;
    // Passing an end lands on the opposite end, whatever the size of the step: from row 1 of 10, a
    // step of -3 gives -2 and then row 9.
    if (curSelected < 0) curSelected = count - 1;
    if (curSelected >= count) curSelected = 0;
    const SongMetadataPtr& song = songs[curSelected];
    // Compared with the colour being faded to, not the one on screen, so moving between songs of
    // one colour lets a running fade finish.
    if (song->color != intendedColor) {
        // The old tween has to stop first, or two of them would write the same background colour.
        cancelColorTween();
        intendedColor = song->color;
        rt::Record options = rt::makeRecord();
        const std::weak_ptr<FreeplayState> self = std::static_pointer_cast<FreeplayState>(shared_from_this());
        options->set("onComplete", rt::func([self](rt::Dynamic) {
            // Dropping the handle at the end leaves cancelColorTween() nothing to cancel. The weak
            // reference covers a screen that is gone before the fade ends.
            if (auto s = self.lock()) s->colorTween = nullptr;
        }));
        // From the colour on screen: the stored one has no alpha, and would fade through black.
        colorTween = PxTween::color(bg, 1, colourWithAlpha(*bg), intendedColor, options);
    }
    // Still read with the difficulty index from before the lookup further down; the changeDiff()
    // that follows a move reads both again with the settled index.
    intendedScore = Highscore::getScore(song->songName, curDifficulty);
    intendedRating = Highscore::getRating(song->songName, curDifficulty);

    for (const auto& icon : iconArray) icon->set_alpha(0.6);
    if (curSelected < static_cast<int32_t>(iconArray.size())) iconArray[curSelected]->set_alpha(1);
    int32_t k = 0;
    grpSongs->forEach([&k](const std::shared_ptr<Alphabet>& row) {
        // Distance from the selection: with row 4 selected, row 2 gets -2 and row 4 gets 0. The
        // count relies on the group holding its rows in song order.
        row->targetY = k - curSelected;
        row->set_alpha(row->targetY == 0 ? 1 : 0.6);
        ++k;
    });

    // getCurrentWeek() is called without arguments, so the song's folder and week number are put
    // in place before it.
    Paths::currentModDirectory = song->folder;
    PlayState::storyWeek = song->week;
    // Starting from the defaults keeps the previous song's list from carrying over to a week that
    // names none.
    CoolUtil::difficulties = CoolUtil::defaultDifficulties;
    const auto week = WeekData::getCurrentWeek();
    if (week) {
        const std::vector<std::string> list = weekDifficulties(week->difficulties);
        if (!list.empty()) CoolUtil::difficulties = list;
    }
    curDifficulty = std::max(0, freeplayIndexOf(CoolUtil::defaultDifficulties, CoolUtil::defaultDifficulty));
    // The difficulty is remembered by name because its index differs between lists: "Hard" is 1 in
    // a week offering Easy and Hard. If the week lacks the name, the default index stands, and
    // changeDiff() sets it to 0 should it lie past a shorter list.
    if (const int32_t found = freeplayIndexOf(CoolUtil::difficulties, lastDifficultyName); found >= 0) curDifficulty = found;
}

// Steps through the current difficulty list, wrapping at both ends. A change of 0 is useful too:
// it brings the index into range after a move to another week and refreshes score, label and
// layout.
void FreeplayState::changeDiff(int32_t change) {
    const auto count = static_cast<int32_t>(CoolUtil::difficulties.size());
    curDifficulty += change;
    if (curDifficulty < 0) curDifficulty = count - 1;
    if (curDifficulty >= count) curDifficulty = 0;
    // With an empty list no index is valid, and the remembered name stays as it was.
    if (curDifficulty >= 0 && curDifficulty < count) lastDifficultyName = CoolUtil::difficulties[curDifficulty];
    if (!songs.empty()) {
        intendedScore = Highscore::getScore(songs[curSelected]->songName, curDifficulty);
        intendedRating = Highscore::getRating(songs[curSelected]->songName, curDifficulty);
    }
    PlayState::storyDifficulty = curDifficulty;
    diffText->set_text("< " + CoolUtil::difficultyString() + " >");
    positionHighscore();
}

// Fits the bar to the score text and centres the difficulty under it. On a width of 1280, a text
// 400 wide goes to x 874, the bar is stretched to 412, and its x becomes 1074. Scaling spreads a
// sprite around its middle, so the bar reaches from about 868 to the right edge.
void FreeplayState::positionHighscore() {
    const double w = PxG::width;
    scoreText->set_x(w - scoreText->get_width() - 6);
    scoreBG->scale->set_x(w - scoreText->x + 6);
    scoreBG->set_x(w - scoreBG->scale->x / 2);
    diffText->set_x(std::trunc(scoreBG->x + scoreBG->width / 2));
    diffText->set_x(diffText->x - diffText->get_width() / 2);
}

// Turns a fraction into a percentage with two decimals, padding with zeros so that the text keeps
// its form: 0.985 gives "98.50" and 1 gives "100.00".
std::string FreeplayState::ratingText(double rating) {
    std::vector<std::string> parts = rt::str::split(rt::floatToText(Highscore::floorDecimal(rating * 100, 2)), ".");
    if (parts.size() < 2) parts.push_back("");
    while (parts[1].size() < 2) parts[1] += "0";
    return rt::str::join(parts, ".");
}

void FreeplayState::cancelColorTween() {
    if (colorTween) colorTween->cancel();
    colorTween = nullptr;
}

void FreeplayState::update(double elapsed) {
    // Brings the menu music back after it was muted; from silence it takes about 1.4 seconds to
    // reach 0.7.
    if (PxG::sound && PxG::sound->music && PxG::sound->music->get_volume() < 0.7)
        PxG::sound->music->set_volume(PxG::sound->music->get_volume() + 0.5 * PxG::elapsed);
    // The share of the remaining distance covered in this frame, about 0.4 for the score at 60
    // frames a second. The upper limit of 1 keeps a long frame from overshooting the target.
    const double k = std::clamp(elapsed * 24, 0.0, 1.0), kRating = std::clamp(elapsed * 12, 0.0, 1.0);
    lerpScore = static_cast<int32_t>(std::floor(lerpScore + (intendedScore - lerpScore) * k));
    lerpRating = lerpRating + (intendedRating - lerpRating) * kRating;
    // Needed because of the rounding down above: at 998 of 1000 with a share of 0.4, 998.8 would
    // become 998 again and the count would never arrive.
    if (std::abs(lerpScore - intendedScore) <= 10) lerpScore = intendedScore;
    if (std::abs(lerpRating - intendedRating) <= 0.01) lerpRating = intendedRating;
    scoreText->set_text("PERSONAL BEST: " + rt::intToText(lerpScore) + " (" + ratingText(lerpRating) + "%)");
    // Repeated in every frame, as the text's width changes while the numbers run.
    positionHighscore();

    const auto c = get_controls();
    const bool up = c && c->get_UI_UP_P(), down = c && c->get_UI_DOWN_P(), accept = c && c->get_ACCEPT();
    const bool space = PxG::keys && PxG::keys->justPressed->check(PxKey::SPACE);
    const bool ctrl = PxG::keys && PxG::keys->justPressed->check(PxKey::CONTROL);
    const int32_t rows = PxG::keys && PxG::keys->pressed->check(PxKey::SHIFT) ? 3 : 1;
    if (up) changeSelection(-rows);
    if (down) changeSelection(rows);
    // A move up or down needs a changeDiff() to settle the new song's difficulty. A left or right
    // press in the same frame already does that, so one call is enough.
    if (c && c->get_UI_LEFT_P()) changeDiff(-1);
    else if (c && c->get_UI_RIGHT_P()) changeDiff(1);
    else if (up || down) changeDiff(0);

    if (c && c->get_BACK()) {
        cancelColorTween();
        if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
        MusicBeatState::switchState(std::make_shared<MainMenuState>());
    }
    // One action per frame, in this order of preference: changers menu, preview, start, reset. The
    // menu alone works with an empty list.
    if (ctrl) {
        openSubState(FrontScreenLinks::gameplayChangers());
    } else if (songs.empty()) {
        // The keys below all need a song.
    } else if (space) {
        // Pressing the key again on the song being previewed does not restart it.
        if (instPlaying != curSelected) startPreview();
    } else if (accept) {
        startSong();
    } else if (c && c->get_RESET()) {
        const SongMetadataPtr& song = songs[curSelected];
        openSubState(std::make_shared<ResetScoreSubState>(song->songName, curDifficulty, song->songCharacter));
        if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"));
    }
    MusicBeatState::update(elapsed);
}

// Returns the chart of the selected song at the current difficulty, or null after telling the
// player why it failed. Both callers test for null before they change anything that is playing.
rt::Dynamic FreeplayState::loadSelectedChart() {
    const std::string song = Paths::formatToSongPath(songs[curSelected]->songName);
    const std::string key = Highscore::formatSong(song, curDifficulty);
    RT_TRACE(rt::traceCut(key));
    try {
        return Song::loadFromJson(key, song);
    } catch (const rt::Error& e) {
        // A missing or broken chart leaves the player on this screen, told why.
        ScreenNotice::post("Cannot load the chart " + rt::traceQuote(key) + ": " + e.what());
        if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
        return {};
    }
}

// Loads the chart before touching the sound, so that a failed load leaves the earlier preview
// running. The old vocals are destroyed before the static pointer takes the new ones.
void FreeplayState::startPreview() {
    Paths::currentModDirectory = songs[curSelected]->folder;
    const rt::Dynamic chart = loadSelectedChart();
    if (chart.isNull()) return;
    destroyFreeplayVocals();
    if (PxG::sound && PxG::sound->music) PxG::sound->music->set_volume(0);
    PlayState::SONG = chart;
    const std::string name = freeplayText(chart.field("song"));
    // The sound object is made for songs without voices too, so the calls below have something to
    // work on; only the loading depends on the chart.
    vocals = std::make_shared<PxSound>();
    if (chart.field("needsVoices").isTruthy()) vocals->loadEmbedded(Paths::voices(name));
    if (PxG::sound) {
        PxG::sound->list->add(vocals);
        PxG::sound->playMusic(Paths::inst(name), 0.7);
    }
    vocals->play();
    vocals->persist = true;
    vocals->looped = true;
    vocals->set_volume(0.7);
    // Recorded at the end, so a chart that failed to load can be tried again with the same key.
    instPlaying = curSelected;
}

void FreeplayState::startSong() {
    // The chart of the difficulty shown: the score saved under that difficulty is this chart's.
    const rt::Dynamic chart = loadSelectedChart();
    if (chart.isNull()) return;
    PlayState::SONG = chart;
    PlayState::isStoryMode = false;
    PlayState::chartingMode = false;  // a song chosen here ends back here, not in the chart editor
    PlayState::storyDifficulty = curDifficulty;
    RT_TRACE("CURRENT WEEK: " + WeekData::getWeekFileName().value_or("null"));
    cancelColorTween();
    PxStatePtr target;
    if (PxG::keys && PxG::keys->pressed->check(PxKey::SHIFT)) {
        target = FrontScreenLinks::chartEditor();
        // Without an editor the target stays null, and the ordinary play state is created below.
        if (!target) RT_TRACE("The chart editor is not in this build; the song starts instead");
    }
    if (!target) target = std::make_shared<PlayState>();
    LoadingState::loadAndSwitchState(target, false);
    if (PxG::sound && PxG::sound->music) PxG::sound->music->set_volume(0);
    // The vocals are held by a static and would otherwise outlive this screen.
    destroyFreeplayVocals();
}

// Needs no instance, so other screens can end the preview as well. Clearing the pointer makes a
// second call do nothing.
void FreeplayState::destroyFreeplayVocals() {
    if (vocals) {
        vocals->stop();
        vocals->destroy();
    }
    vocals = nullptr;
}

void FreeplayState::describe(rt::ClassBuilder<FreeplayState>& c) {
    c.name("FreeplayState").parent<MusicBeatState>();
    c.constructor<TransitionDataPtr, TransitionDataPtr>({"TransIn", "TransOut"}, {rt::Dynamic(), rt::Dynamic()});
    c.field("songs", &FreeplayState::songs);
    c.field("curDifficulty", &FreeplayState::curDifficulty);
    c.field("grpSongs", &FreeplayState::grpSongs);
    c.field("iconArray", &FreeplayState::iconArray);
    c.field("bg", &FreeplayState::bg);
    c.field("intendedColor", &FreeplayState::intendedColor);
    c.field("colorTween", &FreeplayState::colorTween);
    c.field("scoreText", &FreeplayState::scoreText);
    c.field("scoreBG", &FreeplayState::scoreBG);
    c.field("diffText", &FreeplayState::diffText);
    c.field("lerpScore", &FreeplayState::lerpScore);
    c.field("intendedScore", &FreeplayState::intendedScore);
    c.field("lerpRating", &FreeplayState::lerpRating);
    c.field("intendedRating", &FreeplayState::intendedRating);
    c.field("instPlaying", &FreeplayState::instPlaying);
    c.staticField("curSelected", &curSelected);
    c.staticField("lastDifficultyName", &lastDifficultyName);
    c.staticField("vocals", &vocals);
    c.method("create", &FreeplayState::create);
    c.method("update", &FreeplayState::update);
    c.method("closeSubState", &FreeplayState::closeSubState);
    c.method("addSong", &FreeplayState::addSong);
    // Arguments left out of a call by name take these values: no movement but with the sound here,
    // and a plain refresh for changeDiff below.
    c.method("changeSelection", &FreeplayState::changeSelection, {0, true});
    c.method("changeDiff", &FreeplayState::changeDiff, {0});
    c.method("positionHighscore", &FreeplayState::positionHighscore);
    c.staticFunction("destroyFreeplayVocals", &FreeplayState::destroyFreeplayVocals);
}

/*
 * Asks for confirmation before a score is cleared. A `week` of -1 means a single song, shown with
 * an icon; an index from 0 up means a whole week. The constructor places each row relative to the
 * one above it, and update fades the prompt in and handles the keys. `onYes` is the whole
 * selection, and updateOptions has to follow each change to it for the display to match.
 */
#include "source/screens/ResetScoreSubState.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/math/PxPoint.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "source/screens/Alphabet.h"
#include "source/input/Controls.h"
#include "source/content/CoolUtil.h"
#include "source/play/HealthIcon.h"
#include "source/content/Highscore.h"
#include "source/content/Paths.h"
#include "source/content/WeekData.h"

#include <cmath>

RT_REGISTER_CLASS(ResetScoreSubState)

namespace {
// Guards both the name lookup and the reset, as the index comes from the caller.
bool resetPromptWeekValid(int32_t week) { return week >= 0 && week < static_cast<int32_t>(WeekData::weeksList.size()); }
}  // namespace

ResetScoreSubState::ResetScoreSubState(const std::string& songName, int32_t diff, const std::string& character, int32_t weekIndex)
    : song(songName), difficulty(diff), week(weekIndex) {
    std::string name = song;
    if (week > -1) {
        // The song name gives way to the week's. With an index past the list, or a week that is
        // not loaded, the name stays empty and the line reads only " (Hard)?".
        name.clear();
        if (resetPromptWeekValid(week)) {
            const rt::Dynamic loaded = WeekData::weeksLoaded->get(WeekData::weeksList[week]);
            if (auto data = loaded.isObject() ? std::dynamic_pointer_cast<WeekData>(loaded.asObject()) : nullptr)
                name = data->weekName;
        }
    }
    // An index outside the list gives empty brackets instead of a read past its end.
    const bool knownDifficulty = difficulty >= 0 && difficulty < static_cast<int32_t>(CoolUtil::difficulties.size());
    name += " (" + (knownDifficulty ? CoolUtil::difficulties[difficulty] : std::string()) + ")?";

    bg = std::make_shared<PxSprite>();
    bg->makeGraphic(PxG::width, PxG::height, static_cast<int32_t>(0xFF000000u));
    bg->set_alpha(0);
    bg->scrollFactor->set(0, 0);
    add(bg);

    // The length includes the difficulty and punctuation: with "Hard", a 10-letter name makes 18
    // characters and keeps full size, while an 11-letter one makes 19 and shrinks to 0.8.
    const double size = Alphabet::splitCharacters(name).size() > 18 ? 0.8 : 1;
    auto heading = std::make_shared<Alphabet>(0, 180, "Reset the score of", true);
    heading->screenCenter(PxAxes::X);
    alphabetArray.push_back(heading);
    heading->set_alpha(0);
    add(heading);

    auto nameLine = std::make_shared<Alphabet>(0, heading->y + 90, name, true, false, 0.05, size);
    nameLine->screenCenter(PxAxes::X);
    // Moves the name right to make room for the icon on its left: 60 pixels at full size, 48 at
    // 0.8.
    if (week == -1) nameLine->set_x(nameLine->x + 60 * size);
    alphabetArray.push_back(nameLine);
    nameLine->set_alpha(0);
    add(nameLine);

    if (week == -1) {
        icon = std::make_shared<HealthIcon>(character);
        icon->setGraphicSize(static_cast<int32_t>(std::trunc(icon->width * size)));
        // Brings `width` in line with the new size, which the placement on the next line depends
        // on. The icon's right edge then lies 10 * size pixels inside the name's left edge.
        icon->updateHitbox();
        icon->setPosition(nameLine->x - icon->width + 10 * size, nameLine->y - 30);
        icon->set_alpha(0);
        add(icon);
    }

    yesText = std::make_shared<Alphabet>(0, nameLine->y + 150, "Yes", true);
    yesText->screenCenter(PxAxes::X);
    yesText->set_x(yesText->x - 200);
    add(yesText);
    noText = std::make_shared<Alphabet>(0, nameLine->y + 150, "No", true);
    noText->screenCenter(PxAxes::X);
    noText->set_x(noText->x + 200);
    add(noText);
    // Gives the two answers their first look, so that one is already marked before a key is
    // pressed.
    updateOptions();
}

void ResetScoreSubState::update(double elapsed) {
    // The backdrop reaches its limit of 0.6 after 0.4 seconds, just as the text, rising by 2.5 a
    // second from 0, reaches 1.
    bg->set_alpha(std::min(bg->alpha + elapsed * 1.5, 0.6));
    for (const auto& line : alphabetArray) line->set_alpha(line->alpha + elapsed * 2.5);
    if (week == -1 && icon) icon->set_alpha(icon->alpha + elapsed * 2.5);

    const auto c = get_controls();
    // With two answers, left and right both mean the other one; pressing both in one update still
    // toggles once.
    if (c && (c->get_UI_LEFT_P() || c->get_UI_RIGHT_P())) {
        if (PxG::sound) PxG::sound->play(Paths::sound("scrollMenu"));
        onYes = !onYes;
        updateOptions();
    }
    // Back is tested first, so it wins over accept in the same update and nothing is reset.
    if (c && c->get_BACK()) {
        if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
        close();
    } else if (c && c->get_ACCEPT()) {
        if (onYes) {
            // A song is reset by its name, a week by its entry in weeksList. An index out of range
            // resets nothing, and the prompt still closes.
            if (week == -1) Highscore::resetSong(song, difficulty);
            else if (resetPromptWeekValid(week)) Highscore::resetWeek(WeekData::weeksList[week], difficulty);
        }
        if (PxG::sound) PxG::sound->play(Paths::sound("cancelMenu"));
        close();
    }
    MusicBeatSubstate::update(elapsed);
}

void ResetScoreSubState::updateOptions() {
    const double sizes[] = {0.75, 1}, alphas[] = {0.6, 1.25};
    // Entry 0 of each table is for the answer not chosen, entry 1 for the chosen one. With Yes
    // chosen, i is 1: Yes is drawn at scale 1 and No, through 1 - i, at 0.75 and alpha 0.6.
    const int i = onYes ? 1 : 0;
    yesText->set_alpha(alphas[i]);
    yesText->scale->set(sizes[i], sizes[i]);
    noText->set_alpha(alphas[1 - i]);
    noText->scale->set(sizes[1 - i], sizes[1 - i]);
    // The icon shows frame 1 while Yes is chosen and frame 0 otherwise; without a current
    // animation there is no frame to set.
    if (week == -1 && icon && icon->animation->get_curAnim()) icon->animation->get_curAnim()->set_curFrame(i);
}

void ResetScoreSubState::describe(rt::ClassBuilder<ResetScoreSubState>& c) {
    c.name("ResetScoreSubState").parent<MusicBeatSubstate>();
    // The default of -1 for `week` makes a script's call without it a prompt for a single song.
    c.constructor<std::string, int32_t, std::string, int32_t>({"song", "difficulty", "character", "week"},
                                                               {std::string(), 0, std::string(), -1});
    c.field("bg", &ResetScoreSubState::bg);
    c.field("alphabetArray", &ResetScoreSubState::alphabetArray);
    c.field("icon", &ResetScoreSubState::icon);
    c.field("onYes", &ResetScoreSubState::onYes);
    c.field("yesText", &ResetScoreSubState::yesText);
    c.field("noText", &ResetScoreSubState::noText);
    c.field("song", &ResetScoreSubState::song);
    c.field("difficulty", &ResetScoreSubState::difficulty);
    c.field("week", &ResetScoreSubState::week);
    c.method("update", &ResetScoreSubState::update);
    c.method("updateOptions", &ResetScoreSubState::updateOptions);
}

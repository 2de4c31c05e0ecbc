#pragma once
// The story-mode week selector: the week titles under a yellow band, the selected week's name,
// menu characters, background, track list, week score and difficulty, locks on weeks whose
// previous week is not completed; accept starts the week's first song.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Containers.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class MenuCharacter;
class MenuItem;
class PxSprite;
class PxText;
class PxTimer;
class PxTween;
class WeekData;

class StoryMenuState : public MusicBeatState {
    RT_CLASS(StoryMenuState)

public:
    StoryMenuState() = default;

    void update(double elapsed) override;
    void create() override;
    void closeSubState() override;

    // The difficulty stays pinned (index 2, or 0 for a shorter list); the step is not used.
    void changeDifficulty(int32_t change = 0);
    void changeWeek(int32_t change = 0);
    void selectWeek();
    void updateText();
    bool weekIsLocked(int32_t index) const;

    std::shared_ptr<PxText> scoreText;
    int32_t curDifficulty = 1;
    std::shared_ptr<PxText> txtWeekTitle;
    std::shared_ptr<PxSprite> bgSprite;
    std::shared_ptr<PxText> txtTracklist;
    std::shared_ptr<PxTypedGroup<MenuItem>> grpWeekText;
    std::shared_ptr<PxTypedGroup<MenuCharacter>> grpWeekCharacters;
    std::shared_ptr<PxTypedGroup<PxSprite>> grpLocks;
    std::shared_ptr<PxTypedGroup<PxBasic>> difficultySelectors;
    std::shared_ptr<PxSprite> sprDifficulty;
    std::shared_ptr<PxSprite> leftArrow;
    std::shared_ptr<PxSprite> rightArrow;
    bool movedBack = false;
    bool selectedWeek = false;
    bool stopspamming = false;
    std::shared_ptr<PxTween> tweenDifficulty;
    std::optional<std::string> lastImagePath;
    int32_t lerpScore = 0;
    int32_t intendedScore = 0;

    static int32_t curWeek;
    // Week name -> completed; read by the lock rule.
    static std::shared_ptr<rt::StringMap> weekCompleted;
    static std::string lastDifficultyName;

    // The picture a week's "weekBackground" names when it is not there (the menu shows a
    // placeholder for it), as "images/menubackgrounds/menu_NAME.png"; empty when the week names
    // none or it is there.
    static std::string missingBackground(const std::string& weekBackground);

private:
    // The week at an index of the list; null when there is none.
    static std::shared_ptr<WeekData> weekAt(int32_t index);
    static int32_t pinnedDifficulty();
    void handleKeys();
    // The notice names what the chosen week lacks, or goes when it lacks nothing.
    void showWeekNotice();
    std::shared_ptr<PxTimer> startTimer;
    // The week the notice was last set for; a week chosen again keeps its line.
    int32_t noticeWeek_ = -1;
};

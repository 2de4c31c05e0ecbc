#pragma once
// Free play: one bold row per song of every week not hidden from it, with the character's icon,
// the background tinted by the song's colour, the saved best score and rating of the song at the
// chosen difficulty, a preview of the song, the score reset prompt, and the song's start.

#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;
class ColorTween;
class HealthIcon;
class PxSound;
class PxSprite;
class PxText;
template <class T>
class PxTypedGroup;

class SongMetadata : public rt::Object {
    RT_CLASS(SongMetadata)

public:
    SongMetadata(const std::string& song = "", int32_t week = 0, const std::string& songCharacter = "",
                 int32_t color = static_cast<int32_t>(0xFF9271FDu));

    std::string songName;
    int32_t week = 0;
    std::string songCharacter;
    int32_t color = static_cast<int32_t>(0xFF9271FDu);
    std::string folder;
};

using SongMetadataPtr = std::shared_ptr<SongMetadata>;

class FreeplayState : public MusicBeatState {
    RT_CLASS(FreeplayState)

public:
    explicit FreeplayState(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void update(double elapsed) override;
    void create() override;
    void closeSubState() override;

    void addSong(const std::string& songName, int32_t weekNum, const std::string& songCharacter, int32_t color);
    void changeSelection(int32_t change = 0, bool playSound = true);
    void changeDiff(int32_t change = 0);
    void positionHighscore();
    static void destroyFreeplayVocals();

    // The difficulty names of a week's list text: trimmed, empty ones dropped; none for an empty
    // text or a list whose first name is empty.
    static std::vector<std::string> weekDifficulties(const std::string& text);
    // "12.50" for a rating of 0.125: the floored percentage, always with two decimals.
    static std::string ratingText(double rating);

    std::vector<SongMetadataPtr> songs;
    int32_t curDifficulty = -1;
    std::shared_ptr<PxTypedGroup<Alphabet>> grpSongs;
    std::vector<std::shared_ptr<HealthIcon>> iconArray;
    std::shared_ptr<PxSprite> bg;
    int32_t intendedColor = 0;
    std::shared_ptr<ColorTween> colorTween;
    std::shared_ptr<PxText> scoreText;
    std::shared_ptr<PxSprite> scoreBG;
    std::shared_ptr<PxText> diffText;
    int32_t lerpScore = 0;
    int32_t intendedScore = 0;
    double lerpRating = 0;
    double intendedRating = 0;
    int32_t instPlaying = -1;

    static int32_t curSelected;
    static std::string lastDifficultyName;
    static std::shared_ptr<PxSound> vocals;

private:
    // The chart of the selected song at the selected difficulty, or null (traced, "cancelMenu").
    rt::Dynamic loadSelectedChart();
    void startPreview();
    void startSong();
    void cancelColorTween();
};

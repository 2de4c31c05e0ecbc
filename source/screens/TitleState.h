#pragma once
// The game's first screen. Its creation does the start-up work every later screen relies on: the
// active mod folder from the mod list, the title layout record, the game's save slot, the
// settings, key bindings, high scores and story-week progress. On a first start without a
// flashing-lights choice it hands over to the warning; otherwise, a second later, the intro: the
// menu music, credit lines on the beats over a black layer, then the title scene with a white
// flash. Accept confirms and leads to the main menu.

#include "engine/group/PxTypedGroup.h"
#include "source/screens/MusicBeatState.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ColorSwap;
class PxSprite;

class TitleState : public MusicBeatState {
    RT_CLASS(TitleState)

public:
    using Lines = std::vector<std::vector<std::string>>;

    TitleState() = default;
    void update(double elapsed) override;
    void create() override;
    void beatHit() override;
    void draw() override;

    void startIntro();
    void skipIntro();
    void createCoolText(const std::vector<std::string>& textArray, double offset = 0);
    void addMoreText(const std::string& text, double offset = 0);
    void deleteCoolText();
    static Lines getIntroTextShit();
    // Lines split on line feeds only, each split on "--"; nothing trimmed.
    static Lines parseIntroText(const std::string& text);

    // The active mod folder named by "modsList.txt": its first line "name|1" with a plain name.
    static void readModList();
    // The title layout "images/gfDanceTitle.json" (the mods root's, else the assets'), with a line
    // for each of its fields of the wrong kind; null when there is none or it does not parse.
    static rt::Dynamic readTitleLayout();

    std::shared_ptr<PxSprite> blackScreen;
    std::shared_ptr<PxTypedGroup<PxBasic>> credGroup;
    std::shared_ptr<PxTypedGroup<PxBasic>> textGroup;
    std::shared_ptr<PxSprite> ngSpr;
    std::vector<std::string> curWacky;
    bool mustUpdate = false;
    rt::Dynamic titleJSON;
    std::shared_ptr<PxSprite> logoBl;
    std::shared_ptr<PxSprite> titleText;
    std::shared_ptr<ColorSwap> swagShader;
    bool transitioning = false;
    int32_t sickBeats = 0;
    bool skippedIntro = false;

    static std::vector<int32_t> muteKeys;
    static std::vector<int32_t> volumeDownKeys;
    static std::vector<int32_t> volumeUpKeys;
    static bool initialized;
    static bool closedState;
    static std::string updateVersion;

private:
    // Accept: Enter, the accept control, or START on the last used gamepad.
    bool acceptPressed() const;
    void confirmed();
    std::shared_ptr<PxSprite> introLine(const std::string& text, int32_t lineNumber, double offset) const;
};

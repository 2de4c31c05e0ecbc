#pragma once
// An animated sprite built from a character file: atlas, named animations with draw offsets,
// scale, facing, health icon and bar colour, and the dance/sing/special/loop rules that decide
// what it plays between the owner's dance and playAnim calls.

#include "engine/PxSprite.h"
#include "engine/tweens/PxTween.h"
#include "runtime/Containers.h"
#include "runtime/Dynamic.h"

#include <memory>
#include <string>
#include <vector>

class Character : public PxSprite {
    RT_CLASS(Character)

public:
    static std::string DEFAULT_CHARACTER;

    Character(double x = 0, double y = 0, const std::string& character = "bf", bool isPlayer = false);

    void update(double elapsed) override;
    void destroy() override;
    void dance();
    void playAnim(const std::string& name, bool force = false, bool reversed = false, int32_t frame = 0);
    void addOffset(const std::string& name, double x = 0, double y = 0);
    void quickAnimAdd(const std::string& name, const std::string& prefix);
    void recalculateDanceIdle();

    // The disk file a character name is read from: the mods tree, then assets, then the default's
    // file under assets. A name that would leave those trees gets the default's file.
    static std::string characterFilePath(const std::string& name);
    // Animations a character file may list, far past any real character's; past it the first
    // ones are kept and the rest left out with a trace naming the file.
    static constexpr std::size_t kMaxAnimations = 512;
    // Bytes of a character file, far past any real one's: a larger file is not parsed (its
    // records alone would hold the frame and take memory by the gigabyte).
    static constexpr std::int64_t kMaxFileBytes = std::int64_t(4) << 20;
    // A file's animation frame rate is taken from 1 to kMaxFps (four times the display's rate, past
    // which frames are only skipped); anything else, or none, plays at kDefaultFps.
    static constexpr int32_t kDefaultFps = 24;
    static constexpr int32_t kMaxFps = 240;
    // The parsed record of a character file's text; throws rt::Error naming the file when the
    // text is not a JSON object.
    static rt::Dynamic parseCharacterFile(const std::string& text, const std::string& path);
    // Builds from a record already read (the file step skipped).
    Character(double x, double y, const std::string& character, bool isPlayer, const rt::Dynamic& record);

    // Animation name -> [x, y].
    std::shared_ptr<rt::StringMap> animOffsets = std::make_shared<rt::StringMap>();
    bool debugMode = false;
    bool isPlayer = false;
    std::string curCharacter = DEFAULT_CHARACTER;
    PxTweenPtr colorTween;
    double holdTimer = 0;
    double heyTimer = 0;
    bool specialAnim = false;
    rt::Array animationNotes = std::make_shared<std::vector<rt::Dynamic>>();
    bool stunned = false;
    double singDuration = 4;
    std::string idleSuffix;
    bool danceIdle = false;
    rt::Dynamic healthIcon = rt::Dynamic("face");
    rt::Dynamic animationsArray = rt::Dynamic(std::make_shared<std::vector<rt::Dynamic>>());
    rt::Dynamic positionArray;
    rt::Dynamic cameraPosition;
    bool hasMissAnimations = false;
    rt::Dynamic imageFile = rt::Dynamic("");
    double jsonScale = 1;
    bool noAntialiasing = false;
    bool originalFlipX = false;
    std::vector<int32_t> healthColorArray{255, 0, 0};
    bool danced = false;
    // The disk file the record was read from (the default's when the named one could not be).
    std::string sourceFile;
    // Why the default character's file stands in for the named one; empty when it does not.
    std::string fallbackReason;

protected:
    // Name of the current animation, or empty when none plays.
    const std::string& currentAnimName() const;
    bool currentAnimFinished() const;

private:
    void build(const std::string& character, bool isPlayer, const rt::Dynamic* record);
    void applyRecord(const rt::Dynamic& record);
};

using CharacterPtr = std::shared_ptr<Character>;

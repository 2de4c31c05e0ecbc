#pragma once
// A character's face beside the health bar: one image of two faces side by side (normal, losing)
// cut into two frames of an animation that never advances, so the owner picks the face shown.

#include "engine/PxSprite.h"

#include <string>
#include <vector>

class HealthIcon : public PxSprite {
    RT_CLASS(HealthIcon)

public:
    explicit HealthIcon(const std::string& character = "bf", bool isPlayer = false);

    void update(double elapsed) override;
    void updateHitbox() override;
    void changeIcon(const std::string& character);
    const std::string& getCharacter() const { return char_; }
    void swapOldIcon();

    // The image key shown for an icon key: "icons/<key>", else "icons/icon-<key>", else the face.
    static std::string iconImageKey(const std::string& character);
    // A plain name (not "face") that has no icon image, so the face stands in for it.
    static bool isMissing(const std::string& character);

    PxSpritePtr sprTracker;
    bool isOldIcon = false;
    bool isPlayer = false;
    std::string char_;  // "char" by name
    std::vector<double> iconOffsets{0, 0};
};

using HealthIconPtr = std::shared_ptr<HealthIcon>;

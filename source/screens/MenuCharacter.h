#pragma once
// One of the three animated characters above the story menu's week list, drawn from a
// story-menu character file ("images/menucharacters/NAME.json": atlas, scale, draw offset,
// idle and confirm prefixes).

#include "engine/PxSprite.h"

#include <optional>
#include <string>
#include <vector>

class MenuCharacter : public PxSprite {
    RT_CLASS(MenuCharacter)

public:
    explicit MenuCharacter(double x = 0, const std::optional<std::string>& character = DEFAULT_CHARACTER);

    // Null counts as "bf"; an empty name hides the sprite; the current name changes nothing.
    void changeCharacter(const std::optional<std::string>& character = DEFAULT_CHARACTER);

    // The name last applied; none before the first change.
    std::optional<std::string> character;
    static std::string DEFAULT_CHARACTER;

    // The file of a name: the mods tree, then the assets tree, else the default character's.
    static std::string characterFilePath(const std::string& name);
    // Why the last changeCharacter stands in the default character (or nothing) for the named
    // one; empty when it does not.
    std::string fallbackReason;
    // The same in a few words for a screen's notice: the missing file ("images/menucharacters/x.json"),
    // or "a usable FILE" for one that is there but cannot be used; empty when nothing stands in.
    std::string lacking;

    // One line saying what `subject` lacks: every item when the whole line fits the screen at the
    // notice's full letter size, else their count and the first.
    static std::string lackingLine(const std::string& subject, const std::vector<std::string>& items);

    // A file's scale is 0 (the file's rule for none) or of a size from kMinScale to kMaxScale either
    // way, and its offsets within kMaxOffset pixels: past them the character is too small, too
    // large or too far to be seen, and the default (1, 0) is used with a line naming the file.
    static constexpr double kMinScale = 0.01;
    static constexpr double kMaxScale = 100;
    static constexpr double kMaxOffset = 10000;

private:
    // `file` names the record's file in the lines about its fields.
    void applyRecord(const rt::Dynamic& record, const std::string& file);
};

#pragma once
// A page of options: one row per option (a check box for on/off rows, a value text for the rest),
// a description box for the selected row and an optional preview character. UP/DOWN select,
// ACCEPT toggles, LEFT/RIGHT step (and repeat while held), RESET restores every default, BACK
// closes the page.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Reflect.h"
#include "source/options/Option.h"
#include "source/screens/MusicBeatSubstate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedText;
class Character;
class CheckboxThingie;
class PxSprite;
class PxText;

namespace optionpage {
// A menu sound at full volume (nothing when the game has no sound front end).
void playMenuSound(const char* name);
}  // namespace optionpage

class BaseOptionsMenu : public MusicBeatSubstate {
    RT_CLASS(BaseOptionsMenu)

public:
    BaseOptionsMenu() = default;

    void addOption(const OptionPtr& option);
    void changeSelection(int32_t change = 0);
    void updateTextFrom(const OptionPtr& option);
    void reloadCheckboxes();
    void reloadBoyfriend();
    void clearHold();
    void update(double elapsed) override;
    // The background of the options screen and its pages: the image tinted, a tenth wider than
    // the screen.
    static std::shared_ptr<PxSprite> makeBackground(const std::string& image = "freeplay_bg");

    OptionPtr curOption;
    int32_t curSelected = 0;
    std::vector<OptionPtr> optionsArray;
    std::shared_ptr<PxTypedGroup<Alphabet>> grpOptions;
    std::shared_ptr<PxTypedGroup<CheckboxThingie>> checkboxGroup;
    std::shared_ptr<PxTypedGroup<AttachedText>> grpTexts;
    std::shared_ptr<Character> boyfriend;
    std::shared_ptr<PxSprite> bg;
    std::shared_ptr<PxSprite> descBox;
    std::shared_ptr<PxText> descText;
    std::shared_ptr<Alphabet> titleText;
    std::string title;
    std::string rpcTitle;
    int32_t nextAccept = 5;
    double holdTime = 0;
    double holdValue = 0;

protected:
    // How the rows are drawn; pages and the modifier menu differ only here.
    struct RowStyle {
        bool bold = false;
        double textSize = 1;
        double xAdd = 200;
        // Value rows sit this much further left (x and xAdd); on/off rows grow xAdd by boolXAdd.
        double valueShift = 80;
        double boolXAdd = 0;
        double checkOffsetY = 0;
        bool boldValues = false;
        double valueScale = 1;
    };
    // Builds the page from its options; the page's constructor calls it last.
    void build();
    void addGroups();
    // One label and one check box or value text per option, then the first row selected.
    void addRows(const RowStyle& style);
    // BACK: the page closes; the options screen saves for it.
    virtual void leave();

private:
    // A hold repeats only when it began with a press on the row that is selected now.
    bool holdArmed = false;
    double clampToRange(const Option& option, double value) const;
    void writeStepped(Option& option, double value);
};

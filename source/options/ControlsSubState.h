#pragma once
// The key bindings page: every bindable action with its two keys in two columns. ACCEPT on an
// action waits up to five seconds for the key to put in the active column; the last row puts every
// binding back to the defaults. The controls take the new keys when BACK leaves the page.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Reflect.h"
#include "source/screens/MusicBeatSubstate.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Alphabet;
class AttachedText;

class ControlsSubState : public MusicBeatSubstate {
    RT_CLASS(ControlsSubState)

public:
    ControlsSubState();

    void update(double elapsed) override;
    void changeSelection(int32_t change = 0);
    void changeAlt();
    void reloadKeys();
    void addBindTexts(const std::shared_ptr<Alphabet>& optionText, int32_t num);
    int32_t getInputTextNum() const;
    bool unselectableCheck(int32_t num, bool checkDefaultKey = false) const;

    // Kept while the program runs, so the page reopens on the row and column last used.
    static int32_t curSelected;
    static bool curAlt;
    static const std::string defaultKey;

    // A row: its label, then (binding rows only) the action's name in the binding map.
    std::vector<std::vector<std::string>> optionShit;
    std::shared_ptr<PxTypedGroup<Alphabet>> grpOptions;
    std::vector<std::shared_ptr<AttachedText>> grpInputs;
    std::vector<std::shared_ptr<AttachedText>> grpInputsAlt;
    bool rebindingKey = false;
    int32_t nextAccept = 5;
    double bindingTime = 0;

private:
    void refreshHighlight();
    // The key text of the selected row in the active column, or null on the reset row.
    std::shared_ptr<AttachedText> activeText() const;
    void bindKey(int32_t key);
};

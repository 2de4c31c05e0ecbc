#pragma once
// The note colour page: the four arrows, each through its own colour swap, with the hue,
// saturation and brightness shift of its lane beside it. ACCEPT edits the selected number with
// LEFT and RIGHT (held: a steady climb), RESET puts numbers back to 0; the arrow follows at once.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Reflect.h"
#include "source/screens/MusicBeatSubstate.h"

#include <cstdint>
#include <memory>
#include <vector>

class Alphabet;
class ColorSwap;
class PxSprite;

class NotesSubState : public MusicBeatSubstate {
    RT_CLASS(NotesSubState)

public:
    NotesSubState();

    void update(double elapsed) override;
    void changeSelection(int32_t change = 0);
    void changeType(int32_t change = 0);
    void updateValue(double change = 0);
    void resetValue(int32_t selected, int32_t type);

    // Kept while the program runs, so the page reopens on the row and column last used.
    static int32_t curSelected;
    static int32_t typeSelected;

    std::shared_ptr<PxTypedGroup<Alphabet>> grpNumbers;
    std::shared_ptr<PxTypedGroup<PxSprite>> grpNotes;
    std::vector<std::shared_ptr<ColorSwap>> shaderArray;
    double curValue = 0;
    double holdTime = 0;
    int32_t nextAccept = 5;
    std::shared_ptr<PxSprite> blackBG;
    std::shared_ptr<Alphabet> hsbText;
    int32_t posX = 230;
    bool changingNote = false;

    // The stored shift of a lane (0 hue, 1 saturation, 2 brightness).
    static int32_t storedValue(int32_t lane, int32_t type);

private:
    static void store(int32_t lane, int32_t type, int32_t value);
    void applyShift(int32_t lane, int32_t type, int32_t value);
    void showNumber(int32_t lane, int32_t type, int32_t value);
    void dimNumbers();
    int32_t rows() const;
};

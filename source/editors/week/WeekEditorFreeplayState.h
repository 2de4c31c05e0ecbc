#pragma once
// The week editor's free-play page: the week's songs as free play lists them, each song's
// background colour and health icon, and whether the week shows in free play. It edits the
// story page's record object itself.

#include "engine/group/PxTypedGroup.h"
#include "runtime/Dynamic.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;
class PxUITabMenu;
class HealthIcon;
class PxSprite;
class PxUICheckBox;
class PxUIInputText;
class PxUINumericStepper;

class WeekEditorFreeplayState : public MusicBeatState {
    RT_CLASS(WeekEditorFreeplayState)

public:
    explicit WeekEditorFreeplayState(rt::Dynamic weekFile = rt::Dynamic());

    void create() override;
    void update(double elapsed) override;
    void getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    void addEditorBox();
    void addFreeplayUI();
    // No song is selected (curSelected -1) while the week has none.
    void changeSelection(int32_t change = 0);
    void updateBG();
    void copyColor();
    void pasteColor();
    // The colour of a pasted text: three or more comma-separated numbers, else none.
    static std::optional<std::vector<int32_t>> parseColor(const std::string& text);

    rt::Dynamic weekFile;
    std::shared_ptr<PxSprite> bg;
    std::shared_ptr<PxTypedGroup<Alphabet>> grpSongs;
    std::vector<std::shared_ptr<HealthIcon>> iconArray;
    int32_t curSelected = 0;
    std::shared_ptr<PxUITabMenu> UI_box;
    std::shared_ptr<PxUINumericStepper> bgColorStepperR, bgColorStepperG, bgColorStepperB;
    std::shared_ptr<PxUIInputText> iconInputText;
    std::shared_ptr<PxUICheckBox> hideFreeplayCheckbox;

private:
    // The selected song's entry, or null.
    rt::Dynamic selectedSong() const;
};

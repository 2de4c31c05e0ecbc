#pragma once
// The editor hub: the six in-game editors as menu rows, and a selector for the mod folder the
// editors look their files up in first (it stays chosen after the hub is left).

#include "engine/group/PxTypedGroup.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;
class PxText;

class MasterEditorMenu : public MusicBeatState {
    RT_CLASS(MasterEditorMenu)

public:
    static const std::vector<std::string> ENTRIES;

    explicit MasterEditorMenu(TransitionDataPtr transIn = nullptr, TransitionDataPtr transOut = nullptr);

    void create() override;
    void update(double elapsed) override;

    void changeSelection(int32_t change = 0);
    void changeDirectory(int32_t change = 0);
    // The state the entry opens; null when that editor is not in the build.
    static PxStatePtr editorFor(const std::string& entry);

    std::vector<std::string> options;
    std::shared_ptr<PxTypedGroup<Alphabet>> grpTexts;
    // Element 0 is "no mod folder".
    std::vector<std::optional<std::string>> directories;
    int32_t curSelected = 0;
    int32_t curDirectory = 0;
    std::shared_ptr<PxText> directoryTxt;

private:
    void openSelected();
};

#pragma once
// The dialogue editor: a dialogue file's lines (portrait, expression, text, speed, bubble),
// previewed as the game's dialogue box shows them; lines are stepped through, added and removed
// with keys.

#include "runtime/Dynamic.h"
#include "source/editors/EditorFile.h"
#include "source/screens/MusicBeatState.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Alphabet;
class DialogueCharacter;
class PxUITabMenu;
class PxSprite;
class PxText;
class PxUICheckBox;
class PxUINumericStepper;

class DialogueEditorState : public MusicBeatState {
    RT_CLASS(DialogueEditorState)

public:
    static std::string DEFAULT_TEXT;
    static double DEFAULT_SPEED;
    static std::string DEFAULT_BUBBLETYPE;
    static const EditorFile::TracePlace TRACE_PLACE;

    DialogueEditorState() = default;

    void create() override;
    void update(double elapsed) override;
    void getEvent(const std::string& id, const rt::Dynamic& sender, const rt::Dynamic& data,
                  const rt::Array& params = nullptr) override;

    void changeText(int32_t add = 0);
    void reloadCharacter();
    void reloadText(double speed = 0.05);
    void updateTextBox();
    void characterAnimSpeed();
    rt::Dynamic copyDefaultLine() const;
    // O and P: the current line removed (a default line stands in for the last one), or a
    // default line added after it and shown.
    void removeLine();
    void addLine();
    void addEditorBox();
    void addDialogueLineUI();
    void loadDialogue();
    void saveDialogue();
    static std::string ClipboardAdd(const std::string& prefix = "");
    // The frame rate of a talking expression at a typing speed.
    static double animFrameRate(double speed);
    // A loaded record made usable: lines that are not objects become default lines, and missing
    // texts read as empty.
    void repairLines(const rt::Dynamic& record) const;
    // The current line's record.
    rt::Dynamic currentLine() const;
    // The portrait's expression entries (records only).
    std::vector<rt::Dynamic> portraitAnimations() const;

    std::shared_ptr<DialogueCharacter> character;
    std::shared_ptr<PxSprite> box;
    std::shared_ptr<Alphabet> daText;
    std::shared_ptr<PxText> selectedText;
    std::shared_ptr<PxText> animText;
    rt::Dynamic defaultLine;
    rt::Dynamic dialogueFile;
    std::shared_ptr<PxUITabMenu> UI_box;
    PxUIInputTextPtr characterInputText;
    PxUIInputTextPtr lineInputText;
    std::shared_ptr<PxUICheckBox> angryCheckbox;
    std::shared_ptr<PxUINumericStepper> speedStepper;
    int32_t curSelected = 0;
    int32_t curAnim = 0;
    std::vector<PxUIInputTextPtr> blockPressWhileTypingOn;
    bool transitioning = false;
    EditorFile files;
    EditorPresence presence;

private:
    void lines(rt::Array list);
    rt::Array lineList() const;
    void showAnimText(const std::string& anim);
    void stepExpression(int32_t step);
    // The portrait's record for a typed name; a broken or missing file falls back to the default.
    void loadPortrait(const std::string& name);
};

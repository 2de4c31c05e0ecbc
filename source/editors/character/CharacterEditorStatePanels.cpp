// The character editor's three panel pages (Settings, Character, Animations), their widgets and
// what each button, check box and list does.

#include "source/editors/character/CharacterEditorState.h"
#include "source/editors/character/CharacterEditorShared.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimation.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/addons/ui/PxUI.h"
#include "engine/addons/ui/PxUICheckBox.h"
#include "engine/addons/ui/PxUIInputText.h"
#include "engine/addons/ui/PxUINumericStepper.h"
#include "engine/addons/ui/PxUITabMenu.h"
#include "engine/text/PxText.h"
#include "engine/ui/PxButton.h"
#include "runtime/Json.h"
#include "runtime/Num.h"
#include "runtime/Trace.h"
#include "source/content/CoolUtil.h"
#include "source/content/Paths.h"
#include "source/editors/PxUIDropDownMenuCustom.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Character.h"
#include "source/play/HealthIcon.h"

#include <cmath>

namespace {

using namespace charedit;

std::shared_ptr<PxText> label(double x, double y, const std::string& text) {
    return std::make_shared<PxText>(x, y, 0, text);
}

// The page gets its name here, before the caller fills it and passes it to a tab menu's addGroup.
// It starts without widgets.
std::shared_ptr<PxUI> page(const std::string& name) {
    auto ui = PxUI::make();
    ui->name = name;
    return ui;
}

// A list row id read back as an index; none for a text without digits.
std::optional<int32_t> rowIndex(const std::string& id) { return rt::parseInt(id); }

// Gives an empty string both when nothing is playing and when the playing animation has no name,
// so callers need just one test before replaying it.
std::string currentAnim(const Character& who) {
    const auto& cur = who.animation->get_curAnim();
    return cur && cur->name ? *cur->name : std::string();
}

// False for a name that is not registered as well as for one registered without frames, for
// example when its prefix matched nothing in the atlas. onAddUpdateAnimation uses this to avoid
// playing an animation that has nothing to show.
bool hasFrames(const Character& who, const std::string& anim) {
    const auto found = who.animation->getByName(anim);
    return found && found->get_numFrames() > 0;
}

}  // namespace

// The text is built once during static initialisation, from literals alone, so it does not depend
// on the order in which other globals are set up. It must stay valid JSON, since it is parsed each
// time the template is loaded.
const std::string CharacterEditorState::TEMPLATE_CHARACTER = [] {
    // Laid out as the editor has always shown it: three tabs before each top-level member.
    const std::string t3 = "\t\t\t";
    // Writes one animation record without a trailing comma or line break; the caller adds those.
    // loopFirst changes just the order of the keys, which makes no difference to code that looks
    // fields up by name.
    const auto entry = [&](const char* anim, const char* prefix, bool loopFirst) {
        const std::string in = t3 + "\t\t";
        const std::string off = in + "\"offsets\": [\n" + in + "\t0,\n" + in + "\t0\n" + in + "]";
        const std::string rest = in + "\"fps\": 24,\n" + in + "\"anim\": \"" + anim + "\"";
        if (loopFirst)
            return t3 + "\t{\n" + in + "\"loop\": false,\n" + off + ",\n" + rest + ",\n" + in + "\"indices\": [],\n" + in +
                   "\"name\": \"" + prefix + "\"\n" + t3 + "\t}";
        return t3 + "\t{\n" + off + ",\n" + in + "\"indices\": [],\n" + rest + ",\n" + in + "\"loop\": false,\n" + in +
               "\"name\": \"" + prefix + "\"\n" + t3 + "\t}";
    };
    std::string s = "{\n" + t3 + "\"animations\": [\n";
    s += entry("idle", "Dad idle dance", true) + ",\n";
    s += entry("singLEFT", "Dad Sing Note LEFT", false) + ",\n";
    s += entry("singDOWN", "Dad Sing Note DOWN", false) + ",\n";
    s += entry("singUP", "Dad Sing Note UP", false) + ",\n";
    // The last entry ends without a comma, because JSON allows none before the closing bracket.
    s += entry("singRIGHT", "Dad Sing Note RIGHT", false) + "\n";
    s += t3 + "],\n";
    s += t3 + "\"no_antialiasing\": false,\n";
    s += t3 + "\"image\": \"characters/DADDY_DEAREST\",\n";
    s += t3 + "\"position\": [\n" + t3 + "\t0,\n" + t3 + "\t0\n" + t3 + "],\n";
    s += t3 + "\"healthicon\": \"face\",\n";
    s += t3 + "\"flip_x\": false,\n";
    s += t3 + "\"healthbar_colors\": [\n" + t3 + "\t161,\n" + t3 + "\t161,\n" + t3 + "\t161\n" + t3 + "],\n";
    s += t3 + "\"camera_position\": [\n" + t3 + "\t0,\n" + t3 + "\t0\n" + t3 + "],\n";
    s += t3 + "\"sing_duration\": 6.1,\n";
    s += t3 + "\"scale\": 1\n";
    s += "\t\t}";
    return s;
}();

// Fills the page that picks which character is edited. daAnim must already hold the character's
// name, as both the check box and the list start from it.
void CharacterEditorState::addSettingsUI() {
    auto ui = page("Settings");
    auto title = label(10, 12, "Character:");
    playableCheckBox = PxUICheckBox::make(10, 60, {}, {}, "Playable Character", 100, nullptr,
                                          [this] { onPlayableToggled(); });
    // rfind with position 0 can match just at the start, so this is a prefix test: "bf-car" ticks
    // the box, while "dad" or "my-bf" leaves it clear.
    playableCheckBox->set_checked(daAnim.rfind("bf", 0) == 0);
    // The list starts with one blank row as filler, and reloadCharacterDropDown puts in the real
    // names. The row ids are positions, which onCharacterChosen turns back into an index.
    charDropDown = std::make_shared<PxUIDropDownMenuCustom>(10, 30, PxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true),
                                                            [this](const std::string& id) { onCharacterChosen(id); });
    charDropDown->set_selectedLabel(daAnim);
    // Has to come after charDropDown is made: without the widget the method fills characterList
    // and returns before it touches the list on screen.
    reloadCharacterDropDown();
    auto reloadCharacter = PxButton::make(140, 20, std::string("Reload Char"), [this] { onReloadChar(); });
    auto templateButton = PxButton::make(140, 50, std::string("Load Template"), [this] { onLoadTemplate(); });
    templateButton->set_color(int32_t(0xFFFF0000u));
    if (templateButton->get_label()) templateButton->get_label()->set_color(int32_t(0xFFFFFFFFu));
    ui->add(title);
    ui->add(playableCheckBox);
    ui->add(reloadCharacter);
    ui->add(charDropDown);
    ui->add(templateButton);
    UI_box->addGroup(ui);
}

// Fills the page for the values that belong to the whole character. char_ and leHealthIcon must
// exist before this runs, since the widgets take starting values from them. Most widgets are
// placed relative to an earlier one, so the order of creation matters: moving imageInputText down
// moves the rest of the page with it.
void CharacterEditorState::addCharacterUI() {
    auto ui = page("Character");
    imageInputText = std::make_shared<PxUIInputText>(15, 30, 200, std::string("characters/BOYFRIEND"), 8);
    auto reloadImage = PxButton::make(imageInputText->x + 210, imageInputText->y - 3, std::string("Reload Image"),
                                      [this] { onReloadImage(); });
    auto iconColor = PxButton::make(reloadImage->x, reloadImage->y + 30, std::string("Get Icon Color"),
                                    [this] { onGetIconColor(); });
    healthIconInputText = std::make_shared<PxUIInputText>(15, imageInputText->y + 35, 75,
                                                          leHealthIcon->getCharacter(), 8);
    // The stepper numbers are step, starting value, lowest, highest and decimals: here steps of
    // 0.1 from 4, held between 0 and 999 with one decimal.
    singDurationStepper = PxUINumericStepper::make(15, healthIconInputText->y + 45, 0.1, 4, 0, 999, 1);
    // The lower bound stays above zero, so the stepper cannot shrink the character to no size at
    // all.
    scaleStepper = PxUINumericStepper::make(15, singDurationStepper->y + 40, 0.1, 1, 0.05, 10, 1);
    flipXCheckBox = PxUICheckBox::make(singDurationStepper->x + 80, singDurationStepper->y, {}, {}, "Flip X", 50,
                                       nullptr, [this] { onFlipToggled(); });
    // The box shows the flip stored in the character's data, not the one on screen. A player is
    // drawn mirrored, so its flipX is inverted back: a player with flipX true shows a clear box.
    flipXCheckBox->set_checked(char_->isPlayer ? !char_->flipX : char_->flipX);
    noAntialiasingCheckBox = PxUICheckBox::make(flipXCheckBox->x, flipXCheckBox->y + 40, {}, {}, "No Antialiasing",
                                                80, nullptr, [this] { onNoAntialiasingToggled(); });
    noAntialiasingCheckBox->set_checked(char_->noAntialiasing);
    // Position and camera steppers move in whole steps of 10 between -9000 and 9000. Their
    // starting values come from the two-item position arrays, with item 0 as x and item 1 as y.
    positionXStepper = PxUINumericStepper::make(flipXCheckBox->x + 110, flipXCheckBox->y, 10,
                                                numberAt(char_->positionArray, 0), -9000, 9000, 0);
    positionYStepper = PxUINumericStepper::make(positionXStepper->x + 60, positionXStepper->y, 10,
                                                numberAt(char_->positionArray, 1), -9000, 9000, 0);
    positionCameraXStepper = PxUINumericStepper::make(positionXStepper->x, positionXStepper->y + 40, 10,
                                                      numberAt(char_->cameraPosition, 0), -9000, 9000, 0);
    positionCameraYStepper = PxUINumericStepper::make(positionYStepper->x, positionYStepper->y + 40, 10,
                                                      numberAt(char_->cameraPosition, 1), -9000, 9000, 0);
    auto save = PxButton::make(reloadImage->x, noAntialiasingCheckBox->y + 40, std::string("Save Character"),
                               [this] { saveCharacter(); });
    // A character with fewer than three colour values gets 0 for the missing ones instead of a
    // read past the end of the array.
    const auto color = [&](size_t i) { return i < char_->healthColorArray.size() ? char_->healthColorArray[i] : 0; };
    // The three colour steppers share the row of the save button and are bounded to 0 to 255, the
    // range of one colour channel.
    healthColorStepperR = PxUINumericStepper::make(singDurationStepper->x, save->y, 20, color(0), 0, 255, 0);
    healthColorStepperG = PxUINumericStepper::make(singDurationStepper->x + 65, save->y, 20, color(1), 0, 255, 0);
    healthColorStepperB = PxUINumericStepper::make(singDurationStepper->x + 130, save->y, 20, color(2), 0, 255, 0);

    ui->add(label(15, imageInputText->y - 18, "Image file name:"));
    ui->add(label(15, healthIconInputText->y - 18, "Health icon name:"));
    ui->add(label(15, singDurationStepper->y - 18, "Sing Animation length:"));
    ui->add(label(15, scaleStepper->y - 18, "Scale:"));
    ui->add(label(positionXStepper->x, positionXStepper->y - 18, "Character X/Y:"));
    ui->add(label(positionCameraXStepper->x, positionCameraXStepper->y - 18, "Camera X/Y:"));
    ui->add(label(healthColorStepperR->x, healthColorStepperR->y - 18, "Health bar R/G/B:"));
    ui->add(imageInputText);
    ui->add(reloadImage);
    ui->add(iconColor);
    ui->add(healthIconInputText);
    ui->add(singDurationStepper);
    ui->add(scaleStepper);
    ui->add(flipXCheckBox);
    ui->add(noAntialiasingCheckBox);
    ui->add(positionXStepper);
    ui->add(positionYStepper);
    ui->add(positionCameraXStepper);
    ui->add(positionCameraYStepper);
    ui->add(healthColorStepperR);
    ui->add(healthColorStepperG);
    ui->add(healthColorStepperB);
    ui->add(save);
    UI_characterbox->addGroup(ui);
}

// Fills the page that edits single animations. The text fields, the frame rate and the loop box
// act as a draft: onAnimationChosen fills them from the selected entry and onAddUpdateAnimation
// reads them back to build a new one.
void CharacterEditorState::addAnimationsUI() {
    auto ui = page("Animations");
    animationInputText = std::make_shared<PxUIInputText>(15, 85, 80, std::string(), 8);
    animationNameInputText = std::make_shared<PxUIInputText>(animationInputText->x, animationInputText->y + 35, 150,
                                                             std::string(), 8);
    animationIndicesInputText = std::make_shared<PxUIInputText>(animationNameInputText->x,
                                                                animationNameInputText->y + 40, 250, std::string(), 8);
    animationNameFramerate = PxUINumericStepper::make(animationInputText->x + 170, animationInputText->y, 1, 24, 0, 240, 0);
    // Made without a callback, unlike the check boxes on the other pages, because its state is
    // read when Add/Update is pressed.
    animationLoopCheckBox = PxUICheckBox::make(animationNameInputText->x + 170, animationNameInputText->y - 1, {}, {},
                                               "Should it Loop?", 100);
    // Both lists begin with a single blank row and get their real rows from
    // reloadAnimationDropDown.
    animationDropDown = std::make_shared<PxUIDropDownMenuCustom>(
        15, animationInputText->y - 55, PxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true),
        [this](const std::string& id) { onAnimationChosen(id); });
    // Its rows sit one lower than those of the animation list, because a blank row meaning "no
    // ghost" comes first. onGhostChosen takes that shift off again.
    ghostDropDown = std::make_shared<PxUIDropDownMenuCustom>(
        animationDropDown->x + 150, animationDropDown->y, PxUIDropDownMenuCustom::makeStrIdLabelArray({""}, true),
        [this](const std::string& id) { onGhostChosen(id); });
    auto addUpdate = PxButton::make(70, animationIndicesInputText->y + 30, std::string("Add/Update"),
                                    [this] { onAddUpdateAnimation(); });
    auto remove = PxButton::make(180, animationIndicesInputText->y + 30, std::string("Remove"),
                                 [this] { onRemoveAnimation(); });

    ui->add(label(animationDropDown->x, animationDropDown->y - 18, "Animations:"));
    ui->add(label(ghostDropDown->x, ghostDropDown->y - 18, "Animation Ghost:"));
    ui->add(label(animationInputText->x, animationInputText->y - 18, "Animation name:"));
    ui->add(label(animationNameFramerate->x, animationNameFramerate->y - 18, "Framerate:"));
    ui->add(label(animationNameInputText->x, animationNameInputText->y - 18, "Animation on .XML/.TXT file:"));
    ui->add(label(animationIndicesInputText->x, animationIndicesInputText->y - 18, "ADVANCED - Animation Indices:"));
    ui->add(animationInputText);
    ui->add(animationNameInputText);
    ui->add(animationIndicesInputText);
    ui->add(animationNameFramerate);
    ui->add(animationLoopCheckBox);
    ui->add(addUpdate);
    ui->add(remove);
    ui->add(ghostDropDown);
    ui->add(animationDropDown);
    UI_characterbox->addGroup(ui);
}

// ---- Settings page ----

void CharacterEditorState::onPlayableToggled() {
    char_->isPlayer = !char_->isPlayer;
    char_->set_flipX(!char_->flipX);
    updatePointerPos();
    // Reads char_->isPlayer to decide how far the backdrop shifts, so it has to run after the side
    // has been switched.
    reloadBGs();
    ghostChar->set_flipX(char_->flipX);
}

// The id is a position in characterList, which reloadCharacterDropDown rebuilt together with the
// rows on screen. An id that is not a number, is negative or lies past the end is ignored, and the
// current character stays.
void CharacterEditorState::onCharacterChosen(const std::string& id) {
    const auto index = rowIndex(id);
    if (!index || *index < 0 || size_t(*index) >= characterList.size()) return;
    // This is a reference into characterList. The reload at the end of this method clears that
    // list, so the name is copied to daAnim first and must not be used after the reload.
    const std::string& name = characterList[size_t(*index)];
    // File names listed from the folders are one name each; the loader checks them again.
    if (!Paths::isSafeKey(name)) return;
    daAnim = name;
    // The side is guessed from the name again for each newly chosen character, and loadChar then
    // takes its side from the box. Setting the box after the load would build the character for
    // the previous choice.
    playableCheckBox->set_checked(daAnim.rfind("bf", 0) == 0);
    loadChar(!playableCheckBox->checked);
    updatePresence();
    reloadCharacterDropDown();
}

// Builds the character again from its name, on the side the check box shows. This replaces char_
// and with it the edits held there, and picks up character files added or removed since the last
// listing.
void CharacterEditorState::onReloadChar() {
    loadChar(!playableCheckBox->checked);
    reloadCharacterDropDown();
}

// Writes the template's values into the existing character and ghost instead of making new ones,
// so the side being edited stays as it is. daAnim is not changed either, and a save still proposes
// the current name.
void CharacterEditorState::onLoadTemplate() {
    const rt::Dynamic record = rt::json::parse(TemplateCharacter);
    for (const auto& who : {char_, ghostChar}) {
        // Offsets of the previous animations have to go first, or names that the template does not
        // have would keep theirs.
        who->animOffsets->clear();
        who->animationsArray = record.field("animations");
        if (who->animationsArray.isArray()) {
            for (const rt::Dynamic& entry : *who->animationsArray.asArray()) {
                const rt::Dynamic offsets = entry.field("offsets");
                who->addOffset(entry.field("anim").toString(), numberAt(offsets, 0), numberAt(offsets, 1));
            }
            if (!who->animationsArray.asArray()->empty())
                who->playAnim(who->animationsArray.asArray()->at(0).field("anim").toString(), true);
        }
        // numberAt reads from an array by position, so a single value is wrapped in a one-item
        // array: 6.1 becomes [6.1] and is read at 0.
        who->singDuration = numberAt(rt::Dynamic(rt::makeArray({record.field("sing_duration")})), 0);
        who->positionArray = record.field("position");
        who->cameraPosition = record.field("camera_position");
        who->imageFile = record.field("image");
        who->jsonScale = numberAt(rt::Dynamic(rt::makeArray({record.field("scale")})), 0);
        // A flag that is missing or is not a boolean counts as false.
        who->noAntialiasing = record.field("no_antialiasing").isBool() && record.field("no_antialiasing").asBool();
        who->originalFlipX = record.field("flip_x").isBool() && record.field("flip_x").asBool();
        who->healthIcon = record.field("healthicon");
        // The loop below appends, so without this the old colours would stay in front of the
        // template's.
        who->healthColorArray.clear();
        const rt::Dynamic colors = record.field("healthbar_colors");
        for (size_t i = 0; colors.isArray() && i < colors.asArray()->size(); ++i)
            who->healthColorArray.push_back(rt::toInt(numberAt(colors, i)));
        // Uses positionArray, so it must follow the assignment above.
        placeCharacterFromPosition(*who);
    }
    // Runs after the loop because it takes the image key, the animation list and the scale from
    // char_, and sets up the ghost again from the same data.
    reloadCharacterImage();
    reloadCharacterDropDown();
    reloadCharacterOptions();
    resetHealthBarColor();
    updatePointerPos();
    genBoyOffsets();
}

// ---- Character page ----

void CharacterEditorState::onReloadImage() {
    char_->imageFile = rt::Dynamic(imageInputText->text);
    reloadCharacterImage();
    if (const std::string anim = currentAnim(*char_); !anim.empty()) char_->playAnim(anim, true);
}

// Splits the packed colour into its channels, with red in bits 16 to 23, green in 8 to 15 and blue
// in 0 to 7. For 0xFFA1B2C3 the steppers get 161, 178 and 195; the top byte is dropped.
void CharacterEditorState::onGetIconColor() {
    const uint32_t c = uint32_t(CoolUtil::dominantColor(leHealthIcon));
    healthColorStepperR->set_value(double((c >> 16) & 255));
    healthColorStepperG->set_value(double((c >> 8) & 255));
    healthColorStepperB->set_value(double(c & 255));
    // The change event is passed to getEvent by hand for each stepper, the way a change by the
    // user is reported. All three values are set before the first event, so a handler that reads
    // the three together does not see a mix of old and new.
    for (const auto& stepper : {healthColorStepperR, healthColorStepperG, healthColorStepperB})
        getEvent(PxUINumericStepper::CHANGE_EVENT, rt::Dynamic(std::static_pointer_cast<rt::Object>(stepper)),
                 rt::Dynamic());
}

// originalFlipX is the value that gets saved, and flipX is worked out from it and the side. For a
// player whose originalFlipX goes from false to true, flipX becomes false. The ghost copies the
// result so that both face the same way.
void CharacterEditorState::onFlipToggled() {
    char_->originalFlipX = !char_->originalFlipX;
    char_->set_flipX(char_->isPlayer ? !char_->originalFlipX : char_->originalFlipX);
    ghostChar->set_flipX(char_->flipX);
}

// The picture is smoothed when both the character and the user's global setting allow it. Just the
// character's own flag is stored, so the user's preference does not end up in the saved file.
void CharacterEditorState::onNoAntialiasingToggled() {
    char_->set_antialiasing(!noAntialiasingCheckBox->checked && ClientPrefs::globalAntialiasing);
    char_->noAntialiasing = noAntialiasingCheckBox->checked;
}

// ---- Animations page ----

void CharacterEditorState::onAnimationChosen(const std::string& id) {
    const auto index = rowIndex(id);
    const rt::Array anims = char_->animationsArray.isArray() ? char_->animationsArray.asArray() : nullptr;
    if (!index || !anims || *index < 0 || size_t(*index) >= anims->size()) return;
    const rt::Dynamic entry = anims->at(size_t(*index));
    if (!entry.isRecord()) return;
    animationInputText->set_text(entry.field("anim").toString());
    animationNameInputText->set_text(entry.field("name").toString());
    const rt::Dynamic loop = entry.field("loop");
    animationLoopCheckBox->set_checked(loop.isBool() && loop.asBool());
    animationNameFramerate->set_value(numberAt(rt::Dynamic(rt::makeArray({entry.field("fps")})), 0));
    // Joins the indices with commas, the form onAddUpdateAnimation splits again: [0, 1, 2] becomes
    // "0,1,2", and an empty list gives an empty field.
    std::string indices;
    const rt::Dynamic list = entry.field("indices");
    for (size_t i = 0; list.isArray() && i < list.asArray()->size(); ++i) {
        if (i > 0) indices += ",";
        indices += list.asArray()->at(i).toString();
    }
    animationIndicesInputText->set_text(indices);
}

// Starts by hiding the ghost and making the character opaque, so that each early return leaves the
// "no ghost" state.
void CharacterEditorState::onGhostChosen(const std::string& id) {
    ghostChar->set_visible(false);
    char_->set_alpha(1);
    const auto index = rowIndex(id);
    const rt::Array anims = char_->animationsArray.isArray() ? char_->animationsArray.asArray() : nullptr;
    // Row 0 is the blank one, and row n stands for animation n - 1: choosing row 3 plays anims[2].
    // The test for at least 1 comes before the subtraction, which would otherwise turn row 0 into
    // a huge unsigned index.
    if (!index || *index < 1 || !anims || size_t(*index - 1) >= anims->size()) return;
    ghostChar->set_visible(true);
    ghostChar->playAnim(anims->at(size_t(*index - 1)).field("anim").toString(), true);
    char_->set_alpha(0.85);
}

// Adding and updating are the same operation: entries with the typed name are taken out, a new one
// is built from the draft fields, registered with the animation controller and put at the end of
// the list. An updated animation therefore moves to the last row.
void CharacterEditorState::onAddUpdateAnimation() {
    std::vector<int32_t> indices;
    std::string text = animationIndicesInputText->text;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    while (!text.empty() && blank(text.front())) text.erase(text.begin());
    std::vector<std::string> pieces;
    // Splits on commas and yields at least one piece, even for empty text. "4,5," gives "4", "5"
    // and an empty piece.
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        pieces.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // Text without a comma counts as no index list, so the animation takes every frame with the
    // prefix. Pieces that are not numbers or are negative are dropped: "0,x,2" gives 0 and 2.
    if (pieces.size() >= 2)
        for (const std::string& piece : pieces)
            if (const auto n = rt::parseInt(piece); n && *n >= 0) indices.push_back(*n);

    // anims refers to the character's own array, so a missing one has to be created before the
    // reference is taken.
    if (!char_->animationsArray.isArray()) char_->animationsArray = rt::Dynamic(rt::makeArray());
    auto& anims = *char_->animationsArray.asArray();
    // curAnim is a position, and the erasing below shifts positions, so the selected animation is
    // remembered by name. An index out of range gives an empty name.
    const std::string remembered =
        curAnim >= 0 && size_t(curAnim) < anims.size() ? anims[size_t(curAnim)].field("anim").toString() : std::string();
    const std::string name = animationInputText->text;

    rt::Dynamic offsets(rt::makeArray({0, 0}));
    // The index advances just when nothing was erased, because an erase moves the next entry into
    // the current place. This removes duplicates of the name too. Offsets are carried over from
    // the old entry, so changing a prefix or frame rate does not undo the alignment; a new name
    // starts at 0, 0.
    for (size_t i = 0; i < anims.size();) {
        if (anims[i].field("anim").toString() == name) {
            offsets = anims[i].field("offsets").isArray() ? anims[i].field("offsets") : offsets;
            if (char_->animation->getByName(name)) char_->animation->remove(name);
            anims.erase(anims.begin() + std::ptrdiff_t(i));
        } else {
            ++i;
        }
    }

    rt::Array indexList = rt::makeArray();
    for (int32_t i : indices) indexList->push_back(rt::Dynamic(i));
    // Rounds to the nearest whole number: 23.4 gives 23 and 23.5 gives 24.
    const int32_t fps = rt::toInt(std::floor(animationNameFramerate->get_value() + 0.5));
    const bool loop = animationLoopCheckBox->checked;
    const std::string prefix = animationNameInputText->text;
    rt::Dynamic entry(rt::makeRecord({{"offsets", offsets},
                                      {"indices", rt::Dynamic(indexList)},
                                      {"fps", fps},
                                      {"anim", name},
                                      {"loop", loop},
                                      {"name", prefix}}));
    if (!indices.empty()) char_->animation->addByIndices(name, prefix, indices, "", fps, loop);
    else char_->animation->addByPrefix(name, prefix, fps, loop);
    // An updated animation still has its entry in animOffsets, since the loop above did not touch
    // that map, and it must not be reset to zero.
    if (!char_->animOffsets->exists(name)) char_->addOffset(name, 0, 0);
    anims.push_back(entry);

    // The selected animation was removed and registered again, so it is started anew. If the new
    // prefix matched no frames, the first animation in the list that has some is played instead
    // and becomes the selected one. If none has frames, nothing is started.
    if (remembered == name) {
        if (hasFrames(*char_, name)) {
            char_->playAnim(name, true);
        } else {
            for (size_t i = 0; i < anims.size(); ++i) {
                const std::string anim = anims[i].field("anim").toString();
                if (!hasFrames(*char_, anim)) continue;
                char_->playAnim(anim, true);
                curAnim = int32_t(i);
                break;
            }
        }
    }
    // The rows follow the order of animationsArray, so the lists are rebuilt after the array has
    // its final order. This also registers the new animation on the ghost.
    reloadAnimationDropDown();
    genBoyOffsets();
    RT_TRACE("Added/Updated animation: " + name);
}

// Removes the first entry whose name equals the text field, not the row selected in the list.
// Controller, offset map and array are changed together so that no trace of the name stays in one
// of them. A name that is not found changes nothing.
void CharacterEditorState::onRemoveAnimation() {
    if (!char_->animationsArray.isArray()) return;
    auto& anims = *char_->animationsArray.asArray();
    const std::string name = animationInputText->text;
    for (size_t i = 0; i < anims.size(); ++i) {
        if (anims[i].field("anim").toString() != name) continue;
        // Read before the removal, while the controller still has the animation.
        const bool wasCurrent = currentAnim(*char_) == name;
        if (char_->animation->getByName(name)) char_->animation->remove(name);
        char_->animOffsets->remove(name);
        anims.erase(anims.begin() + std::ptrdiff_t(i));
        // Falls back to the first remaining animation. After the last one is removed there is
        // nothing to play.
        if (wasCurrent && !anims.empty()) char_->playAnim(anims[0].field("anim").toString(), true);
        reloadAnimationDropDown();
        genBoyOffsets();
        RT_TRACE("Removed animation: " + name);
        // Leaves at once, since the erase has shifted the entries this loop was stepping through.
        return;
    }
}

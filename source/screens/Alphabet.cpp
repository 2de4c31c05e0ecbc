/*
 * Turns a string into glyph sprites and places them in a group. The text is split into characters,
 * isDrawn() picks those that have a glyph, and makeGlyph() chooses the AlphaCharacter maker that
 * knows the atlas prefix and the nudges. addText() lays out everything in one pass, while
 * startTypedText() has timerCheck() handle one character per call, from a timer or in a plain
 * loop. Both share splitWords, lastSprite and consecutiveSpaces as their cursor, which
 * changeText() resets before it starts again. As a menu item, update() also eases the group
 * towards its row.
 */
#include "source/screens/Alphabet.h"

#include "engine/PxG.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/frames/PxAtlasFrames.h"
#include "engine/math/PxMath.h"
#include "engine/math/PxPoint.h"
#include "engine/sound/PxSound.h"
#include "engine/system/frontEnds/SoundFrontEnd.h"
#include "engine/util/PxFactoryArgs.h"
#include "engine/util/PxTimer.h"
#include "runtime/Function.h"
#include "source/input/ClientPrefs.h"
#include "source/content/Paths.h"

#include <algorithm>
#include <cctype>
#include <cmath>

// ---- AlphaCharacter ----------------------------------------------------------------------

std::string AlphaCharacter::alphabet = "abcdefghijklmnopqrstuvwxyz";
// The three strings are membership lists: isDrawn() and makeGlyph() search them, so a character
// found in none gets no sprite. Letters are listed in lower case only, because isDrawn() lowers a
// character before looking it up.
std::string AlphaCharacter::numbers = "1234567890";
std::string AlphaCharacter::symbols = "|~#$%()*+-:;<=>@[]^_.,'!?";

AlphaCharacter::AlphaCharacter(double x, double y, double size) : PxSprite(x, y) {
    // The frames come first because the size is computed from the width they give. The result is
    // cut to whole pixels: a width of 75 at size 0.5 gives 37.
    set_frames(Paths::getSparrowAtlas("alphabet"));
    setGraphicSize(static_cast<int32_t>(std::trunc(width * size)));
    updateHitbox();
    textSize = size;
    set_antialiasing(ClientPrefs::globalAntialiasing);
}

// The hitbox is refreshed last, once the glyph's own animation plays, because standOnBaseline()
// reads the height and the layout code reads the width.
void AlphaCharacter::useGlyph(const std::string& name, const std::string& prefix) {
    animation->addByPrefix(name, prefix, 24);
    animation->play(name);
    updateHitbox();
}

void AlphaCharacter::standOnBaseline() {
    // This replaces the y the glyph was created with. A glyph 70 px high in row 1 gets 110 - 70 +
    // 60 = 100, so its bottom is at 170.
    y = 110 - height;
    y += 60 * row;
}

// The animation is named after the letter as given, but the prefix uses the capital: both "a" and
// "A" play "A bold".
void AlphaCharacter::createBoldLetter(const std::string& letter) {
    std::string upper = letter;
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    useGlyph(letter, upper + " bold");
}

// Bold digits have no space in their prefix, "bold5", unlike the "bold " plus character used for
// most bold symbols.
void AlphaCharacter::createBoldNumber(const std::string& letter) { useGlyph(letter, "bold" + letter); }

// Bold symbols keep the y they were created with, and the nudges are relative to it. Most shifts
// are multiplied by the text size, so at size 0.5 the apostrophe rises 10 px instead of 20.
void AlphaCharacter::createBoldSymbol(const std::string& letter) {
    const double ts = textSize;
    if (letter == "!") {
        useGlyph(letter, "EXCLAMATION POINT bold");
    } else if (letter == "'") {
        useGlyph(letter, "APOSTRAPHIE bold");
        y -= 20 * ts;
    } else if (letter == "(") {
        useGlyph(letter, "bold (");
        x -= 65 * ts;
        y -= 5 * ts;
        offset->set_x(-58 * ts);
    } else if (letter == ")") {
        useGlyph(letter, "bold )");
        x -= 20 / ts;
        y -= 5 * ts;
        offset->set_x(12 * ts);
    } else if (letter == ".") {
        useGlyph(letter, "PERIOD bold");
        y += 45 * ts;
        x += 5 * ts;
        offset->set_x(offset->x + 3 * ts);
    } else if (letter == "?") {
        useGlyph(letter, "QUESTION MARK bold");
    } else {
        useGlyph(letter, "bold " + letter);
        if (letter == "-") y += 20 * ts;
    }
}

void AlphaCharacter::createLetter(const std::string& letter) {
    std::string lower = letter;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    // A letter that equals its lowered form is lower case: "a" gives "a lowercase", "A" gives "A
    // capital".
    useGlyph(letter, letter + " " + (lower == letter ? "lowercase" : "capital"));
    standOnBaseline();
}

void AlphaCharacter::createNumber(const std::string& letter) {
    useGlyph(letter, letter);
    standOnBaseline();
}

void AlphaCharacter::createSymbol(const std::string& letter) {
    std::string prefix = letter;
    double shift = 0;
    if (letter == "!") prefix = "exclamation point";
    else if (letter == "#") prefix = "hashtag";
    else if (letter == "'") prefix = "apostraphie", shift = -20;
    else if (letter == ",") prefix = "comma";
    else if (letter == ".") prefix = "period";
    else if (letter == "?") prefix = "question mark";
    else if (letter == "-") shift = -16;
    useGlyph(letter, prefix);
    standOnBaseline();
    // The shift is added after standOnBaseline(), which assigns y and would wipe out an earlier
    // change.
    y += shift;
}

RT_REGISTER_CLASS(AlphaCharacter)
void AlphaCharacter::describe(rt::ClassBuilder<AlphaCharacter>& c) {
    c.name("AlphaCharacter").parent<PxSprite>();
    c.constructor<double, double, double>({"x", "y", "textSize"}, {0.0, 0.0, 1.0});
    c.field("row", &AlphaCharacter::row);
    c.field("textSize", &AlphaCharacter::textSize);
    c.staticField("alphabet", &AlphaCharacter::alphabet);
    c.staticField("numbers", &AlphaCharacter::numbers);
    c.staticField("symbols", &AlphaCharacter::symbols);
    c.method("createBoldLetter", &AlphaCharacter::createBoldLetter);
    c.method("createBoldNumber", &AlphaCharacter::createBoldNumber);
    c.method("createBoldSymbol", &AlphaCharacter::createBoldSymbol);
    c.method("createLetter", &AlphaCharacter::createLetter);
    c.method("createNumber", &AlphaCharacter::createNumber);
    c.method("createSymbol", &AlphaCharacter::createSymbol);
}

// ---- Alphabet ----------------------------------------------------------------------------

Alphabet::Alphabet(double x, double y, const std::string& newText, bool bold, bool isTyped, double speed, double size)
    : PxSpriteGroup(x, y) {
    // Negative infinity means that no x is forced; update() compares against exactly this value.
    forceX = -std::numeric_limits<double>::infinity();
    textSize = size;
    text = newText;
    _finalText = newText;
    typed = isTyped;
    isBold = bold;
    // Empty text is finished at once, with no timer and no glyphs.
    if (text.empty()) finishedText = true;
    else if (typed) startTypedText(speed);
    else addText();
}

// The timer callbacks capture a raw this, so they test this flag before they touch the text.
Alphabet::~Alphabet() { *alive_ = false; }

// The length comes from the lead byte: 0xC0 and up means 2 bytes, 0xE0 and up 3, 0xF0 and up 4,
// anything else 1. So the bytes 61 C3 A9 become two entries, of one and two bytes.
std::vector<std::string> Alphabet::splitCharacters(const std::string& s) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < s.size();) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        // A sequence cut off at the end of the string is shortened to the bytes that are left.
        n = std::min(n, s.size() - i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

void Alphabet::doSplitWords() { splitWords = splitCharacters(_finalText); }

bool Alphabet::isSpace(const std::string& c) const { return c == " " || (isBold && c == "_"); }

bool Alphabet::isDrawn(const std::string& c) const {
    // Spaces are ruled out before the lists are searched, because "_" is also in symbols and in
    // bold text must stay a gap. Multi-byte characters are never drawn.
    if (c.size() != 1 || isSpace(c)) return false;
    const char ch = static_cast<char>(std::tolower(static_cast<unsigned char>(c[0])));
    return AlphaCharacter::numbers.find(c) != std::string::npos || AlphaCharacter::symbols.find(c) != std::string::npos ||
           AlphaCharacter::alphabet.find(ch) != std::string::npos;
}

// Whatever is neither a digit nor a symbol is taken for a letter, so callers check isDrawn()
// first. In normal style gy has no effect, since the makers call standOnBaseline(), which sets y
// from the row.
AlphaCharacterPtr Alphabet::makeGlyph(const std::string& c, double gx, double gy, int32_t row) const {
    auto letter = std::make_shared<AlphaCharacter>(gx, gy, textSize);
    letter->row = row;
    if (AlphaCharacter::numbers.find(c) != std::string::npos) {
        if (isBold) letter->createBoldNumber(c);
        else letter->createNumber(c);
    } else if (AlphaCharacter::symbols.find(c) != std::string::npos) {
        if (isBold) letter->createBoldSymbol(c);
        else letter->createSymbol(c);
    } else {
        if (isBold) letter->createBoldLetter(c);
        else letter->createLetter(c);
    }
    return letter;
}

void Alphabet::addText() {
    doSplitWords();
    double xNext = 0;
    for (const std::string& c : splitWords) {
        if (isSpace(c)) ++consecutiveSpaces;
        if (!isDrawn(c)) continue;
        // lastSprite->x includes the group's position, so x is subtracted to get back to the
        // group's own frame. At size 1, a glyph at 100 that is 40 wide, followed by two spaces,
        // puts the next one at 140 + 80 = 220.
        if (lastSprite) xNext = lastSprite->x - x + lastSprite->width;
        if (consecutiveSpaces > 0) xNext += textSize * 40 * consecutiveSpaces;
        consecutiveSpaces = 0;
        AlphaCharacterPtr letter = makeGlyph(c, xNext, 0, 0);
        add(letter);
        lettersArray.push_back(letter);
        lastSprite = letter;
    }
}

void Alphabet::playDialogueSound() {
    if (dialogueSound) dialogueSound->stop();
    dialogueSound = PxG::sound ? PxG::sound->play(Paths::sound("dialogue")) : nullptr;
}

void Alphabet::startTypedText(double speed) {
    _finalText = text;
    doSplitWords();
    // Without a positive speed the whole text is typed now. Each call moves loopNum on, so the
    // loop ends, and one sound stands for all the letters.
    if (speed <= 0) {
        while (!finishedText) timerCheck(nullptr);
        playDialogueSound();
        return;
    }
    const std::weak_ptr<bool> alive = alive_;
    typeTimer = std::make_shared<PxTimer>();
    // A first timer waits 0.1 seconds, then puts the repeating one in typeTimer, so killTheTimer()
    // reaches whichever is running.
    typeTimer->start(0.1, rt::func([this, alive, speed](rt::Dynamic) {
        if (alive.expired() || !*alive.lock()) return;
        auto repeating = std::make_shared<PxTimer>();
        // The callback holds its own timer weakly, as a strong pointer would make the timer keep
        // itself alive.
        const std::weak_ptr<PxTimer> weakTimer = repeating;
        typeTimer = repeating;
        repeating->start(speed, rt::func([this, alive, weakTimer](rt::Dynamic) {
            if (alive.expired() || !*alive.lock()) return;
            // The locked copy keeps the timer alive through the call, even when timerCheck()
            // clears typeTimer.
            if (auto timer = weakTimer.lock()) timerCheck(timer);
        }), 0);
    }));
}

// One typing step: an optional line break, then at most one character. timer is null when
// startTypedText() loops without one.
void Alphabet::timerCheck(const std::shared_ptr<PxTimer>& timer) {
    const auto n = static_cast<int32_t>(splitWords.size());
    bool lineBreak = false;
    // A break is written in the text as two characters, a backslash and an "n". The bound of n - 2
    // keeps the look at loopNum + 1 inside splitWords.
    if (loopNum <= n - 2 && splitWords[loopNum] == "\\" && splitWords[loopNum + 1] == "n") {
        loopNum += 2;
        if (timer) timer->loops -= 2;
        lineBreak = true;
    } else if (xPos >= PxG::width * 0.65 && loopNum < n && splitWords[loopNum] == " ") {
        // Past 65% of the screen width, a row ends at the next space, so words are not split: on a
        // 1280 px screen that is from xPos 832 on. The space is skipped without being counted, so
        // it does not indent the new row.
        loopNum += 1;
        if (timer) timer->loops -= 1;
        lineBreak = true;
    }
    if (lineBreak) {
        yMulti += 1;
        curRow += 1;
        xPosResetted = true;
        xPos = 0;
        // Reaching the third row moves the whole text once by LONG_TEXT_ADD, 24 px up by default.
        if (curRow == 2) set_y(y + LONG_TEXT_ADD);
    }
    // Checked again because a line break may have used up the last characters.
    if (loopNum < n) {
        const std::string& c = splitWords[loopNum];
        if (isSpace(c)) ++consecutiveSpaces;
        if (isDrawn(c)) {
            // The first glyph of a row does not advance by the width of the one before it.
            // Otherwise, at size 1, xPos 100 with a 40 px glyph and one space becomes 100 + 40 + 3
            // + 20 = 163.
            if (lastSprite && !xPosResetted) {
                lastSprite->updateHitbox();
                xPos += lastSprite->width + 3;
            } else {
                xPosResetted = false;
            }
            if (consecutiveSpaces > 0) xPos += textSize * 20 * consecutiveSpaces;
            consecutiveSpaces = 0;
            AlphaCharacterPtr letter = makeGlyph(c, xPos, 55 * yMulti, curRow);
            letter->x += 90;
            if (timer) playDialogueSound();
            add(letter);
            lastSprite = letter;
        }
    }
    loopNum += 1;
    if (loopNum >= n) {
        if (timer) {
            // Only this timer's own entry is cleared, so another timer already stored there is
            // kept.
            if (typeTimer == timer) typeTimer = nullptr;
            timer->cancel();
            timer->destroy();
        }
        finishedText = true;
    }
}

void Alphabet::killTheTimer() {
    if (typeTimer) {
        typeTimer->cancel();
        typeTimer->destroy();
    }
    typeTimer = nullptr;
}

void Alphabet::changeText(const std::string& newText, double newTypingSpeed) {
    // The old glyphs go for good, and a typing still under way stops, so one timer types the new text.
    for (const AlphaCharacterPtr& letter : lettersArray) {
        remove(letter);
        letter->destroy();
    }
    killTheTimer();
    lettersArray.clear();
    splitWords.clear();
    finishedText = false;
    lastSprite = nullptr;
    loopNum = 0;
    xPos = 0;
    curRow = 0;
    consecutiveSpaces = 0;
    xPosResetted = false;
    // The group stands at x 0 while the new text is set up, and gets its old x back at the end.
    const double oldX = x;
    set_x(0);
    _finalText = text = newText;
    // -1 means to keep the current speed. For typed text, 0 or another negative value shows
    // everything at once.
    if (newTypingSpeed != -1) typingSpeed = newTypingSpeed;
    if (text.empty()) finishedText = true;
    else if (typed) startTypedText(typingSpeed);
    else addText();
    set_x(oldX);
}

void Alphabet::update(double elapsed) {
    if (isMenuItem) {
        const double scaled = PxMath::remapToRange(targetY, 0, 1, 0, 1.3);
        // k is the share of the remaining way covered this frame: 0.16 at 60 frames a second. The
        // clamp to 1 lets a long frame land on the target instead of overshooting it.
        const double k = std::clamp(elapsed * 9.6, 0.0, 1.0);
        // With the defaults on a 720 px high screen, row 1 aims at 1.3 * 120 + 345.6 = 501.6. Its
        // x target is 20 + 90 = 110, so each further row is indented by 20 px.
        set_y(y + (scaled * yMult + PxG::height * 0.48 + yAdd - y) * k);
        if (forceX == -std::numeric_limits<double>::infinity()) set_x(x + (targetY * 20 + 90 + xAdd - x) * k);
        else set_x(forceX);
    }
    PxSpriteGroup::update(elapsed);
}

void Alphabet::destroy() {
    // The timer goes first, because alive_ stays true until the destructor and a late tick would
    // still type into the destroyed group.
    killTheTimer();
    lastSprite = nullptr;
    lettersArray.clear();
    dialogueSound = nullptr;
    PxSpriteGroup::destroy();
}

RT_REGISTER_CLASS(Alphabet)
void Alphabet::describe(rt::ClassBuilder<Alphabet>& c) {
    c.name("Alphabet").parent<PxSpriteGroup>();
    c.factory({"x", "y", "text", "bold", "typed", "typingSpeed", "textSize"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        // The fallback values match the defaults of the C++ constructor; change both together.
        return std::make_shared<Alphabet>(argOr(args, 0, 0.0), argOr(args, 1, 0.0), argOr<std::string>(args, 2, ""),
                                          argOr(args, 3, false), argOr(args, 4, false), argOr(args, 5, 0.05),
                                          argOr(args, 6, 1.0));
    });
    c.field("delay", &Alphabet::delay);
    c.field("paused", &Alphabet::paused);
    c.field("forceX", &Alphabet::forceX);
    c.field("targetY", &Alphabet::targetY);
    c.field("yMult", &Alphabet::yMult);
    c.field("xAdd", &Alphabet::xAdd);
    c.field("yAdd", &Alphabet::yAdd);
    c.field("isMenuItem", &Alphabet::isMenuItem);
    c.field("textSize", &Alphabet::textSize);
    c.field("text", &Alphabet::text);
    c.field("_finalText", &Alphabet::_finalText);
    c.field("yMulti", &Alphabet::yMulti);
    c.field("lastSprite", &Alphabet::lastSprite);
    c.field("xPosResetted", &Alphabet::xPosResetted);
    c.field("splitWords", &Alphabet::splitWords);
    c.field("isBold", &Alphabet::isBold);
    c.field("lettersArray", &Alphabet::lettersArray);
    c.field("finishedText", &Alphabet::finishedText);
    c.field("typed", &Alphabet::typed);
    c.field("typingSpeed", &Alphabet::typingSpeed);
    c.field("loopNum", &Alphabet::loopNum);
    c.field("xPos", &Alphabet::xPos);
    c.field("curRow", &Alphabet::curRow);
    c.field("dialogueSound", &Alphabet::dialogueSound);
    c.field("consecutiveSpaces", &Alphabet::consecutiveSpaces);
    c.field("typeTimer", &Alphabet::typeTimer);
    c.field("LONG_TEXT_ADD", &Alphabet::LONG_TEXT_ADD);
    c.method("addText", &Alphabet::addText);
    c.method("startTypedText", &Alphabet::startTypedText);
    c.method("timerCheck", &Alphabet::timerCheck);
    c.method("changeText", &Alphabet::changeText, {-1.0});
    c.method("killTheTimer", &Alphabet::killTheTimer);
    c.method("doSplitWords", &Alphabet::doSplitWords);
    c.method("update", &Alphabet::update);
    c.method("destroy", &Alphabet::destroy);
}

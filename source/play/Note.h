#pragma once
// One scrolling arrow of a chart: a head note tapped once, or one piece of a held note's trail.
// It loads its skin, tints itself with its lane's colour and tells every frame whether the player
// may hit it now or has missed it, and when the opponent's note has been reached.

#include "engine/PxSprite.h"
#include "source/play/ColorSwap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class Note;
using NotePtr = std::shared_ptr<Note>;

class Note : public PxSprite {
    RT_CLASS(Note)

public:
    Note(double strumTime, int32_t noteData, NotePtr prevNote = nullptr, bool sustainNote = false,
         bool inEditor = false);
    ~Note() override;

    static int32_t swagWidth;
    static int32_t PURP_NOTE;
    static int32_t BLUE_NOTE;
    static int32_t GREEN_NOTE;
    static int32_t RED_NOTE;
    // The lane colour of animation names ("purple" for lane 0); empty outside 0..3.
    static std::string laneColour(int32_t lane);

    double strumTime = 0;
    bool mustPress = false;
    int32_t noteData = 0;
    bool canBeHit = false;
    bool tooLate = false;
    bool wasGoodHit = false;
    bool ignoreNote = false;
    bool hitByOpponent = false;
    bool noteWasHit = false;
    double sustainLength = 0;
    bool isSustainNote = false;
    std::optional<std::string> noteType;
    std::string eventName;
    int32_t eventLength = 0;
    std::string eventVal1;
    std::string eventVal2;
    ColorSwapPtr colorSwap;
    bool inEditor = false;
    bool gfNote = false;
    double earlyHitMult = 0.5;
    bool noteSplashDisabled = false;
    std::optional<std::string> noteSplashTexture;
    double noteSplashHue = 0;
    double noteSplashSat = 0;
    double noteSplashBrt = 0;
    double offsetX = 0;
    double offsetY = 0;
    double offsetAngle = 0;
    double multAlpha = 1;
    bool copyX = true;
    bool copyY = true;
    bool copyAngle = true;
    bool copyAlpha = true;
    double hitHealth = 0.023;
    double missHealth = 0.0475;
    // What a script may make a hit give or a miss take (either way): the whole health bar, 0 to 2.
    static constexpr double kMaxHealthChange = 2;
    std::optional<std::string> texture;
    bool noAnimation = false;
    bool hitCausesMiss = false;
    double distance = 2000;

    // The predecessor in a sustain chain; the note itself when it was built without one or has
    // been destroyed (a destroyed note lets its predecessor go).
    NotePtr get_prevNote();
    NotePtr set_prevNote(NotePtr value);

    std::optional<std::string> set_noteType(std::optional<std::string> value);
    std::optional<std::string> set_texture(std::optional<std::string> value);
    void reloadNote(const std::optional<std::string>& prefix = std::nullopt,
                    const std::optional<std::string>& texture = std::nullopt,
                    const std::optional<std::string>& suffix = std::nullopt);
    void loadNoteAnims();
    void loadPixelNoteAnims();
    void update(double elapsed) override;
    // Not drawn while the head it lies under (coveredBy, see NoteLanes::coverStacked) still shows
    // all of it.
    void draw() override;
    void destroy() override;
    // The head drawn over this one in play this frame, if any.
    std::weak_ptr<Note> coveredBy;
    // The rectangle the play state clips this piece with: taken from the pool once and put back
    // when the note is destroyed (a clip rectangle belongs to whoever gave it, not to the sprite).
    const PxRectPtr& playClip();

    // Loads the image "pixelUI/" + key as a grid of columns x rows equal cells.
    static void loadPixelGrid(PxSprite& sprite, const std::string& key, int columns, int rows);

protected:
    // A trail piece meets the pieces before and after it exactly, on whole pixels: drawn at the
    // trail's alpha, pieces that overlapped would show a lighter band, and a gap a darker one.
    void fitDrawnQuad(PxCamera& camera, platform::Matrix& matrix, double frameHeight) override;

private:
    void playLaneAnim(const std::string& suffix);
    // Forgets this note as its predecessor's next piece.
    void unlinkFromPrev();

    NotePtr prevNote_;
    // The piece built after this one in its trail; cleared by that piece when it goes, so it
    // never outlives it (that piece holds this one through prevNote_).
    Note* nextPiece_ = nullptr;
    PxRectPtr playClip_;
};

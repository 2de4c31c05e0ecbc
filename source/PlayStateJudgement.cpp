// How far from its time a note was hit: the judgement and its counters, the score, the rating
// picture and combo digits that jump up and fade, and the accuracy with its name and label.
#include "source/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "source/ClientPrefs.h"
#include "source/Conductor.h"
#include "source/Note.h"
#include "source/Paths.h"
#include "source/PlaySongLoop.h"

#include <algorithm>
#include <cmath>

namespace {

// The state's slot just below the receptors, where pop-ups go; the end when they are not there.
int32_t playJudgementReceptorSlot(const PlayState& ps) {
    if (!ps.members || !ps.strumLineNotes) return ps.length;
    const auto& m = *ps.members;
    const auto it = std::find(m.begin(), m.end(), std::static_pointer_cast<PxBasic>(ps.strumLineNotes));
    return it == m.end() ? ps.length : static_cast<int32_t>(it - m.begin());
}

rt::Dynamic playJudgementObject(const std::shared_ptr<rt::Object>& o) { return rt::Dynamic(o); }

// A zoom-back of a HUD text from 1.075 to 1 over 0.2 s; the field clears itself at the end.
void playJudgementBump(PlayState& ps, const std::shared_ptr<PxText>& text, std::shared_ptr<PxTween> PlayState::*field) {
    if (!text) return;
    // Two hits can come within 0.2 s. Without the cancel the older tween would go on pulling the
    // scale, and its onComplete would clear the field that by then holds the newer tween.
    if (ps.*field) (ps.*field)->cancel();
    text->scale->set(1.075, 1.075);
    // Held weakly, so the callback does not keep the play state alive and does nothing if the
    // state has gone before the tween ends.
    const std::weak_ptr<PlayState> self = std::static_pointer_cast<PlayState>(ps.shared_from_this());
    ps.*field = PxTween::tween(playJudgementObject(text->scale), rt::Dynamic(rt::makeRecord({{"x", 1}, {"y", 1}})), 0.2,
                               rt::makeRecord({{"onComplete", rt::Dynamic(rt::func([self, field](const rt::Dynamic&) {
                                                    if (auto s = self.lock()) (*s).*field = nullptr;
                                                }))}}));
}

}  // namespace

// Judges one hit in a fixed order: the timing gives a judgement name, the name picks the counter
// and the accuracy weight, the accuracy is worked out again, and the same name then forms the key
// of the picture. The pop-up sprites are made anew for each hit and fade out through their own
// tweens.
void PlayState::popUpScore(const NotePtr& note) {
    if (!note) return;
    // The offset is added before the absolute value, so a positive one favours late hits. For a
    // note at 1000 and an offset of 10, a hit at 1030 counts as 20 away, while one at 970 counts
    // as 40.
    const double diff = std::abs(note->strumTime - Conductor::songPosition + ClientPrefs::ratingOffset);
    if (vocals) vocals->set_volume(1);
    const double anchor = 0.35 * PxG::width;
    // Only three names are tested below; any other answer falls to the last branch, which counts
    // the hit but adds nothing to totalNotesHit.
    const std::string daRating = Conductor::judgeNote(rt::Dynamic(), diff);
    if (daRating == "sick") {
        ++sicks;
        totalNotesHit += 1;
    } else if (daRating == "good") {
        ++goods;
        totalNotesHit += 0.75;
    } else if (daRating == "bad") {
        ++bads;
        totalNotesHit += 0.5;
    } else {
        ++shits;
    }
    if (daRating == "sick" && !note->noteSplashDisabled) spawnNoteSplashOnNote(note);

    // Practice and cpuControlled play still get the judgement counters above and the pop-ups
    // below, but no score, hits or new accuracy.
    if (!practiceMode && !cpuControlled) {
        songScore += 350;
        songHits += 1;
        totalPlayed += 1;
        // Must follow the increments above, as the accuracy divides totalNotesHit by totalPlayed
        // and the score is handed to the scripts from there.
        RecalculateRating();
        if (ClientPrefs::scoreZoom) {
            playJudgementBump(*this, scoreTxt, &PlayState::scoreTxtTween);
            playJudgementBump(*this, infoTxt, &PlayState::infoTxtTween);
        }
    }

    const bool pixel = isPixelStage;
    const std::string prefix = pixel ? "pixelUI/" : "";
    const std::string suffix = pixel ? "-pixel" : "";
    // Entries 0 and 1 shift the rating and combo pictures, 2 and 3 the digits. The vertical ones
    // are subtracted further down, so a positive value moves a picture up.
    const double offset0 = playloop::numberAt(rt::Dynamic(ClientPrefs::comboOffset), 0);
    const double offset1 = playloop::numberAt(rt::Dynamic(ClientPrefs::comboOffset), 1);
    const double offset2 = playloop::numberAt(rt::Dynamic(ClientPrefs::comboOffset), 2);
    const double offset3 = playloop::numberAt(rt::Dynamic(ClientPrefs::comboOffset), 3);
    // Looked up once, before the first insert, so the rating and its digits go in at the same
    // index.
    const int32_t slot = playJudgementReceptorSlot(*this);

    auto rating = std::make_shared<PxSprite>();
    // Comes before the positions are set because popUpSprite centres the sprite. The x is then
    // replaced outright, while the y is moved from the centred value.
    popUpSprite(rating, prefix + daRating + suffix);
    rating->set_x(anchor - 40);
    rating->set_y(rating->y - 60);
    rating->acceleration->y = 550;
    // The upward push works against the downward acceleration of 550: with a push of 165 the
    // picture rises for 165 / 550 = 0.3 s and then falls.
    rating->velocity->y -= PxG::random->int_(140, 175);
    rating->velocity->x -= PxG::random->int_(0, 10);
    rating->set_x(rating->x + offset0);
    rating->set_y(rating->y - offset1);
    insert(slot, rating);

    // Never shown: it carries the fade that cleans up the rating picture.
    auto comboSpr = std::make_shared<PxSprite>();
    popUpSprite(comboSpr, prefix + "combo" + suffix);
    comboSpr->set_x(anchor);
    comboSpr->acceleration->y = 600;
    comboSpr->velocity->y -= 150;
    comboSpr->velocity->x += PxG::random->int_(1, 10);
    comboSpr->set_x(comboSpr->x + offset0);
    comboSpr->set_y(comboSpr->y - offset1);

    // Scales a sprite from its present width, so it must run after the picture is loaded: a width
    // of 400 at 0.7 becomes 280. Pixel pictures use daPixelZoom instead, 6 * 0.85 = 5.1 at its
    // starting value, and their antialiasing setting is left alone.
    const auto sized = [&](PxSprite& s, double factor) {
        s.setGraphicSize(playloop::saturatingInt(s.width * factor));
        if (!pixel) s.set_antialiasing(ClientPrefs::globalAntialiasing);
        s.updateHitbox();
    };
    sized(*rating, pixel ? daPixelZoom * 0.85 : 0.7);
    sized(*comboSpr, pixel ? daPixelZoom * 0.85 : 0.7);

    int32_t digits[4];
    int32_t count = 0;
    // At least three digits are shown, and a fourth from 1000 on: 57 gives 0, 5, 7 and 1234 gives
    // 1, 2, 3, 4. From 10000 the higher places are cut off, so 12345 shows 2345.
    if (combo >= 1000) digits[count++] = (combo / 1000) % 10;
    digits[count++] = (combo / 100) % 10;
    digits[count++] = (combo / 10) % 10;
    digits[count++] = combo % 10;
    for (int32_t i = 0; i < count; ++i) {
        auto num = std::make_shared<PxSprite>();
        // The remainder of a negative combo is negative or zero, so the sign is dropped to get a
        // picture key from num0 to num9.
        popUpSprite(num, prefix + "num" + std::to_string(std::abs(digits[i])) + suffix);
        // Digits stand 43 apart. With a screen width of 1280 the anchor is 448, which puts the
        // first three at 358, 401 and 444 before the offset is added.
        num->set_x(anchor + 43 * i - 90);
        num->set_y(num->y + 80);
        num->set_x(num->x + offset2);
        num->set_y(num->y - offset3);
        sized(*num, pixel ? daPixelZoom : 0.5);
        num->acceleration->y = PxG::random->int_(200, 300);
        num->velocity->y -= PxG::random->int_(140, 160);
        num->velocity->x = PxG::random->float_(-5, 5);
        // A combo of 0 shows its zeros and 10 or more shows its digits. For 1 to 9 the sprites are
        // still built and faded, but not put into the state.
        if (combo >= 10 || combo == 0) insert(slot, num);
        const std::weak_ptr<PxSprite> weak = num;
        // The digits wait twice as long as the rating before fading: a crochet of 500 gives a
        // start delay of 1.0 here and 0.5 below. The callback holds the digit weakly and skips one
        // that is already gone.
        PxTween::tween(playJudgementObject(num), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 0.2,
                       rt::makeRecord({{"startDelay", Conductor::crochet * 0.002},
                                       {"onComplete", rt::Dynamic(rt::func([weak](const rt::Dynamic&) {
                                            if (auto s = weak.lock()) s->destroy();
                                        }))}}));
    }
    PxTween::tween(playJudgementObject(rating), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 0.2,
                   rt::makeRecord({{"startDelay", Conductor::crochet * 0.001}}));
    const std::weak_ptr<PxSprite> weakRating = rating, weakCombo = comboSpr;
    // This tween has the same delay and length as the rating's own fade, so the rating is
    // destroyed when its alpha has run down, not in the middle of it.
    PxTween::tween(playJudgementObject(comboSpr), rt::Dynamic(rt::makeRecord({{"alpha", 0.0}})), 0.2,
                   rt::makeRecord({{"startDelay", Conductor::crochet * 0.001},
                                   {"onComplete", rt::Dynamic(rt::func([weakRating, weakCombo](const rt::Dynamic&) {
                                        if (auto s = weakCombo.lock()) s->destroy();
                                        if (auto s = weakRating.lock()) s->destroy();
                                    }))}}));
}

// Loads the picture first, since centring depends on its size. Without a camHUD the sprite keeps
// the cameras it already has, and with hideHud set it is made but stays invisible.
void PlayState::popUpSprite(const std::shared_ptr<PxSprite>& sprite, const std::string& key) {
    sprite->loadGraphic(Paths::image(key));
    if (camHUD) sprite->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camHUD}));
    sprite->screenCenter();
    sprite->visible = !ClientPrefs::hideHud;
}

// Hands the counters to the scripts before the hook runs, so a handler sees the current values. If
// the hook stops the round, percent, name and label keep what they held, and these are still sent
// out at the end.
void PlayState::RecalculateRating() {
    setGlobal("score", songScore);
    setGlobal("misses", songMisses);
    setGlobal("hits", songHits);
    if (!hookStops(callHook("onRecalculateRating"))) {
        if (totalPlayed < 1) {
            ratingName = "?";
        } else {
            // One "sick" and one "good" over two played notes give 1.75 / 2 = 0.875. The clamp
            // keeps the result from 0 to 1.
            ratingPercent = std::clamp(totalNotesHit / totalPlayed, 0.0, 1.0);
            // Rows come by position from a table scripts may replace: a row that is not
            // [name, bound] is passed over.
            const rt::ArrayData* rows = ratingStuff ? ratingStuff.get() : nullptr;
            const auto rowName = [](const rt::Dynamic& row) -> std::optional<std::string> {
                const rt::Dynamic name = row.at(0);
                if (!row.isArray() || name.isNull()) return std::nullopt;
                return name.toString();
            };
            if (rows && !rows->empty()) {
                // The last row is kept for a full 1; its bound is not read.
                if (ratingPercent >= 1) {
                    if (auto name = rowName(rows->back())) ratingName = *name;
                } else {
                    // Takes the first row whose bound lies above the accuracy, so the rows must be
                    // in ascending order: with bounds 0.5 and 0.8, an accuracy of 0.6 passes the
                    // first and takes the second. If no row fits, the earlier name stays.
                    for (std::size_t i = 0; i + 1 < rows->size(); ++i) {
                        const rt::Dynamic bound = (*rows)[i].at(1);
                        if (!bound.isNumber() || !(bound.asFloat() > ratingPercent)) continue;
                        if (auto name = rowName((*rows)[i])) {
                            ratingName = *name;
                            break;
                        }
                    }
                }
            }
        }
        ratingFC = std::string();
        // Later tests overwrite earlier ones, so their order is the ranking: 50 sicks and 3 goods
        // end as "GFC", a single bad turns that into "FC", and 2 misses make it "SDCB" whatever
        // the hits were.
        if (sicks > 0) ratingFC = "SFC";
        if (goods > 0) ratingFC = "GFC";
        if (bads > 0 || shits > 0) ratingFC = "FC";
        if (songMisses > 0 && songMisses < 10)
            ratingFC = "SDCB";
        else if (songMisses >= 10)
            ratingFC = "Clear";
    }
    setGlobal("rating", ratingPercent);
    setGlobal("ratingName", ratingName);
    setGlobal("ratingFC", playloop::textOrNull(ratingFC));
}

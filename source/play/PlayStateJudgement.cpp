// How far from its time a note was hit: the judgement and its counters, the score, the rating
// picture and combo digits that jump up and fade, and the accuracy with its name and label.
#include "source/play/PlayState.h"

#include "engine/PxCamera.h"
#include "engine/PxG.h"
#include "engine/PxSprite.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "engine/math/PxPoint.h"
#include "engine/math/PxRandom.h"
#include "engine/sound/PxSound.h"
#include "engine/text/PxText.h"
#include "engine/tweens/PxTween.h"
#include "engine/tweens/misc/VarTween.h"
#include "runtime/Num.h"
#include "source/input/ClientPrefs.h"
#include "source/play/Conductor.h"
#include "source/play/Note.h"
#include "source/play/NoteLanes.h"
#include "source/content/Paths.h"
#include "source/play/PlaySongLoop.h"
#include "source/play/StrumNote.h"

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

}  // namespace

std::string PlayState::ratingAt(const Note& note, double time) {
    return Conductor::judgeNote(rt::Dynamic(), std::abs(note.strumTime - time + ClientPrefs::ratingOffset));
}

void PlayState::popUpScore(const NotePtr& note) { popUpScoreAt(note, Conductor::songPosition); }

void PlayState::popUpScoreAt(const NotePtr& note, double time) {
    if (!note) return;
    if (vocals) vocals->set_volume(1);
    const double anchor = 0.35 * PxG::width;
    const std::string daRating = ratingAt(*note, time);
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

    if (!practiceMode && !cpuControlled) {
        songScore = rt::addInt(songScore, 350);
        songHits = rt::addInt(songHits, 1);
        totalPlayed = rt::addInt(totalPlayed, 1);
        RecalculateRating();
        if (ClientPrefs::scoreZoom) bumpScoreTexts();
    }

    const bool pixel = isPixelStage;
    const rt::Dynamic offsets(ClientPrefs::comboOffset);
    const double offset0 = playloop::numberAt(offsets, 0), offset1 = playloop::numberAt(offsets, 1);
    const double offset2 = playloop::numberAt(offsets, 2), offset3 = playloop::numberAt(offsets, 3);
    const int32_t judged = daRating == "sick" ? 0 : daRating == "good" ? 1 : daRating == "bad" ? 2 : 3;

    PxSprite& rating = *popUps_[takePopUp(popUpKey(pixel, judged), Conductor::crochet * 0.001)].sprite;
    rating.set_x(anchor - 40 + offset0);
    rating.set_y(rating.y - 60 - offset1);
    rating.acceleration->y = 550;
    rating.velocity->y -= PxG::random->int_(140, 175);
    rating.velocity->x -= PxG::random->int_(0, 10);

    // Digits, most significant first: at least three, four from 1000 on; shown only from 10 on
    // (and at 0), so below that none is taken at all.
    if (combo < 10 && combo != 0) return;
    int32_t digits[4];
    const int32_t count = NoteLanes::comboDigits(combo, digits);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t key = popUpKey(pixel, 4 + std::abs(digits[i]));
        PxSprite& num = *popUps_[takePopUp(key, Conductor::crochet * 0.002)].sprite;
        num.set_x(anchor + 43 * i - 90 + offset2);
        num.set_y(num.y + 80 - offset3);
        num.acceleration->y = PxG::random->int_(200, 300);
        num.velocity->y -= PxG::random->int_(140, 160);
        num.velocity->x = PxG::random->float_(-5, 5);
    }
}

int32_t PlayState::popUpKey(bool pixel, int32_t picture) { return (pixel ? kPopUpPictures : 0) + picture; }

std::size_t PlayState::takePopUp(int32_t key, double delay) {
    // A faded pop-up comes back: of the same picture when one is free, else turned to this
    // picture. Once the pool holds what is on screen at one time, hits load and allocate nothing;
    // once it holds kMaxPopUps, a hit starts one in the air again.
    std::optional<std::size_t> taken = takeFreePopUp(key);
    if (!taken && popUps_.size() >= kMaxPopUps) {
        taken = restartedPopUp_++ % popUps_.size();
        PopUp& p = popUps_[*taken];
        if (p.key != key && !showPopUpPicture(*p.sprite, key)) loadPopUpPicture(*p.sprite, key);
        p.key = key;
    }
    if (!taken) {
        auto sprite = std::make_shared<PxSprite>();
        loadPopUpPicture(*sprite, key);
        if (camHUD) sprite->set_cameras(std::make_shared<std::vector<PxCameraPtr>>(std::vector<PxCameraPtr>{camHUD}));
        insert(playJudgementReceptorSlot(*this), sprite);
        taken = popUps_.size();
        popUps_.push_back({sprite, key, 0, 0, false});
        // Any picture of its kind may come to hold every pop-up as free: room made now, while a
        // new one allocates anyway, so putting them away never does.
        const std::size_t first = key >= kPopUpPictures ? kPopUpPictures : 0;
        for (std::size_t k = first; k < first + kPopUpPictures; ++k)
            if (freePopUps_[k].capacity() < popUps_.size()) freePopUps_[k].reserve(std::max<std::size_t>(16, 2 * popUps_.size()));
    }
    PopUp& p = popUps_[*taken];
    p.age = 0;
    p.delay = delay;
    PxSprite& s = *p.sprite;
    s.revive();
    s.set_alpha(1);
    s.velocity->set(0, 0);
    s.acceleration->set(0, 0);
    s.screenCenter();
    s.visible = !ClientPrefs::hideHud;
    return *taken;
}

std::optional<std::size_t> PlayState::takeFreePopUp(int32_t key) {
    // The free pop-ups of a picture, the last first; one a script brought back, or whose graphic
    // is gone, is not free after all and leaves the list.
    const auto freeOf = [this](int32_t of) -> std::optional<std::size_t> {
        auto& list = freePopUps_[static_cast<std::size_t>(of)];
        while (!list.empty()) {
            PopUp& p = popUps_[list.back()];
            if (p.key == of && !p.sprite->exists && p.sprite->graphic) return list.back();
            p.free = false;
            list.pop_back();
        }
        return std::nullopt;
    };
    const auto take = [this](int32_t of) {
        const std::size_t at = freePopUps_[static_cast<std::size_t>(of)].back();
        freePopUps_[static_cast<std::size_t>(of)].pop_back();
        popUps_[at].free = false;
        return at;
    };
    if (freeOf(key)) return take(key);
    // Another picture's, turned to this one, when that picture still shows elsewhere: the last
    // sprite of a picture would let its graphic go, and the next hit would load it again.
    const int32_t first = key >= kPopUpPictures ? kPopUpPictures : 0;
    for (int32_t other = first; other < first + kPopUpPictures; ++other) {
        if (other == key) continue;
        const std::optional<std::size_t> at = freeOf(other);
        if (!at || popUps_[*at].sprite->graphic->get_useCount() < 2) continue;
        if (!showPopUpPicture(*popUps_[*at].sprite, key)) return std::nullopt;
        popUps_[*at].key = key;
        return take(other);
    }
    return std::nullopt;
}

void PlayState::loadPopUpPicture(PxSprite& sprite, int32_t key) {
    static const char* const pictures[kPopUpPictures] = {"sick", "good", "bad", "shit", "num0", "num1", "num2",
                                                         "num3", "num4", "num5", "num6", "num7", "num8", "num9"};
    const bool pixel = key >= kPopUpPictures;
    sprite.loadGraphic(Paths::image(std::string(pixel ? "pixelUI/" : "") + pictures[key % kPopUpPictures] + (pixel ? "-pixel" : "")));
    popUpPictures_[static_cast<std::size_t>(key)] = sprite.frames;
    sizePopUp(sprite, key);
    if (!pixel) sprite.set_antialiasing(ClientPrefs::globalAntialiasing);
}

bool PlayState::showPopUpPicture(PxSprite& sprite, int32_t key) {
    const auto& frames = popUpPictures_[static_cast<std::size_t>(key)];
    // A graphic the cache has destroyed since (it drops its key) is loaded again with a new sprite.
    const auto graphic = frames ? frames->get_parent() : nullptr;
    if (!graphic || !graphic->key) return false;
    sprite.set_frames(frames);
    sizePopUp(sprite, key);
    return true;
}

void PlayState::sizePopUp(PxSprite& sprite, int32_t key) {
    const bool pixel = key >= kPopUpPictures;
    const double factor = key % kPopUpPictures < 4 ? (pixel ? daPixelZoom * 0.85 : 0.7) : (pixel ? daPixelZoom : 0.5);
    sprite.setGraphicSize(saturatingInt(sprite.width * factor));
    sprite.updateHitbox();
}

void PlayState::bumpScoreTexts() {
    // Eased back by the frame (updatePopUps): a tween made on every hit would allocate per hit.
    for (const auto& field : {&PlayState::scoreTxtTween, &PlayState::infoTxtTween})
        if (this->*field) {
            (this->*field)->cancel();
            this->*field = nullptr;
        }
    for (const auto& text : {scoreTxt, infoTxt})
        if (text) text->scale->set(1.075, 1.075);
    scoreBumpAge_ = 0;
}

void PlayState::updatePopUps(double elapsed) {
    if (scoreBumpAge_ >= 0) {
        scoreBumpAge_ += elapsed;
        const double k = std::min(scoreBumpAge_ / 0.2, 1.0);
        const double scale = 1.075 + (1 - 1.075) * k;
        for (const auto& text : {scoreTxt, infoTxt})
            if (text) text->scale->set(scale, scale);
        if (k >= 1) scoreBumpAge_ = -1;
    }
    // Each stays for its delay, fades out over 0.2 s, and is put away for the next hit.
    for (std::size_t i = 0; i < popUps_.size(); ++i) {
        PopUp& p = popUps_[i];
        if (p.sprite->exists) {
            p.age += elapsed;
            if (p.age > p.delay && p.age < p.delay + 0.2) p.sprite->set_alpha(1 - (p.age - p.delay) / 0.2);
            if (p.age < p.delay + 0.2) continue;
            p.sprite->kill();
        }
        if (p.free) continue;
        p.free = true;
        freePopUps_[static_cast<std::size_t>(p.key)].push_back(i);
    }
}

void PlayState::RecalculateRating() {
    // The globals only while a script runs: the texts would be made for nobody on every miss.
    const bool scripts = !luaArray.empty();
    if (scripts) {
        setGlobal("score", songScore);
        setGlobal("misses", songMisses);
        setGlobal("hits", songHits);
    }
    if (!isLuaStop(callHook("onRecalculateRating"))) {
        if (totalPlayed < 1) {
            ratingName = "?";
        } else {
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
                if (ratingPercent >= 1) {
                    if (auto name = rowName(rows->back())) ratingName = *name;
                } else {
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
        if (sicks > 0) ratingFC = "SFC";
        if (goods > 0) ratingFC = "GFC";
        if (bads > 0 || shits > 0) ratingFC = "FC";
        if (songMisses > 0 && songMisses < 10)
            ratingFC = "SDCB";
        else if (songMisses >= 10)
            ratingFC = "Clear";
    }
    if (!scripts) return;
    setGlobal("rating", ratingPercent);
    setGlobal("ratingName", ratingName);
    setGlobal("ratingFC", playloop::textOrNull(ratingFC));
}

#pragma once
// A sprite that holds other sprites and behaves like one towards its owner: moving, turning,
// fading, tinting, flipping, hiding or re-camera-ing it does the same to every member, and
// members added are placed relative to it. It has no picture of its own. The typed face for
// one member type is PxTypedSpriteGroup<T> (PxTypedSpriteGroup.h).

#include "engine/PxSprite.h"
#include "engine/group/PxTypedGroup.h"
#include "runtime/Function.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class PxSpriteGroup;
using PxSpriteGroupPtr = std::shared_ptr<PxSpriteGroup>;

class PxSpriteGroup : public PxSprite {
    RT_CLASS(PxSpriteGroup)

public:
    using Inner = PxTypedGroup<PxSprite>;
    using Members = PxTypedGroupBase::Members;
    using MembersPtr = PxTypedGroupBase::MembersPtr;

    explicit PxSpriteGroup(double x = 0, double y = 0, int32_t maxSize = 0);

    // ---- members ----
    virtual PxSpritePtr add(const PxSpritePtr& sprite);
    virtual PxSpritePtr remove(const PxSpritePtr& sprite, bool splice = false);
    PxSpritePtr insert(int32_t position, const PxSpritePtr& sprite);
    void preAdd(const PxSpritePtr& sprite);
    PxSpritePtr replace(const PxSpritePtr& oldSprite, const PxSpritePtr& newSprite);
    PxSpritePtr recycle(const Inner::TypedFactory& objectFactory = {}, bool force = false, bool revive = true,
                        const rt::ClassInfo* objectClass = nullptr);
    void sort(const PxTypedGroupBase::Comparator& function, int32_t order = PxTypedGroupBase::ASCENDING);
    void clear();
    PxSpritePtr getFirstAlive() const;
    PxSpritePtr getFirstDead() const;
    PxSpritePtr getFirstExisting() const;
    int32_t getFirstNull() const;
    PxSpritePtr getFirstAvailable(const rt::ClassInfo* objectClass = nullptr, bool force = false) const;
    PxSpritePtr getRandom(int32_t startIndex = 0, int32_t length = 0) const;
    int32_t countDead() const;
    int32_t countLiving() const;
    std::shared_ptr<PxTypedGroupIterator> iterator(PxTypedGroupBase::Filter filter = {}) const;

    const MembersPtr& get_members() const { return _sprites; }
    // A copy of the slots, for by-name readers.
    std::vector<PxBasicPtr> membersValue() const { return _sprites ? *_sprites : std::vector<PxBasicPtr>(); }
    int32_t get_length() const { return group ? group->length : 0; }
    int32_t get_maxSize() const { return group ? group->maxSize : 0; }
    int32_t set_maxSize(int32_t size);

    // ---- relays ----
    // Runs function(member, value) on every non-null member, including dead and hidden ones.
    template <class F, class V>
    void transformChildren(F&& function, const V& value) {
        if (_skipTransformChildren || !group) return;
        for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
            PxSprite* member = spriteAt(i);
            if (member) function(*member, value);
        }
    }
    // Each function with the value of the same index, on every existing member.
    template <class F>
    void multiTransformChildren(const std::vector<F>& functions, const std::vector<double>& values) {
        if (_skipTransformChildren || !group || values.size() < functions.size()) return;
        for (size_t i = 0; _sprites && i < _sprites->size(); ++i) {
            PxSprite* member = spriteAt(i);
            if (!member || !member->exists) continue;
            for (size_t k = 0; k < functions.size(); ++k) functions[k](*member, values[k]);
        }
    }

    static void xTransform(PxSprite& sprite, double dx) { sprite.set_x(sprite.x + dx); }
    static void yTransform(PxSprite& sprite, double dy) { sprite.set_y(sprite.y + dy); }
    static void angleTransform(PxSprite& sprite, double da) { sprite.set_angle(sprite.angle + da); }
    static void alphaTransform(PxSprite& sprite, double factor);
    static void directAlphaTransform(PxSprite& sprite, double alpha) { sprite.set_alpha(alpha); }
    static void facingTransform(PxSprite& sprite, int32_t facing) { sprite.set_facing(facing); }
    static void flipXTransform(PxSprite& sprite, bool flip) { sprite.set_flipX(flip); }
    static void flipYTransform(PxSprite& sprite, bool flip) { sprite.set_flipY(flip); }
    static void movesTransform(PxSprite& sprite, bool moves) { sprite.set_moves(moves); }
    static void pixelPerfectTransform(PxSprite& sprite, std::optional<bool> v) { sprite.set_pixelPerfectRender(v); }
    static void gColorTransform(PxSprite& sprite, int32_t color) { sprite.set_color(color); }
    static void blendTransform(PxSprite& sprite, const Blend& blend) { sprite.set_blend(blend); }
    static void immovableTransform(PxSprite& sprite, bool immovable) { sprite.set_immovable(immovable); }
    static void visibleTransform(PxSprite& sprite, bool visible) { sprite.set_visible(visible); }
    static void activeTransform(PxSprite& sprite, bool active) { sprite.set_active(active); }
    static void solidTransform(PxSprite& sprite, bool solid) { sprite.set_solid(solid); }
    static void aliveTransform(PxSprite& sprite, bool alive) { sprite.set_alive(alive); }
    static void existsTransform(PxSprite& sprite, bool exists) { sprite.set_exists(exists); }
    static void cameraTransform(PxSprite& sprite, const PxCameraPtr& camera) { sprite.set_camera(camera); }
    static void camerasTransform(PxSprite& sprite, const PxCameraList& cameras) { sprite.set_cameras(cameras); }
    static void offsetTransform(PxSprite& sprite, const PxPointPtr& point) { copyPoint(sprite.offset, point); }
    static void originTransform(PxSprite& sprite, const PxPointPtr& point) { copyPoint(sprite.origin, point); }
    static void scaleTransform(PxSprite& sprite, const PxPointPtr& point) { copyPoint(sprite.scale, point); }
    static void scrollFactorTransform(PxSprite& sprite, const PxPointPtr& point) {
        copyPoint(sprite.scrollFactor, point);
    }
    // The group's clip rectangle in the member's own frame.
    void clipRectTransform(PxSprite& sprite, const PxRectPtr& rect) const;

    // ---- life cycle ----
    void initVars() override;
    void destroy() override;
    void kill() override;
    void revive() override;
    void update(double elapsed) override;
    void draw() override;
    PxSpritePtr clone() override;
    void reset(double x, double y) override;
    void setPosition(double x = 0, double y = 0) override;

    // ---- queries over the members ----
    bool isOnScreen(const PxCameraPtr& camera = nullptr) override;
    bool overlapsPoint(const PxPointPtr& point, bool inScreenSpace = false,
                       const PxCameraPtr& camera = nullptr) override;
    bool pixelsOverlapPoint(const PxPointPtr& point, int32_t mask = 0xFF, PxCameraPtr camera = nullptr) override;
    std::optional<std::vector<PxPointPtr>> replaceColor(int32_t color, int32_t newColor,
                                                        bool fetchPositions = false) override;

    // ---- accessors that relay ----
    double set_x(double value) override;
    double set_y(double value) override;
    double set_angle(double value) override;
    double set_alpha(double value) override;
    int32_t set_facing(int32_t direction) override;
    bool set_flipX(bool value) override;
    bool set_flipY(bool value) override;
    bool set_moves(bool value) override;
    bool set_immovable(bool value) override;
    bool set_solid(bool value) override;
    bool set_pixelPerfectRender(std::optional<bool> value) override;
    int32_t set_color(int32_t value) override;
    Blend set_blend(Blend value) override;
    PxRectPtr set_clipRect(PxRectPtr rect) override;
    bool set_visible(bool value) override;
    bool set_active(bool value) override;
    bool set_alive(bool value) override;
    bool set_exists(bool value) override;
    PxCameraPtr set_camera(PxCameraPtr value) override;
    PxCameraList set_cameras(PxCameraList value) override;

    // The members' bounding size; writes are ignored.
    double get_width() const override;
    double get_height() const override;
    double set_width(double value) override { return value; }
    double set_height(double value) override { return value; }

    // ---- sprite operations a group has no use for ----
    PxSprite& loadGraphicFromSprite(const PxSpritePtr&) override { return *this; }
    PxSprite& loadGraphic(const PxGraphicAsset&, bool = false, int32_t = 0, int32_t = 0, bool = false,
                          Key = {}) override {
        return *this;
    }
    PxSprite& loadRotatedGraphic(const PxGraphicAsset&, int32_t = 16, int32_t = -1, bool = false, bool = false,
                                 Key = {}) override {
        return *this;
    }
    PxSprite& makeGraphic(int32_t, int32_t, int32_t = static_cast<int32_t>(0xFFFFFFFFu), bool = false,
                          Key = {}) override {
        return *this;
    }
    void resetHelpers() override {}
    void stamp(const PxSpritePtr&, int32_t = 0, int32_t = 0) override {}
    void updateColorTransform() override {}
    void calcFrame(bool = false) override {}
    BitmapDataPtr get_pixels() const override { return nullptr; }
    BitmapDataPtr set_pixels(BitmapDataPtr pixels) override { return pixels; }
    FramePtr set_frame(FramePtr value) override { return value; }
    FramesPtr set_frames(FramesPtr frames) override { return frames; }

    void offsetCallback(PxPoint& point);
    void originCallback(PxPoint& point);
    void scaleCallback(PxPoint& point);
    void scrollFactorCallback(PxPoint& point);

    std::shared_ptr<Inner> group;
    bool directAlpha = false;
    bool _skipTransformChildren = false;
    // The very slot array of the inner group.
    MembersPtr _sprites;

protected:
    // A fresh group of the same kind, for clone().
    virtual PxSpriteGroupPtr makeEmpty(double x, double y, int32_t maxSize) const;

    // A group's size is its members' box (get_width, get_height): the plain fields are not it, so
    // reading them from outside through a group does not compile. A group that keeps a size of its
    // own (the UI groups) stores it here.
    using PxSprite::width;
    using PxSprite::height;

private:
    PxSprite* spriteAt(size_t index) const;
    static void copyPoint(const PxPointPtr& target, const PxPointPtr& source);
    static void copyPointValues(const PxPointPtr& target, const PxPoint& source);
    // Runs f with relays switched off, for the group's own setters.
    template <class F>
    void withoutRelay(F&& f) {
        _skipTransformChildren = true;
        f();
        _skipTransformChildren = false;
    }
};

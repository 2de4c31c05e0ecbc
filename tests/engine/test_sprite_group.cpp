// Sprite groups: members placed relative to the group, and the group's position, alpha, colour,
// flags and points reaching every member.
#include "engine/PxSprite.h"
#include "engine/group/PxSpriteGroup.h"
#include "engine/group/PxTypedSpriteGroup.h"
#include "runtime/Dynamic.h"
#include "runtime/Reflect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// The size is written through PxObject's own setters. Naming the class switches off virtual
// dispatch, so an override in PxSprite does not run. These sprites have no graphic, and their size
// is just the numbers given.
PxSpritePtr spriteAt(double x, double y, double w = 0, double h = 0) {
    auto s = std::make_shared<PxSprite>(x, y);
    s->PxObject::set_width(w);
    s->PxObject::set_height(h);
    return s;
}

TEST(SpriteGroup, MembersArePlacedRelativeToTheGroup) {
    auto group = std::make_shared<PxSpriteGroup>(100, 50);
    auto sprite = spriteAt(10, 20);
    // Adding shifts the member by the group's position: 10 + 100 and 20 + 50.
    group->add(sprite);
    EXPECT_DOUBLE_EQ(sprite->x, 110);
    EXPECT_DOUBLE_EQ(sprite->y, 70);

    // Members move by the change, 130 - 100 = 30, and do not take the group's x.
    group->set_x(130);
    EXPECT_DOUBLE_EQ(sprite->x, 140);
    EXPECT_DOUBLE_EQ(sprite->y, 70);

    // Removal takes the group's current position off again: 140 - 130 = 10 and 70 - 50 = 20.
    group->remove(sprite);
    EXPECT_DOUBLE_EQ(sprite->x, 10);
    EXPECT_DOUBLE_EQ(sprite->y, 20);
    EXPECT_EQ(sprite->_cameras, nullptr);
    EXPECT_EQ(group->get_length(), 1) << "removal without splice leaves the slot";

    // The same sprite added twice moves twice but takes one slot.
    auto twice = spriteAt(0, 0);
    group->add(twice);
    group->add(twice);
    // Each add shifts by the group's x of 130, hence 260.
    EXPECT_DOUBLE_EQ(twice->x, 260);
    EXPECT_EQ(group->countLiving(), 1);
}

TEST(SpriteGroup, AlphaScalesOrCopiesToMembers) {
    struct Case {
        const char* label;
        bool directAlpha;
        double memberAlpha;
        // Later values are written in turn once the member is in.
        std::vector<double> groupAlphas;  // first is the value before the member is added
        double expected;
    };
    // A change is relayed as the ratio of new to old. In the second row the member is first faded
    // to 0.5 * 0.5 = 0.25, then multiplied by 1 / 0.5 = 2. From zero there is no ratio, so the new
    // value is copied: the fourth row ends at 1, not at the member's first 0.5. In the last row
    // 1.5 is clamped to 1 before the ratio is taken, which gives 2 and not 3.
    const Case cases[] = {
        {"added member is faded", false, 0.5, {0.5}, 0.25},
        {"raising the group scales up", false, 0.5, {0.5, 1}, 0.5},
        {"lowering scales down", false, 0.8, {1, 0.5}, 0.4},
        {"through zero copies", false, 0.5, {1, 0, 1}, 1},
        {"direct alpha copies", true, 0.3, {1, 0.6}, 0.6},
        {"clamped above one", false, 0.5, {0.5, 1.5}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto group = std::make_shared<PxSpriteGroup>();
        group->directAlpha = c.directAlpha;
        // Set while the group is empty, so this value can reach the member only through add.
        group->set_alpha(c.groupAlphas[0]);
        auto member = spriteAt(0, 0);
        member->set_alpha(c.memberAlpha);
        group->add(member);
        for (size_t i = 1; i < c.groupAlphas.size(); ++i) group->set_alpha(c.groupAlphas[i]);
        // The expected values are decimal products, so a little rounding is allowed for.
        EXPECT_NEAR(member->alpha, c.expected, 1e-12);
        EXPECT_LE(group->alpha, 1.0);
    }
}

TEST(SpriteGroup, AlphaWrittenAgainRelaysNothing) {
    auto group = std::make_shared<PxSpriteGroup>();
    auto member = spriteAt(0, 0);
    group->add(member);
    group->set_alpha(0.5);
    // The member now differs from what the group last gave it, so a relay of the repeated 0.5
    // would show.
    member->set_alpha(0.9);
    group->set_alpha(0.5);
    EXPECT_DOUBLE_EQ(member->alpha, 0.9);
    // NaN is stored as 0. That is a change from 0.5, so it is relayed and the member drops from
    // 0.9 to 0.
    group->set_alpha(std::nan(""));
    EXPECT_DOUBLE_EQ(group->alpha, 0);
    EXPECT_DOUBLE_EQ(member->alpha, 0);
}

TEST(SpriteGroup, PropertyChangesReachEveryMember) {
    struct Case {
        const char* label;
        // Applied to the group alone; the predicate below then looks at the members.
        std::function<void(PxSpriteGroup&)> change;
        std::function<bool(const PxSprite&)> reached;
    };
    // Most rows expect the group's value to be copied. The angle is the exception: the members
    // start at 10 and the group's change of 30 is added, giving 40. The point rows write to the
    // group's own point objects, so they test that a write to a point is noticed without a setter
    // on the group being called. Where one axis is written, the other is checked against the
    // group's default.
    const Case cases[] = {
        {"visible", [](PxSpriteGroup& g) { g.set_visible(false); }, [](const PxSprite& s) { return !s.visible; }},
        {"active", [](PxSpriteGroup& g) { g.set_active(false); }, [](const PxSprite& s) { return !s.active; }},
        {"flipX", [](PxSpriteGroup& g) { g.set_flipX(true); }, [](const PxSprite& s) { return s.flipX; }},
        {"flipY", [](PxSpriteGroup& g) { g.set_flipY(true); }, [](const PxSprite& s) { return s.flipY; }},
        {"color", [](PxSpriteGroup& g) { g.set_color(0x336699); }, [](const PxSprite& s) { return s.color == 0x336699; }},
        {"angle adds", [](PxSpriteGroup& g) { g.set_angle(30); }, [](const PxSprite& s) { return s.angle == 40; }},
        {"moves", [](PxSpriteGroup& g) { g.set_moves(false); }, [](const PxSprite& s) { return !s.moves; }},
        {"immovable", [](PxSpriteGroup& g) { g.set_immovable(true); }, [](const PxSprite& s) { return s.immovable; }},
        {"solid", [](PxSpriteGroup& g) { g.set_solid(false); }, [](const PxSprite& s) { return !s.get_solid(); }},
        {"facing", [](PxSpriteGroup& g) { g.set_facing(PxDirectionFlags::LEFT); },
         [](const PxSprite& s) { return s.facing == PxDirectionFlags::LEFT; }},
        {"pixel perfect", [](PxSpriteGroup& g) { g.set_pixelPerfectRender(true); },
         [](const PxSprite& s) { return s.pixelPerfectRender == true; }},
        {"exists", [](PxSpriteGroup& g) { g.set_exists(false); }, [](const PxSprite& s) { return !s.exists; }},
        {"alive", [](PxSpriteGroup& g) { g.set_alive(false); }, [](const PxSprite& s) { return !s.alive; }},
        {"scale point", [](PxSpriteGroup& g) { g.scale->set(2, 3); },
         [](const PxSprite& s) { return s.scale->x == 2 && s.scale->y == 3; }},
        {"offset point", [](PxSpriteGroup& g) { g.offset->set_y(7); },
         [](const PxSprite& s) { return s.offset->x == 0 && s.offset->y == 7; }},
        {"origin point", [](PxSpriteGroup& g) { g.origin->set_x(4); },
         [](const PxSprite& s) { return s.origin->x == 4 && s.origin->y == 0; }},
        {"scroll factor point", [](PxSpriteGroup& g) { g.scrollFactor->set(0.5, 0.25); },
         [](const PxSprite& s) { return s.scrollFactor->x == 0.5 && s.scrollFactor->y == 0.25; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto group = std::make_shared<PxSpriteGroup>();
        auto shown = spriteAt(1, 1);
        auto hidden = spriteAt(2, 2);
        shown->set_angle(10);
        hidden->set_angle(10);
        group->add(shown);
        group->add(hidden);
        // Members are visited by slot, so a null slot at the end would be met after the two real
        // ones.
        auto removed = spriteAt(3, 3);
        group->add(removed);
        group->remove(removed);  // leaves an empty slot the relays must skip
        // The visible row is left out because its predicate would hold for this member before the
        // group changed anything. Hiding comes after add, so the member is already in the group
        // when it disappears.
        if (std::string(c.label) != "visible") hidden->set_visible(false);
        c.change(*group);
        EXPECT_TRUE(c.reached(*shown));
        EXPECT_TRUE(c.reached(*hidden)) << "hidden members are included";
    }
}

TEST(SpriteGroup, ScalePointCopiesBothAxesOnEveryWrite) {
    auto group = std::make_shared<PxSpriteGroup>();
    auto member = spriteAt(0, 0);
    group->add(member);
    // The group's scale is still 1 by 1. The write to x alone then sends 2 and 1, which replaces
    // the member's 5 on both axes.
    member->scale->set(5, 5);
    group->scale->set_x(2);
    EXPECT_DOUBLE_EQ(member->scale->x, 2);
    EXPECT_DOUBLE_EQ(member->scale->y, 1) << "the member's y takes the group's y too";
}

TEST(SpriteGroup, ChangesWhileTheGroupDoesNotExistAreNotRelayed) {
    auto group = std::make_shared<PxSpriteGroup>(0, 0);
    auto member = spriteAt(5, 5);
    group->add(member);
    group->set_exists(false);
    // The first call switched the member off as well. Turning it back on shows that the group's
    // own state stops the relays, not the member's.
    member->set_exists(true);
    group->set_x(50);
    group->set_visible(false);
    group->set_color(0x112233);
    // The group itself still takes the new x; the 50 just goes no further.
    EXPECT_DOUBLE_EQ(group->x, 50);
    EXPECT_DOUBLE_EQ(member->x, 5);
    EXPECT_TRUE(member->visible);
    EXPECT_EQ(member->color, 0xffffff);
    group->set_alive(false);
    EXPECT_FALSE(member->alive) << "alive is relayed whether or not the group exists";
}

TEST(SpriteGroup, SetPositionMovesOnlyExistingMembersWhileXMovesAll) {
    auto group = std::make_shared<PxSpriteGroup>(0, 0);
    auto live = spriteAt(0, 0);
    auto gone = spriteAt(0, 0);
    group->add(live);
    group->add(gone);
    gone->set_exists(false);
    // The member with exists off is passed over and stays at 0, so from here on it is 10 behind
    // the group's x.
    group->setPosition(10, 20);
    EXPECT_DOUBLE_EQ(live->x, 10);
    EXPECT_DOUBLE_EQ(live->y, 20);
    EXPECT_DOUBLE_EQ(gone->x, 0);
    EXPECT_DOUBLE_EQ(group->x, 10);
    EXPECT_DOUBLE_EQ(group->y, 20);
    // A change of 5 goes to both members: 10 becomes 15 and 0 becomes 5. The lag of the
    // passed-over member is kept, not made up.
    group->set_x(15);
    EXPECT_DOUBLE_EQ(live->x, 15);
    EXPECT_DOUBLE_EQ(gone->x, 5);
}

TEST(SpriteGroup, MotionOfTheGroupCarriesItsMembers) {
    auto group = std::make_shared<PxSpriteGroup>(0, 0);
    auto member = spriteAt(10, 0);
    group->add(member);
    group->velocity->set(100, 0);
    // The group travels 100 * 0.5 = 50 and the member, with no velocity of its own, goes from 10
    // to 60.
    group->update(0.5);
    EXPECT_DOUBLE_EQ(group->x, 50);
    EXPECT_DOUBLE_EQ(member->x, 60);
}

TEST(SpriteGroup, KillAndReviveUseTheInnerGroup) {
    auto group = std::make_shared<PxSpriteGroup>();
    auto a = spriteAt(0, 0);
    auto b = spriteAt(0, 0);
    group->add(a);
    group->add(b);
    // One flag is looked at on each member; the checks after revive look at both flags on both.
    group->kill();
    EXPECT_FALSE(group->alive);
    EXPECT_FALSE(group->exists);
    EXPECT_FALSE(a->exists);
    EXPECT_FALSE(b->alive);
    // The members have exists off at this point, so revive has to visit them regardless of that
    // flag.
    group->revive();
    EXPECT_TRUE(group->exists);
    EXPECT_TRUE(a->exists && a->alive);
    EXPECT_TRUE(b->exists && b->alive);
}

TEST(SpriteGroup, SizeIsTheMembersBoundingBox) {
    auto group = std::make_shared<PxSpriteGroup>();
    EXPECT_DOUBLE_EQ(group->get_width(), 0);
    EXPECT_DOUBLE_EQ(group->get_height(), 0);
    // The box runs from x 0 to 30 + 20 = 50 and from y 0 to 5 + 10 = 15. The right sprite is
    // hidden and is still counted.
    auto left = spriteAt(0, 5, 10, 10);
    auto right = spriteAt(30, 0, 20, 4);
    right->set_visible(false);
    group->add(left);
    group->add(right);
    EXPECT_DOUBLE_EQ(group->get_width(), 50);
    EXPECT_DOUBLE_EQ(group->get_height(), 15);
    group->setSize(1, 1);
    EXPECT_DOUBLE_EQ(group->get_width(), 50) << "size writes are ignored";

    group->remove(left);
    group->remove(right);
    // The removed members leave null slots, so the length is not zero and the empty-group answer
    // of 0 does not apply. No member updates the running minimum and maximum, and their infinite
    // starting values give minus infinity.
    EXPECT_EQ(group->get_width(), -std::numeric_limits<double>::infinity());

    // Nested groups report their own computed size.
    auto outer = std::make_shared<PxSpriteGroup>();
    auto inner = std::make_shared<PxSpriteGroup>(100, 0);
    // The sprite moves to x 100, so the inner group spans 100 to 108. With the other sprite at 0
    // the outer width is 108.
    inner->add(spriteAt(0, 0, 8, 8));
    outer->add(inner);
    outer->add(spriteAt(0, 0, 4, 4));
    EXPECT_DOUBLE_EQ(outer->get_width(), 108);
}

TEST(SpriteGroup, ResetPlacesMembersRelativeToTheNewPosition) {
    auto group = std::make_shared<PxSpriteGroup>(100, 100);
    auto member = spriteAt(10, 20);
    group->add(member);
    group->velocity->set(3, 3);
    group->kill();
    // The member stands at 110, 120 and moves by the change in position, -100 on both axes, back
    // to 10, 20. The kill beforehand means that reset also has to restore both flags.
    group->reset(0, 0);
    EXPECT_DOUBLE_EQ(member->x, 10);
    EXPECT_DOUBLE_EQ(member->y, 20);
    EXPECT_DOUBLE_EQ(group->x, 0);
    EXPECT_DOUBLE_EQ(group->y, 0);
    EXPECT_TRUE(group->exists && group->alive);
    EXPECT_DOUBLE_EQ(group->velocity->x, 0);
}

TEST(SpriteGroup, NestedGroupsRelayFurther) {
    auto outer = std::make_shared<PxSpriteGroup>(0, 0);
    auto inner = std::make_shared<PxSpriteGroup>(10, 0);
    auto leaf = spriteAt(1, 0);
    inner->add(leaf);
    outer->add(inner);
    // The change of 100 moves the inner group from 10 to 110, and that write is relayed in turn to
    // the leaf, which was at 11.
    outer->set_x(100);
    EXPECT_DOUBLE_EQ(inner->x, 110);
    EXPECT_DOUBLE_EQ(leaf->x, 111);
    outer->set_visible(false);
    EXPECT_FALSE(leaf->visible);
}

TEST(SpriteGroup, ClipRectIsGivenInEachMembersFrame) {
    auto group = std::make_shared<PxSpriteGroup>(10, 10);
    auto member = spriteAt(20, 30);
    group->add(member);
    // The rectangle is relative to the group at 10, 10, while the member now stands at 30, 40. Its
    // own copy starts at 0 + 10 - 30 = -20 and 0 + 10 - 40 = -30, and the size is unchanged.
    group->set_clipRect(PxRect::get(0, 0, 50, 40));
    ASSERT_TRUE(member->clipRect);
    EXPECT_DOUBLE_EQ(member->clipRect->x, -20);
    EXPECT_DOUBLE_EQ(member->clipRect->y, -30);
    EXPECT_DOUBLE_EQ(member->clipRect->width, 50);
    EXPECT_DOUBLE_EQ(member->clipRect->height, 40);

    auto later = spriteAt(0, 0);
    group->add(later);
    ASSERT_TRUE(later->clipRect);
    // The sprite is moved to 10 before the rectangle is worked out: 0 + 10 - 10 = 0. The other
    // order would give 10.
    EXPECT_DOUBLE_EQ(later->clipRect->x, 0) << "computed from the already moved position";

    group->set_clipRect(nullptr);
    EXPECT_EQ(member->clipRect, nullptr);
}

TEST(SpriteGroup, MembersTakeTheGroupsOwnCameraList) {
    auto group = std::make_shared<PxSpriteGroup>();
    auto own = std::make_shared<std::vector<PxCameraPtr>>();
    group->set_cameras(own);
    auto member = spriteAt(0, 0);
    group->add(member);
    // Compares the pointers. Both lists in this test are empty, so equal contents would prove
    // nothing: the member must share the group's very list, not hold a copy.
    EXPECT_EQ(member->_cameras, own);
    auto other = std::make_shared<std::vector<PxCameraPtr>>();
    group->set_cameras(other);
    EXPECT_EQ(member->_cameras, other);
}

TEST(SpriteGroup, HasNoPictureOfItsOwn) {
    auto group = std::make_shared<PxSpriteGroup>();
    // The call returns the group so that chains keep working, and the checks below show that it
    // left no graphic behind.
    EXPECT_EQ(&group->makeGraphic(10, 10, static_cast<int32_t>(0xFF00FF00u)), group.get());
    EXPECT_EQ(group->get_pixels(), nullptr);
    EXPECT_EQ(group->graphic, nullptr);
    EXPECT_EQ(group->animation, nullptr);
    EXPECT_EQ(group->engineType, PxBasic::TYPE_SPRITEGROUP);
    EXPECT_EQ(PxTypedGroupBase::resolveGroup(group), group->group) << "group walks find the inner group by name";
}

TEST(SpriteGroup, CloneHoldsClonesOfTheMembers) {
    auto group = std::make_shared<PxSpriteGroup>(40, 0, 5);
    group->add(spriteAt(0, 0));
    group->add(spriteAt(0, 0));
    auto copy = std::dynamic_pointer_cast<PxSpriteGroup>(group->clone());
    ASSERT_TRUE(copy);
    EXPECT_DOUBLE_EQ(copy->x, 40);
    EXPECT_EQ(copy->get_maxSize(), 5);
    ASSERT_EQ(copy->get_length(), 2);
    // Different pointers show that the copy has members of its own and does not share those of the
    // original.
    for (int i = 0; i < 2; ++i) EXPECT_NE((*copy->get_members())[size_t(i)], (*group->get_members())[size_t(i)]);
}

TEST(SpriteGroup, DestroyDropsTheMembersAndLaterRelaysAreSkipped) {
    auto group = std::make_shared<PxSpriteGroup>();
    auto member = spriteAt(0, 0);
    group->add(member);
    group->destroy();
    EXPECT_EQ(group->group, nullptr);
    EXPECT_EQ(group->get_members(), nullptr);
    // The inner group is gone by now, so these setters have to cope with null. The test passes if
    // they return.
    group->set_x(10);
    group->set_alpha(0.5);
    // Adding after destroy gives null rather than the sprite passed in.
    EXPECT_EQ(group->add(spriteAt(0, 0)), nullptr);
    EXPECT_EQ(group->get_length(), 0);
}

// The extra field makes the check happen at compile time: reading glyph builds only if the group
// hands out Letter pointers and not plain sprites.
struct Letter : PxSprite {
    using PxSprite::PxSprite;
    char glyph = 'a';
};

TEST(SpriteGroup, TypedGroupHandsOutItsMemberType) {
    auto text = std::make_shared<PxTypedSpriteGroup<Letter>>(5, 0);
    auto letter = std::make_shared<Letter>(1, 0);
    // The type is written out on purpose; auto would accept a pointer to the base.
    std::shared_ptr<Letter> added = text->add(letter);
    EXPECT_EQ(added, letter);
    EXPECT_DOUBLE_EQ(letter->x, 6);
    std::string glyphs;
    text->forEach([&](const std::shared_ptr<Letter>& l) { glyphs += l->glyph; });
    EXPECT_EQ(glyphs, "a");
    EXPECT_EQ(text->memberAt(0), letter);
    auto copy = std::dynamic_pointer_cast<PxTypedSpriteGroup<Letter>>(text->clone());
    EXPECT_TRUE(copy) << "a clone keeps the group's kind";
}

TEST(SpriteGroup, ReachableByName) {
    auto group = std::make_shared<PxSpriteGroup>(0, 0, 3);
    rt::Dynamic g(group);
    EXPECT_EQ(g.field("maxSize").asInt(), 3);
    // Written before the member is added, so the 5 reaches the member through add and not through
    // a relay.
    g.setField("x", rt::Dynamic(5.0));
    auto member = spriteAt(0, 0);
    g.field("add").asFunction()(rt::Dynamic(member));
    EXPECT_DOUBLE_EQ(member->x, 5);
    EXPECT_EQ(g.field("length").asInt(), 1);
    g.setField("alpha", rt::Dynamic(0.5));
    EXPECT_DOUBLE_EQ(member->alpha, 0.5) << "a write by name runs the relaying setter";
    // The blend mode is given as text here and arrives in the member as the enum value.
    g.field("blendTransform").asFunction()(rt::Dynamic(member), rt::Dynamic("add"));
    EXPECT_EQ(member->blend, platform::BlendMode::ADD);
    EXPECT_EQ(rt::Dynamic(group->group), rt::getFieldRaw(g, "group"));
}

}  // namespace

// The toolkit button and its text form: widget events, toggling, label looks, hover input,
// resizing with an anchor, and skins built from images and cached by what they were built from.
#include "WidgetFixture.h"

#include "engine/addons/ui/BorderDef.h"
#include "engine/addons/ui/ButtonLabelStyle.h"
#include "engine/addons/ui/PxUIButton.h"
#include "engine/addons/ui/PxUIText.h"
#include "engine/animation/PxAnimationController.h"
#include "engine/graphics/PxGraphic.h"
#include "engine/system/PxAssets.h"
#include "engine/system/frontEnds/BitmapFrontEnd.h"
#include "platform/display/BitmapData.h"

using namespace widgettest;

namespace {

// Two records are kept apart here: clicks is filled by the button's own click handler, while
// takeEvents() returns the widget events sent to the screen. Comparing them shows whether a
// setting affects the handler, the broadcast or both.
struct UIButtonTest : WidgetFixture {
    std::shared_ptr<PxUIButton> button(double x, double y, const std::string& text = "Go") {
        auto b = keep(PxUIButton::make(x, y, text, [this] { clicks.push_back("click"); }));
        return b;
    }
    // Gives an empty string when the sprite has no animation controller or no animation is
    // playing, so a comparison fails cleanly instead of dereferencing null.
    static std::string anim(const PxSprite& s) {
        return s.animation && s.animation->get_name() ? *s.animation->get_name() : "";
    }
    std::vector<std::string> clicks;
};

TEST_F(UIButtonTest, ATextButtonIsEightyByTwentyWithACentredCaption) {
    auto b = button(0, 0);
    EXPECT_EQ(b->get_width(), 80);
    EXPECT_EQ(b->get_height(), 20);
    // One frame for each of the normal, highlighted and pressed states.
    EXPECT_EQ(b->numFrames, 3);
    ASSERT_TRUE(b->label);
    EXPECT_EQ(b->label->get_fieldWidth(), 80);
    EXPECT_EQ(b->label->get_size(), 8);
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0x333333);
    EXPECT_EQ(b->label->get_alignment(), "center");
    EXPECT_DOUBLE_EQ(b->label->alpha, 1) << "toolkit labels never fade by status";

    auto bare = keep(PxUIButton::make(0, 0, std::nullopt, nullptr, false));
    EXPECT_FALSE(bare->graphic) << "no default graphic asked for, none loaded";
    // Unlike the bare button above, this one does get a graphic of the default size, but its
    // pixels are fully transparent.
    auto blank = keep(PxUIButton::make(0, 0, std::nullopt, nullptr, false, true));
    EXPECT_TRUE(blank->_no_graphic);
    EXPECT_EQ(blank->get_width(), 80);
    EXPECT_EQ(blank->graphic->bitmap->getPixel32(40, 10), 0u) << "an invisible button";
}

TEST_F(UIButtonTest, PointerEventsReachTheScreenInOrder) {
    auto b = button(100, 100);
    b->params = rt::makeArray({rt::Dynamic(7)});
    click(110, 105);
    // The second over event comes from the release: the pointer is still on the button, so it goes
    // back to the highlighted state and not to normal.
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"over_button:null", "down_button:null", "click_button:null",
                                                      "over_button:null"}));
    EXPECT_EQ(clicks.size(), 1u);
    moveTo(400, 300);
    step();
    EXPECT_EQ(takeEvents(), (std::vector<std::string>{"out_button:null"}));
    // Turning the broadcast off silences the widget events only. The click handler still adds its
    // second entry.
    b->broadcastToPxUI = false;
    click(110, 105);
    EXPECT_TRUE(takeEvents().empty());
    EXPECT_EQ(clicks.size(), 2u) << "the handlers still run";
    b->skipButtonUpdate = true;
    // The last click left the button highlighted. Moving the pointer away would normally reset
    // that, so the unchanged status shows that the pointer was not looked at.
    moveTo(400, 300);
    step();
    EXPECT_EQ(b->status, PxTypedButtonBase::HIGHLIGHT) << "no pointer check while skipped";
}

TEST_F(UIButtonTest, AToggleFlipsBeforeTheClickAndShowsItsSecondLabel) {
    auto b = button(100, 100);
    // No images are named, so the default skin is used, here with toggling on. The three states
    // exist once for each toggle value, which gives six frames.
    b->loadGraphicSlice9(std::nullopt, 80, 20, std::nullopt, 0, -1, true);
    EXPECT_TRUE(b->has_toggle);
    EXPECT_EQ(b->numFrames, 6);
    auto second = std::make_shared<PxSprite>();
    second->makeGraphic(4, 4);
    b->set_toggle_label(second);
    // Recorded inside the callback, because a check after the click could not tell whether the
    // flip came before or after the handler.
    bool seenToggled = false;
    b->onUp->callback = [&] { seenToggled = b->toggled; };
    click(110, 105);
    EXPECT_TRUE(seenToggled);
    EXPECT_TRUE(b->toggled);
    EXPECT_FALSE(b->label->visible);
    EXPECT_TRUE(second->visible);
    EXPECT_EQ(anim(*b), "highlight_toggled");
    // A second click flips the button back, and the two labels swap visibility again, so exactly
    // one of them is seen at a time.
    click(110, 105);
    EXPECT_FALSE(b->toggled);
    EXPECT_TRUE(b->label->visible);
    EXPECT_FALSE(second->visible);
    auto noLabel = keep(PxUIButton::make(0, 0));
    EXPECT_FALSE(noLabel->set_toggle_label(second)) << "a second label needs a first";
}

TEST_F(UIButtonTest, LabelLooksFollowTheStateAndStyles) {
    auto b = button(100, 100);
    // The over state gets its look from a plain colour, the down state from a style object plus a
    // visibility flag, so both ways of setting a look are covered in one pass through the states.
    b->over_color = static_cast<int32_t>(0xFF00FF00u);
    b->down_visible = false;
    b->down_style = std::make_shared<ButtonLabelStyle>(nullptr, std::nullopt, static_cast<int32_t>(0xFFFF0000u),
                                                       std::make_shared<BorderDef>(PxTextBorderStyle::OUTLINE, 0xFF0000FF, 2));
    moveTo(110, 105);
    step();
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0x00FF00);
    press();
    step();
    EXPECT_FALSE(b->label->visible);
    // The style is applied even while the label is hidden, so the colour is already in place when
    // the label appears again.
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0xFF0000);
    EXPECT_EQ(b->label->borderStyle, PxTextBorderStyle::OUTLINE);
    release();
    EXPECT_TRUE(b->label->visible);
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0xFF0000) << "no up colour or style: it stays";
    // After the release the pointer is still on the button, and the next frame brings the
    // highlighted state with its own green colour.
    step();
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0x00FF00);
    // An empty style is not the same as no style: without one the label keeps its last colour,
    // while a style with no colour sets zero.
    b->up_style = std::make_shared<ButtonLabelStyle>();
    moveTo(400, 300);
    step();
    EXPECT_EQ(b->label->color & 0xFFFFFF, 0) << "a style without a colour is black";
}

TEST_F(UIButtonTest, HoverQueriesAndTheLabelOnWholePixels) {
    auto b = button(100, 100);
    moveTo(110, 105);
    step();
    EXPECT_TRUE(b->get_justMousedOver());
    step();
    EXPECT_TRUE(b->get_mouseIsOver());
    // The just-over query holds for the first frame of hovering only, while the plain over query
    // stays true as long as the pointer remains.
    EXPECT_FALSE(b->get_justMousedOver());
    moveTo(400, 300);
    step();
    EXPECT_TRUE(b->get_mouseIsOut());
    b->set_x(10.3);
    EXPECT_EQ(b->label->x, 10);
    // The label is placed when the button moves, so x is set once more to make the changed
    // rounding rule take effect.
    b->round_labels = false;
    b->set_x(10.3);
    EXPECT_DOUBLE_EQ(b->label->x, 10.3);
    b->set_visible(false);
    EXPECT_TRUE(b->get_mouseIsOut());
}

TEST_F(UIButtonTest, ResizingRedrawsAndKeepsTheAnchor) {
    auto b = button(100, 100);
    // A size of zero on both axes asks for the default size of 80 by 20.
    b->resize(0, 0);
    EXPECT_EQ(std::make_pair(b->get_width(), b->get_height()), std::make_pair(80.0, 20.0));
    // The anchor is given as fractions of the size, so (1, 1) is the bottom-right corner, at (180,
    // 120) here. Growing by 10 and 4 must move the origin to (90, 96) to hold that corner.
    b->resize_point = PxPoint::get(1, 1);
    b->resize(90, 24);
    EXPECT_EQ(std::make_pair(b->get_width(), b->get_height()), std::make_pair(90.0, 24.0));
    EXPECT_EQ(std::make_pair(b->x, b->y), std::make_pair(90.0, 96.0)) << "the bottom-right corner stays";
    EXPECT_EQ(b->label->get_fieldWidth(), 90);
    // Gives the button a toggle skin first, so that the resize below has something to lose when it
    // loads the default skin again.
    b->loadGraphicSlice9(std::nullopt, 80, 20, std::nullopt, 0, -1, true);
    b->resize(80, 20);
    EXPECT_FALSE(b->has_toggle) << "the default skin comes back plain";
}

TEST_F(UIButtonTest, SkinsAreCutScaledCachedAndShared) {
    // A 10 by 30 image of three stacked frames coloured by state.
    auto sheet = std::make_shared<platform::BitmapData>(10, 30, true, 0);
    const uint32_t colors[3] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    // Rows 0 to 9 become red, 10 to 19 green and 20 to 29 blue, so a pixel's colour tells which
    // source frame it came from.
    for (int f = 0; f < 3; ++f) sheet->fillRect(platform::Rectangle(0, f * 10, 10, 10), colors[f]);
    PxG::bitmap().add(PxGraphicAsset(sheet), false, std::string("test/stacked.png"));
    auto a = button(0, 0);
    auto b = button(0, 0);
    a->loadGraphicSlice9(std::vector<std::string>{"test/stacked.png"}, 40, 16, std::nullopt, 0, -1, false, 10, 10);
    b->loadGraphicSlice9(std::vector<std::string>{"test/stacked.png"}, 40, 16, std::nullopt, 0, -1, false, 10, 10);
    // Compares the pointers, so both buttons must hold the same graphic object and not merely
    // equal pixels.
    EXPECT_EQ(a->graphic, b->graphic) << "one sheet for equal skins";
    EXPECT_NE(a->graphic->key->find("_all_multiframe"), std::string::npos);
    EXPECT_EQ(a->graphic->bitmap->getPixel32(2, 12), colors[1]);
    EXPECT_TRUE(a->_assetsToCleanup.empty()) << "cut frames are dropped once the sheet is built";

    auto c = button(0, 0);
    // Only the first state is given an index. The remaining states are filled with the frames not
    // yet used, which turns {2} into {2, 0, 1}.
    auto idx = std::optional<std::vector<int32_t>>(std::vector<int32_t>{2});
    c->loadGraphicSlice9(std::vector<std::string>{"test/stacked.png"}, 10, 10, std::nullopt, 0, -1, false, 10, 10, idx);
    EXPECT_EQ(*c->_frame_indeces, (std::vector<int32_t>{2, 0, 1}));
    EXPECT_EQ(c->graphic->bitmap->getPixel32(5, 5), colors[2]) << "normal shows the third frame";

    auto d = button(0, 0);
    const auto before = d->graphic;
    // Clears the remembered source frame size. Without it a single image cannot be cut into
    // states, and the button must keep the graphic it already had.
    d->_src_w = d->_src_h = 0;
    d->loadGraphicSlice9(std::vector<std::string>{"test/stacked.png"}, 10, 10);
    EXPECT_EQ(d->graphic, before) << "one image without a frame size loads nothing";
    // Empty names for all three states ask for an invisible button, which still takes the
    // requested size.
    d->loadGraphicSlice9(std::vector<std::string>{"", "", ""}, 30, 12);
    EXPECT_TRUE(d->_no_graphic);
    EXPECT_EQ(std::make_pair(d->get_width(), d->get_height()), std::make_pair(30.0, 12.0));
    d->loadGraphicSlice9(std::vector<std::string>{"a", "b"}, -5, 12);
    EXPECT_EQ(d->get_width(), 30) << "a size below zero makes no graphic";
}

TEST_F(UIButtonTest, ADestroyedButtonIsDestroyedOnceAndCloneCopiesTheLook) {
    auto b = button(0, 0, "Copy me");
    b->up_color = 0x123456;
    auto copy = keep(b->cloneButton());
    EXPECT_EQ(copy->label->get_text(), "Copy me");
    EXPECT_EQ(copy->up_color, 0x123456);
    EXPECT_EQ(copy->get_width(), 80);
    b->destroy();
    // The second call finds its members already released and must do nothing.
    b->destroy();
    EXPECT_FALSE(b->label);
    EXPECT_FALSE(b->inputOver);
}

TEST_F(UIButtonTest, CopyGraphicRebuildsASkinFromImagesOrTakesTheGraphicAsItIs) {
    auto sheet = std::make_shared<platform::BitmapData>(10, 30, true, 0);
    // Adding f changes the lowest byte only, so the three frames differ slightly in blue.
    for (int f = 0; f < 3; ++f) sheet->fillRect(platform::Rectangle(0, f * 10, 10, 10), 0xFF102030u + f);
    PxG::bitmap().add(PxGraphicAsset(sheet), false, std::string("test/copied.png"));
    auto from = button(0, 0);
    from->loadGraphicSlice9(std::vector<std::string>{"test/copied.png", "test/copied.png", "test/copied.png"}, 40, 16,
                            std::vector<std::optional<std::vector<int32_t>>>{std::vector<int32_t>{2, 2, 7, 7}});
    auto to = button(0, 0);
    to->copyGraphic(*from);
    EXPECT_EQ(std::make_pair(to->get_width(), to->get_height()), std::make_pair(40.0, 16.0));
    // Equal pointers mean that the rebuilt skin led to the same cache key, so the images, the
    // slices and the size were all carried over.
    EXPECT_EQ(to->graphic, from->graphic) << "rebuilt from the same images, so the cached skin";
    EXPECT_EQ(to->_slice9_assets, from->_slice9_assets);

    // Without the images it was built from, the graphic itself is taken at the other's size.
    auto plain = button(0, 0);
    plain->loadGraphicsUpOverDown(sheet);
    // Precondition for this half of the test: with slice images present, copyGraphic would rebuild
    // the skin instead of taking the graphic.
    ASSERT_FALSE(plain->_slice9_assets);
    EXPECT_EQ(plain->get_height(), 10) << "three stacked frames";
    auto copy = button(0, 0);
    copy->copyGraphic(*plain);
    EXPECT_EQ(copy->graphic, plain->graphic);
    EXPECT_EQ(std::make_pair(copy->get_width(), copy->get_height()), std::make_pair(10.0, 10.0));
}

// Three stacked 20 by 10 frames in grey; the icon is a 4 by 4 red square.
struct IconCase {
    const char* name;
    // When set, the icon is placed by the middle of the frame, and the case leaves x and y at
    // zero.
    bool center;
    int32_t x, y;
    int32_t iconSize;
};

TEST_F(UIButtonTest, IconsAreStampedOnEveryFrameAtTheLabelOffsetsAndRemovedAgain) {
    const uint32_t grey = 0xFF808080u, red = 0xFFFF0000u;
    for (const IconCase& c : {IconCase{"centred", true, 0, 0, 4}, IconCase{"placed", false, 1, 2, 4},
                              IconCase{"too tall", false, 0, 0, 14}}) {
        SCOPED_TRACE(c.name);
        auto sheet = std::make_shared<platform::BitmapData>(20, 30, true, grey);
        auto b = button(0, 0);
        b->loadGraphicsUpOverDown(sheet, false, std::string("test/icon-skin-") + c.name);
        ASSERT_EQ(b->get_height(), 10);
        // The offsets belong to the frames by index: the second frame's icon moves one pixel
        // right, the third frame's one pixel down. The ox and oy tables below repeat these values.
        b->labelOffsets[1]->set(1, 0);
        b->labelOffsets[2]->set(0, 1);
        auto icon = std::make_shared<PxSprite>();
        icon->makeGraphic(c.iconSize, c.iconSize, static_cast<int32_t>(red));
        // A copy of the pixels, because a pointer to the bitmap would show later changes and could
        // not serve as the state before the icon.
        const auto before = b->graphic->bitmap->clone();
        b->addIcon(icon, c.x, c.y, c.center);
        ASSERT_NE(b->graphic->key->find(",icon:"), std::string::npos);
        EXPECT_EQ(*b->graphic->key, "test/icon-skin-" + std::string(c.name) + ",icon:" + *icon->graphic->key);
        EXPECT_NE(b->graphic->bitmap, sheet) << "the skin itself is left alone";
        // This reference outlives removeIcon() below and is compared again there, so the icon has
        // to be taken out of this same bitmap and the bitmap must stay alive.
        const auto& px = *b->graphic->bitmap;
        const int32_t x0 = c.center ? (20 - c.iconSize) / 2 : c.x;
        const int32_t y0 = c.center ? (10 - c.iconSize) / 2 : c.y;
        const int32_t ox[3] = {0, 1, 0}, oy[3] = {0, 0, 1};
        for (int32_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(k);
            // For the centred 4 by 4 icon x0 is 8 and y0 is 3. The icon therefore starts at (8, 3)
            // in the first frame, at (9, 13) in the second and at (8, 24) in the third.
            const int32_t left = x0 + ox[k], top = 10 * k + y0 + oy[k];
            EXPECT_EQ(px.getPixel32(left, top), red);
            // The lower edge is limited to the frame's last row. The 14-pixel icon in the second
            // frame would reach row 23, but is checked at row 19.
            EXPECT_EQ(px.getPixel32(left + c.iconSize - 1, std::min(top + c.iconSize - 1, 10 * k + 9)), red);
            // Looks at the pixel left of the icon, or at the one right of it when the icon starts
            // in column 0 and has no left neighbour.
            EXPECT_EQ(px.getPixel32(left - 1 < 0 ? left + c.iconSize : left - 1, top), grey) << "only the icon";
        }
        if (c.iconSize > 10) {
            // An icon taller than a frame stays inside it: frame 2 starts one row down for its
            // offset, and that row keeps the skin.
            EXPECT_EQ(px.getPixel32(x0, 20), grey);
        }
        b->removeIcon();
        for (int32_t yy = 0; yy < 30; ++yy)
            for (int32_t xx = 0; xx < 20; ++xx) ASSERT_EQ(px.getPixel32(xx, yy), before->getPixel32(xx, yy)) << xx << "," << yy;
        EXPECT_NE(b->graphic->key->find(",icon:"), std::string::npos) << "the graphic keeps its icon key";
        b->changeIcon(icon);
        // The pixel (8, 3) lies inside the centred icon at either size: the small one starts
        // exactly there, and the 14-pixel one spans columns 3 to 16 and is cut to the frame's ten
        // rows.
        EXPECT_EQ(b->graphic->bitmap->getPixel32(8, 3), red) << "centred by default";
        // The first and the last match differ only when the key holds the icon part at least
        // twice, once from addIcon and once from changeIcon.
        EXPECT_NE(b->graphic->key->rfind(",icon:"), b->graphic->key->find(",icon:")) << "one part per change";
        b->destroy();
        EXPECT_FALSE(b->_noIconGraphicsBkup);
    }
    auto none = button(0, 0);
    const auto skin = none->graphic;
    none->removeIcon();
    EXPECT_EQ(none->graphic, skin) << "nothing to put back";
}

TEST_F(UIButtonTest, CopyStyleTakesTheOtherLabelsFontOrItsDefaultFormat) {
    auto from = button(0, 0, "From");
    from->down_style = std::make_shared<ButtonLabelStyle>();
    from->label->setFormat(std::nullopt, 12, 0x00FF00, std::string("right"), PxTextBorderStyle::OUTLINE, 0xFF0000FF);
    auto to = button(0, 0, "To");
    to->copyStyle(*from);
    // The style object is shared between both buttons, not copied, so a later change to it would
    // be seen by each.
    EXPECT_EQ(to->down_style, from->down_style);
    EXPECT_EQ(to->label->get_size(), 12);
    EXPECT_EQ(to->label->color & 0xFFFFFF, 0x00FF00);
    EXPECT_EQ(to->label->get_alignment(), "right");
    EXPECT_EQ(to->label->borderStyle, PxTextBorderStyle::OUTLINE);
    EXPECT_EQ(to->label->get_font(), from->label->get_font());

    // Another face goes through a font definition made from the other label; a face that is no
    // font file of the assets falls back to the default one.
    from->label->setFormat(PxAssets::FONT_DEBUGGER, 10, 0x0000FF, std::string("left"), PxTextBorderStyle::SHADOW,
                           0xFF00FF00);
    // Guards the test itself: if the source label already used the default font, the fallback
    // below would prove nothing.
    ASSERT_EQ(from->label->get_font().find(PxAssets::FONT_DEFAULT), std::string::npos);
    auto other = button(0, 0, "Other");
    other->copyStyle(*from);
    EXPECT_EQ(other->label->get_font(), PxAssets::FONT_DEFAULT);
    // Only the face falls back. Border, size, colour and alignment still come from the other
    // label.
    EXPECT_EQ(other->label->borderStyle, PxTextBorderStyle::SHADOW);
    EXPECT_EQ(other->label->borderColor & 0xFFFFFF, 0x00FF00);
    EXPECT_EQ(other->label->get_size(), 10);
    EXPECT_EQ(other->label->color & 0xFFFFFF, 0x0000FF);
    EXPECT_EQ(other->label->get_alignment(), "left");
}

}  // namespace

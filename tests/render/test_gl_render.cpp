// Composited frames read back from the GL renderer (headless: offscreen video, llvmpipe).
#include "platform/app/Window.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/display/GraphicsShader.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/filters/ShaderFilter.h"
#include "platform/gl/GLRenderer.h"

#include "tests/support/PixelAssert.h"
#include "tests/support/RenderWindow.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

using namespace platform;

namespace {

// Each test fills the shared window's stage with display objects, renders and captures it through
// frame(), and compares chosen pixels with colours worked out by hand. Draw call, texture upload
// and linked program counts are checked next to the pixels, since wrong batching or caching can
// still give the right picture. The counts are read after the frame they describe, so another
// frame in between would change what they mean. SetUp empties the stage between tests, but the
// window and its renderer are reached through static members and outlive a single test. Tests that
// loop over cases therefore have to clear or reuse the stage themselves.
class RenderTest : public testsupport::WindowSuite<RenderTest> {
protected:
    void SetUp() override { clearStage(); }
    static Stage& stage() { return window_->stage(); }
    static std::shared_ptr<BitmapData> frame() { return captureFrame(); }
};

// Gives each caller a BitmapData of its own, so two solid bitmaps never share a texture, even in
// the same colour. The default side of 4 is what the scales rely on: a scale of 5 makes 20 px, a
// scale of 10 makes 40 px.
BitmapPtr solidBitmap(uint32_t argb, int w = 4, int h = 4) { return Bitmap::create(BitmapData::create(w, h, true, argb)); }

} // namespace

TEST_F(RenderTest, ReportsOpenGLContext) {
    EXPECT_EQ(window_->contextType(), "opengl");
    EXPECT_GE(window_->maxTextureSize(), 2048);
}

TEST_F(RenderTest, QuadBatchWithColourTransformsAndBlendModes) {
    // A grey stage rather than black makes the half alpha quad show a blend: red is 255 * 0.5 + 32
    // * 0.5 = 143.5, about 0x90, and green and blue are 32 * 0.5 = 0x10.
    stage().setColor(0x202020);
    auto tex = BitmapData::create(4, 4, true, 0xFFFF0000);
    // Three quads of one texture: plain, recoloured, half alpha -> one draw call.
    auto a = Bitmap::create(tex);
    auto b = Bitmap::create(tex);
    auto c = Bitmap::create(tex);
    // At 20 px a side the three quads cover x 0..20, 30..50 and 60..80, so the samples at x 10, 40
    // and 70 fall in their middles.
    for (auto* q : {a.get(), b.get(), c.get()}) { q->setScaleX(5); q->setScaleY(5); }
    b->setX(30);
    // Multipliers come first, then offsets: red is multiplied by 0 and green gets 255 added, which
    // turns 0xFFFF0000 into 0xFF00FF00 without a second texture.
    b->setColorTransform(ColorTransform(0, 1, 1, 1, 0, 255, 0, 0));
    c->setX(60);
    c->setAlpha(0.5);
    // Additive and multiplicative quads over a white base.
    auto base = solidBitmap(0xFFFFFFFF);
    // Covers x 0..160, y 40..60, so it also lies beneath the quads at x 30 and x 60.
    base->setY(40); base->setScaleX(40); base->setScaleY(5);
    auto add = solidBitmap(0xFF0000FF);
    // Blue added to white has nowhere to go: the blue channel is already 255 and must clamp
    // instead of wrapping.
    add->setY(40); add->setScaleX(5); add->setScaleY(5);
    add->setBlendMode(BlendMode::ADD);
    auto mul = solidBitmap(0xFF00FF00);
    mul->setX(30); mul->setY(40); mul->setScaleX(5); mul->setScaleY(5);
    mul->setBlendMode(BlendMode::MULTIPLY);
    // Hides the white base here, so the next ADD starts from a dark colour: 0x40 + 0x40 = 0x80,
    // 0x40 + 0x80 = 0xC0, 0x40 + 0 = 0x40, with no channel clamped.
    auto baseDark = solidBitmap(0xFF404040);
    baseDark->setX(60); baseDark->setY(40); baseDark->setScaleX(5); baseDark->setScaleY(5);
    auto add2 = solidBitmap(0xFF408000);
    add2->setX(60); add2->setY(40); add2->setScaleX(5); add2->setScaleY(5);
    add2->setBlendMode(BlendMode::ADD);
    // Child order is paint order. The blended quads must follow their bases, and a, b and c must
    // stay neighbours to share a draw call.
    for (auto& o : std::vector<DisplayObjectPtr>{a, b, c, base, add, mul, baseDark, add2}) stage().addChild(o);

    auto f = frame();
    struct Case { int x, y; uint32_t want; const char* what; };
    const Case cases[] = {
        {10, 10, 0xFFFF0000, "plain"},
        {40, 10, 0xFF00FF00, "recoloured"},
        {70, 10, 0xFF901010, "half alpha over grey"},
        {100, 10, 0xFF202020, "background"},
        {10, 50, 0xFFFFFFFF, "add saturates white"},
        {40, 50, 0xFF00FF00, "multiply keeps green"},
        {70, 50, 0xFF80C040, "add of two colours"},
    };
    for (const auto& c2 : cases) EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(c2.x, c2.y), c2.want, 2)) << c2.what;
    // a, b, c | base | add | mul | baseDark | add2
    EXPECT_EQ(drawCalls(), 6);
}

TEST_F(RenderTest, ManyQuadsOfOneTextureAreOneDrawCall) {
    auto tex = BitmapData::create(2, 2, true, 0xFF3366CC);
    // Fifty quads to a row on a 3 px pitch: being 2 px wide, they leave 1 px gaps and never
    // overlap. The first covers 0..2 both ways, which is where (1, 1) samples.
    for (int i = 0; i < 500; ++i) {
        auto b = Bitmap::create(tex);
        b->setX(i % 50 * 3);
        b->setY(i / 50 * 3);
        stage().addChild(b);
    }
    auto f = frame();
    // Quads that differ only in position must not break the batch.
    EXPECT_EQ(drawCalls(), 1);
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(1, 1), 0xFF3366CC, 2));
    // Smoothing differs: the batch splits.
    static_cast<Bitmap*>(stage().getChildAt(250))->setSmoothing(true);
    // The picture isn't needed, but drawCalls() has to describe a frame drawn with the new
    // smoothing.
    frame();
    EXPECT_EQ(drawCalls(), 3);
}

TEST_F(RenderTest, ScrollRectClipsAxisAlignedAndUnderRotation) {
    struct Case { double rotation; int insideX, insideY, outsideX, outsideY; };
    const Case cases[] = {
        // holder at (20,20), clip 40x20: inside (30,30), outside (30,50)
        {0, 30, 30, 30, 50},
        // rotated 90 about (100,20): clip covers x 80..100, y 20..60
        {90, 90, 50, 110, 50},
    };
    for (const auto& c : cases) {
        // SetUp runs once per test, not per case, so the previous case's orange shape has to go
        // before the next one is drawn.
        stage().removeChildren();
        auto pivot = Sprite::create();
        pivot->setX(c.rotation == 0 ? 20 : 100);
        pivot->setY(20);
        // The rotation sits on the parent of the clipped sprite, so the clip has to follow a
        // transform it inherits. At 90 degrees local (x, y) lands at (100 - y, 20 + x), and the 40
        // x 20 rectangle becomes 20 wide and 40 tall.
        pivot->setRotation(c.rotation);
        auto holder = Sprite::create();
        holder->setScrollRect(Rectangle(0, 0, 40, 20));
        auto big = Shape::create();
        big->graphics().beginFill(0xFF8000);
        // Reaches far past the clip on all sides, so each outside sample would be orange if the
        // clip were missing. In the rotated case (110, 50) is local (30, -10), inside this
        // rectangle but above the clip.
        big->graphics().drawRect(-200, -200, 400, 400);
        holder->addChild(big);
        pivot->addChild(holder);
        stage().addChild(pivot);
        auto f = frame();
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(c.insideX, c.insideY), 0xFFFF8000, 2)) << "rotation " << c.rotation;
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(c.outsideX, c.outsideY), 0xFF000000, 2)) << "rotation " << c.rotation;
        // Up and left of the clip in stage space, yet still under the big rectangle in both cases:
        // local (-15, -15) unrotated and (-15, 95) rotated.
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5, 5), 0xFF000000, 2)) << "rotation " << c.rotation;
    }
}

TEST_F(RenderTest, FilterPassRunsOverTheBranch) {
    // Swaps red and blue and passes alpha on untouched, so the result tells whether the pass ran
    // exactly once: a second run would swap the colours back.
    auto shader = std::make_shared<GraphicsShader>(
        "", "#pragma header\nvoid main() {\n vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
            " gl_FragColor = vec4(c.b, c.g, c.r, c.a);\n}\n");
    auto holder = Sprite::create();
    auto red = solidBitmap(0xFFFF0000);
    red->setScaleX(10); red->setScaleY(10);
    holder->addChild(red);
    auto unfiltered = solidBitmap(0xFFFF0000);
    // Same colour and size as the filtered bitmap, but a sibling of the holder at x 80..120, so it
    // must stay red.
    unfiltered->setX(80); unfiltered->setScaleX(10); unfiltered->setScaleY(10);
    // The filter is set on the parent, not on the bitmap, so the child has to be drawn first and
    // the pass applied to that picture.
    holder->setFilters({std::make_shared<ShaderFilter>(shader)});
    stage().addChild(holder);
    stage().addChild(unfiltered);
    auto f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5, 5), 0xFF0000FF, 2)) << "red and blue swapped by the pass";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(85, 5), 0xFFFF0000, 2)) << "outside the filtered branch";
    // The red square ends at y 40, so this point is clear inside the branch and the black stage
    // must show through.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5, 60), 0xFF000000, 2)) << "the pass keeps transparency";
    // The log is checked as well as the pixels, and printed on failure to show the compiler's
    // message.
    EXPECT_TRUE(shader->compileLog().empty()) << shader->compileLog();
}

TEST_F(RenderTest, ShaderParameterChangesTheOutput) {
    auto shader = std::make_shared<GraphicsShader>(
        "", "#pragma header\nuniform vec4 tint;\nuniform bool useTint;\nvoid main() {\n"
            " vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
            " gl_FragColor = useTint ? vec4(tint.rgb * c.a, c.a) : c;\n}\n");
    // Both parameters must exist before any frame has drawn the shader. These are assertions
    // because the loop below dereferences the pointers.
    ASSERT_NE(shader->parameter("tint"), nullptr);
    ASSERT_NE(shader->parameter("useTint"), nullptr);
    auto b = solidBitmap(0xFFFFFFFF);
    b->setScaleX(10); b->setScaleY(10);
    b->setShader(shader);
    stage().addChild(b);
    struct Case { std::vector<double> tint; bool use; uint32_t want; };
    // White makes the tint readable directly: 0.5 becomes about 0x80. The last case keeps the
    // second one's tint and only switches it off, so white there comes from the bool alone.
    const Case cases[] = {
        {{1, 0, 0, 1}, true, 0xFFFF0000},
        {{0, 0.5, 1, 1}, true, 0xFF0080FF},
        {{0, 0.5, 1, 1}, false, 0xFFFFFFFF},
    };
    // Shader and bitmap stay the same and only the values change, so each new frame has to read
    // them again.
    for (const auto& c : cases) {
        shader->parameter("tint")->value = c.tint;
        // The bool uniform is set as a number like the others: 1.0 for true, 0.0 for false.
        shader->parameter("useTint")->value = std::vector<double>{c.use ? 1.0 : 0.0};
        EXPECT_TRUE(testsupport::pixelNear(frame()->getPixel32(5, 5), c.want, 2));
    }
    // No value at all reaches the shader as zeros.
    shader->parameter("useTint")->value.reset();
    shader->parameter("tint")->value.reset();
    // With useTint at zero the shader takes its second branch and returns the texel, so the
    // bitmap's own white is expected.
    EXPECT_TRUE(testsupport::pixelNear(frame()->getPixel32(5, 5), 0xFFFFFFFF, 2));
}

TEST_F(RenderTest, BrokenShaderLogsAndDrawsWithTheDefault) {
    auto shader = std::make_shared<GraphicsShader>("", "#pragma header\nvoid main() { gl_FragColor = nope; }\n");
    auto b = solidBitmap(0xFF00FF00);
    b->setScaleX(10); b->setScaleY(10);
    b->setShader(shader);
    stage().addChild(b);
    auto f = frame();
    EXPECT_TRUE(shader->compileFailed());
    // The log has to name the stage that failed, so that a reader of it knows which of the two
    // sources to look at.
    EXPECT_NE(shader->compileLog().find("fragment"), std::string::npos) << shader->compileLog();
    // Falling back must still draw the bitmap: its own green, neither black nor a gap.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5, 5), 0xFF00FF00, 2));
}

TEST_F(RenderTest, QuadsWithPerVertexAttributesAndCapturedUniforms) {
    // The engine's way: one shader, per-item attribute arrays written just before drawQuads.
    auto shader = std::make_shared<GraphicsShader>(
        "#pragma header\nattribute float alpha;\nvoid main() {\n#pragma body\n openfl_Alphav = openfl_Alpha * alpha;\n}\n",
        "#pragma header\nuniform vec3 shift;\nvoid main() {\n vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
        " gl_FragColor = vec4(clamp(c.rgb + shift * c.a, 0.0, 1.0), c.a) * openfl_Alphav;\n}\n");
    // Opaque black texels make the output depend on shift alone: c.rgb is 0, so the clamp returns
    // shift itself, and openfl_Alphav then scales colour and alpha together.
    auto tex = BitmapData::create(8, 8, true, 0xFF000000);
    shader->input("bitmap")->input = tex;
    auto s = Sprite::create();
    auto& g = s->graphics();
    // An attribute needs one value per vertex, and one quad has four vertices. A second quad in
    // the same drawQuads call would need four more.
    shader->parameter("alpha")->value = std::vector<double>(4, 1.0);
    shader->parameter("shift")->value = std::vector<double>{1, 0, 0};
    // Each transform is a, b, c, d, tx, ty: scale 2 turns the 8 px rectangle into 16 px, placed at
    // x 0..16 and x 40..56.
    const std::vector<double> first{2, 0, 0, 2, 0, 0}, second{2, 0, 0, 2, 40, 0};
    g.beginShaderFill(shader);
    g.drawQuads({0, 0, 8, 8}, nullptr, &first);
    // Same shader, new values: the first item must keep its own.
    shader->parameter("alpha")->value = std::vector<double>(4, 0.5);
    shader->parameter("shift")->value = std::vector<double>{0, 0, 1};
    // The fill is begun again after the values change, so the second quad takes the new ones while
    // the first, already recorded, keeps red at full alpha.
    g.beginShaderFill(shader);
    g.drawQuads({0, 0, 8, 8}, nullptr, &second);
    stage().setColor(0x000000);
    stage().addChild(s);
    auto f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(8, 8), 0xFFFF0000, 2));
    // Blue at alpha 0.5 over black: the shader returns (0, 0, 0.5, 0.5), which leaves about 0x80
    // of blue on an opaque stage.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(48, 8), 0xFF000080, 2));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(8, 20), 0xFF000000, 2)) << "quad ends at 16 px";
    // One shader and one texture, but differing uniform values, so the two quads can't share a
    // draw.
    EXPECT_EQ(drawCalls(), 2);
}

TEST_F(RenderTest, BitmapDrawnThroughAMatrixAndReuploadedWhenChanged) {
    auto bd = BitmapData::create(2, 2, true, 0xFF0000FF);
    bd->setPixel32(1, 0, 0xFFFFFF00);
    auto b = Bitmap::create(bd);
    Matrix m;
    m.scale(10, 10);
    // The order scale, rotate, translate matters: translating before the rotation would swing the
    // offset (50, 10) round to (-10, 50) and move the picture off the sampled points.
    m.rotate(3.14159265358979323846 / 2);  // (x, y) -> (-y, x) after scaling
    m.translate(50, 10);
    b->setMatrix(m);
    stage().addChild(b);
    auto f = frame();
    // Texel (1,0) covers local x 10..20, y 0..10 -> stage x 40..50, y 20..30.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(45, 25), 0xFFFFFF00, 2));
    // Texel (0,0) covers local 0..10 both ways and lands on stage x 40..50, y 10..20. The whole
    // picture covers x 30..50, so x 55 below is outside it.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(45, 15), 0xFF0000FF, 2));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(55, 15), 0xFF000000, 2));
    // Written after the texture has been drawn once. Nothing else is told of the change, so the
    // next frame has to notice it through the BitmapData itself.
    bd->setPixel32(0, 0, 0xFFFF00FF);
    f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(45, 15), 0xFFFF00FF, 2)) << "changed pixels reach the texture";
}

// Uploading a texture goes through one buffer: a screen-sized one stays for the next upload, a
// larger one is let go once its texture is made, and the texture is whole either way.
TEST_F(RenderTest, ALargeTexturesUploadBufferIsLetGo) {
    struct Case {
        int w, h;
        bool kept;
    };
    // At 4 bytes a pixel the sizes are 3,686,400, 16,777,216 and 1,048,576 bytes, against the
    // limit of 8,388,608 checked below. The small one comes after the large one on purpose: it
    // shows that a buffer is made again once the earlier one is gone.
    for (const Case c : {Case{1280, 720, true}, Case{4096, 1024, false}, Case{512, 512, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        auto bd = BitmapData::create(c.w, c.h, true, 0xFF00FF00);
        bd->setPixel32(c.w - 1, c.h - 1, 0xFFFF0000);
        auto bitmap = Bitmap::create(bd);
        // Scales each size down to 100 x 100 on the stage, so (50, 50) is the middle in all cases.
        bitmap->setScaleX(100.0 / c.w);
        bitmap->setScaleY(100.0 / c.h);
        stage().addChild(bitmap);
        auto f = frame();
        // Taken off the stage once the frame is captured, so that the next case's frame holds one
        // bitmap and its upload count of 1 stays exact. Removing it draws nothing, so lastFrame()
        // still describes this case.
        stage().removeChild(bitmap.get());
        EXPECT_EQ(window_->renderer().lastFrame().textureUploads, 1);
        EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(50, 50), 0xFF00FF00, 2));
        const std::size_t bytes = window_->renderer().uploadBufferBytes();
        if (c.kept)
            EXPECT_GE(bytes, std::size_t(c.w) * std::size_t(c.h) * 4);
        else
            EXPECT_EQ(bytes, 0u);
        EXPECT_LE(bytes, 8u << 20);
    }
}

// A bitmap prepared ahead is uploaded then, not in the frame that first draws it, and draws the
// same; pixels changed after it still reach the texture.
TEST_F(RenderTest, APreparedTextureIsUploadedBeforeItsFirstDraw) {
    auto bd = BitmapData::create(1157, 1475, true, 0xFF00FF00);
    // Has to come before frame(): the zero counts below say that the upload wasn't part of that
    // frame.
    bd->prepareTexture();
    auto bitmap = Bitmap::create(bd);
    bitmap->setScaleX(100.0 / 1157);
    bitmap->setScaleY(100.0 / 1475);
    stage().addChild(bitmap);
    auto f = frame();
    EXPECT_EQ(window_->renderer().lastFrame().textureUploads, 0);
    EXPECT_EQ(window_->renderer().lastFrame().texelsUploaded, 0);
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(50, 50), 0xFF00FF00, 2));
    // Changes the whole picture, so the next frame must send all 1157 * 1475 = 1,706,575 texels
    // again, prepared or not.
    bd->fillRect(Rectangle(0, 0, 1157, 1475), 0xFFFF0000);
    f = frame();
    EXPECT_EQ(window_->renderer().lastFrame().texelsUploaded, int64_t(1157) * 1475);
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(50, 50), 0xFFFF0000, 2)) << "changed pixels reach the texture";
    stage().removeChild(bitmap.get());

    // The counterpart without prepareTexture(): the same size now counts in its first frame, which
    // shows that the zeros above come from preparing and not from a counter that stands still.
    auto unprepared = BitmapData::create(1157, 1475, true, 0xFF0000FF);
    auto other = Bitmap::create(unprepared);
    stage().addChild(other);
    frame();
    EXPECT_EQ(window_->renderer().lastFrame().texelsUploaded, int64_t(1157) * 1475) << "uploaded at its first draw";
    stage().removeChild(other.get());
}

TEST_F(RenderTest, VectorShapesAndTrianglesAreDrawn) {
    auto shape = Shape::create();
    shape->graphics().beginFill(0x00FF00);
    // Covers 10..50 both ways, so (30, 55) lies 5 px below the edge, and (5, 5) is about 35 px
    // from the centre.
    shape->graphics().drawCircle(30, 30, 20);
    shape->graphics().endFill();
    auto tex = BitmapData::create(2, 1, true, 0xFFFF0000);
    tex->setPixel32(1, 0, 0xFF0000FF);
    auto mesh = Sprite::create();
    // Two triangles share the edge between vertices 1 and 2 and make a square over x 80..140, y
    // 0..60. The texture coordinates map the 2 x 1 picture onto it once, so the texels meet at x
    // 110.
    const std::vector<int> indices{0, 1, 2, 1, 3, 2};
    const std::vector<double> uvs{0, 0, 1, 0, 0, 1, 1, 1};
    // Repeat and smoothing are both off, so each half keeps its texel's exact colour instead of
    // fading into the other.
    mesh->graphics().beginBitmapFill(tex, nullptr, false, false);
    mesh->graphics().drawTriangles({80, 0, 140, 0, 80, 60, 140, 60}, &indices, &uvs);
    mesh->graphics().endFill();
    stage().addChild(shape);
    stage().addChild(mesh);
    auto f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(30, 30), 0xFF00FF00, 3));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(30, 55), 0xFF000000, 3));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5, 5), 0xFF000000, 3));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(90, 30), 0xFFFF0000, 2)) << "left texel";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(130, 30), 0xFF0000FF, 2)) << "right texel";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(150, 30), 0xFF000000, 2));
    // The circle is rasterised once and reused while the commands stay the same.
    frame();
    EXPECT_EQ(window_->renderer().lastFrame().textureUploads, 0);
}

TEST_F(RenderTest, SecondSamplerInputIsBoundByName) {
    auto shader = std::make_shared<GraphicsShader>(
        "", "#pragma header\nuniform sampler2D mask;\nvoid main() {\n"
            " vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
            " gl_FragColor = c * texture2D(mask, openfl_TextureCoordv).a;\n}\n");
    auto mask = BitmapData::create(2, 1, true, 0xFFFFFFFF);
    // Only alpha matters to the shader: 1 in the left texel and 0 in the right, so the right half
    // of the bitmap multiplies to nothing.
    mask->setPixel32(1, 0, 0x00000000);
    ASSERT_NE(shader->input("mask"), nullptr);
    // Only mask is set by hand; the shader's bitmap sampler reads the picture of the Bitmap it is
    // put on.
    shader->input("mask")->input = mask;
    auto b = Bitmap::create(BitmapData::create(2, 1, true, 0xFF00FFFF));
    // Makes 2 x 1 texels into 40 x 20 px, so x 10 and x 30 are the middles of the two texels, for
    // picture and mask alike.
    b->setScaleX(20);
    b->setScaleY(20);
    b->setShader(shader);
    stage().addChild(b);
    auto f = frame();
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(10, 10), 0xFF00FFFF, 2));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(30, 10), 0xFF000000, 2)) << "masked out";
}

TEST_F(RenderTest, SolidFillsWithAlphaAndTheCanvasColourTransform) {
    // A camera canvas: background fill rectangle under a colour transform and alpha.
    stage().setColor(0x000000);
    auto canvas = Sprite::create();
    canvas->graphics().beginFill(0xFFFFFF, 0.5);
    canvas->graphics().drawRect(0, 0, 40, 40);
    canvas->graphics().beginFill(0x00FF00);
    canvas->graphics().drawRect(50, 0, 40, 40);
    canvas->graphics().endFill();
    canvas->setColorTransform(ColorTransform(1, 0.5, 1, 1));
    stage().addChild(canvas);
    auto f = frame();
    // White at alpha 0.5 over black gives 0x80, and the green multiplier of 0.5 halves that
    // channel again to 0x40.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(20, 20), 0xFF804080, 2));
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(70, 20), 0xFF008000, 2));
    canvas->setAlpha(0.5);
    f = frame();
    // Alpha and colour transform multiply: 255 * 0.5 * 0.5 is about 0x40. The fills are unchanged,
    // so both have to be applied at draw time.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(70, 20), 0xFF004000, 2));
    EXPECT_EQ(drawCalls(), 1);  // both rectangles in one batch
}

TEST_F(RenderTest, MoreBlendModes) {
    struct Case { BlendMode mode; uint32_t below, above, want; };
    // Worked per channel. SCREEN: 255 - 127 * 127 / 255 is about 0xC0. SUBTRACT takes above from
    // below: 0xFF - 0x40 = 0xBF. LIGHTEN and DARKEN keep the larger and the smaller channel.
    // NORMAL at alpha 0x80 gives red 128 + 32 * 0.498, about 0x90.
    const Case cases[] = {
        {BlendMode::SCREEN, 0xFF808080, 0xFF808080, 0xFFC0C0C0},
        {BlendMode::SUBTRACT, 0xFF80FF40, 0xFF404040, 0xFF40BF00},
        {BlendMode::LIGHTEN, 0xFF20A020, 0xFF802040, 0xFF80A040},
        {BlendMode::DARKEN, 0xFF20A020, 0xFF802040, 0xFF202020},
        {BlendMode::NORMAL, 0xFF20A020, 0x80FF0000, 0xFF905010},
    };
    for (const auto& c : cases) {
        stage().removeChildren();
        auto below = solidBitmap(c.below);
        auto above = solidBitmap(c.above);
        above->setBlendMode(c.mode);
        for (auto* b : {below.get(), above.get()}) { b->setScaleX(5); b->setScaleY(5); }
        stage().addChild(below);
        stage().addChild(above);
        EXPECT_TRUE(testsupport::pixelNear(frame()->getPixel32(10, 10), c.want, 3)) << blendModeName(c.mode);
    }
}

TEST_F(RenderTest, ShadersOfOneSourceShareOneProgramAndBatchByValue) {
    // Many notes' worth of shader objects over few sources: a tint per lane, and a second source.
    const std::string tintSource =
        "#pragma header\nuniform vec3 tint;\nvoid main() {\n vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
        " gl_FragColor = vec4(tint * c.a, c.a);\n}\n";
    // Sources of this test alone: programs of other tests' sources are linked already.
    const std::string maskSource =
        "#pragma header\nuniform sampler2D mask;\nvoid main() {\n vec4 c = texture2D(bitmap, openfl_TextureCoordv);\n"
        " gl_FragColor = c * (texture2D(mask, openfl_TextureCoordv).a * 1.0);\n}\n";
    const std::vector<double> tints[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}};
    const uint32_t want[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
    // One texture for all 120 sprites, so only the shaders can split the batches.
    auto tex = BitmapData::create(4, 4, true, 0xFFFFFFFF);
    auto clear = BitmapData::create(4, 4, true, 0x00000000), solid = BitmapData::create(4, 4, true, 0xFFFFFFFF);
    std::vector<BitmapPtr> sprites;
    // Four lanes of 25 tinted sprites, then 20 masked ones: a mask of two kinds, in two runs.
    for (int lane = 0; lane < 4; ++lane)
        for (int i = 0; i < 25; ++i) {
            auto b = Bitmap::create(tex);
            b->setX(i * 6);
            b->setY(lane * 6);
            sprites.push_back(b);
        }
    for (int i = 0; i < 20; ++i) {
        auto b = Bitmap::create(tex);
        b->setX(i * 6);
        b->setY(30);
        sprites.push_back(b);
    }
    for (auto& b : sprites) stage().addChild(b);
    frame();  // the plain programs are linked before counting
    const uint64_t before = window_->renderer().programsLinked();
    std::vector<std::shared_ptr<GraphicsShader>> shaders;
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        const bool tinted = i < 100;
        auto s = std::make_shared<GraphicsShader>("", tinted ? tintSource : maskSource);
        // Sprites 0..24 are lane 0, 25..49 lane 1 and so on. The shader objects all differ, so a
        // lane can be one draw only if shaders are compared by source and values.
        if (tinted) s->parameter("tint")->value = tints[i / 25];
        else s->input("mask")->input = i < 110 ? solid : clear;
        sprites[i]->setShader(s);
        shaders.push_back(s);
    }
    auto f = frame();
    EXPECT_EQ(window_->renderer().programsLinked() - before, 2u) << "one program per source";
    EXPECT_EQ(drawCalls(), 6) << "one per lane, one per mask";
    for (int lane = 0; lane < 4; ++lane)
        for (int i : {0, 24})
            EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(i * 6 + 2, lane * 6 + 2), want[lane], 2)) << lane << " " << i;
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(2, 32), 0xFFFFFFFF, 2)) << "mask lets through";
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(10 * 6 + 2, 32), 0xFF000000, 2)) << "mask hides";

    // A value changed on one shader splits its lane around it and reaches only that sprite.
    shaders[30]->parameter("tint")->value = std::vector<double>{1, 1, 1};
    f = frame();
    EXPECT_EQ(drawCalls(), 8);
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(5 * 6 + 2, 6 + 2), 0xFFFFFFFF, 2));
    // The right-hand neighbour has to stay green, though its shader runs the same program.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(6 * 6 + 2, 6 + 2), 0xFF00FF00, 2));

    // New shader objects of the same sources link nothing more.
    for (std::size_t i = 0; i < sprites.size(); ++i) {
        auto s = std::make_shared<GraphicsShader>("", i < 100 ? tintSource : maskSource);
        if (i < 100) s->parameter("tint")->value = tints[i / 25];
        sprites[i]->setShader(s);
    }
    // Drops the test's hold on the first set of shader objects before drawing, so the unchanged
    // count can't rest on this list keeping them.
    shaders.clear();
    frame();
    EXPECT_EQ(window_->renderer().programsLinked() - before, 2u);
}

TEST_F(RenderTest, ABrokenSourceIsCompiledOnceForAllItsShaders) {
    const std::string broken = "#pragma header\nvoid main() { gl_FragColor = nowhere; }\n";
    std::vector<std::shared_ptr<GraphicsShader>> shaders;
    for (int i = 0; i < 3; ++i) {
        auto b = solidBitmap(0xFF00FF00);
        b->setX(i * 10);
        // Three separate objects of one text: each must report the failure and carry the log
        // itself, whichever of them was compiled.
        auto s = std::make_shared<GraphicsShader>("", broken);
        b->setShader(s);
        shaders.push_back(s);
        stage().addChild(b);
    }
    auto f = frame();
    for (auto& s : shaders) {
        EXPECT_TRUE(s->compileFailed());
        EXPECT_NE(s->compileLog().find("fragment"), std::string::npos) << s->compileLog();
    }
    // Falls in the third bitmap, at x 20..24, so the fallback also reaches a shader that wasn't
    // the first to fail.
    EXPECT_TRUE(testsupport::pixelNear(f->getPixel32(21, 1), 0xFF00FF00, 2)) << "drawn with the default";
}

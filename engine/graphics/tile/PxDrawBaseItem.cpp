/*
 * Supplies the shared state handling and default behaviour of draw items, which concrete kinds
 * override to hold and draw geometry.
 */
#include "engine/graphics/tile/PxDrawBaseItem.h"

int32_t PxDrawBaseItem::drawCalls = 0;

// Keeps type, so the item can be filled again as the same kind; dispose clears it.
void PxDrawBaseItem::reset() {
    graphics = nullptr;
    antialiasing = false;
    nextTyped = nullptr;
    next = nullptr;
}

void PxDrawBaseItem::dispose() {
    graphics = nullptr;
    next = nullptr;
    type.reset();
    nextTyped = nullptr;
}

// Only counts the call. PxDrawQuadsItem replaces this and raises drawCalls itself, after its check
// for an empty batch.
void PxDrawBaseItem::render(PxCamera&) { ++drawCalls; }

void PxDrawBaseItem::addQuad(const PxFrame&, const PxMatrix&, const platform::ColorTransform*) {}

RT_REGISTER_CLASS(PxDrawBaseItem)

void PxDrawBaseItem::describe(rt::ClassBuilder<PxDrawBaseItem>& c) {
    c.name("engine.graphics.tile.PxDrawBaseItem").parent<rt::Object>();
    c.constructor<>();
    c.field("antialiasing", &PxDrawBaseItem::antialiasing);
    c.field("colored", &PxDrawBaseItem::colored);
    c.field("hasColorOffsets", &PxDrawBaseItem::hasColorOffsets);
    c.field("blending", &PxDrawBaseItem::blending);
    c.property("numVertices", &PxDrawBaseItem::get_numVertices);
    c.property("numTriangles", &PxDrawBaseItem::get_numTriangles);
    c.staticField("drawCalls", &PxDrawBaseItem::drawCalls);
    c.method("reset", [](PxDrawBaseItem& i) { i.reset(); });
    c.method("dispose", [](PxDrawBaseItem& i) { i.dispose(); });
}

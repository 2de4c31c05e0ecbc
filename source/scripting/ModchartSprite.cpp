/*
 * Builds sprites for mod scripts, directly or by reflection, and ends their count against the
 * script's allowance on destruction.
 */
#include "source/scripting/ModchartSprite.h"

#include "engine/util/PxFactoryArgs.h"

ModchartSprite::ModchartSprite(double x, double y, const PxGraphicAsset& simpleGraphic) : PxSprite(x, y, simpleGraphic) {}

void ModchartSprite::destroy() {
    // Reset here because shared pointers can keep the object itself alive after destroy().
    kept.reset();
    PxSprite::destroy();
}

RT_REGISTER_CLASS(ModchartSprite)

void ModchartSprite::describe(rt::ClassBuilder<ModchartSprite>& c) {
    c.name("ModchartSprite").parent<PxSprite>();
    c.factory({"x", "y", "simpleGraphic"}, [](std::span<const rt::Dynamic> args) {
        using PxFactoryArgs::argOr;
        // With two arguments, args[2] would read past the span, so a default graphic stands in.
        const PxGraphicAsset g = args.size() > 2 ? PxGraphicAsset::fromDynamic(args[2]) : PxGraphicAsset();
        return std::make_shared<ModchartSprite>(argOr<double>(args, 0, 0.0), argOr<double>(args, 1, 0.0), g);
    });
    c.field("wasAdded", &ModchartSprite::wasAdded);
}

#pragma once
// The frames a texture-atlas description cuts from one graphic, and the readers of the atlas
// formats (Sparrow XML, Packer text, LibGDX text, TexturePacker XML and JSON). The first read of
// an image fixes its atlas: later reads of the same graphic return that collection.
//
// Atlas files come from mods: a description that cannot be read raises rt::Error (after a trace
// line naming the file), and the half-read collection is dropped, never left cached.

#include "engine/graphics/PxGraphicAsset.h"
#include "engine/graphics/frames/PxFramesCollection.h"
#include "runtime/Dynamic.h"

#include <optional>
#include <string>
#include <string_view>

class PxAtlasFrames;
using PxAtlasFramesPtr = std::shared_ptr<PxAtlasFrames>;

class PxAtlasFrames : public PxFramesCollection {
    RT_CLASS(PxAtlasFrames)

public:
    using Description = std::optional<std::string>;

    explicit PxAtlasFrames(const PxGraphicPtr& parent = nullptr, PxPointPtr border = nullptr);

    // The description is the text itself or the id of a text asset holding it; `file` names a
    // text read from a file in messages. An entry whose numbers are not numbers is left out,
    // with a trace naming the atlas and the frame.
    static PxAtlasFramesPtr fromSparrow(const PxGraphicAsset& source, const Description& description,
                                        const std::optional<std::string>& file = std::nullopt);
    static PxAtlasFramesPtr fromSpriteSheetPacker(const PxGraphicAsset& source, const Description& description);
    static PxAtlasFramesPtr fromLibGdx(const PxGraphicAsset& source, const Description& description);
    static PxAtlasFramesPtr fromTexturePackerXml(const PxGraphicAsset& source, const Description& description);
    // Text, asset id, or an already parsed record.
    static PxAtlasFramesPtr fromTexturePackerJson(const PxGraphicAsset& source, const rt::Dynamic& description);

    static PxAtlasFramesPtr findFrame(const PxGraphicPtr& graphic, const PxPointPtr& border = nullptr);

    struct Dimensions {
        std::optional<int> x;
        std::optional<int> y;
    };
    static Dimensions getDimensions(std::string_view line);
    static void texturePackerHelper(const std::optional<std::string>& name, const rt::Dynamic& data,
                                    PxAtlasFrames& collection);

    PxFramesCollectionPtr addBorder(const PxPointPtr& border) override;
};

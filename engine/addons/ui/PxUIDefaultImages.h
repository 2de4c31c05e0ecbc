#pragma once
// The toolkit's own images drawn in code, for the keys under "engine/engine-ui/img/" that the
// content does not ship: button, tab, box, highlight and arrow skins. A file or a cached bitmap
// under the key always wins; a drawn image is cached under the key for good, so sprites that load
// the key by name find it too.

#include <memory>
#include <string>

namespace platform { class BitmapData; }

class PxUIDefaultImages {
public:
    using BitmapPtr = std::shared_ptr<platform::BitmapData>;

    // The image under the key: loaded, cached or drawn; null for an empty or unknown key.
    static BitmapPtr get(const std::string& key);
    // The drawing for the key, or null for keys drawn nowhere here.
    static BitmapPtr draw(const std::string& key);
};

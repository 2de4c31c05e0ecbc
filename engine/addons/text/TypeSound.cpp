/*
 * Loads the bundled clip during construction, if its bytes are found.
 */
#include "engine/addons/text/TypeSound.h"

#include "platform/utils/Assets.h"

TypeSound::TypeSound() {
    if (auto bytes = platform::Assets::getBytes(resourceName)) loadCompressedDataFromByteArray(std::move(*bytes));
}

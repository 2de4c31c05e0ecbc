/*
 * Keeps one static map from font name to font file, shared by the whole program. add() records a
 * pair once the font asset is found and loads, and fix() turns a name back into its file. Both
 * call init() first, because the map is created on first use and the reflected setter can drop it
 * again.
 */
#include "engine/addons/ui/FontFixer.h"

#include "platform/text/Font.h"
#include "platform/utils/Assets.h"
#include "runtime/Containers.h"
#include "runtime/Str.h"

RT_REGISTER_CLASS(FontFixer)

std::shared_ptr<FontFixer::NameMap> FontFixer::name2File;

void FontFixer::init() {
    if (!name2File) name2File = std::make_shared<NameMap>();
}

std::string FontFixer::add(const std::string& file, std::optional<std::string> name) {
    std::string fontName = name.value_or("");
    init();
    if (!fontName.empty()) {
        auto it = name2File->find(fontName);
        if (it != name2File->end()) return it->second;
    }
    // A file that is not a known font asset, or does not load, is answered unchanged and leaves
    // the map as it was.
    if (!platform::Assets::exists(file, platform::AssetType::FONT)) return file;
    auto font = platform::Assets::getFont(file);
    if (!font) return file;
    if (fontName.empty()) fontName = font->fontName();
    (*name2File)[fontName] = file;
    return fix(file);
}

std::string FontFixer::fix(const std::string& text) {
    init();
    // Text holding ".ttf" already counts as a file; an unknown name comes back unchanged rather
    // than as an error.
    if (rt::str::contains(text, ".ttf")) return text;
    auto it = name2File->find(text);
    return it != name2File->end() ? it->second : text;
}

void FontFixer::describe(rt::ClassBuilder<FontFixer>& c) {
    c.name("engine.addons.ui.FontFixer").parent<rt::Object>();
    c.staticFunction("init", &FontFixer::init);
    c.staticFunction("add", [](std::string file, std::optional<std::string> name) { return add(file, name); });
    c.staticFunction("fix", [](std::string text) { return fix(text); });
    c.staticProperty(
        "name2File",
        [] {
            rt::Dynamic out;
            if (!name2File) return out;
            auto map = std::make_shared<rt::StringMap>();
            for (const auto& [k, v] : *name2File) map->set(k, v);
            return rt::Dynamic(map);
        },
        [](rt::Dynamic value) {
            auto map = value.asObject<rt::StringMap>();
            if (!map) {
                name2File = nullptr;
                return value;
            }
            auto fresh = std::make_shared<NameMap>();
            for (const auto& key : map->keys()) (*fresh)[key] = map->get(key).toString();
            name2File = fresh;
            return value;
        });
}

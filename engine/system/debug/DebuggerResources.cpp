/*
 * Keeps the debugger's icons as text drawings and serves them as PNG bytes by id. The first call
 * of find() or ids() builds the store: each drawing becomes a block of ARGB pixels, is encoded,
 * and is filed under an id made from its class path. The drawings and the store are function-local
 * statics, so each is ready when first needed, even during static initialisation, and neither
 * changes afterwards.
 */
#include "engine/system/debug/DebuggerResources.h"

#include "platform/image/Png.h"

#include <map>
#include <string_view>

namespace {

// One drawing: a string per pixel row, top row first, and a character per pixel. The views point
// at string literals, which live as long as the program, so nothing here owns or frees text.
struct DebugIconArt {
    const char* path;  // the class path; the id is made from it
    std::vector<std::string_view> rows;
};

// '#' white, '+' light grey, '.' dark outline, ' ' clear.
uint32_t debugIconPixel(char c) {
    // The values are ARGB with the alpha in the top byte: the three drawn colours are opaque
    // (0xFF) and clear is 0. A mistyped character falls into the default and becomes a clear
    // pixel, without an error.
    switch (c) {
    case '#': return 0xFFFFFFFF;
    case '+': return 0xFFB0B0B0;
    case '.': return 0xFF202020;
    default: return 0x00000000;
    }
}

// Each entry needs at least one row, because the store reads the first row for the width. Rows
// should be equally long, and the path must match the one that DebuggerIcons.cpp turns into its
// resource id.
const std::vector<DebugIconArt>& debugIconArt() {
    static const std::vector<DebugIconArt> all = {
        {"engine.system.debug._Window.GraphicWindowHandle",
         {"         #", "        # ", "       # #", "      # # ", "     # # #", "    # # # ", "   # # # #",
          "  # # # # ", " # # # # #", "# # # # # "}},
        {"engine.system.debug.GraphicCloseButton",
         {"#      #", " #    # ", "  #  #  ", "   ##   ", "   ##   ", "  #  #  ", " #    # ", "#      #"}},
        {"engine.system.debug.GraphicInteractive",
         {"        ## ", "       #++#", "      #++# ", "     #++#  ", "    #++#   ", "   #++#    ",
          "  #++#     ", " ###.      ", " ##.       ", " #.        ", "           "}},
        {"engine.system.debug.interaction.tools.GraphicCursorCross",
         {"     #     ", "     #     ", "     #     ", "     #     ", "           ", "####   ####",
          "           ", "     #     ", "     #     ", "     #     ", "     #     "}},
        {"engine.system.debug.interaction.tools._Mover.GraphicMoverTool",
         {"     #     ", "    ###    ", "   # # #   ", "     #     ", " #   #   # ", "###########",
          " #   #   # ", "     #     ", "   # # #   ", "    ###    ", "     #     "}},
        {"engine.system.debug.interaction.tools._Eraser.GraphicEraserTool",
         {"           ", "      ###  ", "     #+++# ", "    #+++++#", "   #+++++# ", "  ##+++++# ",
          " #  #+++#  ", "#    #+#   ", " #    #    ", "  #  #     ", "   ##      "}},
        {"engine.system.debug.interaction.tools._Transform.GraphicTransformTool",
         {"###     ###", "# ####### #", "###     ###", " #       # ", " #       # ", " #       # ",
          " #       # ", " #       # ", "###     ###", "# ####### #", "###     ###"}},
        {"engine.system.debug.interaction.tools._Transform.GraphicTransformCursorDefault",
         {"     #     ", "     #     ", "     #     ", "     #     ", "           ", "####   ####",
          "           ", "     #     ", "     #     ", "     #     ", "     #     "}},
        {"engine.system.debug.interaction.tools._Transform.GraphicTransformCursorRotate",
         {"   ####   ", "  #    # #", " #      ##", "#      ###", "#         ", "#         ", "#        #",
          " #      # ", "  #    #  ", "   ####   "}},
        {"engine.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleX",
         {"          ", "          ", "  #    #  ", " ##    ## ", "##########", "##########", " ##    ## ",
          "  #    #  ", "          ", "          "}},
        {"engine.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleY",
         {"    ##    ", "   ####   ", "  ######  ", "    ##    ", "    ##    ", "    ##    ", "    ##    ",
          "  ######  ", "   ####   ", "    ##    "}},
        {"engine.system.debug.interaction.tools._Transform.GraphicTransformCursorScaleXY",
         {"#####     ", "###       ", "###       ", "#  #      ", "#   #     ", "     #   #", "      #  #",
          "       ###", "       ###", "     #####"}},
        {"engine.system.debug._PxDebugger.GraphicEngine",
         {"    ####    ", "  ##++++##  ", " #++####++# ", " #+#    #+# ", "#+#  ##  #+#", "#+# #++# #+#",
          "#+# #++# #+#", "#+#  ##  #+#", " #+#    #+# ", " #++####++# ", "  ##++++##  ", "    ####    "}},
        {"engine.system.debug._PxDebugger.GraphicDrawDebug",
         {"   ########", "  #      ##", " #      # #", "########  #", "#      #  #", "#      #  #",
          "#      #  #", "#      # # ", "#      ##  ", "########   ", "           "}},
        {"engine.system.debug.GraphicLog",
         {"           ", "#########  ", "           ", "#######    ", "           ", "#########  ",
          "           ", "#####      ", "           ", "########   ", "           "}},
        {"engine.system.debug.GraphicWatch",
         {"  ####     ", " #    #    ", "#  ++  #   ", "# +    #   ", "#      #   ", " #    #    ",
          "  #####    ", "      ##   ", "       ##  ", "        ## ", "         ##"}},
        {"engine.system.debug.GraphicStats",
         {"           ", "        ## ", "        ## ", "    ##  ## ", "    ##  ## ", "    ##  ## ",
          "##  ##  ## ", "##  ##  ## ", "##  ##  ## ", "##  ##  ## ", "###########"}},
        {"engine.system.debug.GraphicConsole",
         {"           ", "#          ", " #         ", "  #        ", "   #       ", "    #      ",
          "   #       ", "  #        ", " #         ", "#    ######", "           "}},
        {"engine.system.debug.GraphicBitmapLog",
         {"        ###", "       ####", "      #### ", "     ####  ", "    ####   ", "    ###    ",
          "  ++#      ", " ++++      ", "+++++      ", "++++       ", "++         "}},
        {"engine.system.debug.GraphicArrowLeft",
         {"       #   ", "      ##   ", "     ###   ", "    ####   ", "   #####   ", "  ######   ",
          "   #####   ", "    ####   ", "     ###   ", "      ##   ", "       #   "}},
        {"engine.system.debug.GraphicArrowRight",
         {"   #       ", "   ##      ", "   ###     ", "   ####    ", "   #####   ", "   ######  ",
          "   #####   ", "   ####    ", "   ###     ", "   ##      ", "   #       "}},
        {"engine.system.debug.stats._Stats.GraphicMinimizeButton",
         {"#   ##   #", " #  ##  # ", "  # ## #  ", "   ####   ", "##########", "##########", "   ####   ",
          "  # ## #  ", " #  ##  # ", "#   ##   #"}},
        {"engine.system.debug.stats._Stats.GraphicMaximizeButton",
         {"###    ###", "##      ##", "# #    # #", "   #  #   ", "          ", "          ", "   #  #   ",
          "# #    # #", "##      ##", "###    ###"}},
    };
    return all;
}

// Makes the id from a class path: "engine.system.debug.GraphicLog" gives
// "__ASSET__:bitmap_engine_system_debug_GraphicLog". Underscores already in the path stay, so
// "._Stats" becomes "__Stats". Paths that differ only in a dot against an underscore would get the
// same id.
std::string debugIconId(std::string_view path) {
    std::string id = "__ASSET__:bitmap_";
    for (char c : path) id += c == '.' ? '_' : c;
    return id;
}

const std::map<std::string, std::vector<uint8_t>>& debugIconStore() {
    // The lambda runs once, on the first call, so every image is encoded then, even if only one is
    // asked for; later lookups only search the map.
    static const std::map<std::string, std::vector<uint8_t>> entries = [] {
        std::map<std::string, std::vector<uint8_t>> out;
        for (const DebugIconArt& a : debugIconArt()) {
            const int h = static_cast<int>(a.rows.size());
            // The first row sets the width for the whole image. A longer row is cut off at that
            // width, and a shorter one leaves the rest of its line clear.
            const int w = static_cast<int>(a.rows.front().size());
            // Starts as all zeros, which is the clear pixel, so places that the loops skip need no
            // further care.
            std::vector<uint32_t> argb(static_cast<size_t>(w * h), 0);
            // Pixels are stored row by row at y * w + x. In the 8 by 8 close button, the second
            // '#' of row 1 is at x = 6 and lands at 1 * 8 + 6 = 14.
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w && x < static_cast<int>(a.rows[y].size()); ++x)
                    argb[static_cast<size_t>(y * w + x)] = debugIconPixel(a.rows[y][x]);
            // emplace keeps the first entry when two ids are equal, so a repeated path would drop
            // the later drawing without notice.
            out.emplace(debugIconId(a.path), platform::encodePng(argb.data(), w, h));
        }
        return out;
    }();
    return entries;
}

}  // namespace

// The match is exact, including case and the "__ASSET__:bitmap_" prefix. The result is a copy, so
// a caller can change or keep the bytes without touching the store.
std::optional<std::vector<uint8_t>> DebuggerResources::find(const std::string& id) {
    const auto& s = debugIconStore();
    auto it = s.find(id);
    if (it == s.end()) return std::nullopt;
    return it->second;
}

// The ids come out in the map's sorted order, not in the order of the drawings.
std::vector<std::string> DebuggerResources::ids() {
    std::vector<std::string> out;
    for (const auto& [id, bytes] : debugIconStore()) out.push_back(id);
    return out;
}

RT_REGISTER_CLASS(DebuggerResources)

void DebuggerResources::describe(rt::ClassBuilder<DebuggerResources>& c) {
    // No constructor is registered, as the class deletes its only one and has just static methods.
    c.name("engine.system.debug.DebuggerResources").parent<rt::Object>();
}

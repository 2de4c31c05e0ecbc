/*
 * Builds one Pango font map and two contexts on first use, one hinted and one not, and hands them
 * out by grid-fitting mode. The map shares fontconfig's current configuration, so files added
 * there by the font registry can be laid out once fontsChanged() has run. That call also raises
 * the generation number, by which layouts can tell that their fonts are out of date.
 */
#include "platform/text/FontBackend.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "platform/text/GridFitType.h"

namespace platform {

namespace {

// Lives for the whole process: Pango objects are not torn down at exit.
struct Backend {
    PangoFontMap* map = nullptr;
    PangoContext* hinted = nullptr;
    PangoContext* unhinted = nullptr;
    uint64_t generation = 1;
};

PangoContext* makeContext(PangoFontMap* map, bool hinted) {
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    // Hinted metrics give whole-pixel advances, so widths measured here match the drawn glyphs
    // and a field sized to its text keeps an integral size.
    cairo_font_options_set_hint_metrics(options, hinted ? CAIRO_HINT_METRICS_ON : CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, hinted ? CAIRO_HINT_STYLE_SLIGHT : CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    // At 72 dots per inch a point is one pixel, so a size of 12 means 12 pixels.
    pango_cairo_context_set_resolution(ctx, 72.0);
    pango_context_set_round_glyph_positions(ctx, hinted);
    pango_context_set_base_dir(ctx, PANGO_DIRECTION_LTR);
    return ctx;
}

Backend& backend() {
    static Backend b = [] {
        Backend made;
        FcInit();
        made.map = pango_cairo_font_map_new();
        // Ties the map to the configuration that receives application fonts. A map of another kind
        // has no such setting and is left as it is.
        if (PANGO_IS_FC_FONT_MAP(made.map))
            pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(made.map), FcConfigGetCurrent());
        made.hinted = makeContext(made.map, true);
        made.unhinted = makeContext(made.map, false);
        return made;
    }();
    return b;
}

} // namespace

_PangoContext* FontBackend::context(GridFitType gridFit) {
    Backend& b = backend();
    return gridFit == GridFitType::NONE ? b.unhinted : b.hinted;
}

void FontBackend::fontsChanged() {
    Backend& b = backend();
    // The map drops its cached fonts before the contexts are marked changed, so a new layout
    // cannot pick up an old match.
    if (PANGO_IS_FC_FONT_MAP(b.map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(b.map));
    pango_context_changed(b.hinted);
    pango_context_changed(b.unhinted);
    ++b.generation;
}

uint64_t FontBackend::generation() {
    return backend().generation;
}

} // namespace platform

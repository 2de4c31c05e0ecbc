/*
 * Declares one class of static functions, so each call stands alone, and what passes between calls
 * is plain values, handles, or string keys and paths. Absence shows in the types: an empty
 * optional or a null pointer means there is no value, which differs from an empty string or list.
 * Image helpers come in two kinds, those that hand back pixels or sprites and those that hand back
 * a string naming an image. The attribute readers take an element handle and an attribute name,
 * and many take a fallback as well. The matrix behind getMatrix is the one object shared by its
 * callers.
 */
#pragma once
// The UI toolkit's static helpers: asset paths for images, layouts, fonts, sounds and JSON; scaled
// copies of images in the engine bitmap cache; typed readers of layout attributes; text, number,
// colour and condition helpers; geometry and list helpers; local XML files. No instance state
// but the one shared matrix.

#include "engine/PxObject.h"
#include "engine/graphics/PxGraphicAsset.h"
#include "engine/math/PxMatrix.h"
#include "engine/math/PxPoint.h"
#include "platform/geom/Matrix.h"
#include "platform/geom/Point.h"
#include "runtime/Dynamic.h"
#include "runtime/Object.h"
#include "runtime/Reflect.h"
#include "runtime/Xml.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform { class BitmapData; }
// Declared but not included here: a shared_ptr to it can be passed around, but code that uses the
// sprite's members must include its own header.
class PxSprite;

class U : public rt::Object {
    RT_CLASS(U)

public:
    // Deleted so that no instance can be made; the members are reached through the class name.
    U() = delete;
    using OptString = std::optional<std::string>;
    using BitmapDataPtr = std::shared_ptr<platform::BitmapData>;
    using IntList = std::optional<std::vector<int32_t>>;
    using FloatList = std::optional<std::vector<double>>;
    using StringList = std::optional<std::vector<std::string>>;

    // Created by the first getMatrix(); never reset by it.
    static std::shared_ptr<PxMatrix> _matrix;

    // ---- paths and text constants ----
    // The separator and line end of this platform ("/" and "\n").
    static std::string slash();
    static std::string endline();
    // Backslashes become this platform's separator.
    static std::string fixSlash(std::string_view path);
    static std::string sfx(std::string_view id);
    // Leaving out ext or dir passes nullopt, which the function can tell apart from an empty
    // string.
    static rt::Dynamic json(std::string_view id, OptString ext = std::nullopt, OptString dir = std::nullopt);
    static std::string fontStr(std::string_view name, OptString style = std::nullopt);
    // Forwards both arguments to fontStr unchanged, so the two give the same result. It takes no
    // extension, unlike font.
    static std::string _font(std::string_view name, OptString style = std::nullopt) { return fontStr(name, style); }
    static std::string font(std::string_view name, OptString style = std::nullopt, OptString extension = std::nullopt);
    static OptString get_gfx(const OptString& id);
    // The flag quiet comes after four optional folders, so a caller that sets it must spell out
    // all four, with {} for those not wanted.
    static OptString gfx(const OptString& id, OptString folder1 = {}, OptString folder2 = {}, OptString folder3 = {},
                         OptString folder4 = {}, bool quiet = false);

    // ---- bitmaps and sprites ----
    static BitmapDataPtr getBmp(const PxGraphicAsset& asset);
    // The matrix keeps whatever the previous user left in it. Set it fully before use, and don't
    // rely on its contents after calling other code that may fetch it too.
    static std::shared_ptr<PxMatrix> getMatrix();
    static std::shared_ptr<PxSprite> fs(const PxGraphicAsset& graphic);
    static std::shared_ptr<PxSprite> fsx(const PxGraphicAsset& graphic);
    // Cache keys (or paths) of scaled copies; none when there is no source image.
    static OptString loadScaledImage(const OptString& src, double width, double height, bool smooth = true);
    // Takes one factor for both axes, where loadScaledImage takes a width and a height. The result
    // can be empty, so test it before use.
    static OptString loadMonoScaledImage(const OptString& src, double scale, bool smooth = true, bool fromCache = false,
                                         bool solid = false);
    static OptString loadImageScaleToHeight(const OptString& src, double height, bool smooth = true,
                                            bool fromCache = false);
    // Returns the bitmap itself, while scaleAndStoreTileset takes the same arguments and returns a
    // string. The new tile sizes default to -1, which is no possible tile size.
    static BitmapDataPtr scaleTileBmp(const std::string& file, double scale, int32_t tileWidth, int32_t tileHeight,
                                      int32_t newTileWidth = -1, int32_t newTileHeight = -1, bool smooth = true);
    static std::string scaleAndStoreTileset(const std::string& file, double scale, int32_t tileWidth,
                                            int32_t tileHeight, int32_t newTileWidth = -1, int32_t newTileHeight = -1,
                                            bool smooth = true);
    // The colour is unsigned here but int32_t in the colour helpers below. Converting between them
    // keeps the bits: 0xFF000000 is -16777216 as int32_t and becomes 0xFF000000 again here.
    static std::vector<int32_t> bmpToArrayIntLayer(uint32_t color, const platform::BitmapData& bmp);
    static std::string bmpToCSVLayer(uint32_t color, const platform::BitmapData& bmp);
    static platform::Point bitStringDimensions(std::string_view text);
    // The list is flat and carries no row length, so a caller that needs rows must get the width
    // separately, as from bitStringDimensions.
    static std::vector<int32_t> splitBitString(std::string_view text);
    // The button is a runtime value, so the compiler won't reject an object of an unsuitable type.
    static void setButtonLabel(const rt::Dynamic& button, const std::string& text);

    // ---- geometry, sizing and lists ----
    static PxPointPtr applyResize(double ratio, int32_t axis, double w, double h, PxPointPtr pt = nullptr);
    // The point is taken by non-const reference, so a temporary can't be passed. The result is a
    // reference too, not a copy; copy it if it must outlive the argument.
    static platform::Point& conformToBounds(platform::Point& pt, const rt::Dynamic& bounds);
    static void center(const PxObjectPtr& first, const PxObjectPtr& second, bool centerX = true, bool centerY = true);
    static PxPointPtr obj_direction(const PxObjectPtr& a, const PxObjectPtr& b);
    static std::vector<PxPointPtr> getLocList(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    static bool aabb_test(const PxObjectPtr& first, const PxObjectPtr& second);
    static bool aabb_test_mult(const PxObjectPtr& first, const PxObjectPtr& second, double factor1 = 1,
                               double factor2 = 1);
    static bool circle_test(double x1, double y1, double r1, double x2, double y2, double r2);
    static bool point_circle_test(double px, double py, double cx, double cy, double r);
    static void clearArray(const rt::Array& list);
    static void clearArraySoft(const rt::Array& list);
    static void destroyThing(const rt::Dynamic& thing);
    static rt::Array copy_shallow_arr(const rt::Array& list);
    // Takes and returns an optional list, so a missing list and an empty one remain distinct in
    // the type.
    static IntList copy_shallow_arr_i(const IntList& list);
    static StringList copy_shallow_arr_str(const StringList& list);
    // Two levels can be absent: the outer list and each inner one. Test an inner list before
    // reading its elements.
    static std::optional<std::vector<IntList>> copy_arr_arr_i(const std::optional<std::vector<IntList>>& list);

    // ---- text, numbers, colours and conditions ----
    static std::string FU(std::string_view text);
    static std::string FUL(std::string_view text);
    static std::string FU_(std::string_view text);
    static std::string strCase(std::string_view text, const OptString& code);
    static bool boolify(std::string_view text);
    // Accepts a missing string, while isStrInt and isStrFloat take a string_view and need an
    // optional unwrapped first.
    static bool isStrNum(const OptString& text);
    static bool isStrInt(std::string_view text);
    static bool isStrFloat(std::string_view text);
    static std::string padDigits(int32_t number, int32_t digits, OptString pad = std::nullopt);
    // The default fallback 0 is also the value of the colour 000000. A caller that wants to
    // recognise the fallback must pass a value that can't occur as a colour in its data.
    static int32_t parseHex(std::string_view text, bool cast = false, bool safe = false, int32_t fallback = 0);
    static int32_t interpolate(int32_t color1, int32_t color2, double t);
    static std::vector<int32_t> hex2rgb(int32_t color);
    static int32_t rgb2hex(int32_t r, int32_t g, int32_t b);
    // The operator is text, so a misspelt one compiles and shows up only at run time.
    static bool test_int(int32_t a, std::string_view op, int32_t b);
    static bool test_float(double a, std::string_view op, double b);
    static bool compareStringVars(const OptString& a, const OptString& b, std::string_view type,
                                  OptString op = std::nullopt);
    static bool checkQuordef(std::string_view word);
    static int32_t blendModeFromString(std::string_view name);
    static std::string dirStr(int32_t x, int32_t y);
    // Without a fallback argument, a default-constructed Dynamic is passed.
    static rt::Dynamic field(const rt::Dynamic& obj, std::string_view name, const rt::Dynamic& fallback = {});
    static std::string getShortTextFromPxKeyText(std::string_view key);
    static std::string getPxKeyTextFromShortText(std::string_view shortText);
    // Returns a pointer that can be null, so check it before reading coordinates.
    static PxPointPtr pointify(const OptString& text);
    static double perc_to_float(std::string_view text);
    static int32_t hexChar2dec(std::string_view c);
    static int32_t hex2dec(std::string_view text);
    // Returns a plain vector, so unlike xml_iArray it has no way to report a missing list apart
    // from an empty one.
    static std::vector<int32_t> intStr_to_arr(std::string_view text);
    static std::vector<std::string> intStr_to_arrStr(std::string_view text);

    // ---- XML attributes ----
    static std::string xml_str(const rt::Xml& data, std::string_view att, bool lower = false,
                               OptString fallback = std::nullopt);
    // Here lower defaults to true, but in xml_str it defaults to false. Pass it explicitly when
    // swapping one reader for the other.
    static StringList xml_strArray(const rt::Xml& data, std::string_view att, bool lower = true,
                                   StringList fallback = std::nullopt);
    static std::string xml_name(const rt::Xml& data);
    static bool xml_bool(const rt::Xml& data, std::string_view att, bool fallback = false);
    // The result is a bare number, so an attribute that holds the fallback value looks the same as
    // one that gave the fallback. With the default, that value is 0.
    static int32_t xml_i(const rt::Xml& data, std::string_view att, int32_t fallback = 0);
    static double xml_f(const rt::Xml& data, std::string_view att, double fallback = 0);
    // Can return no colour at all, which keeps an absent colour distinct from 0. Here cast
    // defaults to true, while in parseHex it defaults to false.
    static std::optional<int32_t> xml_color(const rt::Xml& data, std::string_view att, bool cast = true,
                                            std::optional<int32_t> fallback = std::nullopt);
    // The list as a whole can be absent, but its entries are plain integers, so a single entry
    // can't be marked as missing.
    static IntList xml_colorArray(const rt::Xml& data, std::string_view att, bool cast = true);
    static IntList xml_iArray(const rt::Xml& data, std::string_view att);
    static FloatList xml_fArray(const rt::Xml& data, std::string_view att);
    // The default fallback is a null pointer, so callers that pass none must be ready for null.
    static PxPointPtr xml_pt(const rt::Xml& data, std::string_view att, PxPointPtr fallback = nullptr);
    static int32_t xml_blend(const rt::Xml& data, std::string_view att);
    static std::string xml_gfx(const rt::Xml& data, std::string_view att, bool test = false);

    // ---- XML documents ----
    // First element of a layout document of the asset libraries; a null handle when there is none.
    static rt::Xml xml(std::string_view id, OptString extension = std::nullopt, bool fast = true,
                       OptString folder = std::nullopt);
    // Takes an id and an optional folder but, unlike xml, offers no choice of extension or fast
    // flag.
    static rt::Xml getXML(std::string_view id, OptString folder = std::nullopt);
    static rt::Xml readXml(const std::string& path);
    static rt::Xml readAccess(const std::string& path);
    static rt::Xml copyXml(const rt::Xml& element);
    static rt::Xml copyAccess(const rt::Xml& view);
    static rt::Xml unparentXML(const rt::Xml& element);
    // Written through a temporary file renamed over the target, so a failed write keeps the old file.
    static void writeXml(const rt::Xml& element, const std::string& path, bool wrap = true, bool header = true);
    static std::string formatXml(const rt::Xml& view);

    // The error text of colours that do not parse.
    static std::string parseHexError(std::string_view text);
};

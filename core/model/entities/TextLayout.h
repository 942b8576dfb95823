#pragma once
// Layout, measuring and picking of the text kinds: single-line texts (13),
// attributes (26, through their own fields) and texts laid along a path (14).
//
// Texts are UTF-8 in memory and counted in characters, not bytes. They are
// measured with the font service at a nominal height of 100 pixels and scaled
// to their height, so no window is needed. A single-line text keeps as main
// path its text box (a closed rectangle) and in its record the point the text
// is output from; a text along a path keeps a copy of its base's path and,
// once drawn or asked for, its characters in the cached primitive list.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/GlyphOutlineService.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CCurve;
class CTextStyle;
class CTextStyleTable;
class IFontMetrics;
struct CDrawContext;

// --- services -----------------------------------------------------------------------------

// The font service texts are measured with. Until one is set, the program's
// own on the system's fonts.
IFontService& TextFontService();
// Null puts the program's own back. The service must outlive its use.
void SetTextFontService(IFontService* service);
// The outline service glyph outlines are read from; same rules.
IGlyphOutlineService& TextOutlineService();
void SetTextOutlineService(IGlyphOutlineService* service);
// Font metrics for measuring dimension texts, on the text font service.
const IFontMetrics& TextFontMetrics();

// --- control codes ------------------------------------------------------------------------

// "%%d", "%%p", "%%c" (either case) become the degree, plus-minus and
// diameter signs (U+00B0, U+00B1, U+00F8), "%%%" a percent sign and "%%U"
// "%%u"; "%%u" itself stays.
std::string ExpandTextCodes(std::string_view content);
bool HasUnderlineCodes(std::string_view content);
std::string RemoveUnderlineCode(std::string_view content);

// --- measuring ----------------------------------------------------------------------------

// The measuring height of every layout.
inline constexpr double kTextMeasureHeight = 100.0;

// In pixels of the measuring font.
struct TextExtent {
    double width = 0.0;
    double height = 0.0;
    double ascent = 0.0;
    double descent = 0.0;
};

// The font a style is measured with at measuring height m: the face, an em
// height of trunc(m x the face's size factor), weight 900 for bold styles.
LogFont TextMeasureFont(double m, const CTextStyle& style);
// The extent of the content (without its "%%u" codes) and the font's ascent
// and descent. Without a usable font a proportional estimate keeps the text
// measurable.
TextExtent MeasureTextExtent(double m, const CTextStyle& style, std::string_view content);
// Ascent and descent of the face at height 100, thin, as fractions of that
// height; false when no font can be made.
bool MeasureFontMetrics(const std::string& face, double& ascent, double& descent);

// --- entity operations --------------------------------------------------------------------

enum class TextAlignment : int32_t {
    Align = 0,
    Fit,
    Left,
    Center,
    Middle,
    Right,
    Expand,
    TopLeft,
    TopCenter,
    TopRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    BottomLeft,
    BottomCenter,
    BottomRight,
};
inline constexpr int32_t kTextAlignmentCount = 16;

// A single-line text: the content (control codes are expanded), insertion
// point, angle, width (used by Align, Fit and Expand), height (below 1e-7 the
// default text height), alignment code and style (null: a default style).
struct TextParams {
    std::string content;
    CPoint2D insertPoint;
    double angle = 0.0;
    double width = 0.0;
    double height = 0.0;
    int32_t alignment = 2;
    const CTextStyle* style = nullptr;
};
void MakeText(CCurve& c, const TextParams& params);

// A text along the path of a base entity (which may be a copy of the text
// itself). False, entity unchanged, when the base gives no path.
struct CurvedTextParams {
    std::string content;
    double height = 0.0;
    int32_t alignment = 2;
    const CTextStyle* style = nullptr;
    const CCurve* base = nullptr;
};
bool MakeCurvedText(CCurve& c, const CurvedTextParams& params);
// The single-line text laid along its baseline as a text on a path, as the
// explode and the glyph outlines take it. False for other kinds.
bool MakeCurvedTextFromText(CCurve& target, const CCurve& text);
// Lines, arcs, circles, polylines, splines, ellipses, elliptical arcs, smart
// shapes, regions, texts, text pictures and raster images.
bool IsCurvedTextBaseKind(const CCurve& c);
// The course a text along the entity follows, as a new polyline path; null
// when the entity gives none.
PathObjPtr CurvedTextCourse(const CCurve& base);

// Texts, texts along paths: expands the codes, stores the content and lays
// the text out again. False for other kinds.
bool SetTextContent(CCurve& c, std::string_view content);
// Kinds 13, 14 (content only) and 26 (its value); empty, (0, 0), 0 otherwise.
std::string GetTextContent(const CCurve& c);
CPoint2D GetTextInsertionPoint(const CCurve& c);
double GetTextAngle(const CCurve& c);
int32_t GetTextAlignment(const CCurve& c);
double GetTextHeight(const CCurve& c);
bool HasTextStyle(const CCurve& c);
// The style that governs the entity: its own for texts and attributes, the
// dimension style's for the dimension kinds; null otherwise.
const CTextStyle* GetTextStyleRef(const CCurve& c);
std::string GetTextStyleName(const CCurve& c);
// Copies the style's fields; a style height below 1e-7 keeps the text's
// height. Texts are laid out again; dimensions keep their text height.
void SetTextStyle(CCurve& c, const CTextStyle& style);
bool IsTextStyleOutdated(const CCurve& c, const CTextStyleTable& table);
bool ReapplyTextStyle(CCurve& c, const CTextStyleTable& table);

// The text geometry after an edit of the record: the box path and output
// point of a single-line text or attribute, the baseline offset of a text
// along a path (whose characters are laid again at the next drawing).
void UpdateTextGeometry(CCurve& c);
// The width rule at measuring height m for single-line texts and attributes:
// Align scales the height, Fit the width factor, Expand keeps the width, the
// other codes take the measured width. False for other kinds.
bool RemeasureText(CCurve& c, double m, TextExtent* metrics = nullptr);

// Texts along paths: the width over the path and the baseline offset.
void UpdateCurvedTextOffset(CCurve& c);
// Lays the characters into the cached primitive list when it is missing.
// False when nothing can be laid (another kind, no path, a height that is not
// positive).
bool BuildCurvedTextGlyphs(CCurve& c);

// --- glyphs -------------------------------------------------------------------------------

// One character of a laid-out text: where its baseline centre lies in the
// drawing and the angle of its baseline.
struct TextGlyphPlacement {
    char32_t character = 0;
    CPoint2D position;
    double angle = 0.0;
};
// The characters of a text along a path as laid, or of a single-line text or
// attribute through its text along the baseline. Empty for other kinds.
std::vector<TextGlyphPlacement> GetTextGlyphPlacements(CCurve& c);

// The outline of one character in drawing units, as drawn: closed polylines,
// first point repeated last. fontArea is the signed area of each contour in
// font units before any mirroring: positive for outer contours, negative for
// holes.
struct TextGlyphOutline {
    char32_t character = 0;
    CPoint2D position;
    double angle = 0.0;
    std::vector<std::vector<CPoint2D>> contours;
    std::vector<double> fontArea;
};
// The font outlines are read in: height -1000, bold 900, italic as the style.
LogFont GlyphOutlineFont(const CTextStyle& style);
std::vector<TextGlyphOutline> GetTextGlyphOutlines(CCurve& c);

// Whether a square of half-side tol about (x, y) touches the letters of a
// text, attribute or text along a path (not merely its box).
bool HitTestText(CCurve& c, double x, double y, double tol);

// --- drawing ------------------------------------------------------------------------------

// A single-line text or attribute.
void DrawText(CCurve& c, CDrawContext& dc);
// A text along a path; without a context only its characters are laid.
// False when the entity is no such text.
bool DrawCurvedText(CCurve& c, CDrawContext* dc);

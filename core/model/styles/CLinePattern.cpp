/*
 * Reads and writes line patterns, derives their repeat length, strokes them into small preview
 * bitmaps and fills the lists and combos that offer them. A pattern is either solid or a run of
 * pen steps, and symbols can repeat along it in both cases. SetFromDefinition and a successful
 * Read end in UpdateDerived, whose patternLength sets the repeat in StrokeToPreview, so code that
 * edits solid, penSteps or symbols directly has to call it too. The table's fill methods draw
 * through MakePreviewBitmap, and their item values hold either a table index or a negative code
 * for a special entry.
 */
#include "core/model/styles/CLinePattern.h"

#include "core/model/base/ModelIO.h"
#include "core/model/styles/StyleFiles.h"
#include "core/settings/CColorPalette.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

namespace {
// Written in front of the record, of the symbol list and of each list element, so changing it
// alters all three places.
constexpr const char* kPatternVersion = CLinePattern::kVersion;
// Previews: repeats beyond this are drawn as a solid line or left out.
constexpr double kMaxPreviewRepeats = 10000.0;
constexpr double kMaxPreviewPieces = 20000.0;
constexpr int kSymbolPreviewSide = 16;
constexpr int kSymbolPreviewMargin = 2;
constexpr int kListPreviewWidth = 150;
constexpr int kListPreviewHeight = 16;
constexpr int kComboPreviewHeight = 20;
constexpr int kGaplessPreviewWidth = 75;
// The stand-in of the continuous line in previews; never in a table.
constexpr const char* kContinuousName = "continua";
constexpr const char* kSolidLineText = "Solid line";
// GetPatternName answers to this same -3 with a literal of its own, so the two have to change
// together.
constexpr int kSolidCode = -3;
constexpr int kMoreCode = -4;
// A step carrying a sideways offset below this is on the curve.
constexpr double kOffsetTolerance = 1e-7;
// x, y and the pen byte.
constexpr std::size_t kPenStepBytes = 17;
// An element holds at least its version string and its symbol's.
constexpr std::size_t kMinSymbolElementBytes = 8;
}  // namespace

CLinePatternSymbol::CLinePatternSymbol() = default;

CLinePatternSymbol::CLinePatternSymbol(const CLinePatternSymbol& other)
    : scale(other.scale), offset(other.offset), spacing(other.spacing), angle(other.angle),
      alignToTangent(other.alignToTangent)
{
    symbol.CopyFrom(other.symbol);
}

CLinePatternSymbol& CLinePatternSymbol::operator=(const CLinePatternSymbol& other)
{
    // Without this check a self-assignment would have the slot copy from itself.
    if (this != &other) {
        symbol.CopyFrom(other.symbol);
        scale = other.scale;
        offset = other.offset;
        spacing = other.spacing;
        angle = other.angle;
        alignToTangent = other.alignToTangent;
    }
    return *this;
}

CLinePatternSymbol::~CLinePatternSymbol() = default;

// The copy constructor and operator= both come here, so a new field that is not added here is lost
// in every copy. The derived fields are taken over as they stand, not recomputed.
void CLinePattern::Copy(const CLinePattern& other)
{
    name = other.name;
    description = other.description;
    scale = other.scale;
    lineweightByLinetype = other.lineweightByLinetype;
    solid = other.solid;
    penSteps.CopyFrom(other.penSteps);
    patternLength = other.patternLength;
    hasOffsets = other.hasOffsets;
    symbols = other.symbols;
    adjustLength = other.adjustLength;
}

// Pen steps win over symbols: steps of 0, 5 and 2 give a patternLength of 7 whatever the symbols'
// spacing. A solid pattern, or one without steps, takes the spacing of its first symbol, and stays
// at 0 when it has none.
void CLinePattern::UpdateDerived()
{
    patternLength = 0.0;
    hasOffsets = 0;
    if (solid == 0 && !penSteps.IsEmpty()) {
        for (const auto& p : penSteps) {
            patternLength += p->x;
            if (std::fabs(p->y) > kOffsetTolerance)
                hasOffsets = 1;
        }
        return;
    }
    if (!symbols.empty())
        patternLength = symbols.front().spacing;
}

void CLinePattern::SetFromDefinition(const std::string& text)
{
    solid = 0;
    penSteps.RemoveAll();
    // A pen-up step of no length comes first, so the listed values start at index 1, where
    // HasNoGaps begins to look. "5,-2" becomes (0, up), (5, down), (2, up).
    penSteps.AddPoint(0.0, 0.0, 0);
    // The added comma lets the loop find the last value like the others. An empty text therefore
    // still yields one piece, which atof turns into 0: a pen-down step of no length, that is a
    // dot.
    const std::string all = text + ",";
    std::size_t from = 0;
    for (std::size_t comma = all.find(',', from); comma != std::string::npos; comma = all.find(',', from)) {
        const double v = std::atof(all.substr(from, comma - from).c_str());
        if (v >= 0.0)
            penSteps.AddPoint(v, 0.0, 1);
        else
            penSteps.AddPoint(-v, 0.0, 0);
        from = comma + 1;
    }
    UpdateDerived();
}

// Takes the fields in exactly the order Write puts them. After a version mismatch the steps and
// symbols are untouched, but a later failure leaves the pattern partly filled, so the caller
// should drop it on false. Without withName the present name stays.
bool CLinePattern::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kPatternVersion, version))
        return false;
    penSteps.RemoveAll();
    symbols.clear();
    ReadStringFromMemFile(file, description);
    adjustLength = ReadValue<int32_t>(file);
    solid = ReadValue<int32_t>(file);
    scale = ReadValue<double>(file);
    lineweightByLinetype = ReadValue<double>(file);
    const int32_t steps = ReadValue<int32_t>(file);
    // The count comes from the file, so it is checked against the size of a step before the loop
    // relies on it; the symbol count below gets the same check.
    if (file.Failed() || !file.CheckCount(steps, kPenStepBytes))
        return false;
    for (int32_t i = 0; i < steps; ++i) {
        const double x = ReadValue<double>(file);
        const double y = ReadValue<double>(file);
        const uint8_t pen = ReadValue<uint8_t>(file);
        penSteps.AddPoint(x, y, pen);
    }
    std::string listVersion;
    ReadStringFromMemFile(file, listVersion);
    const int32_t count = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(count, kMinSymbolElementBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        CLinePatternSymbol& element = symbols.emplace_back();
        std::string elementVersion;
        ReadStringFromMemFile(file, elementVersion);
        // The symbol is stored with its name, whatever withName says for the pattern itself.
        if (file.Failed() || !element.symbol.Style().Read(file, true))
            return false;
        element.scale = ReadValue<double>(file);
        element.offset = ReadValue<double>(file);
        element.spacing = ReadValue<double>(file);
        element.angle = ReadValue<double>(file);
        element.alignToTangent = ReadValue<int32_t>(file);
    }
    if (withName)
        ReadStringFromMemFile(file, name);
    if (file.Failed())
        return false;
    // The repeat length and the offset flag are not in the record, so they are worked out once
    // steps and symbols are complete.
    UpdateDerived();
    return true;
}

// Any change to the fields or their order has to be made in Read as well, since the record has no
// field tags to resynchronise on.
bool CLinePattern::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kPatternVersion);
    WriteStringToMemFile(file, description);
    WriteValue(file, adjustLength);
    WriteValue(file, solid);
    WriteValue(file, scale);
    WriteValue(file, lineweightByLinetype);
    WriteValue(file, static_cast<int32_t>(penSteps.GetSize()));
    for (const auto& p : penSteps) {
        WriteValue(file, p->x);
        WriteValue(file, p->y);
        WriteValue(file, p->flag);
    }
    WriteStringToMemFile(file, kPatternVersion);
    WriteValue(file, static_cast<int32_t>(symbols.size()));
    for (const auto& element : symbols) {
        WriteStringToMemFile(file, kPatternVersion);
        element.symbol.Style().Write(file, true);
        WriteValue(file, element.scale);
        WriteValue(file, element.offset);
        WriteValue(file, element.spacing);
        WriteValue(file, element.angle);
        WriteValue(file, element.alignToTangent);
    }
    if (withName)
        WriteStringToMemFile(file, name);
    return true;
}

std::string CLinePatternTable::GetPatternName(int code) const
{
    switch (code) {
    case -3: return "Solid line";
    case -2: return "ByBlock";
    case -1: return "ByLayer";
    default: return IsValidIndex(code) ? GetAt(code)->name : std::string();
    }
}

void CLinePatternTable::ClearName(int index)
{
    if (CLinePattern* p = GetAt(index)) {
        // The index key is made from the name, so the entry has to go before the name is cleared;
        // afterwards the key could no longer be built. The pattern keeps its slot, so other
        // indices still hold.
        m_index.erase(StyleNameKey(p->name));
        p->name.clear();
    }
}

bool CLinePattern::HasNoGaps() const
{
    // Starts at 1 because the first step only sets the starting point. A pattern with no steps,
    // such as a solid one, counts as having no gaps.
    for (int i = 1; i < penSteps.GetSize(); ++i)
        if (penSteps.GetAt(i)->flag == 0)
            return false;
    return true;
}

bool CLinePattern::LoadFromFile(const std::filesystem::path& path)
{
    return LoadStyleRecordFile(*this, path, kVersion);
}

bool CLinePattern::SaveToFile(const std::filesystem::path& path) const
{
    return SaveStyleRecordFile(*this, path);
}

// Lays whole repeats along the piece and draws each pen-down step as a straight stroke from the
// previous step's offset to its own, then sets the symbols on top. Lengths are in world units
// until the mapping is applied. A piece of zero or non-finite length draws nothing, not even
// symbols.
void CLinePattern::StrokeToPreview(CPreviewBitmap& bitmap, const CPreviewMapping& mapping, const CPoint2D& from,
                                   const CPoint2D& to, double patternScale, double phase, uint32_t colour,
                                   bool withSymbols) const
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    if (!(length > 0.0) || !std::isfinite(length))
        return;
    const double ux = dx / length;
    const double uy = dy / length;
    // The point at distance t along the piece and offset o to its left.
    const auto at = [&](double t, double o) { return CPoint2D(from.x + ux * t - uy * o, from.y + uy * t + ux * o); };
    // The size of one pixel in world units, by the finer axis: a scale of 2 pixels a unit gives
    // 0.5.
    const double pixel = 1.0 / std::max(std::fabs(mapping.scaleX), std::fabs(mapping.scaleY));
    const double period = patternLength * std::fabs(patternScale * scale);
    // Too fine or too many pieces to draw: the line shows solid.
    const double pieces = (length / period + 2.0) * penSteps.GetSize();
    // The comparisons are negated so that a NaN also ends in the solid line. A zero period fails
    // the first of them, which keeps the loop below from running without advancing. For length
    // 150, period 7 and 3 steps, pieces is (21.4 + 2) * 3, about 70, and the pattern is drawn.
    if (solid != 0 || penSteps.IsEmpty() || !(period >= pixel) || !(pieces <= kMaxPreviewPieces)) {
        DrawWorldPolyline(bitmap, mapping, {from, to}, colour);
    } else {
        const double k = std::fabs(patternScale * scale);
        // Starts at or before the piece, so that a repeat cut by its beginning is still drawn in
        // part. Phase 9 with period 7 starts at -2; the sign of phase is ignored.
        for (double start = -std::fmod(std::fabs(phase), period); start < length; start += period) {
            double t = start;
            double o = penSteps.GetAt(0)->y * k;
            for (int i = 0; i < penSteps.GetSize(); ++i) {
                const CPoint2D* step = penSteps.GetAt(i);
                const double t1 = t + step->x * k;
                const double o1 = step->y * k;
                // Steps wholly outside the piece are skipped, but t and o still move on below, so
                // later steps keep their place.
                if (step->flag != 0 && t1 >= 0.0 && t <= length) {
                    // Clip the piece to the line's stretch.
                    const double a = std::max(t, 0.0);
                    const double b = std::min(t1, length);
                    const double span = t1 - t;
                    // The offset at the clipped end is interpolated, so the slope survives the
                    // cut. A step from t = -2 to 3 rising from 0 to 1 is cut at a = 0, where oa =
                    // 2 / 5 = 0.4. A step of no length has no slope and takes its own offset at
                    // both ends.
                    const double oa = span > 0.0 ? o + (o1 - o) * (a - t) / span : o1;
                    const double ob = span > 0.0 ? o + (o1 - o) * (b - t) / span : o1;
                    DrawWorldPolyline(bitmap, mapping, {at(a, oa), at(b, ob)}, colour);
                }
                t = t1;
                o = o1;
            }
        }
    }
    if (!withSymbols)
        return;
    const double direction = std::atan2(uy, ux);
    for (const CLinePatternSymbol& element : symbols) {
        // Each symbol repeats by its own spacing, independent of the pen steps and of the other
        // symbols, with the first one at the start of the piece.
        const double spacing = element.spacing * std::fabs(patternScale * scale);
        // Spacing below a pixel, zero or NaN would crowd the picture or never advance, so such a
        // symbol is left out; the others are still drawn.
        if (!(spacing >= pixel) || length / spacing > kMaxPreviewRepeats)
            continue;
        const double angle = element.angle + (element.alignToTangent ? direction : 0.0);
        for (double t = 0.0; t <= length; t += spacing) {
            // Offset and size keep the sign of the scales while spacing uses their absolute value,
            // so a negative scale moves the symbol to the other side of the line but not backwards
            // along it.
            const CPoint2D p = at(t, element.offset * patternScale * scale);
            element.symbol.Style().DrawToPreview(bitmap, mapping, p.x, p.y, element.scale * patternScale * scale, angle,
                                                 colour);
        }
    }
}

bool CLinePattern::MakePreviewBitmap(CPreviewBitmap& bitmap, int cx, int cy) const
{
    if (!bitmap.Create(cx, cy))
        return false;
    bitmap.FillRect(0, 0, cx + 1, cy + 1, kPreviewWindowColour);
    // One drawing unit a pixel, y up.
    CPreviewMapping mapping;
    mapping.scaleX = 1.0;
    mapping.scaleY = -1.0;
    mapping.originX = 0.0;
    mapping.originY = cy;
    // Integer division puts the line on a whole unit: a height of 16 gives 8, and 21 gives 10.
    const double y = cy / 2;
    StrokeToPreview(bitmap, mapping, CPoint2D(0.0, y), CPoint2D(cx, y), 1.0, 0.0, kPreviewBlack, true);
    return true;
}

bool CLinePattern::FillSymbolList(CStyleList& list, bool keepSelection) const
{
    // Read before Clear, so the former selection can be handed to SelectListItem once the rows are
    // back.
    const int remembered = list.selected;
    list.Clear();
    list.maskColour = kPreviewBlack;
    const auto number = [](double v) {
        char text[64];
        // The buffer bounds the text: a number with more than 63 characters is cut, not written
        // past the end.
        std::snprintf(text, sizeof text, "%.4f", v);
        return std::string(text);
    };
    for (const CLinePatternSymbol& element : symbols) {
        CPreviewBitmap preview;
        element.symbol.Style().RenderPreview(preview, kSymbolPreviewSide, kSymbolPreviewSide, kSymbolPreviewMargin);
        const int image = list.AddImage(std::move(preview));
        // The value is the alignment flag, not an index; a row belongs to the symbol at the same
        // position, as each symbol gets one row in order.
        CStyleListItem item{element.symbol.Style().SymbolName(), std::string(), element.alignToTangent, image};
        // The columns follow the order scale, spacing, offset, angle, alignment. The stored
        // radians are shown in degrees, so pi / 2 reads "90.0000".
        item.columns = {number(element.scale), number(element.spacing), number(element.offset),
                        number(element.angle * 180.0 / std::numbers::pi), element.alignToTangent ? "Yes" : "No"};
        list.items.push_back(std::move(item));
    }
    list.SelectListItem(remembered, keepSelection);
    return true;
}

bool CLinePatternTable::LoadFolder(const std::filesystem::path& folder)
{
    return LoadStyleFolder<CLinePatternTable, CLinePattern>(*this, folder, CLinePattern::kFileExtension);
}

bool CLinePatternTable::SaveFolder(const std::filesystem::path& folder) const
{
    return SaveStyleFolder(*this, folder, CLinePattern::kFileExtension);
}

namespace {
CPreviewBitmap PatternPreview(const CLinePattern& pattern, int cx, int cy)
{
    CPreviewBitmap preview;
    pattern.MakePreviewBitmap(preview, cx, cy);
    return preview;
}
}  // namespace

bool CLinePatternTable::FillListCtrl(CStyleList& list, bool keepSelection, bool withSolidEntry) const
{
    const int remembered = list.selected;
    list.Clear();
    list.maskColour = kPreviewBlack;
    const CLinePattern continuous(kContinuousName);
    // Added even when the entry itself is left out, so image numbers do not match row numbers;
    // each item carries the image number that AddImage gave it.
    const int solidImage = list.AddImage(PatternPreview(continuous, kListPreviewWidth, kListPreviewHeight));
    if (withSolidEntry)
        list.items.push_back({kSolidLineText, kSolidLineText, kSolidCode, solidImage});
    for (int i = 0; i < GetSize(); ++i) {
        // Invalid slots are skipped, so the value is the table index and can differ from the row:
        // with slot 1 invalid, the rows after "Solid line" hold 0 and 2.
        if (!IsValidIndex(i))
            continue;
        const int image = list.AddImage(PatternPreview(*GetAt(i), kListPreviewWidth, kListPreviewHeight));
        list.items.push_back({GetAt(i)->name, GetAt(i)->description, i, image});
    }
    list.SelectListItem(remembered, keepSelection);
    return true;
}

void CLinePatternTable::FillCombo(CStyleList& combo, int layerPatternIndex, int imageWidth, bool withMore) const
{
    // Combos restore their selection by text, not by row, so the text has to be taken before Clear
    // drops the items.
    const std::optional<std::string> remembered = combo.RememberComboText();
    combo.Clear();
    combo.maskColour = kPreviewComboMask;
    // A default pattern is solid and has no steps, so it previews as a plain line; the name plays
    // no part in the drawing.
    const CLinePattern continuous(kContinuousName);
    const CLinePattern* layerPattern = GetAt(layerPatternIndex);
    // Shows the layer's own pattern, or the plain line when the index gives none.
    const int byLayer =
        combo.AddImage(PatternPreview(layerPattern ? *layerPattern : continuous, imageWidth, kComboPreviewHeight));
    const int byBlock = combo.AddImage(PatternPreview(continuous, imageWidth, kComboPreviewHeight));
    const int solidImage = combo.AddImage(PatternPreview(continuous, imageWidth, kComboPreviewHeight));
    combo.items.push_back({"  " + g_textByLayer, std::string(), -1, byLayer});
    combo.items.push_back({"  " + g_textByBlock, std::string(), -2, byBlock});
    combo.items.push_back({std::string("  ") + kSolidLineText, std::string(), kSolidCode, solidImage});
    for (int i = 0; i < GetSize(); ++i) {
        if (!IsValidIndex(i))
            continue;
        const int image = combo.AddImage(PatternPreview(*GetAt(i), imageWidth, kComboPreviewHeight));
        combo.items.push_back({"  " + GetAt(i)->name, std::string(), i, image});
    }
    if (withMore)
        combo.items.push_back({"  more Linetypes.....", std::string(), kMoreCode, -1});
    combo.SelectComboText(remembered);
}

void CLinePatternTable::FillGaplessCombo(CStyleList& combo) const
{
    const std::optional<std::string> remembered = combo.RememberComboText();
    combo.Clear();
    combo.maskColour = kPreviewComboMask;
    const int solidImage = combo.AddImage(PatternPreview(CLinePattern(), kGaplessPreviewWidth, kComboPreviewHeight));
    combo.items.push_back({std::string("  ") + kSolidLineText, std::string(), kSolidCode, solidImage});
    for (int i = 0; i < GetSize(); ++i) {
        // The test is for symbols, not for pen gaps: a dashed pattern without symbols is offered
        // here, and HasNoGaps is not consulted.
        if (!IsValidIndex(i) || !GetAt(i)->symbols.empty())
            continue;
        const int image = combo.AddImage(PatternPreview(*GetAt(i), kGaplessPreviewWidth, kComboPreviewHeight));
        combo.items.push_back({"  " + GetAt(i)->name, std::string(), i, image});
    }
    combo.SelectComboText(remembered);
}

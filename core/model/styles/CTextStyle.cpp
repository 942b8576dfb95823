/*
 * Stores text styles, compares them and shows them as small sample pictures in lists and combos.
 * The sample is not set in the real font: SampleTextStrokes turns it into boxes and underlines,
 * and MakePreviewBitmap fits those to the picture. Only width factor, oblique angle and the two
 * mirror flags affect it, so styles that differ just in font face, font style or height look
 * alike. The table's fill methods skip invalid slots and use the table index as item value.
 */
#include "core/model/styles/CTextStyle.h"

#include "core/model/base/ModelIO.h"
#include "core/model/styles/StyleFiles.h"
#include "core/settings/CUnitOfMeasure.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr const char* kTextStyleVersion = CTextStyle::kVersion;
constexpr double kDefaultTextHeight = 100.0;
// Heights at or below this are not fixed and match any height.
constexpr double kUnfixedHeight = 1e-7;

// Previews: the sample is written 10 high at (10, 10), shown with a margin of
// 10 percent; pictures up to 70 pixels wide get the short sample.
constexpr double kSampleHeight = 10.0;
constexpr double kSampleX = 10.0;
constexpr double kSampleY = 10.0;
constexpr double kPreviewMarginPercent = 10.0;
constexpr int kShortSampleWidth = 70;
constexpr int kListPreviewWidth = 75;
constexpr int kToolbarPreviewWidth = 40;
constexpr int kNarrowPreviewWidth = 30;
constexpr int kPreviewHeight = 20;
constexpr int kMoreEntryValue = -4;
// Fixed-advance stand-in metrics until glyph outlines reach the model: a cell
// is this share of the height wide, the underline this share below the base.
constexpr double kCellWidthShare = 0.6;
// Narrower than the cell, which leaves a gap between letters: at height 10 and width factor 1 the
// box is 4.5 wide in a cell of 6.
constexpr double kGlyphWidthShare = 0.45;
constexpr double kUnderlineShare = 0.15;
// Small letters stand this share of the height tall.
constexpr double kLowerCaseShare = 0.7;

// The sample as strokes in world units: each letter a box of its cell (small
// letters lower), slanted by the oblique angle and mirrored by the two
// effects, and the underlined runs.
std::vector<std::vector<CPoint2D>> SampleTextStrokes(const CTextStyle& style, const std::string& sample)
{
    const double h = kSampleHeight;
    // The floor of 0.01 keeps a zero or negative width factor from collapsing the letters or
    // running them backwards.
    const double advance = h * kCellWidthShare * std::max(double(style.widthFactor), 0.01);
    const double glyph = h * kGlyphWidthShare * std::max(double(style.widthFactor), 0.01);
    // The tangent grows without bound towards a right angle, so the angle is held within 1.4
    // radians, where it is about 5.8. An angle of 0.2618 gives 0.268 and moves the top of a
    // capital 2.68 to the side.
    const double slant = std::tan(std::clamp(double(style.obliqueAngle), -1.4, 1.4));
    std::vector<std::vector<CPoint2D>> strokes;
    bool underline = false;
    double x = 0.0;
    for (std::size_t i = 0; i < sample.size(); ++i) {
        if (sample.compare(i, 3, "%%u") == 0) {
            underline = !underline;
            // With the loop's own increment this passes the three characters of the mark. x stays
            // as it is, so marks take up no width.
            i += 2;
            continue;
        }
        // The cast is needed because islower is undefined for negative char values.
        const double top = std::islower(static_cast<unsigned char>(sample[i])) ? h * kLowerCaseShare : h;
        const auto at = [&](double px, double py) { return CPoint2D(px + py * slant, py); };
        // The first corner is repeated at the end to close the box.
        strokes.push_back({at(x, 0), at(x + glyph, 0), at(x + glyph, top), at(x, top), at(x, 0)});
        // Runs over the whole cell, not just the box, so the underlines of neighbouring letters
        // join into one line.
        if (underline)
            strokes.push_back({CPoint2D(x, -h * kUnderlineShare), CPoint2D(x + advance, -h * kUnderlineShare)});
        x += advance;
    }
    // Mirroring needs the full width, known only after the last letter, hence the second pass.
    // "Aa%%uBb" has four letters, so the width is 24 at factor 1 and a point at x = 0 moves to 24.
    const double width = x;
    for (auto& stroke : strokes)
        for (CPoint2D& p : stroke) {
            if (style.backwards)
                p.x = width - p.x;
            if (style.upsideDown)
                p.y = h - p.y;
            // The shift to the sample's position comes after mirroring, which works about the
            // unshifted text.
            p.x += kSampleX;
            p.y += kSampleY;
        }
    return strokes;
}
}  // namespace

// The default height shrinks as the drawing scale grows: a scale of 50 gives 100 / 50 = 2.
CTextStyle::CTextStyle() : height(static_cast<float>(kDefaultTextHeight / GlobalDrawingScale())) {}

// The fields come in Write's order. Failure is checked once at the end, so on false some of them
// may already be overwritten.
bool CTextStyle::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kTextStyleVersion, version))
        return false;
    ReadStringFromMemFile(file, fontFace);
    fontStyle = ReadValue<uint8_t>(file);
    height = ReadValue<float>(file);
    backwards = ReadValue<uint8_t>(file);
    upsideDown = ReadValue<uint8_t>(file);
    widthFactor = ReadValue<float>(file);
    obliqueAngle = ReadValue<float>(file);
    if (withName)
        ReadStringFromMemFile(file, name);
    return !file.Failed();
}

bool CTextStyle::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kTextStyleVersion);
    WriteStringToMemFile(file, fontFace);
    WriteValue(file, fontStyle);
    WriteValue(file, height);
    WriteValue(file, backwards);
    WriteValue(file, upsideDown);
    WriteValue(file, widthFactor);
    WriteValue(file, obliqueAngle);
    if (withName)
        WriteStringToMemFile(file, name);
    return true;
}

bool CTextStyle::IsEqual(const CTextStyle& other) const
{
    const auto near = [](float a, float b) { return std::fabs(double(a) - double(b)) < kStyleCompareTolerance; };
    // Heights count only when both are fixed. Equality is therefore not transitive: heights 2 and
    // 3 both match 0 but not each other, so the result cannot be used to sort styles into groups.
    const bool bothFixed = height > kUnfixedHeight && other.height > kUnfixedHeight;
    return name == other.name && fontFace == other.fontFace && fontStyle == other.fontStyle &&
           (!bothFixed || near(height, other.height)) && backwards == other.backwards &&
           upsideDown == other.upsideDown && near(widthFactor, other.widthFactor) &&
           near(obliqueAngle, other.obliqueAngle);
}

bool CTextStyle::LoadFromFile(const std::filesystem::path& path)
{
    return LoadStyleRecordFile(*this, path, kVersion);
}

bool CTextStyle::SaveToFile(const std::filesystem::path& path) const
{
    return SaveStyleRecordFile(*this, path);
}

bool CTextStyle::MakePreviewBitmap(CPreviewBitmap& bitmap, int cx, int cy, bool whiteBackground) const
{
    if (!bitmap.Create(cx, cy))
        return false;
    bitmap.FillRect(0, 0, cx + 1, cy + 1, whiteBackground ? kPreviewWhite : kPreviewWindowColour);
    // Narrow pictures get the short sample; "%%u" switches underlining.
    const std::string sample = cx <= kShortSampleWidth ? "Aa%%uBb" : "Aa%%uBbCc%%uDc";
    const std::vector<std::vector<CPoint2D>> strokes = SampleTextStrokes(*this, sample);
    // Seeded with the first point, not with zeros, which would pull the origin into the box and
    // push the sample off centre. strokes[0] exists because both samples contain letters.
    CRect2D box(strokes[0][0].x, strokes[0][0].y, strokes[0][0].x, strokes[0][0].y);
    for (const auto& stroke : strokes)
        for (const CPoint2D& p : stroke) {
            box.left = std::min(box.left, p.x);
            box.right = std::max(box.right, p.x);
            box.bottom = std::min(box.bottom, p.y);
            box.top = std::max(box.top, p.y);
        }
    box.InflatePercent(kPreviewMarginPercent);
    const CPreviewMapping mapping = CPreviewMapping::Fit(box, cx, cy);
    for (const auto& stroke : strokes)
        DrawWorldPolyline(bitmap, mapping, stroke, kPreviewBlack);
    return true;
}

bool CTextStyleTable::LoadFolder(const std::filesystem::path& folder)
{
    if (!LoadStyleFolder<CTextStyleTable, CTextStyle>(*this, folder, CTextStyle::kFileExtension))
        return false;
    // Comes after loading because loading replaces the table's content; when loading fails, the
    // table is left without this step too.
    EnsureStandard();
    return true;
}

bool CTextStyleTable::SaveFolder(const std::filesystem::path& folder) const
{
    return SaveStyleFolder(*this, folder, CTextStyle::kFileExtension);
}

bool CTextStyleTable::FillListCtrl(CStyleList& list, bool keepSelection) const
{
    const int remembered = list.selected;
    list.Clear();
    list.maskColour = kPreviewBlack;
    for (int i = 0; i < GetSize(); ++i) {
        if (!IsValidIndex(i))
            continue;
        CPreviewBitmap preview;
        GetAt(i)->MakePreviewBitmap(preview, kListPreviewWidth, kPreviewHeight, true);
        const int image = list.AddImage(std::move(preview));
        list.items.push_back({GetAt(i)->name, std::string(), i, image});
    }
    list.SelectListItem(remembered, keepSelection);
    return true;
}

void CTextStyleTable::FillCombo(CStyleList& combo, int width, bool white, bool withMore) const
{
    // The selection is restored by text, so the text is taken before Clear.
    const std::optional<std::string> remembered = combo.RememberComboText();
    combo.Clear();
    combo.maskColour = kPreviewComboMask;
    for (int i = 0; i < GetSize(); ++i) {
        if (!IsValidIndex(i))
            continue;
        CPreviewBitmap preview;
        GetAt(i)->MakePreviewBitmap(preview, width, kPreviewHeight, white);
        const int image = combo.AddImage(std::move(preview));
        combo.items.push_back({"  " + GetAt(i)->name, std::string(), i, image});
    }
    if (withMore)
        combo.items.push_back({"  more Text Styles.....", std::string(), kMoreEntryValue, -1});
    combo.SelectComboText(remembered);
}

// The toolbar variant draws on the window colour and ends with the "more" entry; the dialog
// variant draws on white and has none.
void CTextStyleTable::FillToolbarCombo(CStyleList& combo) const
{
    FillCombo(combo, kToolbarPreviewWidth, false, true);
}

void CTextStyleTable::FillDialogCombo(CStyleList& combo, bool narrow) const
{
    FillCombo(combo, narrow ? kNarrowPreviewWidth : kListPreviewWidth, true, false);
}

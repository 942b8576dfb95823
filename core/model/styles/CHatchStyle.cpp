/*
 * Stores, imports, previews and lists hatch styles, which combine families of parallel lines and
 * grids of symbols with an optional flood fill. Readers take the fields in exactly the order the
 * writers put them, as records carry no length to recover by. Styles enter the table from a memory
 * file, from a folder or from pattern text, which is split into blocks that become one style each.
 * The list and the combo draw their pictures through MakePreviewBitmap, which leaves the repeating
 * to one helper for lines and one for symbols. Family names live in a list of their own, saved in
 * a separate text file.
 */
#include "core/model/styles/CHatchStyle.h"

#include "core/geometry/path/base/PathClip.h"
#include "core/model/base/ModelIO.h"
#include "core/model/styles/StyleFiles.h"
#include "core/settings/TextFile.h"
#include "platform/base/RecordVersion.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

namespace {
// Shared by the style, its two arrays and their elements: each of these levels writes it at its
// head.
constexpr const char* kHatchVersion = "v1.00";
// Every element record holds at least its version string.
constexpr std::size_t kMinElementBytes = 4;
// Every style record holds at least its version string.
constexpr std::size_t kMinStyleBytes = 4;
constexpr const char* kFamiliesFile = "Families.txt";

// Imported patterns: the lines of the densest family are drawn at least this
// far apart; families closer than the tolerance are degenerate and do not count.
constexpr double kImportMinSpacing = 5.0;
// Start of the search for the smallest spacing. If no family has a usable spacing it stays at 100,
// and the scale is left alone.
constexpr double kImportStartSpacing = 100.0;
// Also the limit below which the two directions of a symbol grid count as parallel.
constexpr double kSpacingTolerance = 1e-7;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr int16_t kImportColour = -1;
constexpr int16_t kImportLineweight = 25;

// Previews.
constexpr int kListPreviewSide = 50;
constexpr int kComboPreviewSide = 40;
constexpr int kBoundaryColour = 7;
// Negative codes, so that these entries cannot be mistaken for a table index.
constexpr int kNoStyleCode = -1;
constexpr int kMoreCode = -4;
// More lines or symbols than this in a preview are a blur: left out.
constexpr double kMaxPreviewRepeats = 4000.0;
constexpr double kPercent = 100.0;

// An array block: version, count, the elements. False when an element does not
// read: the stream is then out of step.
template <class Element>
bool ReadArray(CMemFile& file, std::vector<Element>& out)
{
    // Cleared first, so old elements never mix with new ones. After a failure the vector holds
    // what was read so far, including the broken element.
    out.clear();
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version))
        return false;
    // The count is checked before the loop, so that a damaged one is refused before any element is
    // made.
    const int32_t count = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(count, kMinElementBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!out.emplace_back().Read(file))
            return false;
    return true;
}

// Mirrors ReadArray; an empty array still writes its version and a count of 0.
template <class Element>
void WriteArray(CMemFile& file, const std::vector<Element>& elements)
{
    WriteStringToMemFile(file, kHatchVersion);
    WriteValue(file, static_cast<int32_t>(elements.size()));
    for (const auto& e : elements)
        e.Write(file);
}
}  // namespace

// The nested line pattern is read only if the version was accepted. The plain values are checked
// together at the end, so a false result may leave some of them changed.
bool CHatchLine::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version) || !linePattern.Read(file, true))
        return false;
    colour = ReadValue<int16_t>(file);
    lineweight = ReadValue<int16_t>(file);
    angle = ReadValue<double>(file);
    deltaX = ReadValue<double>(file);
    deltaY = ReadValue<double>(file);
    offsetX = ReadValue<double>(file);
    offsetY = ReadValue<double>(file);
    return !file.Failed();
}

// The order must match Read exactly, with the pattern and its name ahead of the numbers.
bool CHatchLine::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kHatchVersion);
    linePattern.Write(file, true);
    WriteValue(file, colour);
    WriteValue(file, lineweight);
    WriteValue(file, angle);
    WriteValue(file, deltaX);
    WriteValue(file, deltaY);
    WriteValue(file, offsetX);
    WriteValue(file, offsetY);
    return true;
}

CHatchSymbolPattern::CHatchSymbolPattern() = default;

CHatchSymbolPattern::CHatchSymbolPattern(const CHatchSymbolPattern& other)
{
    *this = other;
}

// Written by hand because the symbol is copied through CopyFrom. A new member must be added here
// as well, or copies silently keep its default; the copy constructor relies on this operator too.
CHatchSymbolPattern& CHatchSymbolPattern::operator=(const CHatchSymbolPattern& other)
{
    if (this == &other)
        return *this;
    symbol.CopyFrom(other.symbol);
    colour = other.colour;
    lineweight = other.lineweight;
    symbolScale = other.symbolScale;
    symbolAngle = other.symbolAngle;
    xAngle = other.xAngle;
    deltaYAngle = other.deltaYAngle;
    deltaX = other.deltaX;
    deltaY = other.deltaY;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    return *this;
}

CHatchSymbolPattern::~CHatchSymbolPattern() = default;

// The symbol's style comes first, with its name, as a record of its own.
bool CHatchSymbolPattern::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version) || !symbol.Style().Read(file, true))
        return false;
    colour = ReadValue<int16_t>(file);
    lineweight = ReadValue<int16_t>(file);
    // The angle comes before the scale in the stored form.
    symbolAngle = ReadValue<double>(file);
    symbolScale = ReadValue<double>(file);
    xAngle = ReadValue<double>(file);
    deltaYAngle = ReadValue<double>(file);
    deltaX = ReadValue<double>(file);
    deltaY = ReadValue<double>(file);
    offsetX = ReadValue<double>(file);
    offsetY = ReadValue<double>(file);
    return !file.Failed();
}

bool CHatchSymbolPattern::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kHatchVersion);
    symbol.Style().Write(file, true);
    WriteValue(file, colour);
    WriteValue(file, lineweight);
    WriteValue(file, symbolAngle);
    WriteValue(file, symbolScale);
    WriteValue(file, xAngle);
    WriteValue(file, deltaYAngle);
    WriteValue(file, deltaX);
    WriteValue(file, deltaY);
    WriteValue(file, offsetX);
    WriteValue(file, offsetY);
    return true;
}

// The name stands right after the version and only if withName is set, so reader and writer must
// use the same flag.
bool CHatchStyle::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version))
        return false;
    if (withName)
        ReadStringFromMemFile(file, name);
    ReadStringFromMemFile(file, description);
    ReadStringFromMemFile(file, family);
    scale = ReadValue<double>(file);
    angle = ReadValue<double>(file);
    // Takes 32 bits in the record although it is used as a yes or no.
    applyFloodFill = ReadValue<int32_t>(file);
    fillColour = ReadValue<int16_t>(file);
    fillTransparency = ReadValue<uint8_t>(file);
    // The head is checked before the arrays, so that they are not read from a stream that has
    // already failed.
    if (file.Failed())
        return false;
    // Lines come before symbols; if the lines fail, the symbols are not tried.
    return ReadArray(file, lines) && ReadArray(file, symbolPatterns);
}

bool CHatchStyle::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kHatchVersion);
    if (withName)
        WriteStringToMemFile(file, name);
    WriteStringToMemFile(file, description);
    WriteStringToMemFile(file, family);
    WriteValue(file, scale);
    WriteValue(file, angle);
    WriteValue(file, applyFloodFill);
    WriteValue(file, fillColour);
    WriteValue(file, fillTransparency);
    WriteArray(file, lines);
    WriteArray(file, symbolPatterns);
    return true;
}

// Leaves the style in its place without a name, so the indexes of the other styles stay valid. The
// key is made from the name, so it must be erased from the index before the name is cleared.
void CHatchStyleTable::ClearName(int index)
{
    if (CHatchStyle* h = GetAt(index)) {
        m_index.erase(StyleNameKey(h->name));
        h->name.clear();
    }
}

bool CHatchStyle::LoadFromFile(const std::filesystem::path& path)
{
    return LoadStyleRecordFile(*this, path, kVersion);
}

bool CHatchStyle::SaveToFile(const std::filesystem::path& path) const
{
    return SaveStyleRecordFile(*this, path);
}

namespace {

// Numbers from 1 up are the hatch's own colour. An imported line with colour -1 takes colourCode 3
// if the caller passes 3, and kBoundaryColour if the caller passes 0.
uint32_t ResolveHatchColour(int16_t colour, int colourCode)
{
    if (colour >= 1)
        return PreviewColour(colour);
    // By boundary: the colour the preview asks for, else the boundary's.
    return PreviewColour(colourCode >= 1 ? colourCode : kBoundaryColour);
}

// Mixes the three colour bytes one by one: transparency 0 gives the colour, 100 the background. A
// byte of 200 over 100 at 25 percent becomes 200 * 0.75 + 100 * 0.25 = 175. Values beyond 100
// count as 100.
uint32_t Blend(uint32_t colour, uint32_t background, double transparency)
{
    const double t = std::clamp(transparency / kPercent, 0.0, 1.0);
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const double c = ((colour >> shift) & 0xFF) * (1.0 - t) + ((background >> shift) & 0xFF) * t;
        out |= static_cast<uint32_t>(std::lround(c)) << shift;
    }
    return out;
}

// The part of the line base + t u inside the rectangle, as a range of t.
bool ClipLine(const CRect2D& r, const CPoint2D& base, double ux, double uy, double& t0, double& t1)
{
    // Starts with the endless line; the two calls then narrow the range, first by the left and
    // right sides, then by bottom and top.
    t0 = -HUGE_VAL;
    t1 = HUGE_VAL;
    return path_clip_slab(base.x, ux, r.left, r.right, 1e-12, &t0, &t1) &&
           path_clip_slab(base.y, uy, r.bottom, r.top, 1e-12, &t0, &t1);
}

// Line number k runs through the offset plus k spacings across the lines plus k shifts along them.
// The function finds the numbers that can touch the rectangle, clips each line to it and strokes
// the rest with its dashes in phase.
void DrawHatchLines(const CHatchStyle& style, const CHatchLine& line, const CRect2D& r, CPreviewBitmap& bitmap,
                    const CPreviewMapping& mapping, int colourCode)
{
    const double a = style.angle + line.angle;
    const double ux = std::cos(a), uy = std::sin(a);
    // The line direction turned by 90 degrees to the left: the lines are counted along it.
    const double nx = -uy, ny = ux;
    // deltaY is the distance between neighbouring lines, deltaX how far each is moved along its
    // own direction, which staggers the dashes.
    const double spacing = line.deltaY * style.scale;
    const double shift = line.deltaX * style.scale;
    // Lines closer than a pixel are a blur, not a preview.
    const double pixel = 1.0 / std::max(std::fabs(mapping.scaleX), std::fabs(mapping.scaleY));
    // The negated comparison also drops a NaN. Past this point the spacing is not zero and may be
    // divided by.
    if (!std::isfinite(spacing) || !std::isfinite(shift) || !(std::fabs(spacing) >= pixel))
        return;
    // The offset turns with the style's angle only, not with the angle of the line.
    const double ca = std::cos(style.angle), sa = std::sin(style.angle);
    const double ox = (line.offsetX * ca - line.offsetY * sa) * style.scale;
    const double oy = (line.offsetX * sa + line.offsetY * ca) * style.scale;
    // The line numbers whose lines can cross the rectangle.
    double lo = HUGE_VAL, hi = -HUGE_VAL;
    for (const CPoint2D& c :
         {CPoint2D(r.left, r.bottom), CPoint2D(r.right, r.bottom), CPoint2D(r.left, r.top), CPoint2D(r.right, r.top)}) {
        const double k = ((c.x - ox) * nx + (c.y - oy) * ny) / spacing;
        lo = std::min(lo, k);
        hi = std::max(hi, k);
    }
    // Also keeps the number of lines small enough for the cast to int below.
    if (!(hi - lo < kMaxPreviewRepeats) || !std::isfinite(lo))
        return;
    const uint32_t colour = ResolveHatchColour(line.colour, colourCode);
    // Length of one full dash pattern as drawn; the absolute value keeps it usable with a negative
    // scale.
    const double period = line.linePattern.patternLength * std::fabs(style.scale * line.linePattern.scale);
    // Counted, not stepped: far from the origin adding 1 may not move k.
    const int lines = static_cast<int>(std::ceil(hi) - std::floor(lo));
    for (int n = 0; n <= lines; ++n) {
        const double k = std::floor(lo) + n;
        const CPoint2D base(ox + k * spacing * nx + k * shift * ux, oy + k * spacing * ny + k * shift * uy);
        double t0 = 0.0, t1 = 0.0;
        if (!ClipLine(r, base, ux, uy, t0, t1))
            continue;
        // Dashes are counted from the line's base point, not from the rectangle's edge. With t0 =
        // -7 and a period of 5, floor gives -2 and the phase becomes -7 + 10 = 3. Without a period
        // there is nothing to reduce.
        double phase = t0;
        if (period > 0.0)
            phase -= std::floor(t0 / period) * period;
        line.linePattern.StrokeToPreview(bitmap, mapping, CPoint2D(base.x + t0 * ux, base.y + t0 * uy),
                                         CPoint2D(base.x + t1 * ux, base.y + t1 * uy), style.scale, phase, colour,
                                         false);
    }
}

// Treats the symbols as a grid spanned by two vectors, u along the row and v from row to row. The
// corners of the rectangle are turned into grid numbers, which bound the two loops.
void DrawHatchSymbols(const CHatchStyle& style, const CHatchSymbolPattern& grid, const CRect2D& r,
                      CPreviewBitmap& bitmap, const CPreviewMapping& mapping, int colourCode)
{
    const double rowAngle = style.angle + grid.xAngle;
    // At a right angle to the row when deltaYAngle is 0; any other value leans the grid.
    const double stepAngle = rowAngle + std::numbers::pi / 2.0 + grid.deltaYAngle;
    const double dx = grid.deltaX * style.scale;
    const double dy = grid.deltaY * style.scale;
    const double pixel = 1.0 / std::max(std::fabs(mapping.scaleX), std::fabs(mapping.scaleY));
    // Steps below one pixel, zero and NaN are left out here, as for lines.
    if (!std::isfinite(dx) || !std::isfinite(dy) || !(std::fabs(dx) >= pixel) || !(std::fabs(dy) >= pixel))
        return;
    const double ux = std::cos(rowAngle) * dx, uy = std::sin(rowAngle) * dx;
    const double vx = std::cos(stepAngle) * dy, vy = std::sin(stepAngle) * dy;
    // The area of one grid cell, with a sign. Near zero the two directions are parallel, and the
    // grid numbers cannot be solved for.
    const double det = ux * vy - uy * vx;
    if (std::fabs(det) < kSpacingTolerance)
        return;
    const double ox = grid.offsetX * style.scale, oy = grid.offsetY * style.scale;
    // Grid numbers (i, j) of the rectangle's corners bound the symbols to draw.
    double iLo = HUGE_VAL, iHi = -HUGE_VAL, jLo = HUGE_VAL, jHi = -HUGE_VAL;
    for (const CPoint2D& c :
         {CPoint2D(r.left, r.bottom), CPoint2D(r.right, r.bottom), CPoint2D(r.left, r.top), CPoint2D(r.right, r.top)}) {
        const double px = c.x - ox, py = c.y - oy;
        // Solves p = i u + j v. With u = (10, 0), v = (0, 5) and p = (30, 20) the determinant is
        // 50, so i = 150 / 50 = 3 and j = 200 / 50 = 4.
        const double i = (px * vy - py * vx) / det;
        const double j = (ux * py - uy * px) / det;
        iLo = std::min(iLo, i), iHi = std::max(iHi, i), jLo = std::min(jLo, j), jHi = std::max(jHi, j);
    }
    // Limits the number of grid cells, not that of rows or columns; it must come before the casts
    // to int.
    if (!((iHi - iLo + 1.0) * (jHi - jLo + 1.0) < kMaxPreviewRepeats) || !std::isfinite(iLo) || !std::isfinite(jLo))
        return;
    const uint32_t colour = ResolveHatchColour(grid.colour, colourCode);
    const int columns = static_cast<int>(std::ceil(iHi) - std::floor(iLo));
    const int rows = static_cast<int>(std::ceil(jHi) - std::floor(jLo));
    for (int a = 0; a <= columns; ++a)
        for (int b = 0; b <= rows; ++b) {
            const double i = std::floor(iLo) + a;
            const double j = std::floor(jLo) + b;
            const double x = ox + i * ux + j * vx;
            const double y = oy + i * uy + j * vy;
            // On a turned or leaning grid the number ranges cover more than the rectangle, so each
            // place is tested. Only the symbol's own point counts, not its size.
            if (r.ContainsPoint(x, y))
                grid.symbol.Style().DrawToPreview(bitmap, mapping, x, y, grid.symbolScale * style.scale,
                                                  style.angle + grid.symbolAngle, colour);
        }
}

}  // namespace

// Draws from back to front: background, flood fill, lines, symbols and last the frame, which
// therefore stays visible. False only if the bitmap cannot be created.
bool CHatchStyle::MakePreviewBitmap(CPreviewBitmap& bitmap, int cx, int cy, int margin, int colourCode,
                                    bool whiteBackground) const
{
    if (!bitmap.Create(cx, cy))
        return false;
    const uint32_t background = whiteBackground ? kPreviewWhite : kPreviewWindowColour;
    bitmap.FillRect(0, 0, cx + 1, cy + 1, background);
    // The hatched rectangle, one drawing unit a pixel, y up.
    CPreviewMapping mapping;
    mapping.scaleX = 1.0;
    // Height 0 lies on the bottom pixel row: with cy = 50 the origin is row 49, and y = 49 reaches
    // row 0.
    mapping.scaleY = -1.0;
    mapping.originX = 0.0;
    mapping.originY = cy - 1;
    // One less than the pixel count, because both edges lie on pixels: 50 pixels without a margin
    // give a width of 49.
    const double w = cx - 2.0 * margin - 1.0;
    const double h = cy - 2.0 * margin - 1.0;
    const CRect2D r(margin, margin + h, margin + w, margin);
    if (applyFloodFill) {
        const uint32_t fill = Blend(ResolveHatchColour(fillColour, colourCode), background, fillTransparency);
        const int x0 = CPreviewMapping::Round(mapping.ToDeviceX(r.left));
        const int x1 = CPreviewMapping::Round(mapping.ToDeviceX(r.right));
        // The top edge has the smaller row number, since y runs upwards in the drawing and
        // downwards in the bitmap.
        const int y0 = CPreviewMapping::Round(mapping.ToDeviceY(r.top));
        const int y1 = CPreviewMapping::Round(mapping.ToDeviceY(r.bottom));
        bitmap.FillRect(x0, y0, x1 + 1, y1 + 1, fill);
    }
    for (const CHatchLine& line : lines)
        DrawHatchLines(*this, line, r, bitmap, mapping, colourCode);
    for (const CHatchSymbolPattern& grid : symbolPatterns)
        DrawHatchSymbols(*this, grid, r, bitmap, mapping, colourCode);
    // The first corner is repeated at the end to close the frame.
    DrawWorldPolyline(bitmap, mapping,
                      {CPoint2D(r.left, r.bottom), CPoint2D(r.right, r.bottom), CPoint2D(r.right, r.top),
                       CPoint2D(r.left, r.top), CPoint2D(r.left, r.bottom)},
                      PreviewColour(kBoundaryColour));
    return true;
}

// Replaces the table's contents. If a style fails to read, false is returned and the styles read
// before it stay in the table.
bool CHatchStyleTable::ReadFromMemFile(CMemFile& file)
{
    RemoveAll();
    // The block's own version is not checked: each style checks its own.
    std::string version;
    int32_t count = 0;
    if (!ReadStringFromMemFile(file, version) || !file.ReadInt32(count) || !file.CheckCount(count, kMinStyleBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto style = std::make_unique<CHatchStyle>();
        // Records have no length: one that does not read leaves the rest of
        // the block unreadable. Its reader has reported a refused version.
        if (!style->Read(file, true))
            return false;
        // Done before the style is added, while its name can still be changed without touching the
        // table's index.
        MakeUniqueName(*style);
        // Copied out first, because the style is moved into the table on the next line and must
        // not be used after that.
        const std::string family = style->family;
        AddOwned(std::move(style));
        m_families.push_back(family);
    }
    return true;
}

// A path that is not a folder is refused before anything is removed, so the table then keeps its
// contents. A missing family list is no failure, and a style file that does not load is passed
// over.
bool CHatchStyleTable::LoadFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec))
        return false;
    // Emptied before the families are read, so that the list just loaded is not affected by it.
    RemoveAll();
    LoadFamilies(folder);
    for (const std::string& file : ListRecordFiles(folder, CHatchStyle::kFileExtension)) {
        auto style = std::make_unique<CHatchStyle>();
        if (style->LoadFromFile(folder / file))
            AddOwned(std::move(style));
    }
    return true;
}

bool CHatchStyleTable::SaveFolder(const std::filesystem::path& folder) const
{
    std::error_code ec;
    // An error here is not checked on its own; it shows when the files below cannot be written.
    std::filesystem::create_directories(folder, ec);
    // Kept in a variable so that the styles are still written when the family list fails; the
    // result is true only if both succeed.
    const bool families = SaveFamilies(folder);
    return SaveStyleFolder(*this, folder, CHatchStyle::kFileExtension) && families;
}

// Changes the list of names only and leaves the family text in the styles as it is. The new name
// goes to the end, and an unknown old name changes nothing.
void CHatchStyleTable::RenameFamily(const std::string& oldName, const std::string& newName)
{
    const auto it = std::find(m_families.begin(), m_families.end(), oldName);
    if (it == m_families.end())
        return;
    m_families.erase(it);
    m_families.push_back(newName);
}

std::filesystem::path CHatchStyleTable::GetFamiliesPath(const std::filesystem::path& folder)
{
    return folder / kFamiliesFile;
}

// The old list goes first, so a file that cannot be read leaves no families at all.
bool CHatchStyleTable::LoadFamilies(const std::filesystem::path& folder)
{
    m_families.clear();
    std::vector<std::string> lines;
    if (!ReadTextFileLines(GetFamiliesPath(folder), lines))
        return false;
    m_families = std::move(lines);
    return true;
}

// One name per line. A failed write is reported here, so callers only need to pass the result on.
bool CHatchStyleTable::SaveFamilies(const std::filesystem::path& folder) const
{
    std::string text;
    for (const std::string& f : m_families)
        text += f + "\r\n";
    FileErrorCause cause = FileErrorCause::none;
    const std::filesystem::path path = GetFamiliesPath(folder);
    if (!WriteTextFile(path, text, &cause)) {
        ReportFileException(path.string(), cause);
        return false;
    }
    return true;
}

namespace {

// One number as the C library's "%lf" reads it: blanks skipped, a sign, then
// the number; not finite counts as not read.
bool ReadPatNumber(const std::string& line, std::size_t& pos, double& value)
{
    // The cast matters: isspace is undefined for negative char values, which letters beyond ASCII
    // may give.
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
        ++pos;
    std::size_t start = pos;
    // std::from_chars does not accept a leading plus sign, so it is stepped over. It also ignores
    // the locale, which keeps the point as decimal sign everywhere.
    if (start < line.size() && line[start] == '+')
        ++start;
    const char* first = line.data() + start;
    const char* last = line.data() + line.size();
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || !std::isfinite(value))
        return false;
    // Moved past the number only on success; after a failure the position is at most past the
    // leading blanks.
    pos = static_cast<std::size_t>(end - line.data());
    return true;
}

// angle, x, y, dx, dy and the dash list; the count of fields read as "%lf,%lf,%lf,%lf,%lf,%s" reads them.
int ParsePatLine(const std::string& line, double (&numbers)[5], std::string& dashes)
{
    // "0, 0,0, 0,5, 2,-1" gives 6 with the dashes "2,-1"; without the last part it gives 5. Blanks
    // may follow a comma but not precede one: "45 ,0" stops after the first number and gives 1.
    // Numbers that were not reached keep the caller's values.
    std::size_t pos = 0;
    for (int i = 0; i < 5; ++i) {
        if (i > 0) {
            if (pos >= line.size() || line[pos] != ',')
                return i;
            ++pos;
        }
        if (!ReadPatNumber(line, pos, numbers[i]))
            return i;
    }
    if (pos >= line.size() || line[pos] != ',')
        return 5;
    ++pos;
    while (pos < line.size() && std::isspace(static_cast<unsigned char>(line[pos])))
        ++pos;
    std::size_t end = pos;
    // The dash list ends at the first blank, so text behind it is ignored.
    while (end < line.size() && !std::isspace(static_cast<unsigned char>(line[end])))
        ++end;
    if (end == pos)
        return 5;
    dashes = line.substr(pos, end - pos);
    return 6;
}

// Text of blanks only gives an empty string, as both ends meet.
std::string Trimmed(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && std::isspace(static_cast<unsigned char>(s[a])))
        ++a;
    while (b > a && std::isspace(static_cast<unsigned char>(s[b - 1])))
        --b;
    return s.substr(a, b - a);
}

}  // namespace

// Builds one style from the definition lines of a pattern and adds it to the table. Lines that do
// not parse are passed over; false if none is left or the table refuses the style.
bool CHatchStyleTable::ImportPatPattern(const std::string& name, const std::string& description,
                                        const std::vector<std::string>& lines, const std::string& family)
{
    CHatchStyle style;
    style.name = name;
    style.description = description;
    style.family = family;
    double minSpacing = kImportStartSpacing;
    int lineNumber = 0;
    for (const std::string& text : lines) {
        // Counts the skipped lines too, so the number in a pattern's name tells its line within
        // the block.
        ++lineNumber;
        double v[5] = {0, 0, 0, 0, 0};
        std::string dashes;
        const int fields = ParsePatLine(text, v, dashes);
        // A line of fewer than five numbers says too little to draw.
        if (fields < 5)
            continue;
        CHatchLine& line = style.lines.emplace_back();
        // Pattern text gives degrees, while the drawing code passes angles straight to sin and
        // cos: 45 becomes about 0.785.
        line.angle = v[0] * kDegreesToRadians;
        line.offsetX = v[1];
        line.offsetY = v[2];
        line.deltaX = v[3];
        line.deltaY = v[4];
        line.colour = kImportColour;
        line.lineweight = kImportLineweight;
        if (std::fabs(v[4]) > kSpacingTolerance)
            minSpacing = std::min(minSpacing, std::fabs(v[4]));
        // Only a line with a dash list gets a pattern of its own; the others keep the default one.
        if (fields == 6) {
            line.linePattern.SetFromDefinition(dashes);
            line.linePattern.name = "Imported#" + std::to_string(lineNumber);
        }
    }
    if (minSpacing < kImportMinSpacing)
        style.scale = kImportMinSpacing / minSpacing;
    if (style.lines.empty())
        return false;
    return Add(style) >= 0;
}

// Goes through the text once. A line that starts with a star closes the pattern before it and
// opens a new one; the lines below it are gathered until the next star. Returns the number of
// styles really added.
int CHatchStyleTable::ImportPatFileText(const std::string& text, const std::string& family)
{
    int added = 0;
    std::string name, description;
    std::vector<std::string> lines;
    bool inPattern = false;
    // Does nothing before the first header except clear the lines, so text ahead of it is ignored.
    const auto flush = [&] {
        if (inPattern && ImportPatPattern(name, description, lines, family))
            ++added;
        lines.clear();
    };
    std::size_t pos = 0;
    // Runs once more at pos == size, which only yields an empty last line. After that pos is
    // beyond the size and the loop ends, also for empty text.
    while (pos <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(pos, end - pos);
        // CR LF ends one line.
        pos = end + ((end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ? 2 : 1);
        // Indented headers are headers too.
        line.erase(0, std::min(line.size(), line.find_first_not_of(" \t")));
        if (!line.empty() && line[0] == '*') {
            flush();
            inPattern = true;
            // "*BRICK, Brick wall" gives the name "BRICK" and the description "Brick wall".
            // Without a comma the whole rest is the name.
            const std::size_t comma = line.find(',');
            name = Trimmed(line.substr(1, comma == std::string::npos ? std::string::npos : comma - 1));
            description = comma == std::string::npos ? std::string() : Trimmed(line.substr(comma + 1));
        } else if (inPattern) {
            // Comments and blank lines are gathered too; ImportPatPattern drops them because they
            // hold fewer than five numbers.
            lines.push_back(line);
        }
    }
    // No header follows the last pattern, so it has to be closed here.
    flush();
    return added;
}

namespace {
// Uses the same key as the table's name index, so families match under the same rule as style
// names.
bool SameNoCase(const std::string& a, const std::string& b)
{
    return StyleNameKey(a) == StyleNameKey(b);
}
}  // namespace

// An empty filter shows every valid style. The value of an item is the table index, not its row:
// if only styles 1 and 3 belong to the family, rows 0 and 1 carry 1 and 3.
bool CHatchStyleTable::FillListCtrl(CStyleList& list, bool keepSelection, const std::string& familyFilter,
                                    int colourCode) const
{
    const int remembered = list.selected;
    list.Clear();
    list.maskColour = kPreviewBlack;
    for (int i = 0; i < GetSize(); ++i) {
        if (!IsValidIndex(i) || (!familyFilter.empty() && !SameNoCase(GetAt(i)->family, familyFilter)))
            continue;
        CPreviewBitmap preview;
        GetAt(i)->MakePreviewBitmap(preview, kListPreviewSide, kListPreviewSide, 0, colourCode, true);
        // The picture is moved into the list, and the number returned ties the item to it.
        const int image = list.AddImage(std::move(preview));
        list.items.push_back({GetAt(i)->name, GetAt(i)->description, i, image});
    }
    list.SelectListItem(remembered, keepSelection);
    return true;
}

void CHatchStyleTable::FillCombo(CStyleList& combo, int colourCode) const
{
    // The texts carry two leading blanks, and so does the remembered one; changing that prefix in
    // one place would lose the selection.
    const std::optional<std::string> remembered = combo.RememberComboText();
    combo.Clear();
    combo.maskColour = kPreviewComboMask;
    // Always the first entry, even for an empty table, so that the hatch can be switched off.
    combo.items.push_back({"  No Style", std::string(), kNoStyleCode, -1});
    for (int i = 0; i < GetSize(); ++i) {
        if (!IsValidIndex(i))
            continue;
        CPreviewBitmap preview;
        GetAt(i)->MakePreviewBitmap(preview, kComboPreviewSide, kComboPreviewSide, 0, colourCode, true);
        const int image = combo.AddImage(std::move(preview));
        combo.items.push_back({"  " + GetAt(i)->name, std::string(), i, image});
    }
    combo.items.push_back({"  more Hatch Styles....", std::string(), kMoreCode, -1});
    combo.SelectComboText(remembered);
}

// The first item stands for all families and has the value -1, while the families have 1. It is
// selected after each filling, so an earlier choice is not kept.
void CHatchStyleTable::FillFamilyTree(CStyleList& tree) const
{
    tree.Clear();
    tree.items.push_back({"All", std::string(), -1, 0});
    for (const std::string& f : m_families)
        tree.items.push_back({f, std::string(), 1, 0});
    tree.selected = 0;
}

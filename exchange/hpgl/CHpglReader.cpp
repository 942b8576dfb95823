// HPGL input: see CHpglReader.h. Every line is scanned by itself; each step
// of the scan moves on by at least one character, and numbers are read with
// strtod from the line itself, so any input ends in time proportional to it;
// labels and elements are bounded, so what a file adds is too.

#include "exchange/hpgl/CHpglReader.h"

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CCurveRecords.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityEditOps.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/FileException.h"
#include "exchange/hpgl/HpglUnits.h"
#include "platform/base/FileIO.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Letters at which the scan for an instruction stops, in both cases. Other characters between
// instructions are passed over, and a letter from this set also ends a list of coordinates.
constexpr const char* kMnemonicLetters = "ACDEILPRWVSacdeilprswv";
constexpr double kRadiansPerDegree = 0.017453292519943295;
// Just under a half, so that an exact half goes towards zero: 2.5 + 0.49999 truncates to 2, while
// 2.6 gives 3.
constexpr double kDeviceRounding = 0.49999;
constexpr double kLengthRounding = 0.4999;
constexpr double kPointSize = 5.0;
constexpr int kDefaultPenColor = 7;
// Label cells in millimetres, and in percent of P1/P2 for relative sizes.
constexpr double kDefaultCharWidth = 2.69;
constexpr double kDefaultCharHeight = 1.879;
constexpr double kDefaultRelWidth = 0.75;
constexpr double kDefaultRelHeight = 1.5;
// Relative directions and sizes: percent of the P1/P2 extent in millimetres,
// and the factor P1/P2 changes recompute them with.
constexpr double kRelativeFactor = 0.00025;
constexpr double kRelativeAfterIp = 0.01;
// Pen widths beyond this (millimetres) do not fit the lineweight word.
constexpr double kMaxPenWidth = 300.0;

// Works on the magnitude and puts the sign back: -2.6 gives -3, just as 2.6 gives 3.
double RoundToUnit(double v)
{
    return v < 0.0 ? -std::trunc(-v + kDeviceRounding) : std::trunc(v + kDeviceRounding);
}

bool IsMnemonicLetter(char c)
{
    // strchr also finds the terminating NUL of the string, so '\0' has to be ruled out first.
    return c != '\0' && std::strchr(kMnemonicLetters, c) != nullptr;
}

// A finite number at p; end is set past it.
bool ReadNumber(const char* p, const char** end, double& value)
{
    // strtod skips leading blanks and also accepts "inf" and "nan"; those, and numbers too large
    // for a double, are refused below. On failure value has been overwritten already, while end
    // has not.
    char* e = nullptr;
    value = std::strtod(p, &e);
    if (e == p || !std::isfinite(value))
        return false;
    *end = e;
    return true;
}

}  // namespace

CHpglReader::CHpglReader()
{
    Reset();
}

// Puts the plotter state back to its defaults, at the start of a file and at each IN or DF. The
// target, the first index and the counts for the closing messages are left alone, so an IN in
// mid-file loses nothing that was read.
void CHpglReader::Reset()
{
    m_absolute = 1;
    m_penUp = 1;
    m_pen = 0;
    m_colorIndex = 0;
    m_penWidth = 0.35;
    m_lineweight = 35;
    // No polyline is being grown, so the next one to reserve room starts a new count.
    m_growingId = -1;
    m_growingCount = m_growingRoom = 0;
    // P1/P2 and the window start out alike, which makes the mapping one to one: the scale is 279 /
    // 279 = 1 and the origin 0.
    const double plotter[4] = {0.0, 0.0, 279.0, 210.0};
    std::copy(plotter, plotter + 4, m_p1p2);
    std::copy(plotter, plotter + 4, m_window);
    m_scaling = 0;
    m_rotated = 0;
    m_terminator = 3;
    m_direction = m_run = m_rise = 0.0;
    m_absoluteDirection = 1;
    m_charWidth = kDefaultCharWidth;
    m_charHeight = kDefaultCharHeight;
    m_relWidth = kDefaultRelWidth;
    m_relHeight = kDefaultRelHeight;
    m_absoluteSize = 1;
    m_slant = 0.0;
    // Has to come after both rectangles are set, as the scale and the origin are computed from
    // them.
    UpdateMapping();
}

// Reads up to max numbers separated by blanks, tabs or one comma, and returns how many it got. It
// stops at the first thing that is no number, so "1,,2" gives one. The slot after the last number
// read may have been overwritten by the failed attempt, so callers must not rely on a default they
// put there.
int CHpglReader::ReadNumbers(const std::string& line, std::size_t pos, double* out, int max)
{
    const char* p = line.c_str() + std::min(pos, line.size());
    int n = 0;
    while (n < max) {
        while (*p == ' ' || *p == '\t')
            ++p;
        const char* end = nullptr;
        if (!ReadNumber(p, &end, out[n]))
            break;
        ++n;
        p = end;
        while (*p == ' ' || *p == '\t')
            ++p;
        if (*p == ',')
            ++p;
    }
    return n;
}

// Derives scale and origin so that a file coordinate x becomes (x - origin) * scale in plotter
// units, with the window's corner landing on P1. A window from 10 to 110 over P1/P2 from 200 to
// 1200 gives scale 10 and origin 10 - 200 / 10 = -10, so 10 maps to (10 + 10) * 10 = 200.
void CHpglReader::UpdateMapping()
{
    const double w = m_window[2] - m_window[0], h = m_window[3] - m_window[1];
    // A window without width or height keeps the mapping it had.
    if (w == 0.0 || h == 0.0)
        return;
    const double sx = (m_p1p2[2] - m_p1p2[0]) / w;
    const double sy = (m_p1p2[3] - m_p1p2[1]) / h;
    const double ox = m_window[0] - m_p1p2[0] / sx;
    const double oy = m_window[1] - m_p1p2[1] / sy;
    // A window that maps nowhere (no P1/P2 extent, numbers out of range)
    // keeps the mapping as well.
    if (sx == 0.0 || sy == 0.0 || !std::isfinite(sx) || !std::isfinite(sy) || !std::isfinite(ox) || !std::isfinite(oy))
        return;
    // Stored after all checks have passed, so the four values change together and the scales stay
    // finite and other than zero. MmToFile divides by them.
    m_scaleX = sx;
    m_scaleY = sy;
    m_originX = ox;
    m_originY = oy;
}

// Run and rise are shares of the P1/P2 width and height, so the same pair gives another angle on
// another sheet: 1 and 1 over 279 by 210 is atan2(210, 279), about 37 degrees. The factor cancels
// out of the angle and matters just for the test against the tolerance, below which the label is
// horizontal.
void CHpglReader::UpdateRelativeDirection(double factor)
{
    const double x = m_run * (m_p1p2[2] - m_p1p2[0]) * factor;
    const double y = m_rise * (m_p1p2[3] - m_p1p2[1]) * factor;
    m_direction = std::fabs(x) < kSamePointTolerance && std::fabs(y) < kSamePointTolerance ? 0.0 : std::atan2(y, x);
}

void CHpglReader::UpdateRelativeSize(double factor)
{
    m_charWidth = (m_p1p2[2] - m_p1p2[0]) * m_relWidth * factor;
    m_charHeight = (m_p1p2[3] - m_p1p2[1]) * m_relHeight * factor;
}

// With four numbers the corners are sorted, so P1 ends up at the lower left. With two or three, P1
// moves and P2 follows at the same distance: 100,50 on the default sheet puts P2 at 379,260. With
// fewer, the default sheet returns.
void CHpglReader::SetP1P2(const double* v, int n)
{
    if (n >= 4) {
        m_p1p2[0] = std::min(v[0], v[2]);
        m_p1p2[2] = std::max(v[0], v[2]);
        m_p1p2[1] = std::min(v[1], v[3]);
        m_p1p2[3] = std::max(v[1], v[3]);
    } else if (n >= 2) {
        const double w = m_p1p2[2] - m_p1p2[0], h = m_p1p2[3] - m_p1p2[1];
        m_p1p2[0] = v[0];
        m_p1p2[1] = v[1];
        m_p1p2[2] = v[0] + w;
        m_p1p2[3] = v[1] + h;
    } else {
        const double plotter[4] = {0.0, 0.0, 279.0, 210.0};
        std::copy(plotter, plotter + 4, m_p1p2);
    }
    // Without user scaling the window follows P1/P2 and the mapping stays one to one. With it the
    // window is kept, so the same user coordinates stretch over the new extent.
    if (!m_scaling)
        std::copy(m_p1p2, m_p1p2 + 4, m_window);
    UpdateMapping();
    // Label directions and sizes given relative to P1/P2 depend on the extent just set, so they
    // are worked out again from the stored shares.
    if (!m_absoluteDirection)
        UpdateRelativeDirection(kRelativeAfterIp);
    if (!m_absoluteSize)
        UpdateRelativeSize(kRelativeAfterIp);
}

// The four numbers come as both x limits and then both y limits, while m_window holds corner by
// corner, hence the crossed indices. They are not sorted: limits given in reverse make the scale
// negative and mirror that axis. Without numbers scaling is switched off and the window returns to
// P1/P2.
void CHpglReader::SetScaling(const double* v, int n)
{
    if (n >= 4) {
        m_window[0] = v[0];
        m_window[2] = v[1];
        m_window[1] = v[2];
        m_window[3] = v[3];
        m_scaling = 1;
    } else if (n >= 2) {
        const double dx = v[0] - m_p1p2[0], dy = v[1] - m_p1p2[1];
        m_window[0] += dx;
        m_window[2] += dx;
        m_window[1] += dy;
        m_window[3] += dy;
        m_scaling = 1;
    } else {
        std::copy(m_p1p2, m_p1p2 + 4, m_window);
        m_scaling = 0;
    }
    UpdateMapping();
}

// Adds a shape built by the caller as a new element, either as an outline with the pen's line
// weight or as a filled region with weight 0.
void CHpglReader::AddEntityOf(CCurve& shape, bool filled)
{
    CCurve* c = m_target->AddNewCurve(nullptr);
    if (filled) {
        // The element was added before the region is known to work, so it is taken out again on
        // failure; otherwise an empty element would stay in the drawing.
        if (!MakeRegion(*c, shape, true, false, false)) {
            m_target->RemoveLastCurve();
            return;
        }
        SetFillColor(*c, static_cast<int16_t>(m_colorIndex));
        c->lineweight = 0;
    } else {
        c->Copy(shape);
        c->lineweight = static_cast<int16_t>(m_lineweight);
    }
    c->SetColor(m_colorIndex);
}

// The pen position is one corner and the two numbers give the opposite one. The pen itself does
// not move.
void CHpglReader::AddRectangle(const std::string& line, std::size_t pos, bool relative, bool filled)
{
    double v[2] = {0.0, 0.0};
    if (ReadNumbers(line, pos, v, 2) < 2)
        return;
    // A relative corner is added in file units, before the mapping, because the offset has the
    // same scale and rotation as other coordinates.
    if (relative) {
        v[0] += m_filePos.x;
        v[1] += m_filePos.y;
    }
    const CPoint2D corner = FileToMm(v[0], v[1]);
    const CPoint2D p = m_mmPos;
    // A rectangle without width or height is left out, as is one whose numbers went out of range
    // in the mapping.
    if (!std::isfinite(corner.x) || !std::isfinite(corner.y) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
        std::fabs(corner.x - p.x) < kSamePointTolerance || std::fabs(corner.y - p.y) < kSamePointTolerance)
        return;
    CCurve shape;
    shape.BeginPolyline(p.x, p.y);
    shape.AddPoint(corner.x, p.y);
    shape.AddPoint(corner.x, corner.y);
    shape.AddPoint(p.x, corner.y);
    // The first corner is repeated to close the outline.
    shape.AddPoint(p.x, p.y);
    shape.kind = CurveKind::Polyline;
    AddEntityOf(shape, filled);
}

// Draws from the pen position out to the start of the arc, along the arc and back to the centre.
// The numbers are the radius, the start angle and the sweep in degrees; fewer than three draw
// nothing. The pen stays at the centre.
void CHpglReader::AddWedge(const std::string& line, std::size_t pos, bool filled)
{
    double v[3] = {0.0, 0.0, 0.0};
    if (ReadNumbers(line, pos, v, 3) < 3)
        return;
    const double radius = LengthToMm(v[0]);
    const double start = v[1] * kRadiansPerDegree;
    const double sweep = v[2] * kRadiansPerDegree;
    if (std::fabs(radius) < kSamePointTolerance || std::fabs(sweep) < kSamePointTolerance || !std::isfinite(radius) ||
        !std::isfinite(m_mmPos.x) || !std::isfinite(m_mmPos.y))
        return;
    const CPoint2D c = m_mmPos;
    CCurve shape;
    shape.BeginPolylineSized(c.x, c.y, 4);
    shape.AddPoint(c.x + radius * std::cos(start), c.y + radius * std::sin(start));
    shape.AddArc(c.x, c.y, std::fabs(radius), start, sweep, sweep > 0.0 ? 1 : -1, false);
    shape.AddPoint(c.x, c.y);
    shape.kind = CurveKind::Polyline;
    AddEntityOf(shape, filled);
}

// Adds the text up to the terminator as one element at the pen position. Returns the place after
// the terminator, or npos when the label ran to the end of the line without one.
std::size_t CHpglReader::ParseLabel(const std::string& line, std::size_t pos)
{
    const std::size_t stop = line.find(m_terminator, pos);
    std::string text = line.substr(pos, stop == std::string::npos ? std::string::npos : stop - pos);
    // Taken before the text is cut, so the part of a long label that is dropped is not read as
    // instructions.
    const std::size_t next = stop == std::string::npos ? std::string::npos : stop + 1;
    if (text.empty())
        return next;
    if (text.size() > kMaxLabelLength) {
        text.resize(kMaxLabelLength);
        ++m_labelsCut;
    }
    CCurve* c = m_target->AddNewCurve(nullptr);
    c->SetColor(m_colorIndex);
    c->lineweight = static_cast<int16_t>(m_lineweight);
    auto data = std::make_unique<CTextData>();
    data->content = text;
    data->insertPoint = data->alignPoint = m_mmPos;
    data->angle = m_direction;
    data->width = 1.0;
    data->alignment = 2;
    data->style.fontFace = "Courier New";
    data->style.height = static_cast<float>(m_charHeight);
    // Guards the division; without a usable height the style keeps the width factor it was made
    // with.
    if (m_charHeight > kSamePointTolerance)
        data->style.widthFactor = static_cast<float>(m_charWidth / m_charHeight);
    data->style.obliqueAngle = static_cast<float>(m_slant);
    c->record = std::move(data);
    c->kind = CurveKind::Text;
    c->SetGeometryChanged(true);
    // The pen goes to the right edge of the text's box: its characters'
    // cells along the label direction, the box's height across it.
    const double length = static_cast<double>(text.size()) * m_charWidth;
    // The candidates below are the x offsets of the four corners of the turned box, and the pen
    // moves by the largest. Four characters of width 2.69 at angle 0 move it by 10.76; at 90
    // degrees the box lies to the left of the pen, so x stays practically the same.
    const double along = length * std::cos(m_direction), up = -m_charHeight * std::sin(m_direction);
    m_mmPos.x += std::max({0.0, along, up, along + up});
    // m_mmPos was changed directly, so the file position has to be brought in line before a
    // relative move uses it.
    MmToFile();
    return next;
}

// Reserves room ahead for the pairs on this line. The room at least doubles when it runs out, so a
// polyline spread over many short instructions is not reallocated for each of them: 10 pairs
// reserve 10, and 3 more reserve another 10, which leaves room for 20.
void CHpglReader::ReservePairs(CCurve& c, const std::string& line, std::size_t pos)
{
    int64_t pairs = 0;
    for (std::size_t p = pos; p != std::string::npos; p = NextCoordinatePair(line, p))
        ++pairs;
    // The count belongs to one curve; another id means another polyline, which starts from zero.
    if (c.id != m_growingId) {
        m_growingId = c.id;
        m_growingCount = m_growingRoom = 0;
    }
    if (m_growingCount + pairs > m_growingRoom) {
        // The bound keeps the amount within the int32_t it is cast to.
        const int64_t extra = std::min<int64_t>(std::max(pairs, m_growingCount), INT32_MAX / 2);
        if (PathObj* path = c.GetPath(1); path && path->kind == PATH_POLYLINE)
            path_reserve_points(path, static_cast<int32_t>(extra));
        m_growingRoom = m_growingCount + extra;
    }
    m_growingCount += pairs;
}

bool CHpglReader::ReadFile(const std::filesystem::path& fileName, CQVKCurves& target, std::string* error)
{
    std::vector<uint8_t> bytes;
    // Cleared beforehand, so that an old error is not taken for the cause of this one.
    errno = 0;
    if (!ReadWholeFile(fileName, bytes, error)) {
        // The user sees the warning for the file; nothing is appended.
        const FileErrorCause cause = FileErrorCauseFromErrno(errno);
        ReportFileException(fileName.string(), cause == FileErrorCause::none ? FileErrorCause::generic : cause);
        return false;
    }
    // The view points into bytes, which lives until the reading is done.
    ReadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), target);
    return true;
}

// Appends the elements of a whole plot text to the target. Pen, scaling and label state carry over
// from line to line, but an instruction and its numbers have to stand on one line. Elements
// already in the target are left as they are.
void CHpglReader::ReadText(std::string_view text, CQVKCurves& target)
{
    m_target = &target;
    // Marks where this import begins. The limit on elements, the continuing of polylines and the
    // final clean-up all go by it.
    m_firstIndex = target.GetSize();
    m_labelsCut = 0;
    m_elementsFull = false;
    Reset();
    std::string line;
    std::size_t start = 0;
    // A CR LF pair gives an empty line in between, which ParseLine passes over. After the last
    // line start is one past the size, which ends the loop.
    while (start <= text.size() && !m_elementsFull) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = text.size();
        line.assign(text.substr(start, end - start));
        // A NUL would end the numbers early; it is a stray character like any other.
        std::replace(line.begin(), line.end(), '\0', ' ');
        ParseLine(line);
        start = end + 1;
    }
    FinishImport();
    // What the drawing file could not hold is left out, with a message.
    target.RemoveUnstorableFrom(m_firstIndex);
    if (m_labelsCut > 0)
        GetReporter().ShowMessage(0,
                                  std::to_string(m_labelsCut) + " label(s) of the plot file were longer than " +
                                      std::to_string(kMaxLabelLength) + " characters and were cut there.",
                                  MessageType::Warning);
    if (m_elementsFull)
        GetReporter().ShowMessage(0,
                                  "The plot file holds more than " + std::to_string(kMaxElements) +
                                      " elements: the rest of it was not read.",
                                  MessageType::Warning);
}

std::size_t CHpglReader::FindNextMnemonic(const std::string& line, std::size_t pos)
{
    for (; pos < line.size(); ++pos)
        if (IsMnemonicLetter(line[pos]))
            return pos;
    return std::string::npos;
}

// The comma is optional: "10,20", "10 20" and "10-20" are all pairs. When false is returned x may
// have been changed already, so callers use the values on success alone.
bool CHpglReader::ReadPair(const std::string& line, std::size_t pos, double& x, double& y)
{
    if (pos >= line.size())
        return false;
    const char* end = nullptr;
    if (!ReadNumber(line.c_str() + pos, &end, x))
        return false;
    if (*end == ',')
        ++end;
    return ReadNumber(end, &end, y);
}

// Steps over two commas: from the start of "10,20,30,40" it returns the place of "30,40". A
// mnemonic letter between the commas means that the next instruction has begun, as in
// "10,20;PU30,40", and the list ends.
std::size_t CHpglReader::NextCoordinatePair(const std::string& line, std::size_t pos)
{
    const std::size_t first = line.find(',', pos);
    if (first == std::string::npos)
        return std::string::npos;
    const std::size_t second = line.find(',', first + 1);
    if (second == std::string::npos)
        return std::string::npos;
    for (std::size_t i = first + 1; i < second; ++i)
        if (IsMnemonicLetter(line[i]))
            return std::string::npos;
    return second + 1;
}

CPoint2D CHpglReader::FileToMm(double x, double y) const
{
    // User units to plotter units, rounded to whole units alike on both
    // sides of zero so that negative coordinates do not move by a unit.
    const double dx = RoundToUnit((x - m_originX) * m_scaleX);
    const double dy = RoundToUnit((y - m_originY) * m_scaleY);
    // A quarter turn counter-clockwise: plotter units (100, 40) become (-40, 100).
    if (m_rotated)
        return CPoint2D(-dy * kMmPerUnit, dx * kMmPerUnit);
    return CPoint2D(dx * kMmPerUnit, dy * kMmPerUnit);
}

// For radii: the x scale alone is used and no origin is taken off, since a length has no place.
// The result is negative when the length or the scale is, and callers have to allow for that.
double CHpglReader::LengthToMm(double length) const
{
    length *= m_scaleX;
    const double rounded = length < 0.0 ? std::trunc(length - kLengthRounding) : std::trunc(length + kLengthRounding);
    return rounded * kMmPerUnit;
}

// The inverse of FileToMm, with the position rounded to whole plotter units. It is called after
// the pen has been placed in millimetres (arc ends, labels, character moves), so that m_filePos
// and m_mmPos name the same point again.
void CHpglReader::MmToFile()
{
    double dx = std::round(m_mmPos.x * kUnitsPerMm), dy = std::round(m_mmPos.y * kUnitsPerMm);
    // Undoes the quarter turn: from (-40, 100) it gets back (100, 40).
    if (m_rotated) {
        const double x = dx;
        dx = dy;
        dy = -x;
    }
    m_filePos = CPoint2D(dx / m_scaleX + m_originX, dy / m_scaleY + m_originY);
}

// In relative mode the steps are added up in file units without rounding. The rounding applies to
// m_mmPos alone, so it does not pile up over many small steps.
void CHpglReader::SetPenPosition(double x, double y)
{
    if (m_absolute)
        m_filePos = CPoint2D(x, y);
    else
        m_filePos = CPoint2D(m_filePos.x + x, m_filePos.y + y);
    m_mmPos = FileToMm(m_filePos.x, m_filePos.y);
}

// Returns the last element if the pen can go on drawing it: a polyline of the same colour and line
// weight that ends at the pen position. This lets a line drawn by many instructions become one
// element. Null means that a new one is needed.
CCurve* CHpglReader::FindContinuedPolyline()
{
    // Only a polyline of this import is continued: the drawing's own stay as they were.
    const int n = m_target->GetSize();
    if (n <= m_firstIndex)
        return nullptr;
    CCurve* last = m_target->GetAt(n - 1);
    if (!last || last->IsErased() || last->GetKind() != CurveKind::Polyline || last->color != m_colorIndex ||
        last->lineweight != m_lineweight)
        return nullptr;
    CPoint2D end;
    // End point first, then the start point, for a polyline that has no segment yet.
    if (!last->GetEndPoint(1, end) && !last->GetEndPoint(0, end))
        return nullptr;
    if (std::fabs(end.x - m_mmPos.x) + std::fabs(end.y - m_mmPos.y) > kSamePointTolerance)
        return nullptr;
    return last;
}

// A new polyline begins at the present pen position, so this has to be called before
// SetPenPosition moves the pen; otherwise the first segment would be lost.
CCurve* CHpglReader::ContinuedOrNewPolyline()
{
    if (CCurve* c = FindContinuedPolyline())
        return c;
    CCurve* c = m_target->AddNewCurve(nullptr);
    c->BeginPolyline(m_mmPos.x, m_mmPos.y);
    c->SetColor(m_colorIndex);
    c->lineweight = static_cast<int16_t>(m_lineweight);
    return c;
}

namespace {

void AddPointUnlessSame(CCurve& c, const CPoint2D& p, double tol)
{
    CPoint2D last;
    if ((c.GetEndPoint(1, last) || c.GetEndPoint(0, last)) && std::fabs(last.x - p.x) + std::fabs(last.y - p.y) <= tol)
        return;
    c.AddPoint(p.x, p.y);
}

}  // namespace

// Lowers the pen and draws through the pairs that follow. Without any pair a polyline with just
// its start is still added or continued; FinishImport turns one that gets no length into a point,
// which is how a dot is plotted.
void CHpglReader::PenDown(const std::string& line, std::size_t pos)
{
    m_penUp = 0;
    CCurve* c = ContinuedOrNewPolyline();
    ReservePairs(*c, line, pos);
    double x = 0.0, y = 0.0;
    while (pos != std::string::npos && ReadPair(line, pos, x, y)) {
        SetPenPosition(x, y);
        AddPointUnlessSame(*c, m_mmPos, kSamePointTolerance);
        pos = NextCoordinatePair(line, pos);
    }
}

void CHpglReader::MoveOrDraw(const std::string& line, std::size_t pos)
{
    CCurve* c = nullptr;
    double x = 0.0, y = 0.0;
    while (pos != std::string::npos && ReadPair(line, pos, x, y)) {
        // The polyline is made at the first pair read, before the pen moves. An instruction
        // without coordinates therefore adds nothing, and with the pen up the pairs merely move
        // it.
        if (!m_penUp && !c) {
            c = ContinuedOrNewPolyline();
            ReservePairs(*c, line, pos);
        }
        SetPenPosition(x, y);
        if (c)
            AddPointUnlessSame(*c, m_mmPos, kSamePointTolerance);
        pos = NextCoordinatePair(line, pos);
    }
}

// Draws an arc from the pen position around a centre; the radius is the distance between them. A
// pen at (10, 0) with centre (0, 0) and 90 degrees has radius 10 and start angle 0 and ends at (0,
// 10). Unlike ReadPair this insists on the commas.
void CHpglReader::AddArcTo(const std::string& line, std::size_t pos, bool relative)
{
    double cx = 0.0, cy = 0.0, degrees = 0.0;
    const char* p = line.c_str() + pos;
    const char* end = nullptr;
    if (!ReadNumber(p, &end, cx) || *end != ',' || !ReadNumber(end + 1, &end, cy) || *end != ',' ||
        !ReadNumber(end + 1, &end, degrees))
        return;
    if (relative) {
        cx += m_filePos.x;
        cy += m_filePos.y;
    }
    const CPoint2D start = m_mmPos;
    const CPoint2D centre = FileToMm(cx, cy);
    const double sweep = degrees * kRadiansPerDegree;
    const double radius = std::hypot(start.x - centre.x, start.y - centre.y);
    if (radius < kSamePointTolerance || std::fabs(sweep) < kSamePointTolerance)
        return;
    const double startAngle = std::atan2(start.y - centre.y, start.x - centre.x);
    const int direction = sweep > 0.0 ? 1 : -1;
    CCurve temporary;
    CCurve* c = &temporary;
    // With the pen up the arc is built on a temporary curve that is thrown away, just to learn
    // where the pen ends.
    if (m_penUp)
        temporary.BeginPolyline(start.x, start.y);
    else
        c = ContinuedOrNewPolyline();
    c->AddArc(centre.x, centre.y, radius, startAngle, sweep, direction, false);
    CPoint2D arcEnd;
    // The end is asked of the curve rather than computed again, so a following line starts exactly
    // there and is found to continue this polyline.
    if (c->GetEndPoint(1, arcEnd)) {
        m_mmPos = arcEnd;
        MmToFile();
    }
}

// Adds a circle around the pen position, whether the pen is up or down, and does not move it. A
// radius that is zero, negative or within the tolerance gives a point instead.
void CHpglReader::AddCircle(const std::string& line, std::size_t pos)
{
    double r = 0.0;
    const char* end = nullptr;
    if (!ReadNumber(line.c_str() + pos, &end, r))
        return;
    const double radius = LengthToMm(r);
    CCurve* c = m_target->AddNewCurve(nullptr);
    if (radius > kSamePointTolerance)
        c->MakeCircle(m_mmPos.x, m_mmPos.y, radius);
    else
        c->SetAsPoint(m_mmPos.x, m_mmPos.y, 0, 0, kPointSize, "", 0);
    c->SetColor(m_colorIndex);
    c->lineweight = static_cast<int16_t>(m_lineweight);
}

int CHpglReader::PenColorIndex(int pen)
{
    // Pens without a colour of their own (below 2, above 7) draw in the default colour.
    if (pen < 2 || pen > static_cast<int>(HpglPenColors.size()))
        return kDefaultPenColor;
    // Built once, at the first call that gets this far, and shared by all readers.
    static const CColorPalette palette;
    const HpglRgb want = HpglPenColors[static_cast<std::size_t>(pen - 1)];
    int best = kDefaultPenColor;
    int bestDistance = INT_MAX;
    for (int i = 1; i <= 254; ++i) {
        const uint32_t rgb = palette.GetPaletteColor(i);
        // The distance is the sum of the differences in red, green and blue, with red in the
        // lowest byte of the palette value. The first of several equally near entries is taken,
        // because the comparison below is strict.
        const int d = std::abs(int(rgb & 0xFF) - want.r) + std::abs(int((rgb >> 8) & 0xFF) - want.g) +
                      std::abs(int((rgb >> 16) & 0xFF) - want.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

// Finds instructions by their two letters and carries them out in turn. After most of them pos
// stays at the parameters, since the search for the next letter passes over digits and separators.
// Pairs of letters that are not known are skipped in the same way.
void CHpglReader::ParseLine(const std::string& line)
{
    std::size_t pos = 0;
    while ((pos = FindNextMnemonic(line, pos)) != std::string::npos) {
        // A single letter at the end of the line cannot be an instruction.
        if (pos + 1 >= line.size())
            return;
        // Each instruction adds at most one element: none is read beyond the bound.
        if (m_target != nullptr && m_target->GetSize() - m_firstIndex >= kMaxElements) {
            m_elementsFull = true;
            return;
        }
        const char a = static_cast<char>(std::toupper(static_cast<unsigned char>(line[pos])));
        const char b = static_cast<char>(std::toupper(static_cast<unsigned char>(line[pos + 1])));
        pos += 2;
        const std::size_t params = pos;
        double x = 0.0;
        const char* end = nullptr;
        if (a == 'P' && b == 'U') {
            m_penUp = 1;
            MoveOrDraw(line, params);
        } else if (a == 'P' && b == 'D') {
            PenDown(line, params);
        } else if (a == 'P' && b == 'A') {
            m_absolute = 1;
            MoveOrDraw(line, params);
        } else if (a == 'P' && b == 'R') {
            m_absolute = 0;
            MoveOrDraw(line, params);
        } else if (a == 'A' && (b == 'A' || b == 'R')) {
            AddArcTo(line, params, b == 'R');
        } else if (a == 'C' && b == 'I') {
            AddCircle(line, params);
        } else if (a == 'S' && b == 'P') {
            // The bound keeps the cast to an integer defined. Without a number the pen stays, but
            // its colour is still looked up.
            if (ReadNumber(line.c_str() + params, &end, x) && std::fabs(x) < INT_MAX)
                m_pen = static_cast<int32_t>(x);
            m_colorIndex = PenColorIndex(m_pen);
        } else if (a == 'P' && b == 'W') {
            if (ReadNumber(line.c_str() + params, &end, x) && x >= 0.0 && x <= kMaxPenWidth) {
                m_penWidth = x;
                // Millimetres to hundredths: 0.5 gives 50, and the limit of 300 gives 30000, which
                // fits the 16-bit weight.
                m_lineweight = static_cast<int32_t>(std::trunc(x * 100.0));
            }
        } else if ((a == 'I' && b == 'N') || (a == 'D' && b == 'F')) {
            Reset();
        } else if ((a == 'E' || a == 'R') && (b == 'A' || b == 'R')) {
            // E draws the outline and R fills it; R as the second letter makes the corner
            // relative.
            AddRectangle(line, params, b == 'R', a == 'R');
        } else if ((a == 'E' && b == 'W') || (a == 'W' && b == 'G')) {
            AddWedge(line, params, a == 'W');
        } else if (a == 'I' && b == 'P') {
            // The array needs no starting values, because SetP1P2 reads as many numbers as the
            // count covers.
            double v[4];
            SetP1P2(v, ReadNumbers(line, params, v, 4));
        } else if (a == 'S' && b == 'C') {
            double v[4];
            SetScaling(v, ReadNumbers(line, params, v, 4));
        } else if (a == 'R' && b == 'O') {
            double v[1];
            // Just 90 turns the plot; any other number, or none, turns it back.
            m_rotated = ReadNumbers(line, params, v, 1) == 1 && static_cast<long long>(v[0]) == 90 ? 1 : 0;
        } else if (a == 'D' && b == 'T') {
            if (params < line.size()) {
                // The terminator is the character right after DT, even a blank. It is stepped
                // over, as it may itself be a letter that begins an instruction.
                m_terminator = line[params];
                pos = params + 1;
            }
        } else if (a == 'L' && b == 'B') {
            // The scan goes on behind the label, so letters in its text are not taken for
            // instructions.
            pos = ParseLabel(line, params);
            if (pos == std::string::npos)
                return;
        } else if (a == 'D' && (b == 'I' || b == 'R')) {
            double v[2];
            const bool given = ReadNumbers(line, params, v, 2) == 2;
            m_absoluteDirection = b == 'I' ? 1 : 0;
            if (b == 'I') {
                // Run and rise give the angle. Without both numbers, or with both near zero, the
                // label is horizontal.
                m_direction =
                    given && (std::fabs(v[0]) >= kSamePointTolerance || std::fabs(v[1]) >= kSamePointTolerance)
                        ? std::atan2(v[1], v[0])
                        : 0.0;
            } else if (given) {
                // Kept so that a later change of P1/P2 can work out the angle again.
                m_run = v[0];
                m_rise = v[1];
                UpdateRelativeDirection(kRelativeFactor);
            } else {
                m_direction = 0.0;
            }
        } else if (a == 'S' && (b == 'I' || b == 'R')) {
            double v[2];
            const bool given = ReadNumbers(line, params, v, 2) == 2;
            if (b == 'I') {
                m_absoluteSize = 1;
                m_charWidth = given ? v[0] : kDefaultCharWidth;
                m_charHeight = given ? v[1] : kDefaultCharHeight;
            } else {
                m_absoluteSize = 0;
                // Kept as shares of P1/P2, from which SetP1P2 recomputes the cell when the extent
                // changes.
                m_relWidth = given ? v[0] : kDefaultRelWidth;
                m_relHeight = given ? v[1] : kDefaultRelHeight;
                UpdateRelativeSize(kRelativeFactor);
            }
        } else if (a == 'C' && b == 'P') {
            double v[2] = {0.0, -1.0};
            // Set again because a failed or partial read may have overwritten the defaults.
            // Without two numbers the pen goes down by one character height.
            if (ReadNumbers(line, params, v, 2) < 2) {
                v[0] = 0.0;
                v[1] = -1.0;
            }
            m_mmPos.x += v[0] * m_charWidth;
            m_mmPos.y += v[1] * m_charHeight;
            MmToFile();
        } else if (a == 'S' && b == 'L') {
            double v[1];
            // The parameter is the tangent of the slant: 1 gives 45 degrees, held in radians.
            m_slant = ReadNumbers(line, params, v, 1) == 1 ? std::atan(v[0]) : 0.0;
        }
    }
}

// Tidies the polylines of this import: repeated vertices go, and one without length becomes a
// point at its start. This waits until the whole text is read, because a polyline that is still
// only a start may be continued by a later line.
void CHpglReader::FinishImport()
{
    if (!m_target)
        return;
    for (int i = m_firstIndex; i < m_target->GetSize(); ++i) {
        CCurve* c = m_target->GetAt(i);
        if (!c || c->IsErased() || c->GetKind() != CurveKind::Polyline)
            continue;
        if (c->get_num_tratti_curve() > 0) {
            RemoveDuplicateVertices(*c, kSamePointTolerance);
            if (GetMeasure(*c) > kSamePointTolerance)
                continue;
        }
        CPoint2D start;
        if (c->GetEndPoint(0, start)) {
            c->SetAsPoint(start.x, start.y, 0, 0, kPointSize, "", 0);
        } else {
            // A polyline without even a start point is removed. The next element then moves to
            // index i, so i steps back to keep it from being missed.
            m_target->RemoveCurveAt(i);
            --i;
        }
    }
}

// HPGL input: see CHpglReader.h. Every line is scanned by itself; each step
// of the scan moves on by at least one character, and numbers are read with
// strtod from the line itself, so any input ends in time proportional to it.

#include "exchange/hpgl/CHpglReader.h"

#include "core/geometry/path/base/PathObj.h"
#include "core/geometry/path/curve/PathPolySpline.h"
#include "core/model/CCurve.h"
#include "core/model/CQVKCurves.h"
#include "core/model/EntityEditOps.h"
#include "core/settings/CColorPalette.h"
#include "exchange/hpgl/HpglUnits.h"
#include "platform/base/FileIO.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr const char* kMnemonicLetters = "ACDEILPRWVSacdeilprswv";
constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDeviceRounding = 0.49999;
constexpr double kLengthRounding = 0.4999;
constexpr double kPointSize = 5.0;
constexpr int kDefaultPenColor = 7;
// Pen widths beyond this (millimetres) do not fit the lineweight word.
constexpr double kMaxPenWidth = 300.0;

double RoundToUnit(double v)
{
    return v < 0.0 ? -std::trunc(-v + kDeviceRounding) : std::trunc(v + kDeviceRounding);
}

bool IsMnemonicLetter(char c)
{
    return c != '\0' && std::strchr(kMnemonicLetters, c) != nullptr;
}

// A finite number at p; end is set past it.
bool ReadNumber(const char* p, const char** end, double& value)
{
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

void CHpglReader::Reset()
{
    m_absolute = 1;
    m_penUp = 1;
    m_pen = 0;
    m_colorIndex = 0;
    m_penWidth = 0.35;
    m_lineweight = 35;
    m_growingId = -1;
    m_growingCount = m_growingRoom = 0;
}

void CHpglReader::ReservePairs(CCurve& c, const std::string& line, std::size_t pos)
{
    int64_t pairs = 0;
    for (std::size_t p = pos; p != std::string::npos; p = NextCoordinatePair(line, p))
        ++pairs;
    if (c.id != m_growingId) {
        m_growingId = c.id;
        m_growingCount = m_growingRoom = 0;
    }
    if (m_growingCount + pairs > m_growingRoom) {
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
    if (!ReadWholeFile(fileName, bytes, error))
        return false;
    ReadText(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), target);
    return true;
}

void CHpglReader::ReadText(std::string_view text, CQVKCurves& target)
{
    m_target = &target;
    m_firstIndex = target.GetSize();
    Reset();
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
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
}

std::size_t CHpglReader::FindNextMnemonic(const std::string& line, std::size_t pos)
{
    for (; pos < line.size(); ++pos)
        if (IsMnemonicLetter(line[pos]))
            return pos;
    return std::string::npos;
}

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
    // The identity mapping of plotter units, rounded to whole units alike on
    // both sides of zero so that negative coordinates do not move by a unit.
    return CPoint2D(RoundToUnit(x) * kMmPerUnit, RoundToUnit(y) * kMmPerUnit);
}

double CHpglReader::LengthToMm(double length) const
{
    const double rounded = length < 0.0 ? std::trunc(length - kLengthRounding) : std::trunc(length + kLengthRounding);
    return rounded * kMmPerUnit;
}

void CHpglReader::MmToFile()
{
    m_filePos = CPoint2D(std::round(m_mmPos.x * kUnitsPerMm), std::round(m_mmPos.y * kUnitsPerMm));
}

void CHpglReader::SetPenPosition(double x, double y)
{
    if (m_absolute)
        m_filePos = CPoint2D(x, y);
    else
        m_filePos = CPoint2D(m_filePos.x + x, m_filePos.y + y);
    m_mmPos = FileToMm(m_filePos.x, m_filePos.y);
}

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
    if (!last->GetEndPoint(1, end) && !last->GetEndPoint(0, end))
        return nullptr;
    if (std::fabs(end.x - m_mmPos.x) + std::fabs(end.y - m_mmPos.y) > kSamePointTolerance)
        return nullptr;
    return last;
}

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
    if (m_penUp)
        temporary.BeginPolyline(start.x, start.y);
    else
        c = ContinuedOrNewPolyline();
    c->AddArc(centre.x, centre.y, radius, startAngle, sweep, direction, false);
    CPoint2D arcEnd;
    if (c->GetEndPoint(1, arcEnd)) {
        m_mmPos = arcEnd;
        MmToFile();
    }
}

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
    static const CColorPalette palette;
    const HpglRgb want = HpglPenColors[static_cast<std::size_t>(pen - 1)];
    int best = kDefaultPenColor;
    int bestDistance = INT_MAX;
    for (int i = 1; i <= 254; ++i) {
        const uint32_t rgb = palette.GetPaletteColor(i);
        const int d = std::abs(int(rgb & 0xFF) - want.r) + std::abs(int((rgb >> 8) & 0xFF) - want.g) +
                      std::abs(int((rgb >> 16) & 0xFF) - want.b);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

void CHpglReader::ParseLine(const std::string& line)
{
    std::size_t pos = 0;
    while ((pos = FindNextMnemonic(line, pos)) != std::string::npos) {
        if (pos + 1 >= line.size())
            return;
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
            if (ReadNumber(line.c_str() + params, &end, x) && std::fabs(x) < INT_MAX)
                m_pen = static_cast<int32_t>(x);
            m_colorIndex = PenColorIndex(m_pen);
        } else if (a == 'P' && b == 'W') {
            if (ReadNumber(line.c_str() + params, &end, x) && x >= 0.0 && x <= kMaxPenWidth) {
                m_penWidth = x;
                m_lineweight = static_cast<int32_t>(std::trunc(x * 100.0));
            }
        } else if ((a == 'I' && b == 'N') || (a == 'D' && b == 'F')) {
            Reset();
        }
    }
}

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
            if (c->GetMeasure() > kSamePointTolerance)
                continue;
        }
        CPoint2D start;
        if (c->GetEndPoint(0, start)) {
            c->SetAsPoint(start.x, start.y, 0, 0, kPointSize, "", 0);
        } else {
            m_target->RemoveCurveAt(i);
            --i;
        }
    }
}

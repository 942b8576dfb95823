// The hot-wire cuts on arbitrary parts and settings, through the calls the cut
// dialogs make: a few parts (rectangles, slots, circles, polylines with bulges,
// parts with holes, copies that touch or share an edge, zero-length edges,
// nearly closed outlines, huge and tiny coordinates) become the path of the
// Simple cut (each mode), the Along-vector, Tangential, Grid or Laminated cut,
// and the path becomes the G-code of a dialect with the input's machine
// settings, checked as a file of it would be.
//
// A program that passes the check is read back on its own here: every number
// must be finite, every axis word within the machine's travel (and the
// positions of one direction within one run), every feed above zero and at
// most the machine's; a refused program must say why. The parts (and the
// profile) the cut was made from must be as they were.
//
// Input: five bytes of choices (cut, dialect, three bytes of switches), then
// numbers of three bytes each (a selector of scale or special value and a
// 16-bit value) for the settings, in all 197 bytes (zeros past the input's
// end), then part records while bytes remain.

#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialGCode2Assi.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CDialGCodeTC.h"
#include "cam/hotwire/CheckedSettings.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/LaminatedCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "core/geometry/CPointList.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "SilentReporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// It stays set as the reporter when a run returns, so it has to outlive the entry point.
SilentReporter g_silent;

// Small enough that the route searches of modes 1 and 2 stay quick.
constexpr int kMaxParts = 4;
// Repeated vertices and the nearly closing one come on top of this limit: 12 drawn vertices can
// become 24, or 25 with the closing one.
constexpr int kMaxVertices = 12;
// Applies to columns and rows separately, so a grid holds at most 9 cells.
constexpr int kMaxGridCells = 3;
// The choices and numbers come first, the part records after them.
constexpr size_t kSettingsBytes = 5 + 3 * 64;

// Aborting is what makes the fuzzer keep the input as a failure; the message tells which rule was
// broken.
[[noreturn]] void Fail(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "fuzz_cut_paths: %s %s\n", what, detail.c_str());
    std::abort();
}

// Reads past the end give zeros instead of failing, so a short input still fills every setting.
// Empty() matters only to the loop over part records, which has no count to go by.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool Empty() const { return m_at >= m_size; }
    uint8_t U8() { return m_at < m_size ? m_data[m_at++] : 0; }
    int16_t I16()
    {
        // Low byte first, in two statements so that the order of the reads is fixed: bytes 0x34
        // 0x12 give 4660, and 0xFF 0xFF gives -1.
        const uint16_t lo = U8();
        const uint16_t hi = U8();
        return static_cast<int16_t>(lo | (hi << 8));
    }
    bool Bit(uint8_t byte, int bit) const { return (byte >> bit) & 1; }
    // A number of any size, or a value that is none.
    double Num()
    {
        // The selector and value are both consumed even where the case ignores the value, so each
        // number takes three bytes and those after it keep their places. Selectors 14 to 23 fall
        // to the default, hundredths from -327.68 to 327.67: selector 14 with raw 1250 gives 12.5.
        const uint8_t sel = U8();
        const double raw = I16();
        switch (sel % 24) {
        case 0: return 0.0;
        case 1: return raw * 0.1;
        case 2: return raw;
        case 3: return raw * 10.0;
        case 4: return raw * 1000.0;
        case 5: return raw * 1e-4;
        case 6: return raw * 1e-7;
        case 7: return raw * 1e6;
        case 8: return raw * 1e12;
        // Dividing by 32767 first keeps the product finite: the largest raw value gives about
        // 1e300, below the limit of a double.
        case 9: return raw * (1e300 / 32767.0);
        case 10: return raw * 1e-300;
        case 11: return std::numeric_limits<double>::quiet_NaN();
        case 12: return raw < 0 ? -HUGE_VAL : HUGE_VAL;
        case 13: return -0.0;
        default: return raw * 0.01;
        }
    }
    // A number that is usually of the size of a part.
    double Length(double fallback)
    {
        // Minus zero equals zero, so it takes the fallback too, as does a read past the end. NaN
        // compares unequal and passes through, and so do negative numbers and infinities.
        const double v = Num();
        return v == 0.0 ? fallback : v;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The bytes of the whole drawing, taken before and after a cut so that any change to its entities
// that is written shows as a difference.
std::vector<uint8_t> Written(CCadDrawing& d)
{
    CMioMemFile out;
    out.m_nFileForm = 1;
    d.WriteToMemFile(out, false);
    return out.Detach();
}

// --- parts --------------------------------------------------------------------------------

struct Vertex {
    double x, y, bulge;
};

void Polyline(CCurve& c, const std::vector<Vertex>& v, bool close)
{
    // The list must not be empty. A vertex holds the bulge of the edge that leaves it, but the
    // curve takes the bulge with the vertex the edge arrives at, hence v[i - 1] below and the last
    // vertex's bulge on the closing edge. An open polyline leaves that last bulge unused.
    c.BeginPolyline(v[0].x, v[0].y);
    for (std::size_t i = 1; i < v.size(); ++i)
        c.AddVertexReservedBulge(v[i].x, v[i].y, v[i - 1].bulge);
    if (close)
        c.AddVertexReservedBulge(v[0].x, v[0].y, v.back().bulge);
}

// The outline of a record: true when one was made.
bool Outline(Reader& r, CCurve& c, double scale, double ox, double oy)
{
    const uint8_t kind = r.U8();
    const auto at = [&](double v, double o) { return v * scale + o; };
    switch (kind % 6) {
    case 0: {  // rectangle
        const double w = r.I16() / 100.0, h = r.I16() / 100.0;
        // Width and height are signed here and may be zero or negative; the result of
        // MakeRectangle decides whether there is an outline.
        return c.MakeRectangle(CPoint2D(ox, oy), w * scale, h * scale, 0, 0);
    }
    case 1: {  // circle
        const double rad = r.I16() / 100.0;
        c.MakeCircle(ox, oy, rad * scale);
        return true;
    }
    case 2: {  // slot: two half circles and two lines
        const double w = std::fabs(r.I16() / 100.0), h = std::fabs(r.I16() / 100.0);
        // A bulge of 1 is a half circle. With width 40 and height 10 the bottom edge runs from
        // (0,0) to (40,0), an arc of radius 5 leads to (40,10), the top edge runs back to (0,10)
        // and a second arc closes. Taking absolute sizes keeps the corners in one turning order.
        Polyline(c,
                 {{at(0, ox), at(0, oy), 0},
                  {at(w, ox), at(0, oy), 1},
                  {at(w, ox), at(h, oy), 0},
                  {at(0, ox), at(h, oy), 1}},
                 true);
        return true;
    }
    default: {  // polygon of vertices with bulges: closed, nearly closed or with repeated vertices
        const int n = 1 + r.U8() % kMaxVertices;
        std::vector<Vertex> v;
        for (int i = 0; i < n; ++i) {
            const double x = r.I16() / 100.0, y = r.I16() / 100.0;
            const int8_t b = static_cast<int8_t>(r.U8());
            // Only bytes divisible by four bend the edge, giving -2.0 to 1.9375 in steps of 1/16:
            // byte 64 is a half circle, byte 16 is 0.25. The other bytes give a straight edge,
            // among them 1, which marks a repeated vertex.
            const double bulge = (b & 3) == 0 ? b / 64.0 : 0.0;
            v.push_back({at(x, ox), at(y, oy), bulge});
            if (b == 1)  // the same vertex again: an edge of no length
                v.push_back({at(x, ox), at(y, oy), 0.0});
        }
        // Of the three polygon kinds, 3 closes exactly, 4 first adds a point a billionth of the
        // scale from the start, leaving a tiny closing edge, and 5 stays open.
        if (kind % 6 == 4)
            v.push_back({v[0].x + 1e-9 * scale, v[0].y, 0.0});
        Polyline(c, v, kind % 6 != 5);
        return true;
    }
    }
}

// A part record: an outline with up to two holes, or a copy of the last part
// moved by its width (touching it) or by a fuzzed step.
void AddPart(Reader& r, CQVKCurves& parts, bool check)
{
    // Four of the ten entries are 1, so ordinary sizes are common and the extreme ones still turn
    // up.
    static constexpr double kScales[] = {1.0, 1.0, 1.0, 1.0, 1e-3, 1e3, 1e-6, 1e6, 1e9, 1e-9};
    const uint8_t head = r.U8();
    // The top bit asks for a copy, which needs an earlier part; for the first part the same byte
    // starts a new outline instead.
    if ((head & 0x80) && parts.GetSize() > 0) {
        CCurve* last = parts.GetAt(parts.GetSize() - 1);
        CCurve* copy = parts.AddNewCurve(nullptr);
        copy->Copy(*last);
        const CRect2D e = last->GetExtents();
        // Moving by the width of the extents puts the copy's left side on the original's right
        // side, so two rectangles share an edge and two circles touch at a point.
        if (head & 0x40)
            copy->MoveCurve(e.Width(), 0.0);
        else
            copy->MoveCurve(r.Num(), r.Num());
        return;
    }
    const double scale = kScales[head % std::size(kScales)];
    const double ox = r.I16() / 100.0 * scale, oy = r.I16() / 100.0 * scale;
    CCurve outline(-1);
    if (!Outline(r, outline, scale, ox, oy))
        return;
    CCurve* part = parts.AddNewCurve(nullptr);
    // The curve was added before it was known whether the outline makes a region. On failure it is
    // still the last one and is taken out again, so the collection holds only parts that were
    // built.
    if (MakeRegion(*part, outline, check, false, false) <= 0) {
        parts.RemoveCurveAt(parts.GetSize() - 1);
        return;
    }
    // These bits belong to the same byte that chose the scale, so the two are linked: 0x10 is 16,
    // which means one hole and scale index 6, or 1e-6. The value 3 gives two holes, as the loop
    // stops there.
    const int holes = (head >> 4) & 3;
    for (int i = 0; i < holes && i < 2; ++i) {
        CCurve hole(-1);
        // A hole gets 0.1 to 1.0 times the part's scale and its own shift, so it may lie inside,
        // cross the outline or miss the part.
        const double hs = scale * (0.1 + (r.U8() % 10) / 10.0);
        if (Outline(r, hole, hs, ox + r.I16() / 100.0 * scale, oy + r.I16() / 100.0 * scale))
            AddIsland(*part, hole, check, false, false);
    }
}

// --- settings ------------------------------------------------------------------------------

struct Machine {
    CutSettings settings;
    MachineLimits limits;
    CAdvancedPathSettings advanced;
    int dialect = 0;
    // Axis letters taken from the dialect, so the check can recognise position words. A dialect
    // with one axis per direction leaves the second entry empty, and the check skips empty names.
    std::string horizontal[2], vertical[2];
    std::string comment;
};

// The settings through the checks that the stored ones pass when they are read.
void ReadMachine(Reader& r, uint8_t flags, uint8_t flags2, Machine& m)
{
    namespace range = setting_range;
    CutSettings& s = m.settings;
    s.unit = r.Bit(flags, 0) ? OutputUnit::Inch : OutputUnit::Millimetre;
    // The unit is shared state that outlives a run, so it is set for millimetres as well;
    // otherwise an inch input would affect the next one.
    GetUnitOfMeasure().SetCode(s.IsInch() ? 1 : 0);
    s.slowRapids = r.Bit(flags, 1);
    GetOptions().NO_G0 = s.slowRapids ? 1 : 0;
    // The raw numbers go into the options first because the two checked getters below take no
    // arguments.
    GetOptions().CuttingSpeedMM_Min = r.Num();
    GetOptions().CuttingToleranceMM = r.Num();
    s.cuttingSpeedMMPerMin = CheckedCuttingSpeedMMPerMin();
    s.cuttingToleranceMM = CheckedCuttingToleranceMM();
    const auto length = [&](double value, double fallback) {
        // Raw numbers may be NaN, infinite or near 1e300, so each length passes this check with a
        // fallback of its own, such as 800 for the X travel.
        return CheckedSettingValue("C3DPreviewSetting", "Length", value, fallback, range::kMachineLength);
    };
    s.towerDistanceMM = length(r.Num(), 150.0);
    s.materialThicknessMM = length(r.Num(), 50.0);
    m.limits.travelXMM = length(r.Num(), 800.0);
    m.limits.travelYMM = length(r.Num(), 500.0);
    // The settings and the limits must describe the same machine, or paths would be built for one
    // size and checked against another.
    s.machineSizeXMM = m.limits.travelXMM;
    s.machineSizeYMM = m.limits.travelYMM;
    s.dwellOnCorners = r.Bit(flags2, 5);

    CAdvancedPathSettings& a = m.advanced;
    a.m_applyHomeIn = r.Bit(flags2, 3);
    a.m_applyHomeOut = r.Bit(flags2, 4);
    // These sixteen numbers go in as they are, without a range check. With the bit clear nothing
    // is read, and the numbers that follow come from earlier bytes.
    if (r.Bit(flags2, 7)) {
        for (int t = 0; t < 2; ++t) {
            a.m_xHomeIn[t] = r.Num();
            a.m_yHomeIn[t] = r.Num();
            a.m_xHomeOut[t] = r.Num();
            a.m_yHomeOut[t] = r.Num();
            a.m_kx[t] = r.Num();
            a.m_ky[t] = r.Num();
            a.m_ox[t] = r.Num();
            a.m_oy[t] = r.Num();
        }
    }
}

std::unique_ptr<CGCodeDialect> MakeDialect(Reader& r, uint8_t flags, uint8_t flags3, bool tangential, Machine& m)
{
    const auto offset = [&](double value) {
        return CheckedSettingValue("GCode", "Offset", value, 0.0, setting_range::kOffset);
    };
    const auto common = [&](CGCodeFormatterBase& d) {
        d.AddCommenti = r.Bit(flags, 2);
        d.UsaUnSoloF = r.Bit(flags, 3);
        d.AbilitaNumBlocchi = r.Bit(flags, 4);
        d.UsaGXX = r.Bit(flags, 5);
        d.AddSpazio = r.Bit(flags3, 3);
        d.Header = "%";
        d.Footer = "M30";
        // Called once AddSpazio has its value. The comment prefix is then kept so that the
        // read-back can skip comment lines.
        d.UpdateSpacing();
        m.comment = d.PrefissoCommento;
    };
    if (tangential) {
        auto d = std::make_unique<CDialGCodeTC>();
        common(*d);
        d->Velocita = CheckedSettingValue("GCodeTC", "Velocita", r.Num(), 120.0, setting_range::kTangentialSpeed);
        m.horizontal[0] = d->NomeAsseX;
        m.vertical[0] = d->NomeAsseY;
        return d;
    }
    switch (m.dialect % 4) {
    case 0:
    case 1:
    case 2: {
        auto d = std::make_unique<CDialGCode4Assi>();
        common(*d);
        d->OffsetX = offset(r.Num());
        d->OffsetY = offset(r.Num());
        // Choices 0 and 1 replace the whole object with a controller's dialect built from it, so
        // the switches and offsets have to be set before this. Choice 2 keeps the plain four-axis
        // dialect and picks its parameter lines by a bit.
        if (m.dialect % 4 != 2)
            *d = CDialGCode4Assi::ControllerDialect(*d, m.dialect % 4 == 0 ? ParameterLines::AxisNames
                                                                           : ParameterLines::Material);
        else
            d->Parameters = r.Bit(flags3, 2) ? ParameterLines::AxisNames : ParameterLines::Material;
        // Names and comment prefix are read from the final object, since the replacement above may
        // have changed them; this is why the prefix set by the common step is taken again.
        m.horizontal[0] = d->NomeAsseHL;
        m.horizontal[1] = d->NomeAsseHR;
        m.vertical[0] = d->NomeAsseVL;
        m.vertical[1] = d->NomeAsseVR;
        m.comment = d->PrefissoCommento;
        return d;
    }
    default: {
        auto d = std::make_unique<CDialGCode2Assi>();
        common(*d);
        d->OffsetX = offset(r.Num());
        d->OffsetY = offset(r.Num());
        m.horizontal[0] = d->NomeAsseH;
        m.vertical[0] = d->NomeAsseV;
        return d;
    }
    }
}

// --- the written program, read back --------------------------------------------------------

std::string Lower(std::string text)
{
    for (char& ch : text)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return text;
}

// Starts inverted, so the first value sets both ends. A span that took nothing keeps high below
// low, which the final check uses to skip a direction without positions.
struct Span {
    double low = HUGE_VAL, high = -HUGE_VAL;
    void Take(double v)
    {
        low = std::min(low, v);
        high = std::max(high, v);
    }
};

// Every number of a program that passed the check, read from its text.
void CheckWrittenProgram(const std::string& text, const Machine& m, bool tangential)
{
    const std::string lower = Lower(text);
    // This search has to come first: the scan below reads only digits, signs and points, so in "X
    // nan" it would find X without a number and pass over it.
    if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos)
        Fail("a written program holds a number that is not finite:", text.substr(0, 2000));
    // Words are in the output unit and limits in millimetres, so values are converted before
    // comparing: with 25.4 mm to the unit, X10 is 254 mm.
    const double mmPerUnit = m.settings.MMPerUnit();
    // Half a unit of the last printed decimal, and rounding noise of the run.
    const double slack = 0.6 * std::pow(10.0, -m.settings.Decimals()) * mmPerUnit;
    const double travel[2] = {m.limits.travelXMM, m.limits.travelYMM};
    Span spans[2];
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.rfind(m.comment, 0) == 0 || line[0] == '%')
            continue;
        std::size_t i = 0;
        while (i < line.size()) {
            if (!std::isalpha(static_cast<unsigned char>(line[i]))) {
                ++i;
                continue;
            }
            std::string name;
            // The whole run of letters is the name, so axis names may be longer than one letter,
            // and words need no space between them: "X10Y-5" gives X with 10 and Y with -5.
            while (i < line.size() && std::isalpha(static_cast<unsigned char>(line[i])))
                name += line[i++];
            while (i < line.size() && line[i] == ' ')
                ++i;
            const std::size_t from = i;
            while (i < line.size() && (std::isdigit(static_cast<unsigned char>(line[i])) || line[i] == '-' ||
                                       line[i] == '.' || line[i] == '+'))
                ++i;
            // Letters with no number after them are no word to check; the index is already past
            // them, so the scan moves on.
            if (i == from)
                continue;
            const double value = std::strtod(line.substr(from, i - from).c_str(), nullptr);
            if (!std::isfinite(value))
                Fail("a written program holds a number that is not finite:", line);
            const double mm = value * mmPerUnit;
            int direction = -1;
            // Both axes of a direction map to the same index, so a four-axis program has its two
            // horizontal axes measured against one travel and one span.
            for (int t = 0; t < 2; ++t) {
                if (!m.horizontal[t].empty() && name == m.horizontal[t])
                    direction = 0;
                if (!m.vertical[t].empty() && name == m.vertical[t])
                    direction = 1;
            }
            if (direction >= 0) {
                if (std::fabs(mm) > travel[direction] + slack)
                    Fail("a written position lies outside the machine's travel:", line);
                spans[direction].Take(mm);
            } else if (name == "F") {
                // Written as a negated comparison so that zero, negative and NaN feeds all fail.
                // The feed is per minute in the output unit, so its millimetre value is what meets
                // the machine's limit.
                if (!(value > 0.0) || mm > m.limits.maxFeedMMPerMin + slack)
                    Fail("a written feed is not above zero and at most the machine's:", line);
            } else if (tangential && (name == "Z" || name == "R")) {
                if (std::fabs(mm) > kMaxMachineLengthMM + slack)
                    Fail("a written length is beyond any machine:", line);
            } else if (tangential && name == "A") {
                // Degrees do not depend on the output unit, so the unconverted value is compared
                // here.
                if (std::fabs(value) > kMaxRotaryDegrees + 0.1)
                    Fail("a written angle is beyond the rotary axis:", line);
            }
        }
    }
    // The test on single positions allows either sign, so this one is needed as well: with a
    // travel of 800, positions -500 and 500 each pass, but their span of 1000 does not. The slack
    // counts twice because both ends may be rounded.
    for (int d = 0; d < 2; ++d)
        if (spans[d].high >= spans[d].low && spans[d].high - spans[d].low > travel[d] + 2 * slack)
            Fail("the written positions span more than the machine's travel", std::to_string(d));
}

void CheckOutcome(const CheckedCutProgramText& out, const Machine& m, bool tangential)
{
    // A result is either a refusal with a reason and no text, or a program that must pass the
    // read-back.
    if (out.refusal) {
        if (out.refusal->empty())
            Fail("a program was refused without a reason");
        if (!out.text.empty())
            Fail("a refused program came with text");
        return;
    }
    CheckWrittenProgram(out.text, m, tangential);
}

const std::filesystem::path& Store()
{
    // Runs once per process. The folder name must be a writable array because mkdtemp fills in its
    // last six characters, and OMBRIX_HOME is set before the data folder is first asked for here.
    static const std::filesystem::path file = [] {
        char folder[] = "/tmp/fuzz_cut_paths_XXXXXX";
        if (mkdtemp(folder) == nullptr)
            std::abort();
        setenv("OMBRIX_HOME", folder, 1);
        std::filesystem::create_directories(GetDataFolder());
        return std::filesystem::path(folder) / "cut.ini";
    }();
    return file;
}

// --- the cuts ------------------------------------------------------------------------------

void WriteEngine(const CCuttingPath& engine, const CGCodeDialect& dialect, const Machine& m)
{
    // An empty path has no program to judge, so a cut that produced nothing ends here quietly.
    if (engine.GetPath().GetSize() == 0)
        return;
    CheckOutcome(engine.BuildCheckedGCode(dialect, m.settings, m.limits), m, false);
}

// The kerf, the parts' offset, the home point and the scale, as the Simple and
// Along-vector cuts both have them.
template <class Values>
void ReadPlacement(Reader& r, uint8_t flags, Values& v)
{
    // The kerf is read even when it is not applied, so the switch does not shift the numbers after
    // it. A scale of zero becomes 1.
    v.applyKerf = r.Bit(flags, 7);
    v.kerf = r.Num();
    v.offsetX = r.Num();
    v.offsetY = r.Num();
    v.homeX = r.Num();
    v.homeY = r.Num();
    v.scale = r.Length(1.0);
}

void SimpleCut(Reader& r, uint8_t flags, uint8_t flags2, uint8_t flags3, int mode, CCadDrawing& source,
               const CGCodeDialect& dialect, const Machine& m, const IniFilePath& store, bool grid)
{
    CSimpleCutLogic logic;
    logic.SetSource(&source);
    SimpleCutValues& v = logic.values;
    ReadPlacement(r, flags, v);
    v.outerClockwise = r.Bit(flags2, 0);
    v.islandsClockwise = r.Bit(flags2, 1);
    v.optimisedDirection = r.Bit(flags2, 2);
    CCuttingPath& engine = logic.Engine();
    // A fixed seed makes the same input give the same route, so a failure can be repeated.
    engine.SetSeed(1);
    // The options are copied, changed and set back, which keeps the engine's defaults for those
    // not named here.
    CuttingPathOptions o = engine.Options();
    o.processingTime = r.U8() % 2;
    o.rapidLinks = r.Bit(flags3, 1);
    o.safeDistance = r.Length(4.0);
    o.safeUp = r.Length(10.0);
    o.safeLeft = r.Length(10.0);
    o.safeRight = r.Length(10.0);
    engine.SetOptions(o);
    engine.ResetWorkingSafeDistance();
    engine.SetAdvancedSettings(m.advanced);
    logic.SetPathType(mode);
    // The grid below is filled from this cut's parts and engine, so a cut that was not created
    // ends both.
    if (!logic.CreateCutPath(store))
        return;
    engine.SetMaterialOrigin(v.offsetX, v.offsetY);
    WriteEngine(engine, dialect, m);
    if (!grid)
        return;

    CGridCutLogic g;
    // The grid gets a single kerf number and no switch, so zero stands for a kerf that is not
    // applied.
    g.FillFromCut(logic.Parts(), engine, v.applyKerf ? v.kerf : 0.0);
    GridCutValues& gv = g.values;
    gv.columns = 1 + r.U8() % kMaxGridCells;
    gv.rows = 1 + r.U8() % kMaxGridCells;
    gv.columnSpace = r.Num();
    gv.rowSpace = r.Num();
    gv.safe = r.Num();
    gv.offsetX = r.Num();
    gv.offsetY = r.Num();
    gv.blockWidth = r.Num();
    gv.blockHeight = r.Num();
    gv.backToHome = r.Bit(flags2, 6);
    g.NormalizeParts();
    g.CreateGridPath(GridBlockSizing::Grow, store);
    g.Engine().SetAdvancedSettings(m.advanced);
    WriteEngine(g.Engine(), dialect, m);
}

void AlongVectorCut(Reader& r, uint8_t flags, uint8_t flags2, const CCurve& profile, const CGCodeDialect& dialect,
                    const Machine& m, const IniFilePath& store)
{
    CAlongVectorCutLogic logic;
    logic.SetSource(&profile);
    AlongVectorCutValues& v = logic.values;
    ReadPlacement(r, flags, v);
    v.applyHome = r.Bit(flags2, 6);
    v.invert = r.Bit(flags2, 2);
    logic.Engine().SetAdvancedSettings(m.advanced);
    if (!logic.CreateCutPath(store))
        return;
    logic.Engine().SetMaterialOrigin(v.offsetX, v.offsetY);
    WriteEngine(logic.Engine(), dialect, m);
}

void TangentialCut(Reader& r, uint8_t flags2, const CCurve* profile, const CGCodeDialect& dialect, const Machine& m)
{
    CTangentialCutLogic logic;
    TangentialCutValues& v = logic.values;
    v.xRadius = r.Num();
    v.yRadius = r.Num();
    v.startAngle = r.Num();
    v.endAngle = r.Num();
    v.offsetX = r.Num();
    v.offsetY = r.Num();
    v.zCut = r.Num();
    v.zSafe = r.Num();
    v.armLeft = r.Num();
    v.armRight = r.Num();
    // The profile is followed only when there is one and the bit is set; otherwise the path is an
    // ellipse from the radii and angles above.
    if (profile != nullptr && r.Bit(flags2, 6)) {
        if (!logic.SetPath(*profile))
            return;
    } else if (!logic.MakeEllipticalPath()) {
        return;
    }
    logic.UpdatePicture();
    const std::optional<CheckedCutProgramText> out = logic.BuildCheckedGCode(dialect, m.settings, m.limits);
    // No result is accepted only when the logic holds no path; with a path there must be a program
    // or a refusal.
    if (!out) {
        if (logic.HasPath())
            Fail("a tangential path was not written and nobody was told why");
        return;
    }
    CheckOutcome(*out, m, true);
}

void LaminatedCut(Reader& r, uint8_t flags, uint8_t flags2, const CGCodeDialect& dialect, const Machine& m,
                  const IniFilePath& store)
{
    CLaminatedCutLogic logic;
    LaminatedCutValues& v = logic.values;
    v.applyKerf = r.Bit(flags, 7);
    v.kerf = r.Num();
    v.blockWidth = r.Num();
    v.blockHeight = r.Num();
    v.offsetX = r.Num();
    v.offsetY = r.Num();
    v.homeRight = r.Bit(flags2, 0);
    v.backToHome = r.Bit(flags2, 1);
    v.verticalFirst = r.Bit(flags2, 2);
    const uint8_t cuts = r.U8();
    v.horApply = r.Bit(cuts, 0);
    v.horCutAwayFirst = r.Bit(cuts, 1);
    v.horLimit = r.Bit(cuts, 2);
    v.vertApply = r.Bit(cuts, 3);
    v.vertCutAwayFirst = r.Bit(cuts, 4);
    v.vertLimit = r.Bit(cuts, 5);
    v.vertAvoidXMoves = r.Bit(cuts, 6);
    v.horThickness = r.Num();
    // The limit numbers come from one byte, so they lie between 0 and 255.
    v.horLimitNumber = r.U8();
    v.horCutAway = r.Num();
    v.horSafeGround = r.Num();
    v.vertThickness = r.Num();
    v.vertLimitNumber = r.U8();
    v.vertCutAway = r.Num();
    v.vertSafeGround = r.Num();
    v.safe = r.Num();
    logic.Engine().SetAdvancedSettings(m.advanced);
    // No result is looked at here; if no path came out, WriteEngine finds it empty and returns.
    logic.CreateLaminatedPath(store);
    logic.Engine().SetMaterialOrigin(v.offsetX, v.offsetY);
    WriteEngine(logic.Engine(), dialect, m);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetReporter(&g_silent);
    const IniFilePath store(Store());
    // ReadMachine writes into these shared options, so they start from defaults each time and one
    // input cannot affect the next.
    GetOptions() = COpzioni();
    // Settings and parts have separate readers, so parts start at byte 197 however many numbers a
    // cut uses. The longest case, a grid with home points, reads 131 bytes.
    const size_t head = std::min(size, kSettingsBytes);
    Reader r(data, head);
    const uint8_t cut = r.U8();
    const uint8_t dialectByte = r.U8();
    const uint8_t flags = r.U8();
    const uint8_t flags2 = r.U8();
    const uint8_t flags3 = r.U8();

    Machine m;
    m.dialect = dialectByte;
    ReadMachine(r, flags, flags2, m);
    // Needed before the dialect is made, as the tangential cut has a dialect class of its own.
    const bool tangential = cut % 7 == 4;
    const std::unique_ptr<CGCodeDialect> dialect = MakeDialect(r, flags, flags3, tangential, m);

    CCadDrawing source;
    // A constant clock keeps time out of the written bytes, which are compared exactly after the
    // cut.
    source.clock = [] { return 0; };
    source.Attach("", nullptr);
    CQVKCurves& parts = *source.GetCurves();
    Reader shapes(data + head, size - head);
    const bool check = r.Bit(flags3, 0);
    // Each call reads at least the head byte, so the loop ends even when no record makes a part.
    while (!shapes.Empty() && parts.GetSize() < kMaxParts)
        AddPart(shapes, parts, check);
    // A profile for the cuts that follow one line: the first part's outline.
    CCadDrawing profiles;
    profiles.clock = [] { return 0; };
    profiles.Attach("", nullptr);
    CCurve* profile = profiles.GetCurves()->AddNewCurve(nullptr);
    // Only the pointer is dropped on failure; the curve stays in its drawing, and the cuts take
    // null to mean that there is no profile.
    if (parts.GetSize() == 0 || !RegionPolylineFromCurve(*parts.GetAt(0), *profile, false, false))
        profile = nullptr;
    const std::vector<uint8_t> before = Written(source);
    const std::vector<uint8_t> profileBefore = Written(profiles);

    switch (cut % 7) {
    // For these three the remainder is also the path mode.
    case 0:
    case 1:
    case 2: SimpleCut(r, flags, flags2, flags3, cut % 7, source, *dialect, m, store, false); break;
    case 3:
        if (profile != nullptr)
            AlongVectorCut(r, flags, flags2, *profile, *dialect, m, store);
        break;
    case 4: TangentialCut(r, flags2, profile, *dialect, m); break;
    case 5: LaminatedCut(r, flags, flags2, *dialect, m, store); break;
    default: SimpleCut(r, flags, flags2, flags3, PathMode::Inline, source, *dialect, m, store, true); break;
    }

    // Reached after refused cuts too, so a cut that gives up halfway must also leave its source as
    // it was.
    if (Written(source) != before)
        Fail("building a path changed the parts it was made from");
    if (Written(profiles) != profileBefore)
        Fail("building a path changed the profile it was made from");
    return 0;
}

/*
 * Decides whether a cutting program may be written. Writers record their numbers in a
 * MachineProgram, and CheckMachineProgram then tests each value on its own and afterwards the
 * spread of the positions in each direction. The first failure comes back as a reason in words,
 * which WriteCheckedMachineFile reports instead of writing. Curves can be tested earlier for
 * coordinates that are not finite, before they become a path.
 */
#include "cam/hotwire/MachineProgramCheck.h"

#include "cam/hotwire/CMachineSettings.h"
#include "core/geometry/CPointList.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/KindCollectionOps.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <tuple>

namespace {

// Coordinates of one direction: the lowest and highest, and the word of each.
struct Span {
    // The reversed infinities let the first value replace both ends. A direction without positions
    // keeps high below low, which CheckMachineProgram uses to recognise it.
    double low = std::numeric_limits<double>::infinity();
    double high = -std::numeric_limits<double>::infinity();
    uint16_t lowWord = 0, highWord = 0;

    void Take(const MachineValue& v)
    {
        // Two separate tests rather than an else, because the first value has to become both the
        // lowest and the highest. Equal values keep the word that came first.
        if (v.value < low) {
            low = v.value;
            lowWord = v.word;
        }
        if (v.value > high) {
            high = v.value;
            highWord = v.word;
        }
    }
};

std::string Named(const MachineProgram& program, const MachineValue& v)
{
    return program.WordName(v.word) + " " + MachineNumberText(v.value);
}

// Any factor other than exactly 1 is labelled as inches: a run of 800 mm in a program with 25.4 mm
// per unit is shown as about 31.5 in.
std::string InUnit(double mm, const MachineProgram& program)
{
    return MachineNumberText(mm / program.MmPerUnit()) + (program.MmPerUnit() == 1.0 ? " mm" : " in");
}

// The reason a single value may not reach the machine, or nothing.
std::optional<std::string> CheckValue(const MachineProgram& program, const MachineValue& v, const MachineLimits& limits)
{
    // This has to come first: comparisons with NaN are false, so a test such as fabs(mm) > run
    // would let NaN pass as a valid position.
    if (!std::isfinite(v.value))
        return "the value " + Named(program, v) + " is not a finite number";
    // Limits are in millimetres and values in the program's unit. X 40 in an inch program is 1016
    // mm and fails a travel of 800 mm, though 40 alone would pass.
    const double mm = v.value * program.MmPerUnit();
    switch (v.kind) {
    case MachineValueKind::Horizontal:
    case MachineValueKind::Vertical: {
        const double run = v.kind == MachineValueKind::Horizontal ? limits.travelXMM : limits.travelYMM;
        if (std::fabs(mm) > run)
            return "the position " + Named(program, v) + " lies outside the machine's travel of " +
                   InUnit(run, program) + (v.kind == MachineValueKind::Horizontal ? " across" : " upwards");
        return std::nullopt;
    }
    case MachineValueKind::Length:
        if (std::fabs(mm) > kMaxMachineLengthMM)
            return "the length " + Named(program, v) + " is beyond any machine (" +
                   InUnit(kMaxMachineLengthMM, program) + ")";
        return std::nullopt;
    // Degrees do not depend on the program's unit, so the raw value is compared, not mm.
    case MachineValueKind::Angle:
        if (std::fabs(v.value) > kMaxRotaryDegrees)
            return "the angle " + Named(program, v) + " is beyond " + MachineNumberText(kMaxRotaryDegrees) + " degrees";
        return std::nullopt;
    // With three decimals a feed of 0.0004 would print as 0.000, the same text as zero, so it is
    // refused although it is positive. For the upper limit mm holds the feed in mm/min.
    case MachineValueKind::Feed:
        // Printed with the program's decimals, a feed must still be above zero.
        if (!(v.value > 0.0) || FormatFixed(v.value, GetGCodeDecimals()) == FormatFixed(0.0, GetGCodeDecimals()) ||
            mm > limits.maxFeedMMPerMin)
            return "the feed " + Named(program, v) + " is not above 0 and at most " +
                   InUnit(limits.maxFeedMMPerMin, program) + "/min";
        return std::nullopt;
    // The value is per minute and carries no length, so it is compared without the unit factor.
    case MachineValueKind::InverseTimeFeed:
        if (!(v.value > 0.0) || v.value > kMaxInverseTimeFeed)
            return "the inverse-time feed " + Named(program, v) + " is not above 0 and at most " +
                   MachineNumberText(kMaxInverseTimeFeed) + " per minute";
        return std::nullopt;
    case MachineValueKind::Seconds:
        if (v.value < 0.0 || v.value > kMaxStepSeconds)
            return "the time " + Named(program, v) + " s is not between 0 and " + MachineNumberText(kMaxStepSeconds) +
                   " s";
        return std::nullopt;
    }
    return std::nullopt;
}

// A point of the curve that is not finite, if any: its vertices (those of the
// outline and islands of a region), or the corners of its box when it has none.
std::optional<CPoint2D> NonFinitePoint(CCurve& curve)
{
    // A region is broken into its pieces and each piece goes through this same function. The point
    // is returned by value, so it outlives the local collection.
    if (curve.GetKind() == CurveKind::Region) {
        CQVKCurves pieces;
        Explode(curve, &pieces, nullptr, 0);
        for (int i = 0; i < pieces.GetSize(); ++i)
            if (auto p = NonFinitePoint(*pieces.GetAt(i)))
                return p;
        return std::nullopt;
    }
    CPointList vertices;
    if (curve.GetVertices(vertices)) {
        for (const auto& p : vertices)
            if (!std::isfinite(p->x) || !std::isfinite(p->y))
                return CPoint2D(p->x, p->y);
        return std::nullopt;
    }
    // The two opposite corners cover all four sides of the box, so the other two need no test.
    const CRect2D box = curve.GetExtents();
    if (!std::isfinite(box.left) || !std::isfinite(box.bottom))
        return CPoint2D(box.left, box.bottom);
    if (!std::isfinite(box.right) || !std::isfinite(box.top))
        return CPoint2D(box.right, box.top);
    return std::nullopt;
}

}  // namespace

void MachineProgram::Clear(double mmPerUnit)
{
    // Both lists are emptied together, because every value refers to its word by index into
    // m_words.
    m_mmPerUnit = mmPerUnit;
    m_words.clear();
    m_values.clear();
}

void MachineProgram::Add(MachineValueKind kind, std::string_view word, double value)
{
    // A program names few words: the last ones are found first.
    auto at = std::find(m_words.rbegin(), m_words.rend(), word);
    uint16_t index = 0;
    if (at != m_words.rend()) {
        // Turns the reverse iterator into a forward index: with the words X, Y, Z a match on Y is
        // 2 steps from rend(), which gives index 1.
        index = static_cast<uint16_t>(std::distance(at, m_words.rend()) - 1);
    } else if (m_words.size() < std::numeric_limits<uint16_t>::max()) {
        m_words.emplace_back(word);
        index = static_cast<uint16_t>(m_words.size() - 1);
    }
    m_values.push_back({value, kind, index});
}

void MachineProgram::AddPoint(double x, double y)
{
    Add(MachineValueKind::Horizontal, "X", x);
    Add(MachineValueKind::Vertical, "Y", y);
}

MachineLimits MachineLimits::FromSettings()
{
    const C3DPreviewSetting machine;
    // Only the two runs come from the settings; maxFeedMMPerMin keeps its default.
    MachineLimits limits;
    limits.travelXMM = machine.MaxXCarrelloMM;
    limits.travelYMM = machine.MaxYCarrelloMM;
    return limits;
}

std::optional<std::string> CheckMachineProgram(const MachineProgram& program, const MachineLimits& limits)
{
    // Single values are tested on both sides of the origin, so they can pass while their spread
    // does not fit. With a run of 800 mm, X -500 and X 600 each pass, but together they need 1100
    // mm and are refused below.
    Span across, upwards;
    for (const MachineValue& v : program.Values()) {
        // Returning here also keeps values that are not finite out of the spans, whose comparisons
        // depend on ordered numbers.
        if (auto why = CheckValue(program, v, limits))
            return why;
        if (v.kind == MachineValueKind::Horizontal)
            across.Take(v);
        else if (v.kind == MachineValueKind::Vertical)
            upwards.Take(v);
    }
    for (const auto& [span, run, direction] :
         {std::tuple{&across, limits.travelXMM, "across"}, std::tuple{&upwards, limits.travelYMM, "upwards"}}) {
        // No position was recorded in this direction, and the infinities must not reach the
        // subtraction.
        if (span->high < span->low)
            continue;
        if ((span->high - span->low) * program.MmPerUnit() > run)
            return "the positions from " + program.WordName(span->lowWord) + " " + MachineNumberText(span->low) +
                   " to " + program.WordName(span->highWord) + " " + MachineNumberText(span->high) +
                   " need more than the machine's travel of " + InUnit(run, program) + " " + direction;
    }
    return std::nullopt;
}

std::optional<std::string> CheckCurvesAreFinite(const CQVKCurves& curves, std::string_view noun)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* curve = curves.GetAt(i);
        // Empty slots are passed over but still counted, so the number in the message is the place
        // in the collection.
        if (curve == nullptr)
            continue;
        if (auto p = NonFinitePoint(*curve)) {
            std::string which = std::string(noun) + " " + std::to_string(i + 1);
            if (!curve->name.empty())
                which += " \"" + curve->name + "\"";
            return which + " has the point (" + MachineNumberText(p->x) + ", " + MachineNumberText(p->y) +
                   "), which is not a finite number";
        }
    }
    return std::nullopt;
}

void ReportNonFiniteContour(const std::string& reason)
{
    std::string text = reason + ": nothing is cut until it is mended.";
    // The reason starts with a noun in lower case, so "path element 3 has..." becomes "Path
    // element 3 has...". The text added above guarantees a first character. The cast is needed
    // because toupper is undefined for negative char values other than EOF.
    text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    GetReporter().ShowMessage(0, text, MessageType::Error);
}

bool ReportRefusedMachineFile(const std::filesystem::path& file, const std::string& reason)
{
    GetReporter().ShowMessage(0,
                              "The file \"" + file.string() + "\" was not written: " + reason +
                                  ". A file already there is kept as it was.",
                              MessageType::Error);
    // The constant result lets a writer report and fail in a single return statement.
    return false;
}

bool WriteCheckedMachineFile(const std::filesystem::path& file, std::string_view text, const MachineProgram& program,
                             const MachineLimits& limits)
{
    // The text itself is not parsed: the check covers only what was recorded in program, so the
    // caller must add every number it prints.
    if (auto why = CheckMachineProgram(program, limits))
        return ReportRefusedMachineFile(file, *why);
    return WriteTextFileCrLf(file, text);
}

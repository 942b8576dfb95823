/*
 * Turns one or two formula texts into a list of points by writing each sample value into the text
 * and evaluating the result. The constructor picks the row of a constant table for the requested
 * kind and reads the formulas from its settings section; LoadRange reads the interval and the
 * count separately, so without it the member defaults stand. Sample then clears the points, checks
 * the interval, evaluates and converts sample by sample, and writes the settings back only after
 * the last sample has succeeded.
 */
#include "ui/dialogs/MathPlineLogic.h"

#include "platform/base/Reporter.h"

#include <charconv>
#include <cmath>

namespace {

// Degrees to radians, as the polar members have always converted them.
constexpr double kDegreesToRadians = 0.017453292519943295;

// DescribeMathPline indexes this table with the enum value, so the rows must stay in the order of
// MathPlineKind.
const MathPlineDescription kDescriptions[] = {
    {MathPlineKind::Cartesian,
     "Insert a Cartesian Math Polyline",
     "MathPline",
     1,
     {"Comando", ""},
     {"y =", ""},
     {"100.0 * SIN(x)", ""},
     'x',
     "XMin",
     "XMax",
     IDS_MATHPLINE_X_RANGE},
    {MathPlineKind::CartesianParametric,
     "Insert a Cartesian Parametric Math Polyline",
     "MathPlineCP",
     2,
     {"ComandoX", "ComandoY"},
     {"x =", "y ="},
     {"100.0 * SIN(t)", "50.0 * COS(3*t)"},
     't',
     "TMin",
     "TMax",
     IDS_MATHPLINE_T_RANGE},
    {MathPlineKind::Polar,
     "Insert a Polar Math Polyline (r = radius, a = angle)",
     "MathPlineP",
     1,
     {"Comando", ""},
     {"r =", ""},
     {"50.0 * SIN(4*a) + 100", ""},
     'a',
     "AMin",
     "AMax",
     IDS_MATHPLINE_A_RANGE},
    {MathPlineKind::PolarParametric,
     "Insert a Polar Parametric Math Polyline  (r = radius, a = angle)",
     "MathPlinePP",
     2,
     {"ComandoR", "ComandoA"},
     {"r =", "a ="},
     {"t * 100", "2*t"},
     't',
     "TMin",
     "TMax",
     IDS_MATHPLINE_T_RANGE},
};

bool IsNameChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsNameStart(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

std::string FormatSample(double value)
{
    char text[400];
    // Fixed notation keeps exponents out of the formula text: 0.00001 becomes "0.0000100000". The
    // largest double has 309 digits before the point, so with sign, point and 10 decimals it needs
    // 321 characters and fits the buffer.
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 10);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

const MathPlineDescription& DescribeMathPline(MathPlineKind kind)
{
    return kDescriptions[static_cast<int>(kind)];
}

std::string MathPlineMessageText(int id)
{
    switch (id) {
    case IDS_MATHPLINE_X_RANGE: return "x Max and x Min must have different values";
    case IDS_MATHPLINE_T_RANGE: return "t Max and t Min must have different values";
    case IDS_MATHPLINE_A_RANGE: return "a Max and a Min must have different values";
    default: return {};
    }
}

std::string SubstituteVariable(const std::string& formula, char variable, const std::string& value)
{
    // Names are read as the evaluator reads them: a letter or underscore begins one,
    // letters, digits and underscores continue it; a digit run outside a name is a number.
    std::string out;
    out.reserve(formula.size() + value.size());
    std::size_t i = 0;
    while (i < formula.size()) {
        const char c = formula[i];
        if (IsNameStart(c)) {
            std::size_t end = i + 1;
            while (end < formula.size() && IsNameChar(formula[end]))
                ++end;
            // Only a name of one character can be the variable. With variable x and value 5.0, "x
            // + max(x, x2)" becomes "5.0 + max(5.0, x2)"; the comparison is case-sensitive, so X
            // stays.
            if (end == i + 1 && c == variable)
                out += value;
            else
                out.append(formula, i, end - i);
            i = end;
        } else {
            out.push_back(c);
            ++i;
        }
    }
    return out;
}

MathPlineLogic::MathPlineLogic(MathPlineKind kind, IniFilePath store)
    : m_description(DescribeMathPline(kind)), m_store(std::move(store))
{
    for (int i = 0; i < m_description.formulaCount; ++i)
        formulas[i] = m_store.IniReadString(m_description.section, m_description.formulaKeys[i],
                                            m_description.formulaDefaults[i]);
}

void MathPlineLogic::LoadRange()
{
    minimum = m_store.IniReadDouble(m_description.section, m_description.minimumKey, kDefaultMinimum);
    maximum = m_store.IniReadDouble(m_description.section, m_description.maximumKey, kDefaultMaximum);
    count = m_store.IniReadInt(m_description.section, "NumPoints", kDefaultCount);
}

bool MathPlineLogic::RangeRefused(double span) const
{
    // The absolute value lets a range run backwards, from a larger minimum to a smaller maximum.
    // The polar limit is an angle and so does not follow the drawing's length tolerance; for the
    // other kinds the default tolerance of 1e-6 gives a limit of 1e-5.
    if (m_description.kind == MathPlineKind::Polar)
        return std::fabs(span) < kMinimumPolarSpan;
    return 10.0 * lengthTolerance > std::fabs(span);
}

bool MathPlineLogic::Sample()
{
    m_points.RemoveAll();
    // At least two points keep the divisor count - 1 below from being zero. The raised value stays
    // in the member and is what gets saved.
    if (count < 2)
        count = 2;
    const double span = maximum - minimum;
    // The finite test comes first because a NaN span would pass RangeRefused, where both
    // comparisons would be false.
    if (!std::isfinite(span) || RangeRefused(span)) {
        GetReporter().ShowMessage(m_description.rangeMessageId, MathPlineMessageText(m_description.rangeMessageId),
                                  MessageType::Error);
        return false;
    }
    // The points include both ends, so 100 points over 0 to 360 make 99 steps of about 3.636, and
    // i = 99 lands on 360 again.
    const double step = span / (count - 1);
    const bool parametric = m_description.formulaCount == 2;
    for (int32_t i = 0; i < count; ++i) {
        // Computed from the index rather than by adding up steps, so rounding errors do not
        // accumulate along the curve.
        const double s = i * step + minimum;
        const std::string sample = FormatSample(s);
        double first = 0.0;
        double second = 0.0;
        bool ok = m_evaluator.EvaluateToDouble(SubstituteVariable(formulas[0], m_description.variable, sample), &first);
        if (parametric) {
            // The second formula is evaluated even when the first failed.
            ok = m_evaluator.EvaluateToDouble(SubstituteVariable(formulas[1], m_description.variable, sample),
                                              &second) &&
                 ok;
        }
        switch (m_description.kind) {
        case MathPlineKind::Cartesian: m_points.AddPoint(s, first); break;
        case MathPlineKind::CartesianParametric: m_points.AddPoint(first, second); break;
        case MathPlineKind::Polar:
            // The sample itself is the angle in degrees here, while the parametric case below
            // takes its angle from the second formula.
            m_points.AddPoint(first * std::cos(s * kDegreesToRadians), first * std::sin(s * kDegreesToRadians));
            break;
        case MathPlineKind::PolarParametric:
            m_points.AddPoint(first * std::cos(second * kDegreesToRadians),
                              first * std::sin(second * kDegreesToRadians));
            break;
        }
        // The failed sample's point has already been added, so after false the list holds a
        // partial curve; the next call clears it.
        if (!ok)
            return false;
    }

    const char* section = m_description.section;
    for (int i = 0; i < m_description.formulaCount; ++i)
        m_store.IniWriteString(section, m_description.formulaKeys[i], formulas[i]);
    m_store.IniWriteDouble(section, m_description.minimumKey, minimum);
    m_store.IniWriteDouble(section, m_description.maximumKey, maximum);
    m_store.IniWriteInt(section, "NumPoints", count);
    return true;
}

/*
 * Turns typed text into lengths, angles, points, integers and plain text. TypedValueReader splits
 * the text at its marks and separators and gives each piece to the evaluator, while
 * CommandLineValues adds the unit factor and the messages of the port. Feet and inches go through
 * millimetres and are divided by the unit factor; a plain number is taken as it is. ParsePoint
 * does not check the storable range, so a caller that needs the check has to call
 * RefuseBeyondRange on the point.
 */
#include "cad/commands/TypedValues.h"

#include "core/geometry/GeometryTolerances.h"
#include "platform/base/StringTable.h"

#include <exception>

#include <cmath>
#include <limits>

namespace {

constexpr double kMillimetresPerFoot = 304.8;
constexpr double kMillimetresPerInch = 25.4;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kMinutesToDegrees = 0.016666666666666666;
constexpr double kSecondsToDegrees = 0.0002777777777777778;
constexpr char kFeetMark = '\'';
constexpr char kInchMark = '"';

// Compares characters directly, so the locale plays no part and no negative char reaches isspace,
// where it would be undefined.
bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

std::string TrimLeft(const std::string& s)
{
    std::size_t b = 0;
    while (b < s.size() && IsBlank(s[b]))
        ++b;
    return s.substr(b);
}

std::string WithoutChar(const std::string& s, char c)
{
    std::string out;
    for (char ch : s)
        if (ch != c)
            out += ch;
    return out;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

// Skips leading blanks, takes one sign and reads digits up to the first other character: " -12abc"
// gives -12. Text without digits gives 0; nullopt means only that the number does not fit.
std::optional<long long> ReadLeadingInteger(const std::string& text)
{
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    unsigned long long v = 0;
    // The digits are gathered as an unsigned magnitude. The negative range reaches one further
    // than the positive one, so its limit is one higher.
    const unsigned long long limit = negative
                                         ? static_cast<unsigned long long>(std::numeric_limits<long long>::max()) + 1ULL
                                         : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        const unsigned d = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, so v cannot wrap round. With a limit of 127 and v = 12, the
        // digit 7 passes, as 120 / 10 is 12, and the digit 8 is refused, as 119 / 10 is 11.
        if (v > (limit - d) / 10ULL)
            return std::nullopt;
        v = v * 10ULL + d;
    }
    // The magnitude of the smallest value does not fit a long long, so it cannot be converted
    // first and negated after.
    if (negative)
        return v == limit ? std::numeric_limits<long long>::min() : -static_cast<long long>(v);
    return static_cast<long long>(v);
}

std::string TrimBlanks(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && IsBlank(text[b]))
        ++b;
    while (e > b && IsBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

// Refuses infinite and NaN results too, and leaves value alone when it fails.
bool TypedValueReader::Evaluate(const std::string& text, double& value)
{
    double v = 0.0;
    if (!m_evaluator.EvaluateToDouble(text, &v) || !std::isfinite(v))
        return false;
    value = v;
    return true;
}

// Accepts feet with inches, inches alone or a plain number. With a unit factor of 1, 5'6" gives 5
// * 304.8 + 6 * 25.4 = 1676.4. The value is set to 0 first, so a failed call does not keep the
// caller's old one.
bool TypedValueReader::ParseLength(const std::string& text, double& value)
{
    value = 0.0;
    const std::size_t feetMark = text.find(kFeetMark);
    if (feetMark != std::string::npos) {
        const std::string feetPart = text.substr(0, feetMark);
        // All that follows the foot mark is inches, with or without the inch mark, so 5'6 reads
        // the same as 5'6". An empty part counts as 0, which lets 5' stand alone.
        const std::string inchPart = WithoutChar(text.substr(feetMark + 1), kInchMark);
        double feet = 0.0;
        double inches = 0.0;
        bool ok = true;
        if (!feetPart.empty())
            ok = Evaluate(feetPart, feet);
        if (ok && !inchPart.empty())
            ok = Evaluate(inchPart, inches);
        if (!ok)
            return false;
        value = (feet * kMillimetresPerFoot + inches * kMillimetresPerInch) / m_unitFactor;
        return true;
    }
    if (text.find(kInchMark) != std::string::npos) {
        const std::string rest = WithoutChar(text, kInchMark);
        double inches = 0.0;
        if (!rest.empty() && !Evaluate(rest, inches))
            return false;
        value = inches * kMillimetresPerInch / m_unitFactor;
        return true;
    }
    double v = 0.0;
    if (!Evaluate(text, v))
        return false;
    value = v;
    return true;
}

// Gives degrees, from a plain number or from parts marked with a capital D and the foot and inch
// marks for minutes and seconds: 30D15'36" gives 30 + 0.25 + 0.01 = 30.26. Missing parts count as
// 0, and empty text succeeds with 0.
bool TypedValueReader::ParseAngle(const std::string& text, double& result)
{
    result = 0.0;
    double degrees = 0.0;
    double minutes = 0.0;
    double seconds = 0.0;
    bool ok = true;
    std::string rest = text;
    const std::size_t d = text.find('D');
    const bool hasMinutes = text.find(kFeetMark) != std::string::npos;
    const bool hasSeconds = text.find(kInchMark) != std::string::npos;
    if (d != std::string::npos) {
        const std::string part = text.substr(0, d);
        if (!part.empty())
            ok = Evaluate(part, degrees);
        rest = text.substr(d + 1);
    }
    // Each part read is cut off rest, so the seconds are taken from what follows the minute mark.
    if (hasMinutes) {
        const std::size_t m = rest.find(kFeetMark);
        if (m != std::string::npos) {
            const std::string part = rest.substr(0, m);
            if (ok && !part.empty())
                ok = Evaluate(part, minutes);
            rest = rest.substr(m + 1);
        }
    }
    if (hasSeconds) {
        const std::size_t s = rest.find(kInchMark);
        if (s != std::string::npos) {
            const std::string part = rest.substr(0, s);
            if (ok && !part.empty())
                ok = Evaluate(part, seconds);
        }
    }
    if (d == std::string::npos && !hasMinutes && !hasSeconds && !text.empty())
        ok = Evaluate(text, degrees);
    if (!ok)
        return false;
    result = degrees + minutes * kMinutesToDegrees + seconds * kSecondsToDegrees;
    return true;
}

// x and y are inputs as well: they hold the cursor on entry, give a bare distance its direction,
// and keep their value for a coordinate left out of an absolute point. NotAPoint means the text
// does not begin like a point, Refused that it does but a part of it cannot be read.
TypedPoint TypedValueReader::ParsePoint(const std::string& input, const CPoint2D& lastPoint, double& x, double& y)
{
    std::string text = TrimLeft(input);
    if (text.empty())
        return TypedPoint::NotAPoint;
    const char first = text[0];
    if (!(first == '-' || first == '+' || first == ',' || first == '@' || IsDigit(first)))
        return TypedPoint::NotAPoint;
    bool relative = false;
    if (first == '@') {
        relative = true;
        text = TrimLeft(text.substr(1));
        if (text.empty())
            return TypedPoint::NotAPoint;
    }

    const std::size_t comma = text.find(',');
    const std::size_t polar = text.find_first_of("<>");
    if (comma == std::string::npos && polar == std::string::npos) {
        // A distance from the last point toward the cursor.
        double distance = 0.0;
        if (!ParseLength(text, distance))
            return TypedPoint::Refused;
        // With the last point at (0, 0) and the cursor at (3, 4), typing 10 gives (6, 8). With the
        // cursor on the last point the angle is 0 and the distance runs along x. A leading @
        // changes nothing here.
        const double angle = std::atan2(y - lastPoint.y, x - lastPoint.x);
        x = lastPoint.x + distance * std::cos(angle);
        y = lastPoint.y + distance * std::sin(angle);
        return TypedPoint::Point;
    }

    // Empty optionals tell a coordinate left out from a typed 0: "10," sets x and keeps y, while
    // "@10," moves x by 10 and y by 0.
    std::optional<double> dx;
    std::optional<double> dy;
    if (comma != std::string::npos) {
        const std::string xPart = text.substr(0, comma);
        const std::string yPart = TrimLeft(text.substr(comma + 1));
        double v = 0.0;
        if (!xPart.empty()) {
            if (!ParseLength(xPart, v))
                return TypedPoint::Refused;
            dx = v;
        }
        if (!yPart.empty()) {
            if (!ParseLength(yPart, v))
                return TypedPoint::Refused;
            dy = v;
        }
    } else {
        // Reached only without a comma; < and > mean the same. The angle is counted from the x
        // axis, and without @ the distance runs from the origin: "10<90" gives (0, 10), apart from
        // rounding.
        double distance = 0.0;
        double degrees = 0.0;
        const std::string anglePart = TrimLeft(text.substr(polar + 1));
        if (!ParseLength(text.substr(0, polar), distance) || !ParseAngle(anglePart, degrees))
            return TypedPoint::Refused;
        const double a = degrees * kDegreesToRadians;
        dx = distance * std::cos(a);
        dy = distance * std::sin(a);
    }
    if (relative) {
        x = lastPoint.x + dx.value_or(0.0);
        y = lastPoint.y + dy.value_or(0.0);
    } else {
        if (dx)
            x = *dx;
        if (dy)
            y = *dy;
    }
    return TypedPoint::Point;
}

// --- the command line's values ---------------------------------------------------------------------

TypedPoint CommandLineValues::ParsePoint(const std::string& text, const CPoint2D& lastPoint, double& x, double& y)
{
    // A standard exception thrown while reading is reported through the port and becomes a
    // refusal, so it does not reach the caller.
    try {
        TypedValueReader reader(m_evaluator, m_port.UnitFactor());
        return reader.ParsePoint(text, lastPoint, x, y);
    } catch (const std::exception& e) {
        m_port.RecoverFromException("CViewCad::ParseCoordinate - " + text, e.what());
        return TypedPoint::Refused;
    }
}

// Unlike the reader's ParseLength, this leaves value untouched on failure, as the result goes to a
// local first. The range is tested only after the text has been read.
bool CommandLineValues::ParseLength(const std::string& text, double& value)
{
    double v = 0.0;
    if (!TypedValueReader(m_evaluator, m_port.UnitFactor()).ParseLength(text, v) || RefuseBeyondRange(v, text))
        return false;
    value = v;
    return true;
}

// True means refused, with the message already printed. One coordinate out of range is enough, and
// the message appears once for the point.
bool CommandLineValues::RefuseBeyondRange(const CPoint2D& point, const std::string& typed)
{
    if (geometry_tol::IsStorableCoordinate(point.x) && geometry_tol::IsStorableCoordinate(point.y))
        return false;
    m_port.Print(FormatStringId(IDS_POINT_OUT_OF_RANGE, {geometry_tol::kLargestCoordinate, typed}));
    return true;
}

bool CommandLineValues::RefuseBeyondRange(double value, const std::string& typed)
{
    if (geometry_tol::IsStorableCoordinate(value))
        return false;
    m_port.Print(FormatStringId(IDS_VALUE_OUT_OF_RANGE, {geometry_tol::kLargestCoordinate, typed}));
    return true;
}

// The result is in degrees and becomes 0 on failure, whereas GetAngleValue gives radians and
// leaves its result alone.
bool CommandLineValues::ParseAngle(const std::string& text, double& degrees)
{
    return TypedValueReader(m_evaluator, m_port.UnitFactor()).ParseAngle(text, degrees);
}

// The text goes to the evaluator whole, so foot and inch marks are not split off here and the unit
// factor is not applied; only factor scales the result.
bool CommandLineValues::GetValue(const std::string& text, double& value, double factor)
{
    double v = 0.0;
    if (!m_evaluator.EvaluateToDouble(text, &v))
        return false;
    value = v * factor;
    return true;
}

// Reads plain degrees, without the D and minute forms of ParseAngle: 90 gives about 1.5708.
bool CommandLineValues::GetAngleValue(const std::string& text, double& radians)
{
    double v = 0.0;
    if (!GetValue(text, v, 1.0))
        return false;
    radians = v * kDegreesToRadians;
    return true;
}

// Returns 1 with value set, 0 for empty text and -1 after the out-of-range message; value changes
// only with 1. The second test narrows the 64-bit result, so 3000000000 is read but refused.
int CommandLineValues::GetIntValue(const std::string& text, int32_t& value)
{
    if (text.empty())
        return 0;
    const std::optional<long long> v = ReadLeadingInteger(text);
    if (!v || *v < std::numeric_limits<int32_t>::min() || *v > std::numeric_limits<int32_t>::max()) {
        m_port.Print("Value out of range: " + text);
        return -1;
    }
    value = static_cast<int32_t>(*v);
    return 1;
}

// Only truly empty text returns 0. Text made of blanks returns 1 with an empty value, so a caller
// can tell the two apart.
int CommandLineValues::GetTextValue(const std::string& text, std::string& value)
{
    if (text.empty())
        return 0;
    value = TrimBlanks(text);
    return 1;
}

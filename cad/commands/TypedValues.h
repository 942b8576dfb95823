#pragma once
// The syntax of typed lengths, angles and points of the command line.
// Lengths may be given in feet (') and inches ("), angles in degrees (D),
// minutes (') and seconds ("); every number part is an expression.

#include "core/expr/CExpressionEvaluator.h"
#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <optional>
#include <string>

// Result of reading a typed point.
enum class TypedPoint {
    NotAPoint,  // the text has not the form of a point
    Point,      // read; the point was written
    Refused,    // looks like a point, but a part of it could not be read
};

// The integer at the start of text as the C library reads it (blanks, a
// sign, digits; no digits reads 0); none when it does not fit 64 bits.
std::optional<long long> ReadLeadingInteger(const std::string& text);
// text without blanks on either side.
std::string TrimBlanks(const std::string& text);

class TypedValueReader {
public:
    // unitFactor: millimetres in one drawing unit.
    TypedValueReader(CExpressionEvaluator& evaluator, double unitFactor)
        : m_evaluator(evaluator), m_unitFactor(unitFactor > 0.0 ? unitFactor : 1.0)
    {
    }

    // A length in drawing units; false when a part could not be evaluated.
    bool ParseLength(const std::string& text, double& value);
    // An angle in degrees; on failure value is 0.
    bool ParseAngle(const std::string& text, double& degrees);
    // A typed point: "x,y", "@dx,dy", "d<angle", "@d<angle" or a direct
    // distance d toward the cursor. x and y come in as the cursor position
    // and go out as the point; a part left empty keeps the cursor's (or,
    // relative, the last point's) coordinate. A part that is there but
    // cannot be read refuses the whole entry, leaving x and y as they were.
    TypedPoint ParsePoint(const std::string& text, const CPoint2D& lastPoint, double& x, double& y);

private:
    bool Evaluate(const std::string& text, double& value);

    CExpressionEvaluator& m_evaluator;
    double m_unitFactor;
};

// What the command line's values ask of the view that reads them.
class TypedValuesPort {
public:
    virtual ~TypedValuesPort() = default;
    // A refusal or an error, on the command line.
    virtual void Print(const std::string& message) = 0;
    virtual void RecoverFromException(const std::string& place, const std::string& what) = 0;
    // Millimetres in one drawing unit (1 without a drawing).
    virtual double UnitFactor() const = 0;
};

// The typed values of one view's command line: the expression evaluator
// with the variables it keeps between entries, and the readers of points,
// lengths, angles, integers and texts. A value beyond the range a drawing
// file holds, or an integer beyond 32 bits, is refused with a message.
class CommandLineValues {
public:
    explicit CommandLineValues(TypedValuesPort& port) : m_port(port) {}
    CommandLineValues(const CommandLineValues&) = delete;
    CommandLineValues& operator=(const CommandLineValues&) = delete;

    CExpressionEvaluator& Evaluator() { return m_evaluator; }
    // A typed point from lastPoint (see TypedValueReader::ParsePoint); an
    // error while reading refuses it.
    TypedPoint ParsePoint(const std::string& text, const CPoint2D& lastPoint, double& x, double& y);
    // False, with a message, for a length beyond the stored range too.
    bool ParseLength(const std::string& text, double& value);
    bool ParseAngle(const std::string& text, double& degrees);
    // Whether a typed point or value lies beyond the range a drawing file
    // holds; when it does, the refusal is printed with the text typed.
    bool RefuseBeyondRange(const CPoint2D& point, const std::string& typed);
    bool RefuseBeyondRange(double value, const std::string& typed);
    // An expression's value times factor.
    bool GetValue(const std::string& text, double& value, double factor);
    // An expression in degrees, as radians.
    bool GetAngleValue(const std::string& text, double& radians);
    // 0 for an empty text; 1 with the value; -1 (value untouched, message
    // shown) for a number outside the 32-bit range.
    int GetIntValue(const std::string& text, int32_t& value);
    // 0 for an empty text; 1 with the text trimmed of blanks.
    static int GetTextValue(const std::string& text, std::string& value);

private:
    TypedValuesPort& m_port;
    CExpressionEvaluator m_evaluator;
};

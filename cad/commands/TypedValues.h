#pragma once
// The syntax of typed lengths, angles and points of the command line.
// Lengths may be given in feet (') and inches ("), angles in degrees (D),
// minutes (') and seconds ("); every number part is an expression.

#include "core/geometry/CPoint2D.h"

#include <optional>
#include <string>

class CExpressionEvaluator;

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

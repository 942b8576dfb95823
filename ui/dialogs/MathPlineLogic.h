#pragma once
// Sampling of a curve given by formulas, for the four math polyline dialogs: a
// Cartesian graph y(x), a Cartesian parametric curve x(t), y(t), a polar graph r(a)
// and a polar parametric curve r(t), a(t). The formulas are statements of the
// expression evaluator with the sample variable written as a lower-case letter.

#include "core/expr/CExpressionEvaluator.h"
#include "core/geometry/CPointList.h"
#include "core/settings/IniFilePath.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

enum class MathPlineKind { Cartesian, CartesianParametric, Polar, PolarParametric };

// Messages of the range refusal.
enum MathPlineStringId : int {
    IDS_MATHPLINE_X_RANGE = 64554,
    IDS_MATHPLINE_T_RANGE = 64557,
    IDS_MATHPLINE_A_RANGE = 64558,
};

// What tells the four members apart.
struct MathPlineDescription {
    MathPlineKind kind;
    const char* title;
    const char* section;
    int formulaCount;                        // 1 or 2
    std::array<const char*, 2> formulaKeys;  // second unused with one formula
    std::array<const char*, 2> formulaLabels;
    std::array<const char*, 2> formulaDefaults;
    char variable;  // the sample variable
    const char* minimumKey;
    const char* maximumKey;
    int rangeMessageId;
};

const MathPlineDescription& DescribeMathPline(MathPlineKind kind);

// The text of a range refusal message.
std::string MathPlineMessageText(int id);

// The formula with every name that is exactly the variable replaced by value; names
// that merely contain the letter (EXP, max, x2) stay as they are.
std::string SubstituteVariable(const std::string& formula, char variable, const std::string& value);

class MathPlineLogic {
public:
    // The program-wide length tolerance that a drawing never goes below.
    static constexpr double kDefaultLengthTolerance = 1e-6;
    // The polar graph refuses a span of angles narrower than this, in degrees.
    static constexpr double kMinimumPolarSpan = 0.00001;
    static constexpr int32_t kDefaultCount = 100;
    static constexpr double kDefaultMinimum = 0.0;
    static constexpr double kDefaultMaximum = 360.0;

    // Reads the formulas from the settings.
    MathPlineLogic(MathPlineKind kind, IniFilePath store = IniFilePath());

    const MathPlineDescription& Description() const { return m_description; }

    // Reads the range and the number of points from the settings.
    void LoadRange();

    // Samples the formulas over minimum..maximum with count points (below 2: 2).
    // True when every sample was evaluated: the points are ready and the formulas,
    // range and count are saved. False when the range is refused or a formula fails:
    // the message has been shown and nothing is saved.
    bool Sample();

    std::array<std::string, 2> formulas;
    double minimum = kDefaultMinimum;
    double maximum = kDefaultMaximum;
    int32_t count = kDefaultCount;
    // Smallest length the active drawing tells apart.
    double lengthTolerance = kDefaultLengthTolerance;

    const CPointList& Points() const { return m_points; }

private:
    bool RangeRefused(double span) const;

    const MathPlineDescription& m_description;
    IniFilePath m_store;
    CExpressionEvaluator m_evaluator;
    CPointList m_points;
};

/*
 * Checks FormatLengthText under both program variants with one table of lengths. For 0.004999 at
 * two decimals the lift is 0.00001, giving 0.005009, so Ombrix shows 0.01 where TessaroTools shows
 * 0.00.
 */
#include "core/model/base/ProgramVariant.h"
#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditRules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One input with the text expected from each variant. Decimals of -1 leave the count to the unit:
// three for code 1, two for code 0.
struct LengthCase {
    double valueMM;
    int decimals;
    bool raw;
    int unitCode;
    const char* tessaro;
    const char* ombrix;
};

}  // namespace

// TessaroTools shows lengths exactly as computed; Ombrix lifts them by a thousandth
// of the last decimal first.
TEST(LengthText, TessaroToolsAddsNoLift)
{
    // clang-format off
    const LengthCase cases[] = {
        {0.004999, 2, true, 0, "0.00", "0.01"},
        {0.004999, 0, true, 0, "0.00", "0.01"},  // raw below 1 decimal: 2
        {25.4, 3, true, 1, "25.400", "25.400"},  // raw: not converted
        {25.4, -1, false, 1, "1.000", "1.000"},
        {25.4, 2, false, 1, "1.00", "1.00"},
        {1.234995, -1, false, 0, "1.23", "1.24"},
        {1.234995, 2, false, 0, "1.23", "1.24"},
    };
    // clang-format on
    CUnitOfMeasure unit;
    for (const LengthCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.valueMM) + " n=" + std::to_string(c.decimals) + (c.raw ? " raw" : "") + " unit " +
                     std::to_string(c.unitCode));
        unit.SetCode(c.unitCode);
        {
            // The scope limits the variant to this block, so the two checks cannot mix.
            ProgramVariantScope variant(ProgramVariant::TessaroTools);
            EXPECT_EQ(FormatLengthText(c.valueMM, c.decimals, unit, c.raw), c.tessaro);
        }
        {
            ProgramVariantScope variant(ProgramVariant::Ombrix);
            EXPECT_EQ(FormatLengthText(c.valueMM, c.decimals, unit, c.raw), c.ombrix);
            // Leaving out the last argument must equal passing raw as false.
            if (!c.raw) {
                EXPECT_EQ(FormatLengthText(c.valueMM, c.decimals, unit), c.ombrix);
            }
        }
    }
}

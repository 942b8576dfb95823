// The number and name edits: their rules alone, and every typed path through the
// real widgets with QTest keys.

#include "ui/framework/EditControls.h"
#include "ui/framework/EditRules.h"
#include "ui/framework/FrameworkBeep.h"

#include "core/settings/CUnitOfMeasure.h"
#include "core/model/base/ProgramVariant.h"

#include <QTest>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace {

// The program-wide unit for one test, restored after it.
class UnitScope {
public:
    // The old code is read in the initialiser, before the body overwrites the shared unit.
    explicit UnitScope(int code) : m_previous(GetUnitOfMeasure().GetCode()) { GetUnitOfMeasure().SetCode(code); }
    ~UnitScope() { GetUnitOfMeasure().SetCode(m_previous); }

private:
    int m_previous;
};

// Counts the beeps of refused characters while it lives.
class BeepCounter {
public:
    // The hook captures this, so the counter must stay at its address while installed. count is
    // declared before m_previous and is therefore zero before the hook can run.
    BeepCounter() : m_previous(SetFrameworkBeepHook([this] { ++count; })) {}
    // Nested counters must end in reverse order, or an outer hook would be put back too late.
    ~BeepCounter() { SetFrameworkBeepHook(m_previous); }
    int count = 0;

private:
    std::function<void()> m_previous;
};

// Lets a table row name a widget class as plain data; MakeField turns it into a fresh, empty field
// owned by the caller.
enum class Field { Real, RealPositive, Length, LengthPositive, Int, IntPositive };

std::unique_ptr<QLineEdit> MakeField(Field field)
{
    switch (field) {
    case Field::Real: return std::make_unique<CEditReal>();
    case Field::RealPositive: return std::make_unique<CEditRealPositive>();
    case Field::Length: return std::make_unique<CEditLength>();
    case Field::LengthPositive: return std::make_unique<CEditLengthPositive>();
    case Field::Int: return std::make_unique<CEditInt>();
    case Field::IntPositive: return std::make_unique<CEditIntPositive>();
    }
    return nullptr;
}

}  // namespace

// The rows fit a step of 10% for a page key and 1% for an arrow, but at least 2.5 and 0.5. So 100
// goes to 110, while 10 goes to 12.5 because 10% is only 1. Negative values use the least step:
// -100 goes to -97.5. Zero and values close to it step by 1, and positive fields stop at 0, so 1 -
// 2.5 gives 0.
TEST(EditRules, RealStepsByShareOrByTheLeastStep)
{
    struct Case {
        double value;
        EditStepKey key;
        bool positive;
        double expected;
    };
    const Case cases[] = {
        {100, EditStepKey::PageUp, false, 110},   {100, EditStepKey::PageDown, false, 90},
        {10, EditStepKey::PageUp, false, 12.5},   {10, EditStepKey::Up, false, 10.5},
        {100, EditStepKey::Up, false, 101},       {-100, EditStepKey::PageUp, false, -97.5},
        {-100, EditStepKey::Down, false, -100.5}, {0, EditStepKey::Down, false, -1},
        {0.00005, EditStepKey::Up, false, 1},     {1, EditStepKey::PageDown, true, 0},
        {0, EditStepKey::Down, true, 0},          {0, EditStepKey::Up, true, 1},
        {3, EditStepKey::PageDown, true, 0.5},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(StepRealValue(c.value, c.key, c.positive), c.expected) << c.value;
}

// Page keys move by 10 and arrows by 1. A positive field stops at 0 (5 - 10 gives 0, not -5), and
// the largest integer stays put rather than overflowing.
TEST(EditRules, IntegerStepsAndLimits)
{
    EXPECT_EQ(StepIntValue(5, EditStepKey::PageUp, false), 15);
    EXPECT_EQ(StepIntValue(5, EditStepKey::PageDown, false), -5);
    EXPECT_EQ(StepIntValue(5, EditStepKey::PageDown, true), 0);
    EXPECT_EQ(StepIntValue(5, EditStepKey::Down, true), 4);
    EXPECT_EQ(StepIntValue(INT32_MAX, EditStepKey::Up, false), INT32_MAX);
}

TEST(EditRules, LengthTextLiftsOverTheRoundingBoundaryInTheUsersUnit)
{
    CUnitOfMeasure mm;
    mm.SetCode(0);
    CUnitOfMeasure inch;
    inch.SetCode(1);
    EXPECT_EQ(FormatLengthText(2.345, 2, mm), "2.35");
    // A count of -1 takes the unit's own decimals: two for millimetres, three for inches, so 1 mm
    // is 0.03937 inch and shows as 0.039.
    EXPECT_EQ(FormatLengthText(2.345, -1, mm), "2.35");
    EXPECT_EQ(FormatLengthText(1.0, -1, inch), "0.039");
    EXPECT_EQ(FormatLengthText(25.4, 4, inch), "1.0000");
    EXPECT_EQ(FormatDecimals(-3.0, 0), "-3");
    // The number of decimals is capped: asking for 99 yields 15.
    EXPECT_EQ(FormatDecimals(1.5, 99), "1.500000000000000");
}

TEST(EditRules, CharacterSets)
{
    EXPECT_TRUE(NumberCharPasses(U'7', false, false));
    // Backspace passes with both flags off, since a filter that refused it would block editing.
    EXPECT_TRUE(NumberCharPasses(U'\b', false, false));
    EXPECT_FALSE(NumberCharPasses(U'-', false, true));
    EXPECT_TRUE(NumberCharPasses(U'.', false, true));
    // A plus sign is refused even with both flags on.
    EXPECT_FALSE(NumberCharPasses(U'+', true, true));
    EXPECT_FALSE(FileNameCharPasses(U'.'));
    EXPECT_TRUE(FileNameCharPasses(U' '));
    EXPECT_FALSE(FileNameCharPasses(U'\u00e9'));
    EXPECT_FALSE(StyleNameCharPasses(U' '));
    EXPECT_TRUE(StyleNameCharPasses(U'_'));
    EXPECT_TRUE(StyleNameCharPasses(U'#'));

    CCharFilter filter;
    filter.SetForbidden(U" ");
    // Setting one list drops the other, so the forbidden space is gone and only the allowed
    // characters count.
    filter.SetAllowed(U"0123456789.");
    EXPECT_TRUE(filter.Forbidden().empty());
    EXPECT_EQ(filter.Strip(U"1a2.5"), U"12.5");
    // Carriage return passes though it is not in the allowed list.
    EXPECT_TRUE(filter.Passes(U'\r'));
    // The switch works the other way too: the digits-only list no longer applies, so a letter
    // passes.
    filter.SetForbidden(U"");
    EXPECT_TRUE(filter.Passes(U'x'));
}

// Each row: a field, what it holds, the keys pressed, the text they leave.
TEST(EditControls, KeysStepTheRealWidgets)
{
    struct Case {
        Field field;
        int unit;
        double start;  // NaN: the field starts empty
        // -1 uses the unit's default. Integer fields and empty starts ignore this column.
        int decimals;
        Qt::Key key;
        const char* expected;
    };
    // NaN can stand for "empty" because no row needs it as a real number; it must be tested with
    // isnan, as it never equals itself.
    const double empty = std::numeric_limits<double>::quiet_NaN();
    // An empty field steps as if it held zero. In inches the step is still 1 mm, hence 0.039 and
    // -0.039.
    const Case cases[] = {
        {Field::Real, 0, 100, 2, Qt::Key_PageUp, "110.00"},
        {Field::Real, 0, 100, 2, Qt::Key_PageDown, "90.00"},
        {Field::Real, 0, 10, 2, Qt::Key_PageUp, "12.50"},
        {Field::Real, 0, 10, 2, Qt::Key_Up, "10.50"},
        {Field::Real, 0, -100, 2, Qt::Key_PageUp, "-97.50"},
        {Field::Real, 0, 7, 3, Qt::Key_Down, "6.500"},
        {Field::RealPositive, 0, 1, 2, Qt::Key_PageDown, "0.00"},
        {Field::RealPositive, 0, 0, 2, Qt::Key_Down, "0.00"},
        {Field::RealPositive, 0, 0, 2, Qt::Key_Up, "1.00"},
        {Field::LengthPositive, 1, empty, -1, Qt::Key_PageUp, "0.039"},
        {Field::Length, 1, empty, -1, Qt::Key_PageDown, "-0.039"},
        {Field::Length, 0, 100, -1, Qt::Key_Up, "101.00"},
        {Field::IntPositive, 0, 5, 0, Qt::Key_PageDown, "0"},
        {Field::Int, 0, 5, 0, Qt::Key_PageDown, "-5"},
        {Field::Int, 0, 5, 0, Qt::Key_Up, "6"},
    };
    for (const Case& c : cases) {
        // Set before the field is made and restored after it is destroyed, so one row's unit
        // cannot leak into the next.
        UnitScope unit(c.unit);
        auto field = MakeField(c.field);
        if (!std::isnan(c.start)) {
            // SetValue is not part of QLineEdit, so the row's class has to be found first. A new
            // kind of field needs a branch here, or it would silently start empty.
            if (auto* real = dynamic_cast<CEditReal*>(field.get()))
                real->SetValue(c.start, c.decimals);
            else if (auto* length = dynamic_cast<CEditLength*>(field.get()))
                length->SetValue(c.start, c.decimals);
            else if (auto* integer = dynamic_cast<CEditInt*>(field.get()))
                integer->SetValue(static_cast<int32_t>(c.start));
        }
        QTest::keyClick(field.get(), c.key);
        EXPECT_EQ(field->text().toStdString(), c.expected) << static_cast<int>(c.field) << " " << c.start;
    }
}

TEST(EditControls, LengthFieldsReadAndWriteMillimetres)
{
    {
        // The inner block ends this scope before the inch scope begins, so each restores the right
        // unit.
        UnitScope mm(0);
        CEditLength field;
        field.SetValue(2.345, 2);
        EXPECT_EQ(field.text(), "2.35");
    }
    UnitScope inch(1);
    CEditLengthPositive positive;
    positive.setText("0.039");
    // 0.039 inch is about 0.99 mm; taking off the 2.5 mm step would go below zero, so the field
    // stops at 0 with the three decimals of inches.
    QTest::keyClick(&positive, Qt::Key_PageDown);
    EXPECT_EQ(positive.text(), "0.000");
    // setText gets past the key filter, so a minus can still arrive; the positive field reads it
    // as its absolute value, 1 inch or 25.4 mm.
    positive.setText("-1");
    EXPECT_DOUBLE_EQ(positive.GetValue(), 25.4);
    CEditLength signed_;
    signed_.SetValue(-25.4);
    EXPECT_EQ(signed_.text(), "-1.000");
    // The value is read back from the shown text and converted, so a small tolerance is allowed.
    EXPECT_NEAR(signed_.GetValue(), -25.4, 1e-9);
}

TEST(EditControls, RawLengthIsShownAsGivenAndTessaroToolsAddsNoLift)
{
    // Inches are active on purpose: with the raw flag set to true, 12.5 must still show as 12.50
    // and not be divided by 25.4.
    UnitScope inch(1);
    struct Case {
        ProgramVariant variant;
        double value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {ProgramVariant::Ombrix, 0.004999, 2, "0.01"},        // lifted over the boundary
        {ProgramVariant::TessaroTools, 0.004999, 2, "0.00"},  // exactly as computed
        {ProgramVariant::TessaroTools, 12.5, 0, "12.50"},     // below 1 decimal: 2, not converted
        {ProgramVariant::TessaroTools, -3.26, 1, "3.3"},      // the positive field's absolute value
    };
    for (const Case& c : cases) {
        // Must be in force before the field is built and filled, as the variant decides whether
        // the value is lifted.
        ProgramVariantScope variant(c.variant);
        CEditLengthPositive field;
        field.SetValue(c.value, c.decimals, true);
        EXPECT_EQ(field.text().toStdString(), c.text) << c.value;
    }
    ProgramVariantScope tessaro(ProgramVariant::TessaroTools);
    CEditLength converted;
    // Without the raw flag this variant still converts: 25.4 mm becomes 1.000 inch.
    converted.SetValue(25.4, -1);
    EXPECT_EQ(converted.text(), "1.000");
}

TEST(EditControls, TypedCharactersPassTheFieldsFilter)
{
    struct Case {
        Field field;
        const char* typed;
        const char* expected;
    };
    // Characters are judged one by one, not as a number: "1-.-" stays whole in a length field,
    // while an integer field drops the point and space of "-1.2 3" and keeps "-123".
    const Case cases[] = {
        {Field::Real, "-1a2.5+", "-12.5"}, {Field::RealPositive, "-1.5", "1.5"}, {Field::Int, "-1.2 3", "-123"},
        {Field::IntPositive, "-42", "42"}, {Field::Length, "1-.-", "1-.-"},      {Field::LengthPositive, "x-2.", "2."},
    };
    // Lives across the whole loop, so the final zero covers every row.
    BeepCounter beeps;
    for (const Case& c : cases) {
        auto field = MakeField(c.field);
        QTest::keyClicks(field.get(), c.typed);
        EXPECT_EQ(field->text().toStdString(), c.expected) << c.typed;
    }
    EXPECT_EQ(beeps.count, 0);  // number fields drop refused characters silently
}

TEST(EditControls, CharFilterStripsAndBeeps)
{
    BeepCounter beeps;
    CEditCharFilter field;
    field.setText("1a2.5");
    // Setting the list also strips text already there, without a beep: the first one counted comes
    // from the B below.
    field.SetAllowedChars("0123456789.");
    EXPECT_EQ(field.text(), "12.5");
    QTest::keyClick(&field, Qt::Key_B);
    EXPECT_EQ(field.text(), "12.5");
    EXPECT_EQ(beeps.count, 1);
    // Backspace works although the allowed list does not name it.
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "12.");

    // The digits-only list is still active here, yet setText keeps the letters. Forbidding the
    // space then replaces that list and removes only the spaces.
    field.setText("a b c");
    field.SetForbiddenChars(" ");
    EXPECT_EQ(field.text(), "abc");
    QTest::keyClicks(&field, "d e");
    EXPECT_EQ(field.text(), "abcde");
    // The refused space in "d e" adds one beep to the earlier one.
    EXPECT_EQ(beeps.count, 2);
}

TEST(EditControls, NameFieldsBeepAtTheirCharacters)
{
    BeepCounter beeps;
    CEditStyleName style;
    QTest::keyClicks(&style, "a b");
    EXPECT_EQ(style.text(), "ab");
    EXPECT_EQ(beeps.count, 1);
    QTest::keyClicks(&style, "_#");
    EXPECT_EQ(style.text(), "ab_#");
    EXPECT_EQ(beeps.count, 1);

    CEditFileName file;
    // A file name takes the space but refuses the point, so only one beep joins the one from the
    // style field.
    QTest::keyClicks(&file, "my part.dxf");
    EXPECT_EQ(file.text(), "my partdxf");
    EXPECT_EQ(beeps.count, 2);
}

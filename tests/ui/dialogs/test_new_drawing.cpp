// The New CAD drawing dialog: its remembered choices, the unit and sheet
// picked through its widgets, the confirmation of a large unit, and a
// precision that changes the length tolerance on OK only.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/CDialNewCadDrawing.h"
#include "ui/dialogs/NewCadDrawingLogic.h"

#include "ui/views/CPaperSizeTable.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/CUnitsTable.h"
#include "tests/support/TestSupport.h"

#include <QComboBox>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Writes a small unit table and paper table to the test home before a test builds its logic or
// dialog from them. The ini path is only named here, not written, so a test can later check
// whether the code under test created the file.
struct Files {
    fs::path units = TestHome() / "units.uni";
    fs::path papers = TestHome() / "PSize.ini";
    fs::path ini = TestHome() / "new.ini";
    Files()
    {
        // The last field marks a common unit: megameter has 0 and shows only when the common units
        // filter is off. The row order gives the indexes ChooseUnit takes, so 2 is meter and 3 is
        // megameter.
        WriteBytes(units, "\"millimeter\",\"mm\",1,1\n\"inch\",\"in\",25.4,1\n\"meter\",\"m\",1000,1\n"
                          "\"megameter\",\"Mm\",1000000,0\n");
        // Formats are numbered from 1 in this order, so A3 is 1 and A4 is 2; a negative number
        // means the paper turned. Letter has 0 as its last field, which keeps it out of the common
        // papers.
        WriteBytes(papers, "\"A3\",297,420,1\n\"A4\",210,297,1\n\"Letter\",215.9,279.4,0\n");
    }
};

// Restores the program-wide tolerance and unit system a test changes.
struct ToleranceScope {
    // Both members read the globals when the scope is made, so it has to be declared before the
    // test changes either of them.
    double saved = LengthTolerance;
    int unit = GetUnitOfMeasure().GetCode();
    // Runs on an early return from a failed ASSERT too, so later tests do not inherit the changed
    // globals.
    ~ToleranceScope()
    {
        LengthTolerance = saved;
        GetUnitOfMeasure().SetCode(unit);
    }
};

// Selecting everything first makes the first key replace the old text. Real key events pass
// through the edit's validator, which setText would go round.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// A failed ASSERT in here leaves only this helper; the calling test goes on.
void ChooseRow(QComboBox* combo, const QString& text)
{
    const int row = combo->findText(text);
    ASSERT_GE(row, 0) << text.toStdString();
    combo->setFocus();
    // Keys through the widget: from the first row down to the wanted one.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    // Fails if the keys did not move one row each, for example because a row was skipped.
    ASSERT_EQ(combo->currentIndex(), row);
}

// Clicks the button itself, so the dialog's own handling of OK runs; the caller then reads the
// result and visibility from the dialog.
void ClickOk(CDialNewCadDrawing& d)
{
    auto* box = d.findChild<QDialogButtonBox*>("NewDrawingButtons");
    QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

void ClickCancel(CDialNewCadDrawing& d)
{
    auto* box = d.findChild<QDialogButtonBox*>("NewDrawingButtons");
    QTest::mouseClick(box->button(QDialogButtonBox::Cancel), Qt::LeftButton);
}

// Reads a key of the NewCadDoc section with an outside tool, so the file is not judged by the
// program's own ini code. Error output is merged into the result: a missing key yields a message,
// not an empty string, and cannot pass for an empty value.
std::string Crudini(const fs::path& ini, const char* key)
{
    std::string out = CommandOutput("crudini --get '" + ini.string() + "' NewCadDoc " + key + " 2>&1");
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

}  // namespace

TEST(NewCadDrawingLogic, WithoutSettingsItOffersMillimetresAndTheSmallestPaperHoldingTheSheet)
{
    Files f;
    CUnitsTable units(f.units);
    CPaperSizeTable papers(f.papers);
    CNewCadDrawingLogic logic(units, papers, IniFilePath(f.ini));
    // The constructor alone has already picked the format. The default sheet is measured against
    // the full 297 x 210 of the turned paper; with the margins taken off, 257 x 195 would be too
    // small.
    EXPECT_EQ(logic.formatName, "A4");  // 270 x 200 fits A4 turned
    logic.Initialise(false, 0.02);
    EXPECT_EQ(logic.unitName, "millimeter");
    EXPECT_DOUBLE_EQ(logic.precision, 0.02);
    EXPECT_DOUBLE_EQ(logic.width, 270.0);
    EXPECT_DOUBLE_EQ(logic.height, 200.0);
}

// Where the remembered unit contradicts the unit system, the unit is switched and the precision
// becomes 0.001 for inch or 0.02 for millimetre. Otherwise the precision passed in stays; 0.5 is
// used because it differs from both.
TEST(NewCadDrawingLogic, UnitSystemAndUnknownUnits)
{
    struct Case {
        const char* name;
        const char* remembered;
        bool inch;
        const char* unit;
        double factor;
        double precision;
    };
    const Case cases[] = {
        {"millimetre in inch mode", "millimeter", true, "inch", 25.4, 0.001},
        {"inch in millimetre mode", "inch", false, "millimeter", 1.0, 0.02},
        {"a unit by its beginning", "met", false, "meter", 1000.0, 0.5},
        {"an unknown unit takes the first", "furlong", false, "millimeter", 1.0, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        // Written before the logic is made, so that it starts from a remembered unit.
        IniFilePath(f.ini).IniWriteString("NewCadDoc", "NomeUnita", c.remembered);
        CUnitsTable units(f.units);
        CPaperSizeTable papers(f.papers);
        CNewCadDrawingLogic logic(units, papers, IniFilePath(f.ini));
        logic.Initialise(c.inch, 0.5);
        EXPECT_EQ(logic.unitName, c.unit);
        EXPECT_DOUBLE_EQ(logic.unitFactor, c.factor);
        EXPECT_DOUBLE_EQ(logic.precision, c.precision);
    }
}

// The margins take 15 mm off the paper's width and 40 mm off its height: A4 gives 210 - 15 = 195
// and 297 - 40 = 257, and A3 gives 282 x 380. Turned paper swaps the results.
TEST(NewCadDrawingLogic, PapersLeaveTheirMarginsAndTheRowsSelectTheMatchingPaper)
{
    Files f;
    CUnitsTable units(f.units);
    CPaperSizeTable papers(f.papers);
    CNewCadDrawingLogic logic(units, papers, IniFilePath(f.ini));
    logic.Initialise(false, 0.02);
    struct Case {
        int data;
        double width;
        double height;
    };
    for (const Case& c : {Case{2, 195, 257}, Case{-2, 257, 195}, Case{1, 282, 380}}) {
        logic.ChooseFormat(c.data);
        EXPECT_DOUBLE_EQ(logic.width, c.width) << c.data;
        EXPECT_DOUBLE_EQ(logic.height, c.height) << c.data;
        const NewSheetFormats rows = logic.FormatRows();
        // A negative index would turn into a huge one in the cast below.
        ASSERT_GE(rows.selected, 0);
        EXPECT_EQ(rows.rows[static_cast<std::size_t>(rows.selected)].data, c.data);
    }
    logic.ChooseFormat(2);
    EXPECT_EQ(logic.FormatRows().rows[2].text, "A4 : 210.00 x 297.00 mm");
    EXPECT_EQ(logic.FormatRows(true).rows[3].text, "A4 Rotated: 297 x 210");
    // Common papers only: Letter is left out.
    EXPECT_EQ(logic.FormatRows().rows.size(), 4u);
}

TEST(NewCadDrawingLogic, ALargeUnitIsConfirmedAndOnlyAConfirmedOkWritesTheNineKeys)
{
    struct Case {
        const char* name;
        double factor;
        bool answer;
        bool asked;
        bool accepted;
    };
    const Case cases[] = {
        {"a unit of 10^6 mm, answered No", 1e6, false, true, false},
        {"a unit of 10^6 mm, answered Yes", 1e6, true, true, true},
        {"a unit of exactly 1000 mm", 1000, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Files f;
        CUnitsTable units(f.units);
        CPaperSizeTable papers(f.papers);
        CNewCadDrawingLogic logic(units, papers, IniFilePath(f.ini));
        logic.commonUnits = 0;
        logic.Initialise(false, 0.02);
        // Only a factor above 1000 is questioned, so meter, at exactly 1000, tests the boundary.
        logic.ChooseUnit(c.factor > 1000 ? 3 : 2);
        std::vector<int> asked;
        // The typed precision of 0.0000005 lies below the minimum and is raised to 1e-6 on
        // acceptance. The sheet is given in the chosen unit and stored in millimetres: 0.3
        // megameter becomes 300000.
        const bool ok = logic.Accept(0.0000005, 0.3, 0.2, [&](int id, const std::string&) {
            asked.push_back(id);
            return c.answer;
        });
        EXPECT_EQ(ok, c.accepted);
        EXPECT_EQ(asked, c.asked ? std::vector<int>{63263} : std::vector<int>{});
        // A No must leave both the precision and the disk untouched. The refused case comes first,
        // before an accepted one has written an ini.
        if (!ok) {
            EXPECT_DOUBLE_EQ(logic.precision, 0.02);
            EXPECT_FALSE(fs::exists(f.ini));
            continue;
        }
        EXPECT_DOUBLE_EQ(logic.precision, 1e-6);
        const std::pair<const char*, std::string> keys[] = {
            {"NomeUnita", c.factor > 1000 ? "megameter" : "meter"},
            {"Scala", "1.00000000"},
            {"UnitaComuni", "0"},
            {"TipoFormato", "0"},
            {"FormatiComuni", "1"},
            {"NomeFormato", "A4"},
            {"Width", c.factor > 1000 ? "300000.00000000" : "300.00000000"},
            {"Height", c.factor > 1000 ? "200000.00000000" : "200.00000000"},
            {"NomeFileTemplate", ""},
        };
        for (const auto& [key, value] : keys)
            EXPECT_EQ(Crudini(f.ini, key), value) << key;
    }
}

TEST(NewCadDrawingDialog, PickingUnitAndSheetThroughTheWidgetsMakesTheDrawing)
{
    ToleranceScope scope;
    GetUnitOfMeasure().SetCode(0);
    // Set before the dialog is built, because the precision field starts from it.
    LengthTolerance = 0.02;
    Files f;
    CDialNewCadDrawing dialog(nullptr, f.units, f.papers, IniFilePath(f.ini));
    dialog.show();
    EXPECT_EQ(dialog.UnitCombo()->currentText().toStdString(), "millimeter");
    EXPECT_EQ(dialog.PrecisionEdit()->text().toStdString(), "0.020000");
    ChooseRow(dialog.UnitCombo(), "meter");
    EXPECT_EQ(dialog.WidthEdit()->text().toStdString(), "0.27");
    // The row texts follow the chosen unit, so A4 is now found as 0.21 x 0.30 m. Its usable 195 x
    // 257 mm shows as 0.20 and 0.26 after rounding to two decimals.
    ChooseRow(dialog.FormatCombo(), "A4 : 0.21 x 0.30 m");
    EXPECT_EQ(dialog.WidthEdit()->text().toStdString(), "0.20");
    EXPECT_EQ(dialog.HeightEdit()->text().toStdString(), "0.26");
    TypeInto(dialog.PrecisionEdit(), "0.0001");
    ClickOk(dialog);
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(LengthTolerance, 0.0001);
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    dialog.ApplyTo(drawing);
    EXPECT_EQ(drawing.GetCurves()->unitName, "meter");
    EXPECT_EQ(drawing.GetCurves()->unitAbbrev, "m");
    EXPECT_DOUBLE_EQ(drawing.GetCurves()->unitFactor, 1000.0);
    EXPECT_DOUBLE_EQ(drawing.precision.m_precision, 0.0001);
    // The limits come from the exact 0.195 and 0.257, not from the rounded text in the fields.
    EXPECT_NEAR(drawing.limits.right, 0.195, 1e-12);
    EXPECT_NEAR(drawing.limits.top, 0.257, 1e-12);
    EXPECT_EQ(Crudini(f.ini, "NomeFormato"), "A4");
    EXPECT_EQ(Crudini(f.ini, "Width"), "195.00000000");
}

TEST(NewCadDrawingDialog, ARefusedOrCancelledDialogKeepsTheTolerance)
{
    ToleranceScope scope;
    GetUnitOfMeasure().SetCode(0);
    LengthTolerance = 0.02;
    Files f;
    CDialNewCadDrawing dialog(nullptr, f.units, f.papers, IniFilePath(f.ini));
    int asked = 0;
    dialog.ask = [&](int id, const std::string&) {
        EXPECT_EQ(id, 63263);
        ++asked;
        return false;
    };
    dialog.show();
    // Turns the common units filter off; without this click the combo has no megameter row to
    // choose.
    dialog.findChild<QCheckBox*>("NewDrawingCommonUnits")->click();
    ChooseRow(dialog.UnitCombo(), "megameter");
    TypeInto(dialog.PrecisionEdit(), "0.5");
    ClickOk(dialog);
    EXPECT_EQ(asked, 1);
    // The No only refuses this OK: the dialog stays open, and the typed 0.5 has not reached the
    // global tolerance.
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_DOUBLE_EQ(LengthTolerance, 0.02);
    ClickCancel(dialog);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_DOUBLE_EQ(LengthTolerance, 0.02);
    EXPECT_FALSE(fs::exists(f.ini));
}

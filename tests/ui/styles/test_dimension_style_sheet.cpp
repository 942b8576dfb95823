// The dimension style sheet: the precision samples of every format, the
// enabling of the tolerance page, the name check, and a style set on the pages
// as another program reads it from the drawing's DXF file.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CDimensionStyle.h"
#include "exchange/dxf/DxfExport.h"

#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CStileQuotaSheet.h"
#include "ui/styles/DimStyleSheetRules.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Clicks the tab itself, as a user would, so the sheet can still refuse to leave its page. Nothing
// here checks that the page came up; a test that cares must read the current index afterwards.
void ShowTab(QWidget* sheet, int index)
{
    QTabBar* bar = sheet->findChild<QTabWidget*>()->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(index).center());
    QApplication::processEvents();
}

// Selects and deletes the old text first, so the typed keys replace it instead of adding to it. A
// failed ASSERT only leaves this helper, and the calling test goes on.
void Retype(QWidget* widget, const QString& text)
{
    auto* edit = qobject_cast<QLineEdit*>(widget);
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

// Walks the list with keys from the first row, so index 3 means Home and then three Downs. The
// closing ASSERT catches a list that is too short or a row that the keys skip.
void Choose(QWidget* widget, int index)
{
    auto* combo = qobject_cast<QComboBox*>(widget);
    ASSERT_NE(combo, nullptr);
    combo->setFocus();
    // Keys walk the list as a user does without opening it.
    QTest::keyClick(combo, Qt::Key_Home);
    for (int i = 0; i < index; ++i)
        QTest::keyClick(combo, Qt::Key_Down);
    ASSERT_EQ(combo->currentIndex(), index);
}

// Must be called before exec(), which blocks: the zero timer fires inside the dialog's own event
// loop. The action has to close the sheet, otherwise exec() never returns and the test hangs.
void OnSheet(std::function<void(CStileQuotaSheet&)> action)
{
    QTimer::singleShot(0, [action] {
        // Looks up to 500 times with 10 ms between tries, so about five seconds pass before the
        // missing sheet is reported as a failure.
        for (int i = 0; i < 500; ++i) {
            // The cast also gives null while no modal widget is up or another kind of dialog is
            // active, and the loop then simply waits again.
            if (auto* s = qobject_cast<CStileQuotaSheet*>(QApplication::activeModalWidget())) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(s));
                action(*s);
                return;
            }
            QTest::qWait(10);
        }
        ADD_FAILURE() << "no sheet";
    });
}

}  // namespace

TEST(DimStyleSheetRules, PrecisionSamplesOfEveryFormat)
{
    struct Case {
        bool angular;
        int format;
        int index;
        const char* sample;
    };
    // In the fractional formats 3 and 4 the row n stands for 1/2^n, so row 3 gives 1/8 and row 8
    // gives 1/256. Angular format 1 shares samples between rows: 1 and 2 show minutes, 3 and 4
    // seconds. From row 5 on, decimals of a second follow, one at row 5 and four at row 8.
    const Case cases[] = {
        {false, 1, 0, "0"},
        {false, 1, 3, "0.000"},
        {false, 0, 8, "0.00000000"},
        {false, 2, 0, "0'-0\""},
        {false, 2, 2, "0'-0.00\""},
        {false, 3, 0, "0'-0\""},
        {false, 3, 3, "0'-0 1/8\""},
        {false, 3, 8, "0'-0 1/256\""},
        {false, 4, 1, "0 1/2"},
        {false, 4, 8, "0 1/256"},
        {false, 9, 2, "0.00"},
        {true, 0, 2, "0.00"},
        {true, 1, 0, "0d"},
        {true, 1, 1, "0d00'"},
        {true, 1, 2, "0d00'"},
        {true, 1, 3, "0d00'00\""},
        {true, 1, 4, "0d00'00\""},
        {true, 1, 5, "0d00'00.0\""},
        {true, 1, 8, "0d00'00.0000\""},
        {true, 2, 1, "0.0g"},
        {true, 3, 0, "0r"},
    };
    for (const Case& c : cases) {
        const auto samples = c.angular ? AngularPrecisionSamples(c.format) : LinearPrecisionSamples(c.format);
        EXPECT_EQ(samples[static_cast<std::size_t>(c.index)], c.sample)
            << (c.angular ? "angular " : "linear ") << c.format << " " << c.index;
    }
}

TEST(DimStyleSheetRules, ToleranceControlsByMethodAndFormats)
{
    // Methods 0 and 4 turn everything off even though alternate units are on here, so the method
    // outranks the other arguments.
    for (int method : {0, 4}) {
        const ToleranceEnabling e = ToleranceEnablingFor(method, 1, true, 1);
        EXPECT_FALSE(e.precision || e.lower || e.leadingTrailing || e.feetInches || e.altPrecision ||
                     e.altLeadingTrailing || e.altFeetInches)
            << method;
    }
    // Method 1 needs no lower value. Format 3 swaps the zero suppression controls: feet and inches
    // are offered, leading and trailing are not.
    const ToleranceEnabling symmetric = ToleranceEnablingFor(1, 3, false, 1);
    EXPECT_TRUE(symmetric.precision);
    EXPECT_FALSE(symmetric.lower);
    EXPECT_FALSE(symmetric.leadingTrailing);  // architectural
    EXPECT_TRUE(symmetric.feetInches);
    EXPECT_FALSE(symmetric.altPrecision);  // no alternate units
    // With alternate units on, their controls follow the alternate format, here 2, and not the
    // primary format 1.
    const ToleranceEnabling limits = ToleranceEnablingFor(3, 1, true, 2);
    EXPECT_TRUE(limits.lower);
    EXPECT_TRUE(limits.altLeadingTrailing);
    EXPECT_TRUE(limits.altFeetInches);
}

TEST(DimStyleSheetRules, TakenNamesInAnyCaseButTheStylesOwn)
{
    CDimensionStyleTable program;
    CDimensionStyle iso;
    iso.name = "ISO-25";
    program.Add(iso);
    // Without an own name, any match in the table counts as taken, whatever its case. With one,
    // only a match on that same name passes, so a style can be saved again or change its case.
    EXPECT_EQ(CheckDimStyleName("iso-25", std::nullopt, true, program), DimStyleMessage::NameExists);
    EXPECT_EQ(CheckDimStyleName("ISO-25", std::string("Mine"), true, program), DimStyleMessage::NameExists);
    EXPECT_FALSE(CheckDimStyleName("iso-25", std::string("ISO-25"), true, program).has_value());
    EXPECT_FALSE(CheckDimStyleName("Other", std::nullopt, true, program).has_value());
    EXPECT_EQ(CheckDimStyleName("", std::nullopt, true, program), DimStyleMessage::NameRequired);
    // The empty name passes only in this combination: the third argument is false and the style's
    // own name is empty as well.
    EXPECT_FALSE(CheckDimStyleName("", std::string(""), false, program).has_value());
}

TEST(CStileQuotaSheet, BasicMethodDisablesTheToleranceControlsAndFormatsRebuildTheSamples)
{
    CDimensionStyle style;
    style.name = "Work";
    CDimensionStyleTable program;
    OnSheet([](CStileQuotaSheet& s) {
        ShowTab(&s, CStileQuotaSheet::Primary);
        auto* precision = qobject_cast<QComboBox*>(s.Control(CStileQuotaSheet::Primary, 1979));
        Choose(precision, 3);
        EXPECT_EQ(precision->currentText(), "0.000");
        // A new format rewrites the texts of the precision list but keeps its row, so row 3 turns
        // from "0.000" into "0'-0 1/8\"".
        Choose(s.Control(CStileQuotaSheet::Primary, 1978), 3);  // Architectural
        EXPECT_EQ(precision->currentIndex(), 3);
        EXPECT_EQ(precision->currentText(), "0'-0 1/8\"");
        EXPECT_FALSE(s.Control(CStileQuotaSheet::Primary, 1980)->isEnabled());
        EXPECT_FALSE(s.Control(CStileQuotaSheet::Primary, 1141)->isEnabled());
        EXPECT_TRUE(s.Control(CStileQuotaSheet::Primary, 1143)->isEnabled());
        ShowTab(&s, CStileQuotaSheet::Tolerances);
        Choose(s.Control(CStileQuotaSheet::Tolerances, 1990), 1);
        EXPECT_TRUE(s.Control(CStileQuotaSheet::Tolerances, 1992)->isEnabled());
        // The precision list on this page follows the format chosen on the primary page before it,
        // so its last row already reads as a fraction.
        EXPECT_EQ(qobject_cast<QComboBox*>(s.Control(CStileQuotaSheet::Tolerances, 1991))->itemText(8), "0'-0 1/256\"");
        // Method 1 came first and enabled control 1992, so the loop below sees the controls really
        // switch off and not just start that way.
        Choose(s.Control(CStileQuotaSheet::Tolerances, 1990), 4);  // Basic
        for (int id : {1991, 1992, 1993, 1994, 1995, 1996, 1997, 1998, 1999, 2001, 2002, 2003, 2004, 2005})
            EXPECT_FALSE(s.Control(CStileQuotaSheet::Tolerances, id)->isEnabled()) << id;
        QTest::mouseClick(s.Button(1), Qt::LeftButton);
    });
    // The sheet writes its result into this style, which therefore has to outlive it. The table is
    // handed over by pointer and must outlive it too.
    CStileQuotaSheet sheet(style, false);
    sheet.SetProgramStyles(&program);
    ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(style.linearFormat, 3);
    EXPECT_EQ(style.linearPrecision, 3);
    EXPECT_EQ(style.toleranceMethod, 4);
}

TEST(CStileQuotaSheet, ATakenNameKeepsTheGeneralPageWith63656)
{
    CDimensionStyleTable program;
    CDimensionStyle taken;
    taken.name = "Arch";
    program.Add(taken);
    CDimensionStyle style;
    OnSheet([](CStileQuotaSheet& s) {
        // Surrounding blanks and case do not make a name new: this clashes with "Arch".
        Retype(s.Control(CStileQuotaSheet::General, 1002), "  ARCH ");
        ShowTab(&s, CStileQuotaSheet::Lines);
        EXPECT_EQ(s.findChild<QTabWidget*>()->currentIndex(), 0);
        // The second refusal. The tab click above was the first, which is why two messages are
        // expected at the end.
        QTest::mouseClick(s.Button(1), Qt::LeftButton);
        EXPECT_TRUE(s.isVisible());
        Retype(s.Control(CStileQuotaSheet::General, 1002), "Arch 2");
        QTest::mouseClick(s.Button(1), Qt::LeftButton);
    });
    CStileQuotaSheet sheet(style, true);
    sheet.SetProgramStyles(&program);
    ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    EXPECT_EQ(style.name, "Arch 2");
    int refused = 0;
    // Each comparison adds 0 or 1, and a message counts only if both its id and its text match.
    for (const ReportedMessage& m : TestReporter().messages)
        refused += m.id == 63656 && m.text == "A Dimension Style with this name already exists.";
    EXPECT_EQ(refused, 2);
}

TEST(CStileQuotaSheet, ArrowSizeAndPrecisionReachTheDxfDimensionStyle)
{
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    CDimensionStyle style;
    style.name = "Sheet";
    CDimensionStyleTable program;
    OnSheet([](CStileQuotaSheet& s) {
        ShowTab(&s, CStileQuotaSheet::Arrows);
        Retype(s.Control(CStileQuotaSheet::Arrows, 1954), "3.5");
        ShowTab(&s, CStileQuotaSheet::Primary);
        // The format goes first because choosing it rebuilds the precision list. Row 3 of format 1
        // means three decimals, which the file must carry as dimdec 3.
        Choose(s.Control(CStileQuotaSheet::Primary, 1978), 1);
        Choose(s.Control(CStileQuotaSheet::Primary, 1979), 3);
        QTest::mouseClick(s.Button(1), Qt::LeftButton);
    });
    {
        CStileQuotaSheet sheet(style, false);
        sheet.SetProgramStyles(&program);
        ASSERT_EQ(sheet.exec(), QDialog::Accepted);
    }
    ASSERT_GE(drawing.curves->GetDimensionStyleTable()->Add(style), 0);
    const std::filesystem::path file = TestHome() / "styles.dxf";
    ASSERT_TRUE(DxfExportCurves(*drawing.curves, file, DxfExportOptions{}));
    // Python's error output is joined to its normal output, so a failed import or an unreadable
    // file shows up in the comparison below instead of an empty string.
    const std::string out = CommandOutput(
        "/usr/bin/python3 -c \"import ezdxf,sys; d=ezdxf.readfile(sys.argv[1]); s=d.dimstyles.get('Sheet'); "
        "print(s.dxf.dimasz, s.dxf.dimdec)\" '" +
        file.string() + "' 2>&1");
    EXPECT_EQ(out, "3.5 3\n");
}

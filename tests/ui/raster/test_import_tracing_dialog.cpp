// The importers' tracing dialog through its real widgets: a scan of two rings
// traced whole on opening, rows deleted or kept, the result rescaled to a
// typed width, the answers (OK, fix by hand, don't show again, cancel), and
// an image that cannot be read reported with its reason.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewerPickers.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"
#include "ui/framework/EditControls.h"
#include "tests/ui/raster/RasterDialogTestSupport.h"
#include "ui/raster/CDialAutotrace2.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

namespace fs = std::filesystem;

// 200 x 100 pixels without a resolution (1 mm a pixel): two rings of outer
// radius 32 centred at (50, 50) and (150, 50).
fs::path Rings()
{
    return TestDataFolder() / "raster" / "two_rings.png";
}

// Each test works on one dialog held by the fixture. Open must come first, because m_dialog is
// null until then and both Traced() and the widget accessors go through it.
class ImportTracingDialog : public ::testing::Test {
protected:
    // The file is loaded before the dialog is shown, and the outcome goes to m_loaded so that a
    // test decides for itself whether a failed load matters. A second Open in the same test builds
    // the new dialog first and then destroys the old one, so pointers into the old one must not be
    // used afterwards.
    void Open(RasterImportMode mode, bool single = false, const fs::path& file = Rings())
    {
        m_dialog = std::make_unique<CDialAutotrace2>(single, mode, nullptr, TestHome() / "settings.ini");
        m_loaded = m_dialog->LoadRasterFile(file, mode, single);
        ShowForTest(*m_dialog);
    }
    // Result() is dereferenced without a check, so this may be called just after a load that
    // traced something.
    CQVKCurves& Traced() { return *m_dialog->Tracer().Engine().Result()->GetCurves(); }
    std::unique_ptr<CDialAutotrace2> m_dialog;
    bool m_loaded = false;
};

TEST_F(ImportTracingDialog, OpeningTracesTheRingsAndOkHandsThemOverRescaled)
{
    // The tolerance has to be in the settings before Open, since the dialog is expected to come up
    // with it already in its edit. The folder is made first so that the file can be written.
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    IniFilePath().IniWriteDouble(CDialAutotrace2::kSection, CDialAutotrace2::kTolerancePixelsKey, 1.5);
    Open(RasterImportMode::Polylines);
    ASSERT_TRUE(m_loaded);
    EXPECT_EQ(m_dialog->windowTitle().toStdString(), "AutoTrace elements");
    EXPECT_DOUBLE_EQ(m_dialog->ToleranceEdit()->value(), 1.5) << "the tolerance of the last import";
    EXPECT_EQ(m_dialog->Tracer().Engine().enhanceMode, EnhanceMode::AllMeanLines);
    EXPECT_FALSE(m_dialog->Tracer().Engine().erodeOn);
    EXPECT_EQ(m_dialog->Info()->text().toStdString(), "Click a traced element to select it....");
    EXPECT_EQ(m_dialog->ImportHint()->text().toStdString(), "The listed elements will be imported");
    EXPECT_EQ(m_dialog->ImageCombo()->currentIndex(), 2) << "the map without the traced pixels";
    // Tracing by mean lines gives one closed polyline per ring, not an outer and an inner border,
    // hence two rows and not four.
    ASSERT_EQ(m_dialog->List()->count(), 2);
    EXPECT_EQ(m_dialog->List()->item(0)->text().toStdString(), "#1 - Closed Polyline");
    EXPECT_EQ(m_dialog->List()->currentRow(), 1) << "the last row after a trace";

    // The left ring's skeleton is about 58 mm wide; typed 116 doubles everything.
    m_dialog->List()->setCurrentRow(0);
    // A row carries the id of its curve under Qt::UserRole, and FindCurveById leads from there to
    // the curve. The extents are copied now, as the measure for what the rescaled result must be.
    const CRect2D ring = Traced().FindCurveById(m_dialog->List()->item(0)->data(Qt::UserRole).toInt())->GetExtents();
    const double width = ring.right - ring.left;
    // The outer radius is 32 and the mean line runs at about 29, so the width is 2 * 29 = 58 and
    // not 64.
    EXPECT_NEAR(width, 58.0, 2.0);
    EXPECT_NEAR(m_dialog->WidthEdit()->GetValue(), width, 0.01);
    // Four decimals keep the rounding of the typed text far below the 1e-3 allowed for the factor.
    Type(m_dialog->WidthEdit(), QString::number(2 * width, 'f', 4));
    Click(m_dialog->RescaleWidthButton());
    EXPECT_NEAR(m_dialog->Tracer().rescaleFactor, 2.0, 1e-3);
    // Just the width was typed, yet the height doubles too: one factor serves both directions.
    EXPECT_NEAR(m_dialog->HeightEdit()->GetValue(), 2 * (ring.top - ring.bottom), 0.01);
    EXPECT_EQ(m_dialog->PixelText()->text().toStdString(), "pixels, 1 pixel = 2.00 mm");
    // A typed width of 0 changes nothing.
    Type(m_dialog->WidthEdit(), "0");
    Click(m_dialog->RescaleWidthButton());
    EXPECT_NEAR(m_dialog->Tracer().rescaleFactor, 2.0, 1e-3);

    m_dialog->ToleranceEdit()->setValue(2.5);
    Click(m_dialog->OkButton());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(m_dialog->ManualFix());
    EXPECT_FALSE(m_dialog->DontShowAgain());
    // The section and key are spelled out here instead of taken from the dialog's constants, so a
    // renamed constant, which would lose the users' stored tolerance, fails the test.
    EXPECT_DOUBLE_EQ(IniFilePath().IniReadDouble("CDialAutotrace2", "TollPix", 0.0), 2.5);
    CQVKCurves* result = m_dialog->GetResult();
    ASSERT_NE(result, nullptr);
    ASSERT_EQ(result->GetSize(), 2);
    const CRect2D scaled = result->GetAt(0)->GetExtents();
    // The left edge moves from about 21 to about 42. Scaling about the ring's own centre would
    // give the right width but the wrong place.
    EXPECT_NEAR(scaled.left, 2 * ring.left, 1e-6) << "scaled about the origin";
    EXPECT_NEAR(scaled.right - scaled.left, 2 * width, 1e-6);
    // GetResult can be asked again without harm. If the factor were applied on each call, the left
    // edge would now be near 84.
    EXPECT_NEAR(m_dialog->GetResult()->GetAt(0)->GetExtents().left, scaled.left, 1e-9) << "not rescaled twice";
}

// With single set, OK follows the number of rows: two rows keep it off, one turns it on, none
// turns it off again.
TEST_F(ImportTracingDialog, OneElementOnlyKeepsOkDisabledUntilTheListHoldsOne)
{
    Open(RasterImportMode::Polylines, true);
    ASSERT_EQ(m_dialog->List()->count(), 2);
    EXPECT_EQ(m_dialog->ImportHint()->text().toStdString(), "You must filter to only 1 element");
    EXPECT_FALSE(m_dialog->OkButton()->isEnabled());
    m_dialog->List()->setCurrentRow(0);
    // The id is remembered, not the row number, because rows are numbered anew once others are
    // gone.
    const int kept = m_dialog->List()->item(0)->data(Qt::UserRole).toInt();
    Click(m_dialog->KeepButton());
    ASSERT_EQ(m_dialog->List()->count(), 1);
    EXPECT_EQ(m_dialog->List()->item(0)->data(Qt::UserRole).toInt(), kept);
    EXPECT_TRUE(m_dialog->OkButton()->isEnabled());
    // The Delete key in the list removes the row; an empty list allows no OK.
    m_dialog->List()->setFocus();
    QTest::keyClick(m_dialog->List(), Qt::Key_Delete);
    EXPECT_EQ(m_dialog->List()->count(), 0);
    EXPECT_FALSE(m_dialog->OkButton()->isEnabled());
    EXPECT_FALSE(m_dialog->DeleteButton()->isEnabled());
    EXPECT_FALSE(m_dialog->RescaleWidthButton()->isEnabled());
}

// After a trace the current row is 1, so finding row 0 current at the end can come from the click
// alone.
TEST_F(ImportTracingDialog, ARowIsSelectedByClickingItsElementInThePreview)
{
    Open(RasterImportMode::Polylines);
    ASSERT_EQ(m_dialog->List()->count(), 2);
    // The whole drawing is brought into view first, so that the point worked out below lies inside
    // the viewport.
    m_dialog->Preview()->ZoomExtents();
    QApplication::processEvents();
    // The left ring's skeleton passes near (50 - 29, 50) mm from the top left.
    CCurve* left = Traced().FindCurveById(m_dialog->List()->item(0)->data(Qt::UserRole).toInt());
    const CRect2D e = left->GetExtents();
    // The middle of the extents would fall into the hole of the ring. Its leftmost point at half
    // height lies on the line itself.
    const QPoint at = m_dialog->Preview()->WorldToClient(CPoint2D(e.left, (e.top + e.bottom) / 2));
    QTest::mouseMove(m_dialog->Preview()->viewport(), at);
    QTest::mouseClick(m_dialog->Preview()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    QApplication::processEvents();
    EXPECT_EQ(m_dialog->List()->currentRow(), 0);
    EXPECT_TRUE(left->IsSelected());
}

TEST_F(ImportTracingDialog, FixByHandDontShowAgainAndCancel)
{
    Open(RasterImportMode::Polylines);
    Click(m_dialog->DontShowCheck());
    // One message in total also shows that opening and tracing reported nothing.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64717);
    EXPECT_NE(TestReporter().messages[0].text.find("\nYou can enable it again"), std::string::npos);
    Click(m_dialog->ManualFixButton());
    // Fixing by hand closes with Accepted just as OK does, so a caller has to ask ManualFix() to
    // tell the two apart.
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(m_dialog->ManualFix());
    EXPECT_TRUE(m_dialog->DontShowAgain());

    // Cancel with rows asks first; No stays.
    Open(RasterImportMode::Polylines);
    ASSERT_GT(m_dialog->List()->count(), 0);
    // The list still holds the message of the check box from the first half, which must not be
    // counted with the question asked by Cancel.
    TestReporter().messages.clear();
    // Escape never closes it.
    ASSERT_NO_FATAL_FAILURE(ExpectCancelAsksAndEscapeStays(*m_dialog, m_dialog->CancelButton()));
    TestReporter().answer = true;
    Click(m_dialog->CancelButton());
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Rejected);
}

// The dialog is built here without Open, because Open shows it and this test needs it to stay
// hidden while it traces.
TEST_F(ImportTracingDialog, RegionsAreTracedSilentlyAsParts)
{
    CDialAutotrace2 dialog(false, RasterImportMode::Regions, nullptr, TestHome() / "settings.ini");
    ASSERT_TRUE(dialog.LoadRasterFile(Rings(), RasterImportMode::Regions, false)) << dialog.LoadError();
    EXPECT_TRUE(dialog.Tracer().Engine().erodeOn);
    EXPECT_EQ(dialog.Tracer().Engine().enhanceMode, EnhanceMode::ExternalBorders);
    ASSERT_TRUE(dialog.TraceSilently());
    EXPECT_FALSE(dialog.isVisible());
    CQVKCurves* result = dialog.GetResult();
    ASSERT_NE(result, nullptr);
    // An empty result would let the loop below pass without checking a single curve, and item(0)
    // would have no row to read.
    ASSERT_GT(result->GetSize(), 0);
    for (int i = 0; i < result->GetSize(); ++i)
        EXPECT_EQ(result->GetAt(i)->GetKind(), CurveKind::Region);
    EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), "#1 - Part");
}

TEST_F(ImportTracingDialog, AnImageThatCannotBeReadGivesTheReasonAndNothingToTrace)
{
    const fs::path damaged = TestDataFolder() / "raster" / "truncated.png";
    // The bytes are compared again at the end, so a loader that touches its source file is caught.
    const std::string before = ReadBytes(damaged);
    // A damaged file and a missing one must be reported in the same form, with one message and a
    // reason.
    for (const fs::path& file : {damaged, TestHome() / "missing.png"}) {
        TestReporter().messages.clear();
        CDialAutotrace2 dialog(false, RasterImportMode::Polylines, nullptr, TestHome() / "settings.ini");
        EXPECT_FALSE(dialog.LoadRasterFile(file, RasterImportMode::Polylines, false)) << file;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << file;
        // This refers to text inside the message list, so it must not be read after the list is
        // cleared further down.
        const std::string& text = TestReporter().messages[0].text;
        EXPECT_EQ(TestReporter().messages[0].id, 64703);
        // The first line of the message is a fixed sentence and the rest is the reason, so the
        // check splits at the first line break and leaves the wording of the reason open.
        const std::size_t split = text.find('\n');
        ASSERT_NE(split, std::string::npos) << text;
        EXPECT_EQ(text.substr(0, split), "Impossible to load this image (too big?).");
        EXPECT_FALSE(text.substr(split + 1).empty()) << "the reason on the second line";
        EXPECT_EQ(dialog.GetResult(), nullptr);
        TestReporter().messages.clear();
        // Tracing after a failed load must fail as well and leave the list empty, without relying
        // on the caller having looked at the load's answer.
        EXPECT_FALSE(dialog.TraceSilently());
        EXPECT_EQ(dialog.List()->count(), 0);
    }
    EXPECT_EQ(ReadBytes(damaged), before);
}

}  // namespace

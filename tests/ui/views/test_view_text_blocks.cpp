// MIRROR, OFFSET, the text commands and INSERT through the real view
// offscreen: keywords and values typed into the command-line pane, points
// clicked on the view, and the multi-line text sheet and the block dialog
// filled with QTest while they are open.

#include "tests/ui/views/OpenViewFixture.h"

#include "cad/commands/CommandDialogs.h"
#include "cad/commands/draw/InsertionSettings.h"
#include "core/geometry/PointDistance.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "ui/dialogs/CDialInsertBlock.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialTestoMultilineaSheet.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

namespace {

class ViewTextBlocks : public OpenViewTest {
protected:
    ~ViewTextBlocks() override { GetCommandDialogs() = CommandDialogs{}; }

    bool PaneHas(const std::string& s) const { return m_pane.GetText().find(s) != std::string::npos; }
    // Works in the modal dialog of type Dialog once it opens.
    template <class Dialog>
    void WhenDialogOpens(std::function<void(Dialog&)> inDialog, int triesLeft = 200)
    {
        QTimer::singleShot(10, [this, inDialog, triesLeft] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                if (triesLeft > 0)
                    WhenDialogOpens<Dialog>(inDialog, triesLeft - 1);
                return;
            }
            m_dialogSeen = true;
            inDialog(*dialog);
            if (dialog->isVisible())
                dialog->reject();
        });
    }
    static CPoint2D End(CCurve& c, int which)
    {
        CPoint2D p;
        c.GetEndPoint(which, p);
        return p;
    }

    bool m_dialogSeen = false;
};

bool Near(const CPoint2D& a, const CPoint2D& b, double tol = 1e-6)
{
    return PointDistance(a, b) < tol;
}

TEST_F(ViewTextBlocks, MirrorWithCopiesLeavesTheSourceSelected)
{
    OpenWith([](CQVKCurves& c) { Line(c, 10, 10, 30, 10); });
    ClickAt(20, 10);
    ASSERT_EQ(m_doc.GetDrawing()->GetCurves()->CountSelected(), 1);
    Type("mirror");
    ASSERT_EQ(Core().GetCommandId(), 29);
    Type("0,0");
    Type("0,50");
    EXPECT_TRUE(PaneHas("Copy to new objects? [Yes/No] <N>: "));
    Type("y");
    EXPECT_EQ(Core().GetCommandId(), 0);
    const std::vector<CCurve*> lines = Live(CurveKind::Line);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(lines[2]->IsSelected());
    EXPECT_FALSE(lines[3]->IsSelected());
    EXPECT_TRUE(Near(End(*lines[3], 0), CPoint2D(-10, 10)));
    EXPECT_TRUE(Near(End(*lines[3], 1), CPoint2D(-30, 10)));
}

TEST_F(ViewTextBlocks, OffsetPickedLineToAClickedSide)
{
    OpenWith([](CQVKCurves& c) { Line(c, -50, 0, 50, 0); });
    Type("offset");
    ASSERT_EQ(Core().GetStep(), 168);
    ClickAt(10, 0);
    ASSERT_EQ(Core().GetStep(), 169);
    Type("0.00000001");  // below the length tolerance: asked again
    EXPECT_EQ(Core().GetStep(), 169);
    Type("5");
    ASSERT_EQ(Core().GetStep(), 170);
    ClickAt(0, 30);
    EXPECT_EQ(Core().GetCommandId(), 0);
    // The offset (of whatever kind the breaking form gives) lies 5 above.
    const std::vector<CCurve*> all = Live();
    ASSERT_EQ(all.size(), 4u) << m_pane.GetText();
    EXPECT_NEAR(End(*all[3], 0).y, 5, 1e-9);
    EXPECT_NEAR(End(*all[3], 1).y, 5, 1e-9);
    EXPECT_TRUE(PaneHas("Offset operation executed"));
}

// A closed polyline long enough to be offset as one run of segments (every
// outline of 256 segments or more is): the offset outwards is the polygon
// grown by the distance, each side moved out and each corner joined by its
// arc, which an offset loop gives back as its chord where the arc is short
// and flat (here every one): its area the polygon's, plus its perimeter
// times the distance, plus the corners' triangles; every vertex between the
// middle of a moved side and the distance from the corner.
TEST_F(ViewTextBlocks, OffsetOfALongClosedPolylineIsThePolygonGrownEvenly)
{
    constexpr int n = 400;
    constexpr double r = 30.0;
    constexpr double d = 5.0;
    OpenWith([](CQVKCurves& c) {
        CCurve* ring = c.AddNewCurve(nullptr);
        ring->BeginPolyline(r, 0);
        for (int i = 1; i <= n; ++i) {
            const double a = 2.0 * std::numbers::pi * i / n;
            ring->AddPoint(i == n ? r : r * std::cos(a), i == n ? 0.0 : r * std::sin(a));
        }
    });
    const std::size_t before = Live().size();
    Type("offset");
    ASSERT_EQ(Core().GetStep(), 168);
    ClickAt(r * std::cos(std::numbers::pi / n), r * std::sin(std::numbers::pi / n));
    ASSERT_EQ(Core().GetStep(), 169) << m_pane.GetText();
    Type("5");
    ASSERT_EQ(Core().GetStep(), 170);
    ClickAt(0, 45);
    EXPECT_EQ(Core().GetCommandId(), 0);
    EXPECT_TRUE(PaneHas("Offset operation executed")) << m_pane.GetText();
    const std::vector<CCurve*> all = Live();
    ASSERT_EQ(all.size(), before + 1) << m_pane.GetText();
    CCurve& grown = *all.back();
    EXPECT_TRUE(grown.IsClosed());
    const double half = std::numbers::pi / n;
    const double polygon = 0.5 * n * r * r * std::sin(2.0 * half);
    const double perimeter = 2.0 * n * r * std::sin(half);
    const double corners = 0.5 * n * d * d * std::sin(2.0 * half);
    EXPECT_NEAR(std::fabs(GetArea(grown)), polygon + perimeter * d + corners, 1e-6);
    CPointList vertices;
    ASSERT_TRUE(grown.GetVertices(vertices));
    ASSERT_GE(vertices.GetSize(), n);
    const double inner = r * std::cos(half) + d;  // the middle of an offset side
    for (int i = 0; i < vertices.GetSize(); ++i) {
        const CPoint2D& v = *vertices.GetAt(i);
        const double at = std::hypot(v.x, v.y);
        ASSERT_GE(at, inner - 1e-9);
        ASSERT_LE(at, r + d + 1e-9);
    }
}

TEST_F(ViewTextBlocks, TextLinesTypedAndCurvedTextReversed)
{
    OpenWith([](CQVKCurves& c) { Line(c, -40, -20, 40, -20); });
    m_doc.GetDrawing()->GetCurves()->FindTextStyle("Standard")->height = 0.0f;
    Type("text");
    Type("mc");
    EXPECT_TRUE(PaneHas("Specify the middle point of the text or the placement mode"));
    Type("l");
    Type("0,0");
    Type("");
    Type("2.5");
    Type("First line");
    Type("second");
    Type("");
    EXPECT_EQ(Core().GetCommandId(), 0);
    std::vector<CCurve*> texts = Live(CurveKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(GetTextContent(*texts[0]), "First line");
    EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[1]), CPoint2D(0, -3.25)));

    // TEXTC on the line picked with the mouse, from its end.
    Type("textc");
    ASSERT_EQ(Core().GetStep(), 241);
    ClickAt(20, -20);
    ASSERT_EQ(Core().GetStep(), 242);
    Type("");
    Type("2");
    Type("Along");
    Type("y");
    EXPECT_EQ(Core().GetCommandId(), 0);
    const std::vector<CCurve*> curved = Live(CurveKind::MultilineText);
    ASSERT_EQ(curved.size(), 1u);
    EXPECT_EQ(GetTextContent(*curved[0]), "Along");
    EXPECT_TRUE(Near(End(*curved[0], 0), CPoint2D(40, -20)));
}

TEST_F(ViewTextBlocks, MultilineTextFromTheSheetIsOneUndoStep)
{
    OpenWith([](CQVKCurves&) {});
    m_doc.GetDrawing()->GetCurves()->FindTextStyle("Standard")->height = 2.0f;
    GetCommandDialogs().multilineText = [this](CadViewCore& core, MultilineTextJob& job) {
        CDialTestoMultilineaSheet sheet(core.GetCurves()->GetTextStyleTable(), "Standard", job, m_view.get());
        return sheet.exec() == QDialog::Accepted;
    };
    WhenDialogOpens<CDialTestoMultilineaSheet>([](CDialTestoMultilineaSheet& sheet) {
        QTest::keyClicks(sheet.TextEdit(), "one");
        QTest::keyClick(sheet.TextEdit(), Qt::Key_Return);
        QTest::keyClicks(sheet.TextEdit(), "two");
        QTest::mouseClick(sheet.ForceHorizontal(), Qt::LeftButton);
        sheet.accept();
    });
    Type("textm");
    ASSERT_TRUE(m_dialogSeen);
    ASSERT_EQ(Core().GetStep(), 237);
    const std::size_t steps = m_doc.GetDrawing()->GetUndoHistory().UndoCount();
    ClickAt(-20, 10);
    EXPECT_EQ(Core().GetCommandId(), 0);
    const std::vector<CCurve*> texts = Live(CurveKind::Text);
    ASSERT_EQ(texts.size(), 2u);
    const CPoint2D at = Clicked(-20, 10);
    EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[0]), at));
    EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[1]), CPoint2D(at.x, at.y - 2.6)));
    EXPECT_EQ(GetTextContent(*texts[1]), "two");
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().UndoCount(), steps + 1);
}

TEST_F(ViewTextBlocks, InsertFromTheBlockDialogAtAClick)
{
    OpenWith([](CQVKCurves& c) {
        CBlockDef* def = c.GetBlockTable()->Add(&c, "DOOR");
        def->name = "DOOR";
        def->entities->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
        def->byte2 = 0;  // may be scaled in X alone
    });
    GetCommandDialogs().insertBlock = [this](CadViewCore& core, BlockInsertion& settings) {
        CDialInsertBlock dialog(m_view.get());
        dialog.SetSettings(*core.Host().GetDrawing(), settings);
        return dialog.exec() == QDialog::Accepted;
    };
    WhenDialogOpens<CDialInsertBlock>([](CDialInsertBlock& dialog) {
        dialog.RotationEdit()->clear();
        QTest::keyClicks(dialog.RotationEdit(), "30");
        dialog.ScaleXEdit()->clear();
        QTest::keyClicks(dialog.ScaleXEdit(), "2");
        dialog.accept();
    });
    Type("insert");
    ASSERT_TRUE(m_dialogSeen);
    ASSERT_EQ(Core().GetCommandId(), 104);
    ClickAt(-30, 20);
    EXPECT_EQ(Core().GetCommandId(), 0);
    const std::vector<CCurve*> inserts = Live(CurveKind::Insert);
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_TRUE(Near(GetInsertPoint(*inserts[0]), Clicked(-30, 20)));
    EXPECT_NEAR(GetInsertAngle(*inserts[0]), std::numbers::pi / 6, 1e-9);
    double sx = 0, sy = 0;
    GetInsertScale(*inserts[0], sx, sy);
    EXPECT_NEAR(sx, 2, 1e-9);
    EXPECT_NEAR(sy, 1, 1e-9);
    EXPECT_TRUE(PaneHas("Block inserted"));
    EXPECT_EQ(m_doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Inserting block");
}

}  // namespace

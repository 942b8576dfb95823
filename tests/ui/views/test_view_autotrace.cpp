// The drawing window's AutoTrace command: what the dialog hands back joins the
// drawing as one undo step on the current layer, and Undo takes it away.

#include "OpenViewFixture.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/image/TiffEncoder.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// Sends the AutoTrace command to a real view while a lambda in the dialog port plays the user and
// fills the traced collection. The tests then look at the drawing, the pane text and the undo
// history. Since the command needs a background image, GiveBackground has to follow Open, which
// supplies the document it writes to.
class ViewAutoTrace : public OpenViewTest {
protected:
    // The port is global and the lambdas refer to a counter local to the test, so it must not stay
    // set.
    void TearDown() override { GetCadViewDialogs().autoTrace = nullptr; }
    CCadDrawing& Drawing() { return *m_doc.GetDrawing(); }
    int Live()
    {
        int n = 0;
        for (int i = 0; i < Drawing().GetCurves()->GetSize(); ++i)
            n += Drawing().GetCurves()->GetAt(i)->IsErased() ? 0 : 1;
        return n;
    }
    void GiveBackground()
    {
        Drawing().rasterFile = "scan.tif";
        // A 40 by 30 image with one palette index per pixel, encoded in memory so that no file is
        // read from disk.
        Drawing().rasterBytes = EncodePaletteTiff(std::vector<uint8_t>(40 * 30, 0), 40, 30, {0xffffff, 0}, 254.0);
        ASSERT_TRUE(Drawing().LoadRaster(true));
    }
};

TEST_F(ViewAutoTrace, TracedElementsAreOneUndoStepOnTheCurrentLayer)
{
    auto curves = std::make_unique<CQVKCurves>();
    curves->AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(10, 0), CurveKind::Line);
    Open(std::move(curves));
    GiveBackground();
    int calls = 0;
    GetCadViewDialogs().autoTrace = [&calls](CViewCad&, CCadDrawing& source, CQVKCurves& traced) {
        ++calls;
        EXPECT_TRUE(source.rasterImage.has_value());
        CCurve* a = traced.AddNewCurve(nullptr);
        a->MakeCircle(1, 1, 0.5);
        // Colour and selection are set on purpose: the command has to replace the first with the
        // current colour and clear the second.
        a->SetColor(1);
        a->SetSelected(true, 3);
        traced.AddNewCurve(nullptr)->MakeEllipse(2, 2, 1, 0.5, 0);
        return true;
    };
    m_view->ScreenContext().currentColor = 5;
    m_view->OnCommand(34214);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(Live(), 3);
    // Index 0 is the line that was there before; 1 and 2 are the traced circle and ellipse.
    for (int i = 1; i < 3; ++i) {
        CCurve* c = Drawing().GetCurves()->GetAt(i);
        EXPECT_EQ(c->color, 5);
        EXPECT_FALSE(c->IsSelected());
    }
    EXPECT_NE(Core().Pane().GetText().find("Added 2 traced elements"), std::string::npos);
    EXPECT_EQ(Drawing().GetUndoHistory().GetUndoCaption(), "Adding 2 traced elements");
    Drawing().Undo();
    EXPECT_EQ(Live(), 1);
}

TEST_F(ViewAutoTrace, NothingChangesWithoutAnImageADialogOrOk)
{
    Open(std::make_unique<CQVKCurves>());
    // Neither an image nor a dialog is there yet.
    m_view->OnCommand(34214);
    EXPECT_NE(Core().Pane().GetText().find("Impossible to apply the command"), std::string::npos);
    int calls = 0;
    GetCadViewDialogs().autoTrace = [&calls](CViewCad&, CCadDrawing&, CQVKCurves& traced) {
        ++calls;
        // An element is added although the answer is false, which shows that a filled collection
        // is dropped on Cancel.
        traced.AddNewCurve(nullptr)->MakeCircle(1, 1, 0.5);
        return false;
    };
    m_view->OnCommand(34214);
    EXPECT_EQ(calls, 0) << "no background image: the dialog is not opened";
    EXPECT_NE(Core().Pane().GetText().find("no background image"), std::string::npos);
    GiveBackground();
    m_view->OnCommand(34214);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(Live(), 0) << "Cancel adds nothing";
    // A cancelled trace must not leave an empty undo step either.
    EXPECT_FALSE(Drawing().GetUndoHistory().CanUndo());
}

}  // namespace

// The drawing commands through the real view and command-line pane: LINE by
// two clicks and Enter, ARC by typed points, RECTANG by a click and a typed
// corner. The drawing is saved and opened again, and its DXF export is read
// back by python3-ezdxf.

#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "core/geometry/CSegment.h"
#include "core/geometry/PointDistance.h"
#include "exchange/dxf/DxfExport.h"
#include "tests/support/TestSupport.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Enters text in the pane as one complete entry, closed with Return. An empty string sends the
// Return alone, which is how the double-line test ends its list of points.
void Type(CViewCad_EditPanel& pane, const char* text)
{
    QTest::keyClicks(&pane, text);
    QTest::keyClick(&pane, Qt::Key_Return);
}

// Collects the curves that are neither null nor erased, in index order. The tests rely on that
// order to find an entity by when it was drawn: [0] the line, [1] the arc, [2] the rectangle. The
// result is a snapshot of raw pointers, so it is taken afresh after each command.
std::vector<CCurve*> Live(CQVKCurves& curves)
{
    std::vector<CCurve*> out;
    for (int i = 0; i < curves.GetSize(); ++i)
        if (CCurve* c = curves.GetAt(i); c && !c->IsErased())
            out.push_back(c);
    return out;
}

// The entities of a DXF file as ezdxf reads them, one line each.
std::string EzdxfEntities(const std::filesystem::path& file)
{
    // Coordinates are printed with four decimals, the same form Fixed gives, because the test
    // compares the two as plain text. A type without its own branch prints just its name.
    const std::string script =
        "import ezdxf, sys\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for e in doc.modelspace():\n"
        "    t = e.dxftype()\n"
        "    if t == 'LINE':\n"
        "        print('LINE %.4f %.4f %.4f %.4f' % (e.dxf.start.x, e.dxf.start.y, e.dxf.end.x, e.dxf.end.y))\n"
        "    elif t == 'ARC':\n"
        "        print('ARC %.4f %.4f %.4f %.4f %.4f' % (e.dxf.center.x, e.dxf.center.y, e.dxf.radius, "
        "e.dxf.start_angle, e.dxf.end_angle))\n"
        "    elif t == 'LWPOLYLINE':\n"
        "        pts = ' '.join('%.4f,%.4f' % (p[0], p[1]) for p in e.get_points('xy'))\n"
        "        print('LWPOLYLINE %d %s' % (int(e.closed), pts))\n"
        "    elif t == 'POLYLINE':\n"
        "        pts = ' '.join('%.4f,%.4f' % (v.dxf.location.x, v.dxf.location.y) for v in e.vertices)\n"
        "        print('POLYLINE %d %s' % (int(e.is_closed), pts))\n"
        "    else:\n"
        "        print(t)\n";
    const std::filesystem::path py = TestHome() / "entities.py";
    WriteBytes(py, script);
    // Error output is merged into the result, so a Python traceback shows up in the message of the
    // failed expectation. The quotes keep a path with spaces in one piece.
    return CommandOutput("/usr/bin/python3 '" + py.string() + "' '" + file.string() + "' 2>&1");
}

std::string Fixed(double v)
{
    std::ostringstream s;
    s.setf(std::ios::fixed);
    s.precision(4);
    s << (std::fabs(v) < 5e-5 ? 0.0 : v);
    return s.str();
}

// All three commands draw into the same document, so the expected counts rise from 1 to 3 and each
// step depends on the ones before it.
TEST(ViewDrawCommands, LineArcAndRectangleSaveReopenAndExport)
{
    // Locals are destroyed in reverse order, so the view goes before the pane and the document
    // whose addresses it is given.
    CDocCad doc;
    doc.GetDrawing()->Attach("", nullptr);
    CViewCad_EditPanel pane;
    CViewCad view(&doc);
    // Shift is fixed as not held, so the state of a real keyboard cannot affect the run.
    view.shiftHeld = [] { return false; };
    view.SetEditPanel(&pane);
    view.resize(640, 480);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    view.PaintNow();
    CadViewCore& core = view.GetCore();

    // LINE: two clicks on the view, Enter on the pane.
    Type(pane, "line");
    ASSERT_EQ(core.GetCommandId(), 9);
    const QPoint a(100, 300), b(300, 200);
    QTest::mouseMove(view.viewport(), a);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, a);
    QTest::mouseMove(view.viewport(), b);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, b);
    QTest::keyClick(&pane, Qt::Key_Return);
    // The id is back at 0 once Return has ended LINE, so the next word typed starts a new command.
    EXPECT_EQ(core.GetCommandId(), 0);
    // This is the world position of the second click, b, and is therefore compared with the line's
    // end. The start is only required to lie more than one unit away.
    const CPoint2D wa = view.ClientToWorld(b);
    CQVKCurves& curves = *doc.GetDrawing()->GetCurves();
    ASSERT_EQ(Live(curves).size(), 1u);
    CPoint2D lineStart, lineEnd;
    Live(curves)[0]->GetEndPoint(0, lineStart);
    Live(curves)[0]->GetEndPoint(1, lineEnd);
    EXPECT_LT(PointDistance(lineEnd, wa), 1e-9);
    EXPECT_GT(PointDistance(lineStart, lineEnd), 1.0);

    // ARC by three typed points.
    Type(pane, "arc");
    Type(pane, "0,0");
    Type(pane, "1,1");
    Type(pane, "2,0");
    ASSERT_EQ(Live(curves).size(), 2u);
    EXPECT_EQ(Live(curves)[1]->GetKind(), CurveKind::Arc);

    // RECTANG: a click for the first corner, the other typed relative to it.
    Type(pane, "rectang");
    const QPoint r(200, 350);
    QTest::mouseMove(view.viewport(), r);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, r);
    // The corner is read before the next entry is typed. "@10,6" is relative to it, and the
    // expected DXF corners are built from it.
    const CPoint2D corner = core.State().clickPoint;
    Type(pane, "@10,6");
    ASSERT_EQ(Live(curves).size(), 3u);
    CCurve* rectangle = Live(curves)[2];
    EXPECT_EQ(rectangle->GetKind(), CurveKind::Polyline);
    EXPECT_TRUE(rectangle->IsClosed());
    EXPECT_EQ(doc.GetDrawing()->GetUndoHistory().GetUndoCaption(), "Inserting a new rectangle");

    // Saved and opened again: the same entities.
    const std::filesystem::path file = TestHome() / "drawn.vk1";
    ASSERT_TRUE(doc.GetDrawing()->SaveFile(file.string(), false));
    CCadDrawing reopened;
    ASSERT_EQ(reopened.LoadFile(file.string()), 1);
    std::vector<CCurve*> again = Live(*reopened.GetCurves());
    ASSERT_EQ(again.size(), 3u);
    // Entities are paired by index, so saving must keep their order. Kind and bounding box are
    // compared, not the single vertices.
    for (std::size_t i = 0; i < again.size(); ++i) {
        EXPECT_EQ(again[i]->GetKind(), Live(curves)[i]->GetKind()) << i;
        const CRect2D x = again[i]->GetExtents(), y = Live(curves)[i]->GetExtents();
        EXPECT_NEAR(x.left, y.left, 1e-9) << i;
        EXPECT_NEAR(x.top, y.top, 1e-9) << i;
        EXPECT_NEAR(x.right, y.right, 1e-9) << i;
        EXPECT_NEAR(x.bottom, y.bottom, 1e-9) << i;
    }

    // The DXF export as an independent reader sees it.
    const std::string probe = CommandOutput("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null");
    if (probe.find('1') == std::string::npos)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    const std::filesystem::path dxf = TestHome() / "drawn.dxf";
    DxfExportOptions options;
    options.arrows_file = TestDataFolder().parent_path().parent_path() / "exchange" / "dxf" / "data" / "DimArrows.dxf";
    ASSERT_TRUE(DxfExportCurves(curves, dxf, options));
    const std::string read = EzdxfEntities(dxf);
    const std::string line = "LINE " + Fixed(lineStart.x) + " " + Fixed(lineStart.y) + " " + Fixed(lineEnd.x) + " " +
                             Fixed(lineEnd.y) + "\n";
    EXPECT_NE(read.find(line), std::string::npos) << read;
    // The points 0,0, 1,1 and 2,0 lie on a circle about 1,0 with radius 1. DXF arcs run
    // counterclockwise, so the upper half goes from 0 degrees at 2,0 to 180 at 0,0.
    EXPECT_NE(read.find("ARC 1.0000 0.0000 1.0000 0.0000 180.0000\n"), std::string::npos) << read;
    // The corners run counterclockwise from the clicked one: a click at 3,4 would give 3,4 13,4
    // 13,10 3,10.
    const std::string corners = Fixed(corner.x) + "," + Fixed(corner.y) + " " + Fixed(corner.x + 10) + "," +
                                Fixed(corner.y) + " " + Fixed(corner.x + 10) + "," + Fixed(corner.y + 6) + " " +
                                Fixed(corner.x) + "," + Fixed(corner.y + 6);
    // The 1 is the closed flag. The search text is also the tail of "LWPOLYLINE 1 ...", so either
    // polyline form matches.
    EXPECT_NE(read.find("POLYLINE 1 " + corners), std::string::npos) << read;
}

// DLINE's answer to "break intersecting lines" typed on the pane: a hairpin
// narrower than the double line keeps both plain sides with No; with Yes the
// inner side, folded back over the centre line, goes.
TEST(ViewDrawCommands, DoubleLineBreaksItsSidesOnlyWhenAsked)
{
    CDocCad doc;
    doc.GetDrawing()->Attach("", nullptr);
    CViewCad_EditPanel pane;
    CViewCad view(&doc);
    view.shiftHeld = [] { return false; };
    view.SetEditPanel(&pane);
    view.resize(640, 480);
    view.show();
    QApplication::processEvents();
    view.OnInitialUpdate();
    CQVKCurves& curves = *doc.GetDrawing()->GetCurves();
    struct Case {
        const char* answer;
        std::size_t sides;
    };
    // Both cases draw the same hairpin in one document, so curves are counted as a difference: N
    // takes the total from 0 to 2, then Y from 2 to 3. The hairpin's legs are 4 apart at the open
    // end, at 0,0 and 0,4, and meet at 40,0.
    for (const Case& c : {Case{"N", 2}, Case{"Y", 1}}) {
        SCOPED_TRACE(c.answer);
        const std::size_t before = Live(curves).size();
        for (const char* entry : {"dline", "5", "5", c.answer, "N", "0,0", "40,0", "0,4", ""})
            Type(pane, entry);
        EXPECT_EQ(view.GetCore().GetCommandId(), 0);
        EXPECT_EQ(Live(curves).size() - before, c.sides);
    }
}

}  // namespace

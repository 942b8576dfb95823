/*
 * Tests the logic behind the simple cut dialog without any window: it lays out copies of the
 * source parts, names the foam block size, creates the cut path through the engine and writes the
 * controller file. The fixture holds a source drawing and a CSimpleCutLogic that refers to it;
 * tests set logic.values, then call RebuildPreview, CreateCutPath or RefreshPreview to have them
 * take effect. Paths are compared with those of a directly driven CCuttingPath, and written files
 * are replayed by separate G-code readers. Values pass between openings through the settings
 * store, which several tests fill beforehand to see what is read back and what is replaced.
 */
#include "cam/hotwire/SimpleCutLogic.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"

#include "core/geometry/PointDistance.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <memory>

namespace fs = std::filesystem;

namespace {

// The caller's drawing of the parts.
struct Source {
    CCadDrawing drawing;
    // The drawing is given an empty curve set of its own, so that Curves() has something to
    // dereference from the start.
    Source() { drawing.Attach("", std::make_unique<CQVKCurves>()); }
    CQVKCurves& Curves() { return *drawing.GetCurves(); }
};

class SimpleCut : public HotwireTest {
protected:
    void SetUp() override
    {
        HotwireTest::SetUp();
        // Tests that look for a message must not find one left from setting up.
        TestReporter().messages.clear();
    }
    // Two 10 x 10 squares 10 apart, the dialog's settings as stored.
    void TwoSquares()
    {
        // The squares cover 0 to 10 and 20 to 30 in X, which makes a frame of 30 x 10.
        AddSquare(source.Curves(), 0, 0, 10);
        AddSquare(source.Curves(), 20, 0, 10);
        logic.ReadSettings(IniFilePath());
        logic.SetSource(&source.drawing);
    }
    // Declared before logic, and so destroyed after it: logic is given a pointer to this drawing.
    Source source;
    CSimpleCutLogic logic;
};

// The centre of the bounding box, which for the squares used here is also the centre of the shape.
CPoint2D CentreOf(CCurve& c)
{
    return c.GetExtents().Center();
}

// The roles in path order, so two paths can be compared element by element.
std::vector<int32_t> RolesOf(const CQVKCurves& path)
{
    std::vector<int32_t> roles;
    for (int i = 0; i < path.GetSize(); ++i)
        roles.push_back(path.GetAt(i)->GetCutAttributes().role);
    return roles;
}

// The markers of the preview: point entities, with their tags and places.
std::vector<std::pair<int32_t, CPoint2D>> Markers(CQVKCurves& preview)
{
    std::vector<std::pair<int32_t, CPoint2D>> markers;
    for (int i = 0; i < preview.GetSize(); ++i) {
        CCurve* c = preview.GetAt(i);
        // Cut elements and parts share the preview with the markers; the kind of curve tells them
        // apart.
        if (c->GetKind() != CurveKind::Point)
            continue;
        CPoint2D at;
        c->GetEndPoint(0, at);
        EXPECT_TRUE(c->IsSelected());
        // A marker carries its tag in both fields, and callers compare the role with
        // SimpleCutMarker values. These checks sit in the helper so that each test reading markers
        // makes them.
        EXPECT_EQ(c->GetCutAttributes().partTag, c->GetCutAttributes().role);
        markers.emplace_back(c->GetCutAttributes().role, at);
    }
    return markers;
}

}  // namespace

// The parts' frame is 30 x 10.2: with the kerf of 2 the cut spans 32 x 12.2, and
// the size named is rounded up so that the block holds the whole cut.
TEST_F(SimpleCut, BlockSizeIsTheCutsSpanRoundedUp)
{
    struct Case {
        const char* name;
        int unit;
        int applyKerf;
        const char* text;
    };
    // Millimetres go up to the next whole number, 12.2 to 13. Inches go up to the next tenth: 32 /
    // 25.4 = 1.26 becomes 1.3 and 12.2 / 25.4 = 0.48 becomes 0.5. Rounding to nearest would give
    // 12 mm, too small for the cut.
    const Case cases[] = {
        {"millimetres", 0, 1, "Minimal foam block size = 32 mm x 13 mm"},
        {"inches", 1, 1, "Minimal foam block size = 1.3 in x 0.5 in"},
        {"no kerf", 0, 0, "Minimal foam block size = 30 mm x 11 mm"},
    };
    AddSquare(source.Curves(), 0, 0, 10);
    AddRegion(source.Curves(), RectanglePoints(20, 0, 10, 10.2));
    for (const Case& c : cases) {
        GetUnitOfMeasure().SetCode(c.unit);
        // A new logic for each case, so no value or preview is carried over. The stored settings
        // are not read, which leaves the built-in kerf in use.
        CSimpleCutLogic fresh;
        fresh.SetSource(&source.drawing);
        fresh.values.applyKerf = c.applyKerf;
        fresh.RebuildPreview();
        EXPECT_EQ(fresh.BlockSizeText(), c.text) << c.name;
    }
}

TEST_F(SimpleCut, DisplacementSpacesThePartsAndScaleResizesThem)
{
    // A part centred at (10, 10) and one at the origin.
    AddSquare(source.Curves(), 5, 5, 10);
    AddSquare(source.Curves(), -1, -1, 2);
    logic.SetSource(&source.drawing);
    struct Case {
        const char* name;
        double dx, dy, scale;
        CPoint2D offset;  // first part's centre less the second's
        double side;      // first part's width
    };
    // Displacement multiplies the distance between centres and leaves the size alone: 10 * 1.5 =
    // 15 with the side still 10. Scale multiplies both, giving 20 and 20.
    const Case cases[] = {
        {"100 %", 1.0, 1.0, 1.0, {10, 10}, 10},
        {"150 %", 1.5, 1.5, 1.0, {15, 15}, 10},
        {"150 % in X only", 1.5, 1.0, 1.0, {15, 10}, 10},
        {"scale 2", 1.0, 1.0, 2.0, {20, 20}, 20},
    };
    for (const Case& c : cases) {
        logic.values.displacementX = c.dx;
        logic.values.displacementY = c.dy;
        logic.values.scale = c.scale;
        // Changing values does nothing by itself; the parts are laid out again from the source
        // here.
        logic.RebuildPreview();
        CQVKCurves& parts = logic.Parts();
        ASSERT_EQ(parts.GetSize(), 2) << c.name;
        const CPoint2D a = CentreOf(*parts.GetAt(0));
        const CPoint2D b = CentreOf(*parts.GetAt(1));
        // Differences between centres are compared because the layout is shifted to start at the
        // origin, which changes the positions themselves.
        EXPECT_NEAR(a.x - b.x, c.offset.x, 1e-9) << c.name;
        EXPECT_NEAR(a.y - b.y, c.offset.y, 1e-9) << c.name;
        EXPECT_NEAR(parts.GetAt(0)->GetExtents().Width(), c.side, 1e-9) << c.name;
        // The frame of the parts starts at the origin.
        EXPECT_NEAR(logic.PartsFrame().left, 0, 1e-9) << c.name;
        EXPECT_NEAR(logic.PartsFrame().bottom, 0, 1e-9) << c.name;
    }
    // The source drawing is never changed.
    EXPECT_NEAR(CentreOf(*source.Curves().GetAt(0)).x, 10, 1e-12);
}

TEST_F(SimpleCut, ScaleIsClampedAndNeverTakenBackFromTheSettings)
{
    // Zero and negative input end at the lower limit, too large input at the upper one, and a
    // value exactly on a limit is kept.
    const std::pair<double, double> cases[] = {
        {0.0, 0.000001}, {-3.0, 0.000001}, {5000000.0, 1000000.0}, {2.5, 2.5}, {0.000001, 0.000001}};
    for (auto [typed, kept] : cases)
        EXPECT_EQ(CSimpleCutLogic::ClampScale(typed), kept) << typed;

    IniFilePath store;
    store.IniWriteDouble("SimpleCut", "Scale", 7.0);
    store.IniWriteDouble("SimpleCut", "KerfMM", 1.5);
    // The first opening finds the 7 stored above, the second the 3 written by the first. Both must
    // start from 1, while the kerf of 1.5 is taken from the store each time.
    for (int opening = 0; opening < 2; ++opening) {
        CSimpleCutLogic l;
        l.ReadSettings(store);
        EXPECT_EQ(l.values.scale, 1.0);
        EXPECT_EQ(l.values.displacementX, 1.0);
        EXPECT_EQ(l.values.displacementY, 1.0);
        EXPECT_EQ(l.values.kerf, 1.5);
        l.values.scale = 3;
        l.WriteSettings(store);
    }
    // The scale is still written, although ReadSettings does not bring it back.
    EXPECT_EQ(store.IniReadDouble("SimpleCut", "Scale", 0), 3.0);
}

TEST_F(SimpleCut, AControllerOutOfRangeLeavesNoApplication)
{
    IniFilePath store;
    // The indices 0 and 2 are kept; 3 is past the end and -4 is below zero, and both become -1,
    // meaning no application.
    for (auto [stored, shown] : {std::pair{0, 0}, {2, 2}, {3, -1}, {-4, -1}}) {
        store.IniWriteInt("FoamCuttingWizard", "IndController", stored);
        CSimpleCutLogic l;
        l.ReadSettings(store);
        EXPECT_EQ(l.values.application, shown) << stored;
    }
    // With none chosen nothing is written and -1 is stored.
    TwoSquares();
    logic.values.application = -1;
    EXPECT_EQ(logic.WriteApplicationFile(TestHome() / "none.nc", store), 0);
    EXPECT_FALSE(fs::exists(TestHome() / "none.nc"));
    // The fallback of 9 tells a stored -1 apart from a missing entry.
    EXPECT_EQ(store.IniReadInt("FoamCuttingWizard", "IndController", 9), -1);
}

TEST_F(SimpleCut, CreatedPathIsTheEnginesAndMarkersFollowIt)
{
    TwoSquares();
    // The kerf is switched off so that the cut follows the squares themselves and its span can be
    // given exactly.
    logic.values.applyKerf = 0;
    logic.values.pathType = PathMode::Inline;
    ASSERT_TRUE(logic.CreateCutPath(IniFilePath()));

    // The engine on its own with the same values.
    CCuttingPath direct;
    // The reference engine gets its mode, kerf, home point and offset before the parts are added
    // and the path is made.
    direct.SetMode(PathMode::Inline);
    direct.SetKerf(logic.values.kerf);
    direct.SetHomePoint(CPoint2D(logic.values.homeX, logic.values.homeY));
    direct.SetPartsOffset(logic.values.offsetX, logic.values.offsetY);
    CQVKCurves parts;
    // Same places as in TwoSquares. With displacement and scale at 1 the layout leaves them there,
    // so both engines start from equal parts.
    AddSquare(parts, 0, 0, 10);
    AddSquare(parts, 20, 0, 10);
    ASSERT_TRUE(direct.AddParts(parts, 0, 1));
    ASSERT_TRUE(direct.CreatePath());
    const CQVKCurves& path = logic.Engine().GetPath();
    // The size is asserted before the loop uses it to index both paths.
    ASSERT_EQ(path.GetSize(), 7);
    EXPECT_EQ(RolesOf(path), RolesOf(direct.GetPath()));
    for (int i = 0; i < path.GetSize(); ++i) {
        CPoint2D a, b;
        // Start points are compared; together with equal roles they show the same elements in the
        // same order.
        path.GetAt(i)->GetEndPoint(0, a);
        direct.GetPath().GetAt(i)->GetEndPoint(0, b);
        EXPECT_LT(PointDistance(a, b), 1e-9) << i;
    }
    EXPECT_EQ(logic.values.pathType, PathMode::Inline);
    // Creating the path also stores the mode, so the next opening can offer it again.
    EXPECT_EQ(IniFilePath().IniReadInt("DialSimpleCut", "Modo", -1), PathMode::Inline);
    // Without the kerf the cut spans the parts' frame.
    EXPECT_EQ(logic.BlockSizeText(), "Minimal foam block size = 30 mm x 10 mm");

    // Off edit mode: no markers; on: two per lead-in, the first one the home.
    EXPECT_TRUE(Markers(*logic.Preview().GetCurves()).empty());
    logic.values.editMode = 1;
    // Switching edit mode on shows nothing until the preview is refreshed.
    logic.RefreshPreview();
    const auto markers = Markers(*logic.Preview().GetCurves());
    int leadIns = 0;
    for (int32_t role : RolesOf(path))
        leadIns += role == PathRole::LeadIn ? 1 : 0;
    // The number of markers follows from the lead-ins in the path, so this holds whatever number
    // the engine makes.
    ASSERT_EQ(markers.size(), static_cast<std::size_t>(2 * leadIns));
    EXPECT_EQ(markers[0].first, static_cast<int32_t>(SimpleCutMarker::Home));
    // The home marker lies on the engine's home point, which is what makes dragging it meaningful.
    EXPECT_LT(PointDistance(markers[0].second, logic.Engine().GetHomePoint()), 1e-9);
    for (std::size_t i = 1; i < markers.size(); ++i)
        EXPECT_EQ(markers[i].first, static_cast<int32_t>(SimpleCutMarker::InlineStart)) << i;
}

TEST_F(SimpleCut, DraggingTheHomeMarkerEditsWithUndo)
{
    TwoSquares();
    logic.values.applyKerf = 0;
    // Set before the path is created, so the first preview already has its markers and needs no
    // refresh.
    logic.values.editMode = 1;
    ASSERT_TRUE(logic.CreateCutPath(IniFilePath()));
    CQVKCurves& preview = *logic.Preview().GetCurves();
    int32_t homeId = -1;
    // The first point entity is the home marker, the order the marker test establishes.
    for (int i = 0; i < preview.GetSize(); ++i)
        if (preview.GetAt(i)->GetKind() == CurveKind::Point && homeId < 0)
            homeId = preview.GetAt(i)->id;
    ASSERT_GE(homeId, 0);
    const CPoint2D home = logic.Engine().GetHomePoint();
    // An id that belongs to no marker is refused, and the refusal must not mark the path as
    // edited.
    EXPECT_FALSE(logic.MoveMarker(homeId + 100000, home, CPoint2D(-5, 3)));
    EXPECT_FALSE(logic.Engine().IsEdited());
    ASSERT_TRUE(logic.MoveMarker(homeId, home, CPoint2D(-5, 3)));
    EXPECT_TRUE(logic.Engine().IsEdited());
    EXPECT_TRUE(logic.Engine().CanUndo());
    // A drag changes the dialog's own values as well as the path, so the fields shown to the user
    // agree with the drawing.
    EXPECT_EQ(logic.values.homeX, -5.0);
    EXPECT_EQ(logic.values.homeY, 3.0);
    ASSERT_TRUE(logic.Undo());
    // Undo restores these values too; if it reverted just the path, the next creation would use
    // the dragged home again.
    EXPECT_EQ(logic.values.homeX, home.x);
    EXPECT_EQ(logic.values.homeY, home.y);
    ASSERT_TRUE(logic.Redo());
    EXPECT_EQ(logic.values.homeX, -5.0);
    // The preview shows the edited path with its markers.
    EXPECT_LT(PointDistance(Markers(preview)[0].second, CPoint2D(-5, 3)), 1e-9);
}

TEST_F(SimpleCut, ControllerFileIsReadByTheIndependentReaders)
{
    TwoSquares();
    logic.values.applyKerf = 0;
    ASSERT_TRUE(logic.CreateCutPath(IniFilePath()));
    IniFilePath store;
    for (auto [application, name] : {std::pair{0, "k.nc"}, {2, "p.nc"}}) {
        // An unrelated number is stored first, so the check below can succeed only if this call
        // wrote the index.
        store.IniWriteInt("FoamCuttingWizard", "IndController", 7);
        logic.values.application = application;
        ASSERT_EQ(logic.WriteApplicationFile(TestHome() / name, store), 1) << name;
        EXPECT_EQ(store.IniReadInt("FoamCuttingWizard", "IndController", -9), application) << name;
        // Writing hands the parts' offset to the engine as the material origin.
        EXPECT_EQ(logic.Engine().GetMaterialOriginX(), logic.values.offsetX);
    }
    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    // The file of application 0 is replayed, with X Y for the left side and U V for the right.
    const Replay replay = ReadReplay(TestHome() / "k.nc", "X Y U V");
    EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
    // The reader must account for as many lines as the file has.
    EXPECT_EQ(replay.lines, static_cast<int>(SplitLines(ReadBytes(TestHome() / "k.nc")).size()));
    CPointList points;
    // The expected points use the configured cutting tolerance, so their number can match the
    // moves in the file.
    logic.Engine().BuildPointList(logic.Engine().GetPath(), points, GetOptions().CuttingToleranceMM, false);
    ASSERT_EQ(replay.left.size(), static_cast<std::size_t>(points.GetSize()));
    ASSERT_EQ(replay.right.size(), replay.left.size());
    for (int i = 0; i < points.GetSize(); ++i) {
        EXPECT_NEAR(replay.left[i].first, points.GetAt(i)->x, 1e-4) << i;
        EXPECT_NEAR(replay.left[i].second, points.GetAt(i)->y, 1e-4) << i;
        // Exact equality is right here: both sides have the same coordinates, printed and read
        // back alike.
        EXPECT_EQ(replay.right[i], replay.left[i]) << i;
    }
}

TEST_F(SimpleCut, AnUnwritableControllerFileKeepsTheSetting)
{
    TwoSquares();
    logic.values.applyKerf = 0;
    ASSERT_TRUE(logic.CreateCutPath(IniFilePath()));
    IniFilePath store;
    store.IniWriteInt("FoamCuttingWizard", "IndController", 1);
    // Differs from the stored 1, so a store updated too early would show as 0 at the end.
    logic.values.application = 0;
    TestReporter().messages.clear();
    // The parent folder does not exist, and the writer is expected to fail rather than create it.
    const fs::path blocked = TestHome() / "no such folder" / "k.nc";
    EXPECT_EQ(logic.WriteApplicationFile(blocked, store), 0);
    EXPECT_FALSE(fs::exists(blocked));
    EXPECT_FALSE(TestReporter().messages.empty());
    // The index is stored after a successful write. This differs from having no application
    // chosen, where -1 is stored although no file is written.
    EXPECT_EQ(store.IniReadInt("FoamCuttingWizard", "IndController", -9), 1);
}

TEST_F(SimpleCut, NoSourceShowsNothingAndMakesNoPath)
{
    // A null source is allowed: the preview becomes empty, and creating a path returns false and
    // leaves none behind.
    logic.SetSource(nullptr);
    logic.RebuildPreview();
    EXPECT_EQ(logic.Preview().GetCurves()->GetSize(), 0);
    EXPECT_FALSE(logic.CreateCutPath(IniFilePath()));
    EXPECT_FALSE(logic.HasPath());
}

// The mold wizard on its real widgets: a negative box mold from page 1 to the
// saved files (read back by admesh and numpy-stl), the plain split's jump to
// the last page and back, Cancel answered No, the refusals of page 1, values
// below 1 on page 2, "Remove All Holes" answered No; pages that set themselves
// up without 3D, pages that give back their 3D blocks when left and build
// them again when shown, and the top view of the holes with a hole added by a
// click.

#include "mesh/CStlFile.h"
#include "mesh/tools/MoldTexts.h"
#include "mesh/tools/MoldWizardFlow.h"
#include "platform/base/CaughtException.h"

#include "mesh/CDati3DView.h"
#include "core/model/drawing/CCadDrawing.h"

#include "meshtools/tools/CWizardMold.h"
#include "meshtools/tools/CWizardMoldViews.h"
#include "ui/cam/C3DPreviewWnd.h"
#include "tests/mesh/MeshFixtures.h"
#include "tests/support/SettledLayout.h"
#include "tests/support/TestSupport.h"
#include "tests/support/WidgetInput.h"
#include "ui/framework/EditControls.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Each array holds the lower corner x, y, z and then the upper corner, so {60, 0, 0, 100, 50, 40}
// is a box 40 wide. All boxes share one solid, which lets a single part have several sections in
// one plane.
fs::path WritePart(const std::string& name, std::initializer_list<std::array<double, 6>> boxes)
{
    fs::create_directories(TestHome());
    CStlFile file;
    CStlSolid* solid = file.solids.AddNewSolid();
    for (const auto& b : boxes)
        mesh_test::AddBox(solid->triangles, b[0], b[1], b[2], b[3], b[4], b[5]);
    solid->Reset();
    const fs::path path = TestHome() / name;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros need a function that returns void.
    EXPECT_TRUE(file.WriteBinary(path));
    return path;
}

// The click lands 6 pixels from the left edge, on the indicator of a radio button or check box;
// the middle of a wide one can miss its active area. A failed ASSERT leaves only this helper, so
// the tests check the resulting page or data themselves.
void Click(QAbstractButton* button)
{
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, QPoint(6, button->height() / 2));
}

// Only presses the button. The wizard may refuse and stay, which some tests expect, so each caller
// checks the page where it matters.
void Next(CWizardMold& wizard)
{
    Click(wizard.button(QWizard::NextButton));
}

void Back(CWizardMold& wizard)
{
    Click(wizard.button(QWizard::BackButton));
}

// Looks through all messages recorded so far, not just the last, so a message from an earlier step
// counts too.
bool Said(int id)
{
    const auto& m = TestReporter().messages;
    return std::any_of(m.begin(), m.end(), [id](const ReportedMessage& r) { return r.id == id; });
}

bool Logged(const std::string& line)
{
    const auto lines = ErrorLogLines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// The wizard is a member, so every test gets a new one, constructed before SetUp runs. The log is
// therefore cleared after construction, and the trace lines found later come from loading, showing
// and using the pages.
class MoldWizardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(TestHome());
        ClearErrorLog();
    }
    // The part is loaded before the wizard is shown, and the sizes settle before any click, since
    // clicks are aimed at widget positions.
    void Open(const fs::path& part)
    {
        ASSERT_TRUE(wizard.LoadStl(part));
        ASSERT_TRUE(ShowSettled(wizard));
        ASSERT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
    }
    CWizardMold wizard;
};

// Prints the volume and the lowest z. Errors are dropped, so a failing script gives empty output;
// the caller first makes sure that the stl module can be imported.
std::string PythonStl(const fs::path& path)
{
    return CommandOutput("/usr/bin/python3 -W ignore -c \"import sys; from stl import mesh; "
                         "m = mesh.Mesh.from_file(sys.argv[1]); print(m.get_mass_properties()[0], m.min_[2])\" '" +
                         path.string() + "' 2>/dev/null");
}

}  // namespace

TEST_F(MoldWizardTest, NegativeBoxMoldToTheSavedFiles)
{
    Open(WritePart("box.stl", {{0, 0, 0, 100, 50, 40}}));
    CWizardMoldPage1& page1 = *wizard.Page1();
    EXPECT_TRUE(page1.ControlAs<QRadioButton>(2361)->isChecked());
    // The plane starts in the middle of the part: 40 / 2 = 20 along Z, and 50 / 2 = 25 once the Y
    // plane is chosen below. Going back to Z works the distance out again.
    EXPECT_DOUBLE_EQ(page1.ControlAs<CEditLength>(2364)->GetValue(), 20.0);
    EXPECT_EQ(page1.ControlAs<QLabel>(1196)->text().toStdString(), "The Mold 'A' is the one with lower Z coordinates");
    Click(page1.ControlAs<QRadioButton>(2362));
    EXPECT_EQ(page1.ControlAs<QLabel>(1196)->text().toStdString(), "The Mold 'A' is the one with upper Y coordinates");
    EXPECT_DOUBLE_EQ(page1.ControlAs<CEditLength>(2364)->GetValue(), 25.0);
    Click(page1.ControlAs<QRadioButton>(2361));
    EXPECT_DOUBLE_EQ(page1.ControlAs<CEditLength>(2364)->GetValue(), 20.0);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);

    CWizardMoldPage2& page2 = *wizard.Page2();
    // Half of the part is 20 high and the block needs 1 more for its floor, which gives 21 on both
    // sides of the plane.
    EXPECT_DOUBLE_EQ(page2.ControlAs<CEditLengthPositive>(2374)->GetValue(), 21.0);
    EXPECT_DOUBLE_EQ(page2.ControlAs<CEditLengthPositive>(2376)->GetValue(), 21.0);
    EXPECT_NE(page2.ControlAs<QLabel>(2375)->text().indexOf(QStringLiteral("Min. height = 21.00")), -1);
    Click(page2.ControlAs<QPushButton>(2327));
    ASSERT_EQ(wizard.Flow().builder.moldA.solids.size(), 1u);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kHolesPage);

    // Six automatic holes on the 130 x 80 box: two more in the middles of the long sides.
    CWizardMoldPage3& page3 = *wizard.Page3();
    Retype(page3.ControlAs<CEditIntPositive>(2405), QStringLiteral("6"));
    Click(page3.ControlAs<QPushButton>(2408));
    ASSERT_EQ(page3.List()->topLevelItemCount(), 6);
    // The middle of the long side is 130 / 2 = 65; the holes keep 8 from the edges, at y = 8 and
    // 80 - 8 = 72.
    EXPECT_EQ(page3.List()->topLevelItem(4)->text(1).toStdString(), "65.00 mm, 8.00 mm");
    EXPECT_EQ(page3.List()->topLevelItem(5)->text(1).toStdString(), "65.00 mm, 72.00 mm");
    // "Remove All Holes" answered No keeps them.
    TestReporter().answer = false;
    Click(page3.ControlAs<QPushButton>(1581));
    EXPECT_EQ(page3.List()->topLevelItemCount(), 6);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kLastPage);

    // Volume of six ideal cylinders of radius 3 and depth 6: 6 * pi * 9 * 6, about 1017.9.
    const double holes = 6 * 3.14159265358979323846 * 9 * 6;
    for (const auto& [id, name] : {std::pair{2410, "MoldA"}, std::pair{2411, "MoldB"}}) {
        SCOPED_TRACE(name);
        const fs::path path = TestHome() / (std::string(name) + ".stl");
        TestReporter().chosenSaveFile = path.string();
        Click(wizard.Page4()->ControlAs<QPushButton>(id));
        EXPECT_EQ(TestReporter().proposedSaveFiles.back(), name);
        ASSERT_TRUE(fs::exists(path));
        // Without python3 and its stl module the volume checks are skipped; the file's existence
        // is still checked.
        if (std::system("/usr/bin/python3 -c 'import stl' >/dev/null 2>&1") == 0) {
            std::istringstream in(PythonStl(path));
            // Empty output leaves these start values in place, and both then fail the checks below
            // instead of passing by chance.
            double volume = 0.0, minZ = -1.0;
            in >> volume >> minZ;
            // Mold B lies above the parting plane in the part, yet each saved half has to start at
            // z = 0.
            EXPECT_NEAR(minZ, 0.0, 1e-4);
            // The block less its half of the part, before drilling: 130 * 80 * 21 - 100 * 50 * 20
            // = 218400 - 100000 = 118400. What is missing from that was taken by the holes.
            const double lost = 118400.0 - volume;
            // Holes made of flat facets inside the circle take a little less than the ideal
            // cylinders and not more. A polygon of 12 sides already covers 0.955 of its circle, so
            // 0.95 allows a modest number of facets.
            EXPECT_GE(lost / holes, 0.95);
            EXPECT_LE(lost / holes, 1.0 + 1e-6);
        }
        // Input comes from /dev/null and the time is limited, so admesh cannot hang the test. If
        // it is not installed, the report line is not found and the check is skipped.
        const std::string admesh = CommandOutput("timeout 20 admesh -e '" + path.string() + "' </dev/null 2>&1");
        const std::size_t at = admesh.find("Total disconnected facets");
        if (at != std::string::npos) {
            const std::size_t digit = admesh.find_first_of("0123456789", admesh.find(':', at));
            // substr throws when given npos, so a report line without a number has to stop here.
            ASSERT_NE(digit, std::string::npos);
            // Zero disconnected facets means that every facet edge has its neighbour, so the saved
            // mesh is closed.
            EXPECT_EQ(std::stoi(admesh.substr(digit)), 0) << admesh;
        }
    }
    for (const char* line :
         {"CWizardMoldPage1::OnSetActive()", "CWizardMoldPage1::OnWizardNext()", "CWizardMoldPage2::OnSetActive()",
          "CWizardMoldPage2::OnWizardNext()", "CWizardMoldPage3::OnSetActive()", "CWizardMoldPage3::OnWizardNext()",
          "CWizardMoldPage4::OnSetActive()"})
        EXPECT_TRUE(Logged(line)) << line;
}

TEST_F(MoldWizardTest, JustSplitJumpsToTheLastPageAndBack)
{
    Open(WritePart("box.stl", {{0, 0, 0, 100, 50, 40}}));
    Click(wizard.Page1()->ControlAs<QRadioButton>(2369));
    Next(wizard);
    EXPECT_EQ(wizard.currentId(), CWizardMold::kLastPage);
    // The split skips the pages for blocks and holes, yet the last page must find its halves in
    // the same drilledA that the full path fills.
    EXPECT_EQ(wizard.Flow().drilledA.solids.size(), 1u);
    Back(wizard);
    EXPECT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
    EXPECT_TRUE(Logged("CWizardMoldPage4::OnWizardBack()"));
    EXPECT_TRUE(wizard.Page1()->ControlAs<QRadioButton>(2369)->isChecked());
}

TEST_F(MoldWizardTest, CancelAnsweredNoKeepsPageAndData)
{
    Open(WritePart("box.stl", {{0, 0, 0, 100, 50, 40}}));
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
    TestReporter().answer = false;
    Click(wizard.button(QWizard::CancelButton));
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_EXIT_QUESTION));
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
    // The one section of the box, found on leaving page 1, must survive the refused Cancel.
    EXPECT_EQ(wizard.Flow().sections.GetSize(), 1);
    TestReporter().answer = true;
    Click(wizard.button(QWizard::CancelButton));
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(MoldWizardTest, BadInputStays)
{
    // Two boxes 40 high with a gap between x = 40 and x = 60: a plane at 90 passes above both,
    // while one at 20 cuts each of them and gives two sections.
    Open(WritePart("two.stl", {{0, 0, 0, 40, 50, 40}, {60, 0, 0, 100, 50, 40}}));
    CWizardMoldPage1& page1 = *wizard.Page1();
    // Beside the part: no section.
    Retype(page1.ControlAs<CEditLength>(2364), QStringLiteral("90"));
    Next(wizard);
    EXPECT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_NO_SECTION));
    // Two sections: No stays, Yes goes on with the box only.
    Retype(page1.ControlAs<CEditLength>(2364), QStringLiteral("20"));
    // One answer is used up per question: the first Next gets No and stays, the second gets Yes
    // and moves on.
    TestReporter().answers = {false, true};
    Next(wizard);
    EXPECT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
    EXPECT_TRUE(Said(mold_texts::IDS_MOLD_SEVERAL_SECTIONS));
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
    CWizardMoldPage2& page2 = *wizard.Page2();
    EXPECT_FALSE(page2.ControlAs<QRadioButton>(2372)->isEnabled());
    // Values below 1 become 1.
    Retype(page2.ControlAs<CEditLengthPositive>(2379), QStringLiteral("0.5"));
    Click(page2.ControlAs<QPushButton>(2327));
    // The edit is read after the build, so this shows the limit being written back to the field as
    // well.
    EXPECT_DOUBLE_EQ(page2.ControlAs<CEditLengthPositive>(2379)->GetValue(), 1.0);
}

namespace {

// Turns 3D off for one test.
class No3D {
public:
    // The old value is saved by the initializer before the body changes the switch. The destructor
    // puts it back even when a failed ASSERT leaves the test early, so the process-wide switch
    // does not leak into the next test.
    No3D() : m_was(C3DPreviewWnd::Disable3DSwitch()) { C3DPreviewWnd::Disable3DSwitch() = true; }
    ~No3D() { C3DPreviewWnd::Disable3DSwitch() = m_was; }

private:
    bool m_was;
};

// The false argument asks for a lookup without adding, so counting does not create the group it
// looks for. A missing group and an empty one both give 0.
std::size_t GroupSize(CWizardMoldPageBase& page, const char* group)
{
    const C3DObjectGroup* g = page.View3D()->Scene().groups.FindOrAdd(group, false);
    return g == nullptr ? 0 : g->meshes.size();
}

}  // namespace

TEST_F(MoldWizardTest, PagesWithoutThreeDStillSetThemselvesUp)
{
    // The fixture has already constructed the wizard, so the switch is set before Open, which
    // loads the part and shows the first page.
    No3D off;
    Open(WritePart("box.stl", {{0, 0, 0, 100, 50, 40}}));
    // Page 1: no 3D window, yet the plane, its distance and the plate are set and the page is not busy.
    CWizardMoldPage1& page1 = *wizard.Page1();
    EXPECT_EQ(page1.View3D()->Window(), nullptr);
    EXPECT_FALSE(page1.View3D()->Busy());
    EXPECT_DOUBLE_EQ(page1.ControlAs<CEditLength>(2364)->GetValue(), 20.0);
    // The part and the plate. This is an ASSERT because the next check reads the second object.
    ASSERT_EQ(GroupSize(page1, mold_texts::kPartGroup), 2u);
    EXPECT_EQ(page1.View3D()->Scene().groups.FindOrAdd(mold_texts::kPartGroup, false)->meshes[1]->name,
              mold_texts::kPlateName);
    // The tree lists the part's group and nothing of the STL tools' own.
    EXPECT_EQ(page1.View3D()->Scene().groups.GetSize(), 1);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
    CWizardMoldPage2& page2 = *wizard.Page2();
    EXPECT_FALSE(page2.View3D()->Busy());
    EXPECT_FALSE(page2.ControlAs<CEditLengthPositive>(2373)->isEnabled());
    Click(page2.ControlAs<QPushButton>(2327));
    EXPECT_EQ(GroupSize(page2, mold_texts::kPreviewGroup), 2u);
    // The holes page is passed without placing a hole; both molds must still reach the last page.
    Next(wizard);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kLastPage);
    EXPECT_FALSE(wizard.Page4()->View3D()->Busy());
    EXPECT_EQ(GroupSize(*wizard.Page4(), mold_texts::kPreviewGroup), 2u);
}

TEST_F(MoldWizardTest, TopViewDrawsTheHolesAndAddsOneWhereClicked)
{
    No3D off;
    Open(WritePart("box.stl", {{0, 0, 0, 100, 50, 40}}));
    Next(wizard);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kHolesPage);
    CWizardMoldPage3& page3 = *wizard.Page3();
    // A reference to the live list, so each later GetSize sees the drawing as it is after that
    // step.
    CQVKCurves& drawn = *page3.Drawing().GetCurves();
    // The outline and the one section.
    EXPECT_EQ(drawn.GetSize(), 2);
    Retype(page3.ControlAs<CEditIntPositive>(2405), QStringLiteral("4"));
    Click(page3.ControlAs<QPushButton>(2408));
    ASSERT_EQ(page3.List()->topLevelItemCount(), 4);
    // A circle and two lines each; the selected (first) hole in colour 1.
    ASSERT_EQ(drawn.GetSize(), 2 + 4 * 3);
    // The outline and the section take places 0 and 1, so the first hole has 2 to 4 and the second
    // 5 to 7. In an unselected hole the circle has colour 0 and its two lines colour 5.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(drawn.GetAt(2 + i)->color, 1);
        EXPECT_EQ(drawn.GetAt(5 + i)->color, i == 0 ? 0 : 5);
    }

    // The diameter is typed before marking is turned on, and the marker is then expected to show
    // it.
    Retype(page3.ControlAs<CEditLengthPositive>(2402), QStringLiteral("5"));
    Click(page3.ControlAs<QCheckBox>(1141));
    CMoldHoleView& view = *page3.View();
    ASSERT_TRUE(view.marking);
    EXPECT_DOUBLE_EQ(view.markerDiameter, 5.0);
    const QPoint at(view.viewport()->width() / 2, view.viewport()->height() / 2);
    // The expected point is worked out before the click, while the view is still the one the click
    // will meet.
    const CPoint2D world = view.ClientToWorld(at);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    const auto& holes = wizard.Flow().holes.holes;
    ASSERT_EQ(holes.size(), 5u);
    // The point goes through the position edits, shown with two decimals.
    constexpr double kShownDecimals = 0.005 + 1e-9;
    // Rounding to two decimals moves a value by at most 0.005, for example 12.3456 to 12.35; the
    // 1e-9 covers floating-point error.
    EXPECT_NEAR(holes.back().x, world.x, kShownDecimals);
    EXPECT_NEAR(holes.back().y, world.y, kShownDecimals);
    EXPECT_DOUBLE_EQ(holes.back().diameter, 5.0);
    // The new hole comes last, at index 4, and becomes the current one.
    EXPECT_EQ(page3.List()->currentItem(), page3.List()->topLevelItem(4));
    EXPECT_EQ(drawn.GetSize(), 2 + 5 * 3);
    // Off again: a click measures and adds nothing.
    Click(page3.ControlAs<QCheckBox>(1141));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(holes.size(), 5u);
}

namespace {

// It returns a reference, so a missing group is reported and replaced by an empty static one;
// Blocks then answers -1, which matches neither expected state.
C3DObjectGroup& Group(CWizardMoldPageBase& page, const char* name)
{
    C3DObjectGroup* group = page.View3D()->Scene().groups.FindOrAdd(name, false);
    EXPECT_NE(group, nullptr) << name;
    static C3DObjectGroup none;
    return group != nullptr ? *group : none;
}

// What the 3D window's first frame does: every object's blocks built.
void BuildAsTheWindowWould(CWizardMoldPageBase& page, const char* name)
{
    // With 3D off no frame is drawn, so nothing else would build the blocks for the first time.
    Group(page, name).InitMaterials();
    Group(page, name).BuildBlocks(page.View3D()->Scene().alpha);
}

// 1: every object has its blocks, 0: none has, -1: some have (or no objects).
int Blocks(CWizardMoldPageBase& page, const char* name)
{
    const auto& meshes = Group(page, name).meshes;
    const auto built = [](const auto& mesh) { return mesh->HasBlocks(); };
    // all_of and none_of are both true for an empty list, so without the empty test a group that
    // lost its objects would pass as fully built.
    if (!meshes.empty() && std::all_of(meshes.begin(), meshes.end(), built))
        return 1;
    if (!meshes.empty() && std::none_of(meshes.begin(), meshes.end(), built))
        return 0;
    return -1;
}

}  // namespace

TEST_F(MoldWizardTest, LeftPagesGiveBackTheirBlocksAndBuildThemWhenShownAgain)
{
    No3D off;
    Open(WritePart("box.stl", {{0, 0, 0, 100, 50, 40}}));
    CWizardMoldPage1& page1 = *wizard.Page1();
    CWizardMoldPage2& page2 = *wizard.Page2();
    CWizardMoldPage4& page4 = *wizard.Page4();
    // The blocks are built first; otherwise the check that leaving the page releases them would
    // pass without anything being released.
    BuildAsTheWindowWould(page1, mold_texts::kPartGroup);
    ASSERT_EQ(Blocks(page1, mold_texts::kPartGroup), 1);

    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
    // The part and its plate stay in the scene, without their blocks.
    EXPECT_EQ(GroupSize(page1, mold_texts::kPartGroup), 2u);
    EXPECT_EQ(Blocks(page1, mold_texts::kPartGroup), 0);
    // The page remembers the name of the group it released, which tells it what to build when it
    // is shown again.
    EXPECT_EQ(page1.View3D()->ReleasedGroups(), std::vector<std::string>{mold_texts::kPartGroup});
    Click(page2.ControlAs<QPushButton>(2327));
    BuildAsTheWindowWould(page2, mold_texts::kPreviewGroup);
    // Kept only to compare addresses later: the same object must come back, not a mold built anew.
    const C3DMeshObject* moldA = Group(page2, mold_texts::kPreviewGroup).meshes[0].get();

    Back(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kPlanePage);
    // The test does not call its build helper here, so the page built these blocks itself on being
    // shown, and its list of released groups is empty again.
    EXPECT_EQ(Blocks(page1, mold_texts::kPartGroup), 1);
    EXPECT_TRUE(page1.View3D()->ReleasedGroups().empty());
    EXPECT_EQ(Blocks(page2, mold_texts::kPreviewGroup), 0);

    // Unchanged values keep the molds: the same objects come back with their blocks.
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kBlocksPage);
    EXPECT_EQ(Group(page2, mold_texts::kPreviewGroup).meshes[0].get(), moldA);
    EXPECT_EQ(Blocks(page2, mold_texts::kPreviewGroup), 1);
    EXPECT_EQ(Blocks(page1, mold_texts::kPartGroup), 0);

    // The last page keeps its blocks when it is left.
    Next(wizard);
    Next(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kLastPage);
    EXPECT_EQ(Blocks(page2, mold_texts::kPreviewGroup), 0);
    BuildAsTheWindowWould(page4, mold_texts::kPreviewGroup);
    Back(wizard);
    ASSERT_EQ(wizard.currentId(), CWizardMold::kHolesPage);
    EXPECT_EQ(Blocks(page4, mold_texts::kPreviewGroup), 1);
    // Nothing was released, so there is nothing to build when the page is shown again.
    EXPECT_TRUE(page4.View3D()->ReleasedGroups().empty());
}

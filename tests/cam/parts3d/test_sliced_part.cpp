// The sliced STL part: slicing and editing the planes, the sections of the
// slices, importing a solid and the ".pstls" part file.

#include "cam/parts3d/CPartStlSlice.h"
#include "cam/parts3d/CStlPart.h"
#include "cam/parts3d/SlicedPartPreview.h"
#include "core/geometry/3d/CTransform3D.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "mesh/CStlFile.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// Levels and thicknesses follow from simple sums and can be held tighter than areas, which are
// added up over a whole outline.
constexpr double kLevelTolerance = 1e-9;
constexpr double kAreaTolerance = 1e-6;

// A closed prism over a simple polygon (counter-clockwise, seen from above)
// from z = 0 to z = h; its caps are the given triangles of the polygon's
// vertices.
void MakePrism(CStlSolid& solid, const std::vector<std::pair<double, double>>& polygon,
               const std::vector<std::array<int, 3>>& caps, double h)
{
    solid.triangles = C3DTriangleArray();
    const int n = static_cast<int>(polygon.size());
    // The index wraps round, so the last wall can ask for vertex n and get vertex 0.
    const auto at = [&](int i, double z) { return C3DPoint(polygon[i % n].first, polygon[i % n].second, z); };
    for (const auto& t : caps) {
        // The bottom cap swaps two vertices so that it faces down, while the top cap keeps the
        // counter-clockwise order and faces up. Facing all triangles outward is what makes this a
        // proper closed solid.
        solid.triangles.AddTriangle(at(t[0], 0), at(t[2], 0), at(t[1], 0));
        solid.triangles.AddTriangle(at(t[0], h), at(t[1], h), at(t[2], h));
    }
    for (int i = 0; i < n; ++i) {
        // Each wall is a rectangle split along its diagonal; going along the edge first and then
        // up makes both halves face outward for a counter-clockwise polygon.
        solid.triangles.AddTriangle(at(i, 0), at(i + 1, 0), at(i + 1, h));
        solid.triangles.AddTriangle(at(i, 0), at(i + 1, h), at(i, h));
    }
    solid.Reset();
}

void MakeBox(CPartStlSlice& part, double sx, double sy, double sz)
{
    part.solid.MakeBox(sx, sy, sz);
    part.solid.Reset();
    // The solid is placed last, when its shape is final, because the slice levels are measured
    // from z = 0 at its foot.
    part.PlaceSolid();
}

// Pairs of thickness and level, with the top slice first. The level is the lower face of the
// slice: the top 10 mm of a 25 mm solid have level 15.
std::vector<std::pair<double, double>> Slices(const CPartStlSlice& part)
{
    std::vector<std::pair<double, double>> out;
    for (int i = 0; i < part.slices.GetSize(); ++i)
        out.emplace_back(part.slices[i].ThicknessMM, part.slices[i].height);
    return out;
}

void ExpectSlices(const CPartStlSlice& part, const std::vector<std::pair<double, double>>& expected)
{
    const auto got = Slices(part);
    // The loop indexes both lists, so a wrong count ends this helper. It does not end the calling
    // test, which goes on with its next check.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, kLevelTolerance) << "thickness of slice " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, kLevelTolerance) << "level of slice " << i;
    }
}

// Islands do not count towards the area: a 40 x 40 region with a 10 x 10 hole gives 1500.
double RegionsArea(const CQVKCurves& regions)
{
    double area = 0.0;
    for (int k = 0; k < regions.GetSize(); ++k)
        area += GetArea(*regions.GetAt(k));
    return area;
}

}  // namespace

// Slicing and the plane operations, each on a box of the given height sliced
// at the given thickness; the result as (thickness, level) top slice first.
TEST(SlicedPart, SlicingAndPlaneEdits)
{
    enum class Edit { None, Reslice005, DeletePlane0, SplitPlane0Before, SplitPlane0After, DzAfter0, DeleteOutside };
    struct Case {
        const char* name;
        double height;
        double thickness;
        Edit edit;
        std::vector<std::pair<double, double>> expected;
    };
    // Plane i lies between slice i and slice i + 1, so three slices of 10 mm have plane 0 at 20
    // and plane 1 at 10. Slicing goes from the top down, and a rest too short for a slice of its
    // own joins the last one: 25 mm gives 10 and 15, not 10, 10 and 5.
    const std::vector<Case> cases = {
        {"25 mm at 10: the top 10 mm first, the rest stretched to 0", 25, 10, Edit::None, {{10, 15}, {15, 0}}},
        {"30 mm at 10: three slices of 10 mm", 30, 10, Edit::None, {{10, 20}, {10, 10}, {10, 0}}},
        {"a thickness of 0.05 leaves the list", 30, 10, Edit::Reslice005, {{10, 20}, {10, 10}, {10, 0}}},
        {"deleting plane 0 joins the top two", 30, 10, Edit::DeletePlane0, {{20, 10}, {10, 0}}},
        {"a plane before plane 0 halves the top slice",
         30,
         10,
         Edit::SplitPlane0Before,
         {{5, 25}, {5, 20}, {10, 10}, {10, 0}}},
        {"a plane after plane 0 halves the second slice",
         30,
         10,
         Edit::SplitPlane0After,
         {{10, 20}, {5, 15}, {5, 10}, {10, 0}}},
        {"a new dz below plane 0 moves the planes above", 30, 10, Edit::DzAfter0, {{10, 20}, {4, 16}, {16, 0}}},
        {"plane indexes outside the list change nothing", 30, 10, Edit::DeleteOutside, {{10, 20}, {10, 10}, {10, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartStlSlice part;
        MakeBox(part, 40, 40, c.height);
        part.SlicesThicknessMM = c.thickness;
        part.CreateSlices();
        // CreateSlices settles the thicknesses, and the levels are derived from them here. The
        // edits below start from valid levels and must leave valid ones, as the test does not call
        // this again.
        part.UpdateSliceLevels();
        part.ComputeAllSections();
        switch (c.edit) {
        case Edit::None: break;
        case Edit::Reslice005:
            // Far too thin to slice with, so CreateSlices has to leave the existing three slices
            // and their levels alone.
            part.SlicesThicknessMM = 0.05;
            part.CreateSlices();
            break;
        // Slices 0 and 1 become one of 10 + 10 = 20 mm, which takes the level of the lower one,
        // 10.
        case Edit::DeletePlane0: part.DeleteSlice(0); break;
        case Edit::SplitPlane0Before: part.AddSliceBefore(0); break;
        case Edit::SplitPlane0After: part.AddSliceAfter(0); break;
        // The slice under plane 0 becomes 4 mm thick. Plane 0 stays at 20, plane 1 goes from 10 to
        // 16, and the bottom slice takes up the difference and reaches from 16 down to 0.
        case Edit::DzAfter0: part.SetDzAfter(0, 4); break;
        case Edit::DeleteOutside:
            // Three slices have planes 0 and 1, so 2 is the first index past the end and -1 the
            // last one before the start.
            part.DeleteSlice(2);
            part.DeleteSlice(-1);
            part.AddSliceBefore(2);
            part.SetDzBefore(5, 1);
            break;
        }
        ExpectSlices(part, c.expected);
        // The top reference slice lies 1 mm below the top of the solid, at 29 for a height of 30,
        // and no plane edit may move it.
        EXPECT_NEAR(part.topReferenceSlice.height, c.height - 1, kLevelTolerance);
    }
}

TEST(SlicedPart, SlicingRemembersTheThicknessButNotATooSmallOne)
{
    // The folder of the settings file is made first so that there is a place to write to; nothing
    // happens if it exists already.
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    CPartStlSlice part;
    MakeBox(part, 10, 10, 30);
    part.SlicesThicknessMM = 7.5;
    part.CreateSlices();
    // The fallback of 0 differs from 7.5, so a key that was not written cannot pass.
    EXPECT_NEAR(IniFilePath().IniReadDouble("CPartStlSlice", "SlicesThicknessMM", 0), 7.5, 1e-9);
    part.SlicesThicknessMM = 0.05;
    part.CreateSlices();
    // The refused 0.05 must not reach the settings file, or the next new part would start with a
    // thickness that cannot be sliced.
    EXPECT_NEAR(IniFilePath().IniReadDouble("CPartStlSlice", "SlicesThicknessMM", 0), 7.5, 1e-9);
    // A new part starts from the remembered thickness.
    EXPECT_NEAR(CPartStlSlice().SlicesThicknessMM, 7.5, 1e-9);
}

TEST(SlicedPart, InterpolationKeyKeepsItsTrailingBlank)
{
    std::filesystem::create_directories(IniFilePath().GetPath().parent_path());
    // The blank at the end is part of the key's name. Writing twice shows that the second call
    // finds the first entry again, instead of trimming the name and adding another line.
    ASSERT_TRUE(IniFilePath().IniWriteInt("CPartStlSlice", "TipoInterpUntapered ", 3));
    ASSERT_TRUE(IniFilePath().IniWriteInt("CPartStlSlice", "TipoInterpUntapered ", 1));
    const std::string text = ReadBytes(IniFilePath().GetPath());
    // The line ends on both sides make the match cover the whole line, including the blank before
    // the equals sign.
    EXPECT_NE(text.find("\r\nTipoInterpUntapered =1\r\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("TipoInterpUntapered =3"), std::string::npos);
    // The constructor has to read the key under the same name, blank included, to see the 1.
    EXPECT_EQ(CPartStlSlice().TipoInterpUntapered, 1);
}

TEST(SlicedPart, SplitSliceGetsItsOwnSection)
{
    CPartStlSlice part;
    MakeBox(part, 40, 40, 30);
    part.SlicesThicknessMM = 10;
    part.CreateSlices();
    part.UpdateSliceLevels();
    // Plane 1 is the foot of slice 1, which reaches from 20 down to 10. It is split at 15 and the
    // new upper half takes index 1. ComputeAllSections is left out, so that a section can come
    // from the split alone.
    part.AddSliceBefore(1);
    ASSERT_EQ(part.slices.GetSize(), 4);
    // The new slice (level 15) has its section; the others were never computed.
    EXPECT_NEAR(RegionsArea(part.slices[1].Outlines().sectionRegions), 1600, 0.01);
    // FindOutlines gives null for a slice whose section has not been computed, which lets a caller
    // ask without starting the work.
    EXPECT_EQ(part.slices[0].FindOutlines(), nullptr);
}

TEST(SlicedPart, InnerSectionsOfAnUntaperedOutline)
{
    // Kinds 1, 2 and 3 give that many inner sections if the slice is thick enough, and none
    // otherwise: kind 1 gives one at 25 mm but none at 19.9. Kinds 0 and 4 give none even at 25
    // mm.
    struct Case {
        double thickness;
        int kind;
        int expected;
    };
    for (const Case& c :
         std::vector<Case>{{25, 2, 2}, {9, 2, 0}, {25, 1, 1}, {19.9, 1, 0}, {10, 3, 3}, {25, 0, 0}, {25, 4, 0}}) {
        EXPECT_EQ(CSliceStl::InnerSectionCount(c.thickness, c.kind), c.expected)
            << c.thickness << " mm, kind " << c.kind;
    }
}

// The regions of a section at mid height against the area of the prism's
// cross-section.
TEST(SlicedPart, SectionRegionsHaveTheAreaOfTheCrossSection)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> polygon;
        std::vector<std::array<int, 3>> caps;
        double area;
        int islands;
    };
    // The caps list n - 2 triangles for n vertices. Those of the L fan out from vertex 0, from
    // which every other vertex can be reached without leaving the shape, so they do not cover the
    // notch. The triangle's area is 30 x 25 / 2 = 375.
    const std::vector<Case> cases = {
        {"40 x 40 box", {{-20, -20}, {20, -20}, {20, 20}, {-20, 20}}, {{0, 1, 2}, {0, 2, 3}}, 1600, 0},
        {"triangular prism", {{0, 0}, {30, 0}, {10, 25}}, {{0, 1, 2}}, 375, 0},
        {"L prism",
         {{0, 0}, {40, 0}, {40, 10}, {10, 10}, {10, 30}, {0, 30}},
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}},
         40 * 10 + 10 * 20,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CPartStlSlice part;
        MakePrism(part.solid, c.polygon, c.caps, 30);
        part.PlaceSolid();
        CSliceStl& s = *part.slices.AddNew();
        // The slice is added by hand at half the height of 30, away from the caps, so the cut
        // passes through the walls alone.
        s.height = 15;
        ASSERT_TRUE(s.Compute(part.solid, 0.0, nullptr, SectionOutput::Regions));
        const CQVKCurves& regions = s.Outlines().sectionRegions;
        // The first region is read below, so the count has to be right before going on.
        ASSERT_EQ(regions.GetSize(), 1);
        EXPECT_NEAR(RegionsArea(regions), c.area, kAreaTolerance);
        EXPECT_EQ(GetFillColor(*regions.GetAt(0)), CSliceStl::kSectionFillColour);
        EXPECT_EQ(GetFillTransparency(*regions.GetAt(0)), CSliceStl::kSectionTransparency);
        // One closed cut line must give one region, in the list of outlines and in the slice's own
        // list alike.
        EXPECT_EQ(s.Outlines().section.GetSize(), 1);
        EXPECT_EQ(s.regions.size(), 1u);
    }
}

TEST(SlicedPart, SectionKeepsHolesAsIslandsAndDropsTinyPieces)
{
    // A 40 x 40 block with a 10 x 10 shaft, beside a 0.5 x 0.5 pin.
    CPartStlSlice part;
    // The three bodies are made apart and their triangles then copied into one solid, so that a
    // single cut meets the block, the shaft and the pin.
    CStlSolid outer, inner, pin;
    outer.MakeBox(40, 40, 30);
    inner.MakeBox(10, 10, 30);
    pin.MakeBox(0.5, 0.5, 30);
    CTransform3D move;
    move.Translate(15, 15, 0, 0);
    inner.Transform(move);
    CTransform3D away;
    // The shift of 60 sets the pin clear of the 40 mm block, so its section is a separate contour
    // and cannot merge with the other one.
    away.Translate(60, 0, 0, 0);
    pin.Transform(away);
    part.solid.triangles = C3DTriangleArray();
    for (const C3DTriangle& t : outer.triangles.Triangles())
        part.solid.triangles.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
    // The shaft faces inward: its triangles turned over.
    for (const C3DTriangle& t : inner.triangles.Triangles())
        part.solid.triangles.AddTriangle(t.vertices[0], t.vertices[2], t.vertices[1]);
    for (const C3DTriangle& t : pin.triangles.Triangles())
        part.solid.triangles.AddTriangle(t.vertices[0], t.vertices[1], t.vertices[2]);
    part.solid.Reset();
    // This slice belongs to no part; Compute needs just the solid and the level.
    CSliceStl s;
    s.height = 12;
    ASSERT_TRUE(s.Compute(part.solid, 0.0, nullptr, SectionOutput::Regions));
    const CQVKCurves& regions = s.Outlines().sectionRegions;
    // The pin's section of 0.25 is too small to be kept, and the shaft becomes an island of the
    // block instead of a second region.
    ASSERT_EQ(regions.GetSize(), 1);
    EXPECT_EQ(GetIslandCount(*regions.GetAt(0)), 1);
    // With a tolerance of 1e-6 even the pin's 0.25 would show up here.
    EXPECT_NEAR(RegionsArea(regions), 1600 - 100, kAreaTolerance);
    // Above the solid nothing is cut.
    s.height = 40;
    EXPECT_FALSE(s.Compute(part.solid, 0.0, nullptr, SectionOutput::Regions));
    // The slice still held the region from the cut at 12, so a cut that meets nothing has to clear
    // the old result as well as return false.
    EXPECT_EQ(s.Outlines().sectionRegions.GetSize(), 0);
}

TEST(SlicedPart, ImportRefusesAndKeepsThePart)
{
    const std::filesystem::path folder = TestHome();
    CPartStlSlice part;
    MakeBox(part, 40, 40, 30);
    // The triangle count stands for the whole solid: 12 for a box, against the one or two
    // triangles of the files that are refused below.
    const auto before = part.solid.triangles.GetSize();

    // Two solids in one file.
    WriteBytes(folder / "two.stl", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 1 0\n"
                                   "endloop\nendfacet\nendsolid a\nsolid b\nfacet normal 0 0 1\nouter loop\n"
                                   "vertex 0 0 1\nvertex 1 0 1\nvertex 0 1 1\nendloop\nendfacet\nendsolid b\n");
    EXPECT_FALSE(part.ImportStl(folder / "two.stl", false));
    // The last message is read on the next line, which needs the list not to be empty.
    ASSERT_FALSE(TestReporter().messages.empty());
    EXPECT_NE(TestReporter().messages.back().text.find("includes 2 surfaces"), std::string::npos);
    EXPECT_EQ(part.solid.triangles.GetSize(), before);

    // A defective mesh (one open triangle) declined after verification.
    WriteBytes(folder / "open.stl", "solid a\nfacet normal 0 0 1\nouter loop\nvertex 0 0 0\nvertex 1 0 0\n"
                                    "vertex 0 1 0\nendloop\nendfacet\nendsolid a\n");
    TestReporter().messages.clear();
    // The reporter answers the coming question with no, which is what turns the import down.
    TestReporter().answer = false;
    EXPECT_FALSE(part.ImportStl(folder / "open.stl", true));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    // The defects are put to the user as a question, so an import can also go ahead if the answer
    // is yes.
    EXPECT_TRUE(TestReporter().messages[0].question);
    EXPECT_EQ(part.solid.triangles.GetSize(), before);

    // A missing file.
    EXPECT_FALSE(part.ImportStl(folder / "missing.stl", false));
    EXPECT_EQ(part.solid.triangles.GetSize(), before);

    // Accepted: the new solid stands centred on z = 0.
    CStlSolid box;
    box.MakeBox(10, 20, 30);
    CStlFile file;
    file.solids.AddSolidCopy(box);
    ASSERT_TRUE(file.WriteBinary(folder / "box.stl"));
    // The reporter still answers no, so a question about this mesh would refuse it. A closed box
    // must pass verification without one.
    ASSERT_TRUE(part.ImportStl(folder / "box.stl", true));
    const C3DBox e = part.solid.GetExtents();
    // The box measures 10 x 20 x 30 and is centred in x and y, which gives -5 to 5 and -10 to 10,
    // with its foot on z = 0.
    EXPECT_NEAR(e.minX, -5, 1e-6);
    EXPECT_NEAR(e.maxY, 10, 1e-6);
    EXPECT_NEAR(e.minZ, 0, 1e-6);
    EXPECT_NEAR(e.maxZ, 30, 1e-6);
}

TEST(SlicedPart, OrientationTurnsTheSlicingAxis)
{
    struct Case {
        const char* name;
        // The call to run, kept as a pointer to a member function so that one loop body serves the
        // three orientations.
        void (CPartStlSlice::*turn)();
        double height;
    };
    for (const Case& c : std::vector<Case>{{"X axis", &CPartStlSlice::SetActualXAxis, 10},
                                           {"Y axis", &CPartStlSlice::SetActualYAxis, 20},
                                           {"inverted Z", &CPartStlSlice::InvertZAxis, 30}}) {
        SCOPED_TRACE(c.name);
        CPartStlSlice part;
        // Three different sizes, so that the height after the turn tells which axis now points up.
        MakeBox(part, 10, 20, 30);
        (part.*c.turn)();
        const C3DBox e = part.solid.GetExtents();
        EXPECT_NEAR(e.maxZ - e.minZ, c.height, 1e-6);
        // A turn about the origin would leave the solid lying below or beside it. The part has to
        // be placed again after the turn, with its foot on 0 and its centre on the Z axis.
        EXPECT_NEAR(e.minZ, 0, 1e-6);
        EXPECT_NEAR(e.minX + e.maxX, 0, 1e-6);
        EXPECT_NEAR(e.minY + e.maxY, 0, 1e-6);
    }
}

namespace {

std::filesystem::path SlicedFixture(const std::string& name)
{
    return TestDataFolder() / "parts3d" / "sliced" / name;
}

// A 40 x 40 x 30 box in three slices with settings away from every default.
void MakeEditedPart(CPartStlSlice& part)
{
    MakeBox(part, 40, 40, 30);
    part.SlicesThicknessMM = 10;
    part.CreateSlices();
    part.UpdateSliceLevels();
    // Plane 1 is the foot of the second slice, so the bottom slice is halved and the four slices
    // measure 10, 10, 5 and 5.
    part.AddSliceAfter(1);
    // The slice settings differ from slice to slice, so that values restored to the wrong index
    // change the description.
    part.slices[0].OffsetMoreTaperedLocalMM = 2.25;
    part.slices[2].ForceToUntapered = 1;
    part.Rgb = 255;
    part.TipoInterpUntapered = 3;
    part.ApplyMarkersUntapered = 1;
    part.MarkersUntaperedMM = 4.5;
    // Switch, position and width go to hole 2 but the height to hole 3, so a mix-up between holes
    // shows as well.
    part.ApplyRefHoleUntapered[2] = 1;
    part.PosRefHoleUntaperedMM[2].x = -7.5;
    part.PosRefHoleUntaperedMM[2].y = 3.25;
    part.WidthRefHoleUntaperedMM[2] = 6;
    part.HeightRefHoleUntaperedMM[3] = 8;
    part.OffsetMoreUntaperedMM = 0.5;
    part.OffsetMoreTaperedMM = 1.5;
    part.TipoSychropoints = 2;
    part.LimitMaxTaperingAngle = 1;
    part.MaxTaperingAngle = 0.5;
}

// Everything the part file keeps, as text, for comparing two parts.
std::string Describe(CPartStlSlice& part)
{
    // Numbers are written with six decimals, so differences smaller than that do not show in a
    // comparison.
    std::string out = std::to_string(part.SlicesThicknessMM) + " " + std::to_string(part.Rgb) + " " +
                      std::to_string(part.TipoInterpUntapered) + " " + std::to_string(part.ApplyMarkersUntapered) +
                      " " + std::to_string(part.MarkersUntaperedMM) + " " + std::to_string(part.OffsetMoreUntaperedMM) +
                      " " + std::to_string(part.OffsetMoreTaperedMM) + " " + std::to_string(part.TipoSychropoints) +
                      " " + std::to_string(part.LimitMaxTaperingAngle) + " " + std::to_string(part.MaxTaperingAngle);
    for (int i = 0; i < CPartStlSlice::kReferenceHoles; ++i)
        out += " hole " + std::to_string(part.ApplyRefHoleUntapered[i]) + " " +
               std::to_string(part.PosRefHoleUntaperedMM[i].x) + " " + std::to_string(part.PosRefHoleUntaperedMM[i].y) +
               " " + std::to_string(part.WidthRefHoleUntaperedMM[i]) + " " +
               std::to_string(part.HeightRefHoleUntaperedMM[i]);
    // The level is left out, because it is derived from the thicknesses and not set by opening a
    // file.
    for (int i = 0; i < part.slices.GetSize(); ++i)
        out += " slice " + std::to_string(part.slices[i].ThicknessMM) + " " +
               std::to_string(part.slices[i].OffsetMoreTaperedLocalMM) + " " +
               std::to_string(part.slices[i].ForceToUntapered);
    // The solid enters as a hash of its binary form, which keeps the text short while a change in
    // any triangle still shows.
    std::string solid;
    part.solid.WriteBinary(solid);
    return out + " solid " + std::to_string(std::hash<std::string>()(solid));
}

std::string EntryText(const std::filesystem::path& archive, const std::string& name)
{
    // An archive that cannot be opened and an entry that cannot be read both give an empty text,
    // so callers have to check for that before they use it.
    const auto zip = CZipArchiveReader::OpenFile(archive, 1u << 30);
    if (!zip)
        return {};
    const auto bytes = zip->Extract(name, 1u << 30);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// An archive with the two entries given.
void WriteArchive(const std::filesystem::path& path, const std::string& ini, const std::string& solid)
{
    // Builds a part file from raw texts, so that a test can store contents that Save would not
    // write. A failed step ends this helper alone and not the test.
    CZipArchiveWriter zip;
    ASSERT_TRUE(zip.Add(CPartStlSlice::kIniName, ini));
    ASSERT_TRUE(zip.Add(CPartStlSlice::kSolidName, solid));
    ASSERT_TRUE(zip.Save(path));
}

// Changes the first match. If the text is not found the test fails, because the case would
// otherwise run on an undamaged file.
std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

TEST(SlicedPartFile, RoundTripKeepsSlicesSettingsAndSolid)
{
    const std::filesystem::path path = TestHome() / "part.pstls";
    CPartStlSlice part;
    MakeEditedPart(part);
    ASSERT_TRUE(part.Save(path));
    // The files that Save prepares in the work folder must be gone once the archive is written.
    EXPECT_TRUE(std::filesystem::is_empty(part.GetWorkFolder()));

    CPartStlSlice reopened;
    TestReporter().messages.clear();
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(Describe(reopened), Describe(part));
    EXPECT_TRUE(std::filesystem::is_empty(reopened.GetWorkFolder()));
    // Levels are the caller's to compute.
    reopened.UpdateSliceLevels();
    // The levels come out the same because they follow from the restored thicknesses and the solid
    // alone.
    ExpectSlices(reopened, Slices(part));

    // Only the two files, under their bare names.
    const std::string listing = CommandOutput("unzip -Z1 '" + path.string() + "'");
    // The listing is empty where the unzip tool cannot be run; the count of entries below still
    // checks the archive through the program's own reader.
    if (!listing.empty()) {
        EXPECT_EQ(listing, "Main.ini\nSolid.sstl\n");
    }
    const auto zip = CZipArchiveReader::OpenFile(path, 1u << 30);
    ASSERT_TRUE(zip);
    ASSERT_EQ(zip->Entries().size(), 2u);

    const std::string ini = EntryText(path, "Main.ini");
    EXPECT_NE(ini.find("\r\nTipoInterpUntapered =3\r\n"), std::string::npos);
    // Slices are numbered from 0, so the fourth one is stored in section 3.
    EXPECT_NE(ini.find("[SliceStl#3]"), std::string::npos);
    EXPECT_NE(ini.find("Version=v1.00"), std::string::npos);
}

TEST(SlicedPartFile, MissingKeysReadTheFileDefaults)
{
    const std::filesystem::path path = TestHome() / "bare.pstls";
    std::string solid;
    CStlSolid box;
    box.MakeBox(10, 10, 10);
    box.WriteBinary(solid);
    // The file names one slice and one of its settings, so every other value has to come from a
    // default.
    WriteArchive(path, "[General]\r\nVersion=v1.00\r\n[SlicesStl]\r\nNum=1\r\n[SliceStl#0]\r\nForceToUntapered=1\r\n",
                 solid);
    CPartStlSlice part;
    // The values set here differ from the defaults of the file format, so that a setting left
    // untouched can be told from one that was reset.
    part.SlicesThicknessMM = 6;
    part.MarkersUntaperedMM = 3;
    part.TipoInterpUntapered = 1;
    ASSERT_TRUE(part.Open(path));
    EXPECT_DOUBLE_EQ(part.MarkersUntaperedMM, 5);
    EXPECT_EQ(part.TipoInterpUntapered, 2);
    // The thickness is the exception: without its key the part keeps the 6 it had, while the
    // marker size goes from 3 to 5 and the interpolation from 1 to 2.
    EXPECT_DOUBLE_EQ(part.SlicesThicknessMM, 6);
    EXPECT_EQ(part.Rgb, CPartStlSlice::kDefaultRgb);
    ASSERT_EQ(part.slices.GetSize(), 1);
    EXPECT_DOUBLE_EQ(part.slices[0].ThicknessMM, CSliceStl::kNewThickness);
    EXPECT_DOUBLE_EQ(part.slices[0].OffsetMoreTaperedLocalMM, CSliceStl::kNoLocalOffset);
    EXPECT_EQ(part.slices[0].ForceToUntapered, 1);
    // A box has six faces of two triangles each.
    EXPECT_EQ(part.solid.triangles.GetSize(), 12);
}

// Damaged or foreign files are refused with a message; the part, the file and
// the work folder stay as they were.
TEST(SlicedPartFile, RefusedFilesChangeNothing)
{
    const std::filesystem::path folder = TestHome();
    const std::filesystem::path good = folder / "good.pstls";
    {
        CPartStlSlice source;
        MakeBox(source, 20, 20, 20);
        // A 20 mm box at 5 mm gives four slices; the damaged versions below rely on finding Num=4
        // and a section for slice 2 in this file.
        source.SlicesThicknessMM = 5;
        source.CreateSlices();
        ASSERT_TRUE(source.Save(good));
    }
    const std::string ini = EntryText(good, "Main.ini");
    const std::string solid = EntryText(good, "Solid.sstl");
    ASSERT_FALSE(ini.empty());
    // Seven bytes are cut off later, and what remains must still be a sizeable solid. An empty one
    // would mean to the loop below that no archive is to be written.
    ASSERT_GT(solid.size(), 100u);

    struct Case {
        const char* name;
        std::filesystem::path path;
        std::string ini;    // with a solid: an archive of the two is written
        std::string solid;  // empty ini and solid: the path as it is
        int messageId;
    };
    // Each case has one thing wrong. The huge slice count must be refused without trying to hold
    // that many slices, and the renamed section leaves a gap at 2 while the count still says 4.
    // The newer version has its own message, since that file is sound but cannot be read here.
    const std::vector<Case> cases = {
        {"an entry that climbs out", SlicedFixture("climbing_entry.pstls"), "", "", IDS_FILE_OPEN_FAILED},
        {"a truncated solid", folder / "truncated.pstls", ini, solid.substr(0, solid.size() - 7), IDS_FILE_OPEN_FAILED},
        {"a newer version", folder / "newer.pstls", Replace(ini, "Version=v1.00", "Version=v1.01"), solid,
         IDS_INVALID_FORMAT_VERSION},
        {"more slices listed than held", folder / "count.pstls", Replace(ini, "Num=4", "Num=2000000000"), solid,
         IDS_FILE_OPEN_FAILED},
        {"one slice section missing", folder / "gap.pstls", Replace(ini, "[SliceStl#2]", "[SliceStl#9]"), solid,
         IDS_FILE_OPEN_FAILED},
        {"a missing solid", folder / "nosolid.pstls", "", "", IDS_FILE_OPEN_FAILED},
        {"no archive", folder / "text.pstls", "", "", IDS_FILE_OPEN_FAILED},
    };
    {
        // Written by hand, because WriteArchive puts in both entries.
        CZipArchiveWriter zip;
        ASSERT_TRUE(zip.Add("Main.ini", ini));
        ASSERT_TRUE(zip.Save(folder / "nosolid.pstls"));
    }
    WriteBytes(folder / "text.pstls", "[General]\nVersion=v1.00\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.solid.empty())
            WriteArchive(c.path, c.ini, c.solid);
        // The file's bytes are read before the attempt, to show afterwards that a refused open did
        // not write to it.
        const std::string fileBefore = ReadBytes(c.path);
        CPartStlSlice part;
        // The part starts with settings away from the defaults, so even a partly applied file
        // changes its description.
        MakeEditedPart(part);
        const std::string before = Describe(part);
        TestReporter().messages.clear();
        EXPECT_FALSE(part.Open(c.path));
        // One message per refusal: a failure noticed at two levels must not be reported twice.
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.messageId);
        EXPECT_EQ(Describe(part), before);
        EXPECT_EQ(part.slices.GetSize(), 4);
        EXPECT_EQ(ReadBytes(c.path), fileBefore);
        EXPECT_TRUE(std::filesystem::is_empty(part.GetWorkFolder()));
        // An entry whose name leads out of the work folder could land beside the part files or one
        // folder above them, so both places are checked.
        EXPECT_FALSE(std::filesystem::exists(folder / "Main.ini"));
        EXPECT_FALSE(std::filesystem::exists(c.path.parent_path().parent_path() / "Main.ini"));
    }
}

TEST(SlicedPartFile, WorkFolderIsPrivateAndRemoved)
{
    std::filesystem::path first, second;
    {
        // Both parts are alive at the same time, so a shared folder would show as equal paths.
        CPartStlSlice a, b;
        first = a.GetWorkFolder();
        second = b.GetWorkFolder();
        EXPECT_NE(first, second);
        EXPECT_TRUE(std::filesystem::is_directory(first));
        EXPECT_TRUE(std::filesystem::is_directory(second));
    }
    // The folders go with their parts at the end of the block; the paths were copied out so that
    // they can still be checked here.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(SlicedPartFile, SaveToAnUnwritablePlaceSaysSo)
{
    CPartStlSlice part;
    MakeBox(part, 10, 10, 10);
    TestReporter().messages.clear();
    // The folders in this path do not exist, and Save fails instead of creating them.
    EXPECT_FALSE(part.Save(TestHome() / "no" / "such" / "folder" / "part.pstls"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_SAVE_FAILED);
    // A failed save has to clear its prepared files just as a successful one does.
    EXPECT_TRUE(std::filesystem::is_empty(part.GetWorkFolder()));
}

// What the dialog shows: the list lines, the 2D preview of a slice and the
// plane objects of the 3D scene.
TEST(SlicedPartPreview, ListSceneAndSlicePreview)
{
    CPartStlSlice part;
    MakeBox(part, 40, 40, 30);
    part.SlicesThicknessMM = 10;
    part.CreateSlices();
    part.UpdateSliceLevels();
    part.ComputeAllSections();

    // Slice 0 is the top one, 10 mm thick at level 20. Both lengths go through the current unit of
    // measure, so the test holds for whichever unit is set.
    EXPECT_EQ(SliceListLine(part.slices[0], GetUnitOfMeasure()),
              "dz: " + GetUnitOfMeasure().FormatLength(10) + " - z: " + GetUnitOfMeasure().FormatLength(20));

    CQVKCurves shown;
    BuildSlice2D(part, 1, shown);
    // The axis lines come before the section, whose region is the third curve.
    ASSERT_EQ(shown.GetSize(), 3);
    // The axis lines reach (height + width) / 10 beyond the solid.
    const CRect2D xAxis = shown.GetAt(0)->GetExtents();
    // The solid is 30 high and 40 wide, so the line reaches (30 + 40) / 10 = 7 beyond its edge at
    // 20.
    EXPECT_NEAR(xAxis.left, -20 - 7, 1e-9);
    EXPECT_NEAR(xAxis.right, 20 + 7, 1e-9);
    EXPECT_NEAR(GetArea(*shown.GetAt(2)), 1600, 0.01);
    // Three slices end at index 2. For an index past the end the preview must be emptied, not left
    // showing the slice before.
    BuildSlice2D(part, 3, shown);
    EXPECT_EQ(shown.GetSize(), 0);

    struct Case {
        bool showAll;
        int allPlanes;
    };
    // Three slices are parted by two planes, hence the 2 when all of them are shown.
    for (const Case& c : {Case{false, 0}, Case{true, 2}}) {
        CDati3DView scene;
        BuildSlicedPartScene(part, scene, c.showAll, false);
        C3DObjectGroup* selected = scene.groups.FindOrAdd(kSlicedPlaneGroup, false);
        // The group must be there even if it is empty, so its presence does not tell whether the
        // planes are shown.
        C3DObjectGroup* all = scene.groups.FindOrAdd(kSlicedAllPlanesGroup, false);
        ASSERT_NE(selected, nullptr);
        ASSERT_NE(all, nullptr);
        ASSERT_EQ(selected->polylines.GetSize(), 1);
        EXPECT_EQ(all->polylines.GetSize(), c.allPlanes);
        EXPECT_EQ(selected->polylines.GetAt(0)->color, kSlicedPlaneColour);
        // The selected plane follows the slice's level.
        PlaceSelectedPlane(part, scene, 1);
        // The plane is moved through its transform and not by changing its points, so the origin
        // is sent through it: for slice 1 it must arrive at z = 10.
        C3DPoint p(0, 0, 0);
        selected->polylines.GetAt(0)->transform.TransformPoint(p);
        EXPECT_NEAR(p.z, 10, 1e-9);
        ASSERT_NE(scene.groups.FindOrAdd(kSlicedSolidGroup, false), nullptr);
    }
}

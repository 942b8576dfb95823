// The tapered part: its faces, unit conversion, extents and its part file.

#include "PartShapes.h"

#include "cam/parts3d/CTaperedPart.h"
#include "core/model/collection/SynchroPoints.h"
#include "core/model/entities/EntityDirection.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/CMioMemFile.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace parts3d_test;

namespace {

// This is 1 / 25.4, the length of a millimetre in inches.
constexpr double kInchFactor = 0.03937007874015748;

std::filesystem::path DataDir()
{
    // The variable may be unset, and a path must not be built from a null pointer. The fallback is
    // relative, so it works when the tests run from the folder that contains tests/data.
    const char* root = std::getenv("OMBRIX_TEST_DATA");
    return std::filesystem::path(root ? root : "tests/data") / "parts3d";
}

// The position counts whole segments plus the fraction along the current one: segment 1 with
// position 1.5 is the middle of the second edge, which is (20, 10) on a square of 20 at the
// origin. Nothing here ties the point to the segment and position, so the caller must pass values
// that agree.
CSynchroPoint At(double x, double y, int segment, double position)
{
    CSynchroPoint p;
    p.point = CPoint2D(x, y);
    p.segment = segment;
    p.param = position;
    return p;
}

// A square face of 20 with a square island of 4 against a square face of 10
// with an island of 2; a synchro point on every contour.
void MakeTwoFacePart(CTaperedPart& part)
{
    // All four contours are centred on (10, 10): the faces span 0 to 20 and 5 to 15, the islands 8
    // to 12 and 9 to 11. Many expected numbers below follow from these, so a change here reaches
    // several tests. The curves are taken by reference so that the edits land in the part.
    CCurve& a = part.GetStoredSide(0);
    MakeSquareFace(a, 0, 0, 20);
    AddSquareIsland(a, 8, 8, 4);
    CCurve& b = part.GetStoredSide(1);
    MakeSquareFace(b, 5, 5, 10);
    AddSquareIsland(b, 9, 9, 2);
    a.SyncPoints().push_back(At(20, 10, 1, 1.5));
    b.SyncPoints().push_back(At(15, 10, 1, 1.5));
    GetIsland(a, 0)->SyncPoints().push_back(At(10, 8, 0, 0.5));
    GetIsland(b, 0)->SyncPoints().push_back(At(10, 9, 0, 0.5));
}

std::vector<uint8_t> Body(const CTaperedPart& part)
{
    CMioMemFile file;
    // Tests that read these bytes back set the same form on their own file before calling Read;
    // both directions have to agree.
    file.m_nFileForm = 1;
    // An ASSERT would not compile here, because it returns without a value and this function has
    // to return the bytes.
    EXPECT_TRUE(part.Write(file));
    return file.Detach();
}

std::string AsText(const std::vector<uint8_t>& bytes)
{
    // Building from the range keeps the zero bytes, which a construction from a character pointer
    // would take for the end of the text.
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace

TEST(TaperedPart, StartsInTheProgramUnit)
{
    struct Case {
        int code;
        const char* name;
        const char* abbrev;
        double factor;
    };
    const Case cases[] = {{0, "mm", "mm", 1.0}, {1, "inches", "in", kInchFactor}};
    // The unit is shared by the whole program and every new part takes its own from it, so it is
    // put back at the end. The loop uses EXPECT alone, so a failed check still gets to that line.
    const int saved = GetUnitOfMeasure().GetCode();
    for (const Case& c : cases) {
        // The unit has to be set before the part is constructed, since the constructor is what
        // picks it up. The start width is 100 mm expressed in that unit, about 3.937 in inches.
        GetUnitOfMeasure().SetCode(c.code);
        CTaperedPart part;
        EXPECT_EQ(part.m_unitName, c.name);
        EXPECT_EQ(part.m_unitAbbrev, c.abbrev);
        EXPECT_DOUBLE_EQ(part.m_unitFactor, c.factor);
        EXPECT_DOUBLE_EQ(part.m_width, 100.0 * c.factor);
        EXPECT_EQ(part.GetReferenceIndex(), 0);
        EXPECT_EQ(part.m_placeX, 0.0);
        EXPECT_EQ(part.m_displayFlag, 0);
    }
    GetUnitOfMeasure().SetCode(saved);
}

TEST(TaperedPart, SwapSidesExchangesTheFacesButNotTheirStoredOrder)
{
    CTaperedPart part;
    MakeTwoFacePart(part);
    // Addresses are compared, not contents: the swap must change which stored curve counts as the
    // reference and leave the curves in place.
    CCurve* reference = &part.GetReferenceSide();
    CCurve* other = &part.GetOtherSide();
    part.SwapSides();
    EXPECT_EQ(&part.GetReferenceSide(), other);
    EXPECT_EQ(&part.GetOtherSide(), reference);
    EXPECT_EQ(part.GetReferenceIndex(), 1);
    EXPECT_EQ(part.GetOtherIndex(), 0);

    // The file keeps the index and the curves in their stored order.
    CTaperedPart read;
    CMioMemFile file(Body(part), 0);
    file.m_nFileForm = 1;
    ASSERT_TRUE(read.Read(file));
    EXPECT_EQ(read.GetReferenceIndex(), 1);
    // Stored side 0 reaches to 20 and is now the other side; stored side 1 runs from 5 to 15 and
    // is the reference. Had the curves been written in swapped order, these two values would be
    // exchanged.
    EXPECT_EQ(read.GetOtherExtents().right, 20.0);
    EXPECT_EQ(read.GetReferenceExtents().right, 15.0);
}

TEST(TaperedPart, InchPartIsScaledByItsFactorOnEveryContour)
{
    CTaperedPart part;
    MakeTwoFacePart(part);
    part.m_unitName = "inches";
    part.m_unitAbbrev = "in";
    part.m_unitFactor = kInchFactor;
    part.m_width = 200.0;
    part.ConvertToMillimetres();
    EXPECT_EQ(part.m_unitName, "millimeter");
    EXPECT_EQ(part.m_unitAbbrev, "mm");
    EXPECT_DOUBLE_EQ(part.m_unitFactor, kInchFactor);
    EXPECT_DOUBLE_EQ(part.m_width, 200.0 * kInchFactor);
    const CRect2D box = part.GetStoredSide(0).GetExtents();
    EXPECT_NEAR(box.right, 20.0 * kInchFactor, 1e-12);
    EXPECT_NEAR(box.top, 20.0 * kInchFactor, 1e-12);
    // Outline and island synchro points both follow, and stay on their contours.
    struct Expect {
        const char* name;
        const CCurve* contour;
        double x, y;
    };
    // The coordinates are the ones from before the conversion; the loop multiplies them by the
    // factor. Islands are curves with synchro point lists of their own, so a conversion that
    // stopped at the outlines would fail on the last two rows.
    const Expect expects[] = {
        {"outline 0", &part.GetStoredSide(0), 20, 10},
        {"outline 1", &part.GetStoredSide(1), 15, 10},
        {"island 0", GetIsland(part.GetStoredSide(0), 0), 10, 8},
        {"island 1", GetIsland(part.GetStoredSide(1), 0), 10, 9},
    };
    for (const Expect& e : expects) {
        ASSERT_EQ(e.contour->GetSyncPoints().size(), 1u) << e.name;
        EXPECT_NEAR(e.contour->GetSyncPoints()[0].point.x, e.x * kInchFactor, 1e-12) << e.name;
        EXPECT_NEAR(e.contour->GetSyncPoints()[0].point.y, e.y * kInchFactor, 1e-12) << e.name;
    }
    const CRect2D island = GetIsland(part.GetStoredSide(0), 0)->GetExtents();
    EXPECT_NEAR(island.left, 8.0 * kInchFactor, 1e-12);
}

TEST(TaperedPart, MillimetrePartOnlyGetsTheNewUnitNames)
{
    CTaperedPart part;
    MakeTwoFacePart(part);
    part.m_unitFactor = 1.0;
    part.m_unitName = "mm";
    const std::vector<uint8_t> before = Body(part);
    part.ConvertToMillimetres();
    EXPECT_EQ(part.m_unitName, "millimeter");
    // The name is the one field that may differ, so it is set back before the bytes are compared.
    // Everything else, coordinates and width included, must then match to the last bit, which
    // shows that a factor of 1 causes no rounding. The abbreviation is "mm" before and after as
    // long as the program unit is millimetres.
    part.m_unitName = "mm";
    EXPECT_EQ(Body(part), before);
}

TEST(TaperedPart, NormalizeOrientsContoursAndNamesIslands)
{
    CTaperedPart part;
    CCurve& face = part.GetStoredSide(0);
    MakeSquareFace(face, 0, 0, 30);
    for (double x : {2.0, 12.0, 22.0})
        AddSquareIsland(face, x, 2, 4);
    // Every contour the wrong way round: a clockwise outline, counter-clockwise islands.
    face.path.reset(ReversedPolylinePath(face.GetPath(1)));
    // The direction is tested first, so the islands end up counter-clockwise whichever way the
    // helper made them.
    for (int k = 0; k < 3; ++k) {
        CCurve* island = GetIsland(face, k);
        if (CCurve::IsPathClockwise(island->GetPath(1)))
            island->path.reset(ReversedPolylinePath(island->GetPath(1)));
    }
    // The paths were replaced directly, so whatever the curve has cached about its old path must
    // be dropped before it is queried again.
    face.InvalidateCache();
    ASSERT_TRUE(CCurve::IsPathClockwise(face.GetPath(1)));
    // A synchro point on the outline stays where it is when the outline turns.
    ASSERT_TRUE(AddSynchroPoint(face, 30, 10, 1e-6, true));
    // Normalising is expected to clear the selection as well, so there has to be one to clear.
    face.SetSelected(true, 1);

    // Side 1 was never given a face. Its refusal must not keep side 0 from being normalised by the
    // next call.
    EXPECT_FALSE(part.NormalizeSide(1));
    ASSERT_TRUE(part.NormalizeSide(0));
    EXPECT_FALSE(face.IsSelected());
    EXPECT_FALSE(CCurve::IsPathClockwise(face.GetPath(1)));
    ASSERT_EQ(face.GetSyncPoints().size(), 1u);
    // Turning the outline renumbers its segments and reverses the fraction along each, so the
    // stored segment and position are evaluated instead of trusting the stored point. (30, 10)
    // lies a third of the way up the right edge; a fraction that was not reversed would land at y
    // = 20. A point in the middle of the edge would hide that mistake.
    const CSynchroPoint& p = face.GetSyncPoints()[0];
    double x = 0.0, y = 0.0;
    ASSERT_TRUE(face.GetPointAtParam(PathParam{p.param, p.segment}, x, y, face.GetPath(1)));
    EXPECT_NEAR(x, 30.0, 1e-9);
    EXPECT_NEAR(y, 10.0, 1e-9);
    ASSERT_EQ(GetIslandCount(face), 3);
    // Letters follow the stored order of the islands, here from left to right.
    const char* names[] = {"A", "B", "C"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(GetIsland(face, k)->name, names[k]);
        EXPECT_TRUE(CCurve::IsPathClockwise(GetIsland(face, k)->GetPath(1)));
    }
    // Side 1 is no region: both sides are not normalised.
    EXPECT_FALSE(part.NormalizeSides());
}

TEST(TaperedPart, CenterSidesTogetherKeepsTheOffsetBetweenTheFaces)
{
    CTaperedPart part;
    MakeSquareFace(part.GetStoredSide(0), 10, 10, 20);  // centre (20, 20)
    MakeSquareFace(part.GetStoredSide(1), 30, 0, 10);   // centre (35, 5)
    part.GetStoredSide(1).SyncPoints().push_back(At(40, 5, 1, 1.5));
    // The copy is taken before anything moves, so both modes start from the same faces.
    CTaperedPart apart(part);
    // Together, both faces move by the centre of side 0, here by (-20, -20). Side 1 goes from (35,
    // 5) to (15, -15) and its synchro point from (40, 5) to (20, -15). The centre of the combined
    // box, (25, 15), plays no part.
    ASSERT_TRUE(part.CenterSides(true));
    EXPECT_EQ(part.GetStoredSide(0).GetExtents().Center().x, 0.0);
    EXPECT_EQ(part.GetStoredSide(1).GetExtents().Center().x, 15.0);
    EXPECT_EQ(part.GetStoredSide(1).GetExtents().Center().y, -15.0);
    EXPECT_NEAR(part.GetStoredSide(1).GetSyncPoints()[0].point.x, 20.0, 1e-12);
    EXPECT_NEAR(part.GetStoredSide(1).GetSyncPoints()[0].point.y, -15.0, 1e-12);

    // Apart, each face moves by its own centre, so the offset between them is lost and both end at
    // the origin.
    ASSERT_TRUE(apart.CenterSides(false));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(apart.GetStoredSide(i).GetExtents().Center().x, 0.0) << i;
        EXPECT_EQ(apart.GetStoredSide(i).GetExtents().Center().y, 0.0) << i;
    }
    // Islands and their synchro points move with their face.
    CTaperedPart holed;
    MakeTwoFacePart(holed);
    ASSERT_TRUE(holed.CenterSides(false));
    CCurve* island = GetIsland(holed.GetStoredSide(1), 0);
    // The island's box is brought up to date by hand before it is read. The face moved by (-10,
    // -10), so the left edge goes from 9 to -1 and the synchro point from (10, 9) to (0, -1).
    island->UpdatePathBox();
    EXPECT_DOUBLE_EQ(island->GetExtents().left, -1.0);
    EXPECT_NEAR(island->GetSyncPoints()[0].point.x, 0.0, 1e-12);
    EXPECT_NEAR(island->GetSyncPoints()[0].point.y, -1.0, 1e-12);

    // With one face missing the call must fail before it moves the other, so the left edge stays
    // at 10.
    CTaperedPart half;
    MakeSquareFace(half.GetStoredSide(0), 10, 10, 20);
    EXPECT_FALSE(half.CenterSides(true));
    EXPECT_EQ(half.GetStoredSide(0).GetExtents().left, 10.0);
}

TEST(TaperedPart, ExtentsOfEachFaceTheirUnionAndThePlacedOnes)
{
    CTaperedPart part;
    MakeTwoFacePart(part);
    // After the swap the reference is stored side 1, so an extents method that took the stored
    // index for the role would return the wrong box.
    part.SwapSides();
    part.m_placeX = 100.0;
    part.m_placeY = -50.0;
    struct Case {
        const char* name;
        CRect2D got;
        CRect2D expected;  // left, top, right, bottom
    };
    // Y grows upwards, so top is the larger value. The placed boxes are the plain ones moved by
    // (100, -50): the reference top of 15 becomes -35. The smaller face lies inside the larger,
    // which is why the union equals the box of the other side.
    const Case cases[] = {
        {"reference", part.GetReferenceExtents(), CRect2D(5, 15, 15, 5)},
        {"other", part.GetOtherExtents(), CRect2D(0, 20, 20, 0)},
        {"both", part.GetExtents(), CRect2D(0, 20, 20, 0)},
        {"placed reference", part.GetPlacedReferenceExtents(), CRect2D(105, -35, 115, -45)},
        {"placed other", part.GetPlacedOtherExtents(), CRect2D(100, -30, 120, -50)},
        {"placed", part.GetPlacedExtents(), CRect2D(100, -30, 120, -50)},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.got.left, c.expected.left) << c.name;
        EXPECT_DOUBLE_EQ(c.got.top, c.expected.top) << c.name;
        EXPECT_DOUBLE_EQ(c.got.right, c.expected.right) << c.name;
        EXPECT_DOUBLE_EQ(c.got.bottom, c.expected.bottom) << c.name;
    }
}

TEST(TaperedPartFile, WriteReadWriteIsByteIdentical)
{
    CTaperedPart part;
    MakeTwoFacePart(part);
    part.SwapSides();
    part.m_unitName = "inches";
    part.m_unitAbbrev = "in";
    part.m_unitFactor = kInchFactor;
    part.m_width = 3.25;
    part.m_sourcePath = "/parts/wing.p3d";
    part.m_placeX = 12.5;
    part.m_placeY = -7.25;
    // A new part has 0 here, so the flag is set to 1 to make its absence from the file visible
    // after reading.
    part.m_displayFlag = 1;
    const std::filesystem::path path = TestHome() / "wing.p3d";
    ASSERT_TRUE(part.WriteFile(path));
    CTaperedPart read;
    ASSERT_TRUE(read.ReadFile(path));
    EXPECT_EQ(read.m_unitName, "inches");
    // The path stored in the part comes back, not the path of the file just read.
    EXPECT_EQ(read.m_sourcePath, "/parts/wing.p3d");
    EXPECT_EQ(read.m_displayFlag, 0);  // never stored
    EXPECT_EQ(GetIsland(read.GetStoredSide(1), 0)->GetSyncPoints().size(), 1u);
    const std::filesystem::path again = TestHome() / "again.p3d";
    ASSERT_TRUE(read.WriteFile(again));
    // Comparing the bytes of both files also covers what is not checked by name above, such as the
    // width, the placement and the reference index.
    EXPECT_EQ(ReadBytes(again), ReadBytes(path));
    EXPECT_TRUE(TestReporter().messages.empty());
}

// The stored parts: a square face against a rectangle face in millimetres,
// and the two-face part with islands made in inches.
void MakeFixture(const std::string& name, CTaperedPart& part)
{
    // The unit is set outright rather than left to the constructor, so the bytes do not depend on
    // the program unit in force.
    part.m_unitName = "mm";
    part.m_unitAbbrev = "mm";
    part.m_unitFactor = 1.0;
    part.m_width = 100.0;
    // Any other name gets the part with islands. The synchro points sit in the middle of the right
    // edges, (10, 5) and (20, 5), and so share segment 1 and position 1.5.
    if (name == "square_rect.p3d") {
        MakeSquareFace(part.GetStoredSide(0), 0, 0, 10);
        MakeRectFace(part.GetStoredSide(1), 0, 0, 20, 10);
        part.GetStoredSide(0).SyncPoints().push_back(At(10, 5, 1, 1.5));
        part.GetStoredSide(1).SyncPoints().push_back(At(20, 5, 1, 1.5));
        return;
    }
    MakeTwoFacePart(part);
    part.m_unitName = "inches";
    part.m_unitAbbrev = "in";
    part.m_unitFactor = kInchFactor;
    part.m_width = 4.0;
    // The source path is part of the stored bytes, so it is a bare file name that reads the same
    // on every machine.
    part.m_sourcePath = "islands_inch.p3d";
    part.m_placeX = 1.5;
}

TEST(TaperedPartFile, StoredFixturesReadAndWriteBackByteForByte)
{
    for (const char* name : {"square_rect.p3d", "islands_inch.p3d"}) {
        CTaperedPart made;
        MakeFixture(name, made);
        // When this variable names a folder, the parts are also written there, which is how the
        // stored files can be produced anew. The comparison below still uses the data folder, so
        // new files count once they are copied there.
        if (const char* out = std::getenv("OMBRIX_PARTS3D_FIXTURE_OUT"))
            made.WriteFile(std::filesystem::path(out) / name);
        const std::filesystem::path path = DataDir() / name;
        // Three things are tied together: the part built in code gives the stored bytes, the
        // stored file can be read, and writing what was read gives the same bytes again. A change
        // to the format or to the shape helpers shows up here first.
        EXPECT_EQ(AsText(Body(made)), ReadBytes(path)) << name;
        CTaperedPart part;
        ASSERT_TRUE(part.ReadFile(path)) << name;
        const std::filesystem::path out = TestHome() / name;
        ASSERT_TRUE(part.WriteFile(out)) << name;
        EXPECT_EQ(ReadBytes(out), ReadBytes(path)) << name;
    }
}

TEST(TaperedPartFile, HeaderLayout)
{
    CTaperedPart part;
    part.m_unitName = "mm";
    part.m_unitAbbrev = "mm";
    part.m_unitFactor = 1.0;
    part.m_width = 100.0;
    const std::string bytes = AsText(Body(part));
    // Version, unit name, abbreviation: 32-bit lengths and the characters.
    EXPECT_EQ(bytes.substr(0, 9), std::string("\x05\0\0\0v1.00", 9));
    // The offsets add up field by field: the version takes 4 + 5 = 9 bytes, each unit text 4 + 2 =
    // 6, so the factor starts at 21, the index at 29 and the width at 33. The expected strings are
    // given with their lengths because they contain zero bytes.
    EXPECT_EQ(bytes.substr(9, 6), std::string("\x02\0\0\0mm", 6));
    EXPECT_EQ(bytes.substr(15, 6), std::string("\x02\0\0\0mm", 6));
    // Factor, reference index, width; the tail: empty source path and the placement.
    EXPECT_EQ(bytes.substr(21, 8), std::string("\0\0\0\0\0\0\xf0\x3f", 8));
    EXPECT_EQ(bytes.substr(29, 4), std::string(4, '\0'));
    EXPECT_EQ(bytes.substr(33, 8), std::string("\0\0\0\0\0\0\x59\x40", 8));
    // The last 20 bytes are a length of 0 for the source path, 4 bytes, and two doubles of 8 bytes
    // for the placement.
    EXPECT_EQ(bytes.substr(bytes.size() - 20), std::string(20, '\0'));
}

TEST(TaperedPartFile, UnknownVersionsAreRefusedWith64033AndNothingChanges)
{
    CTaperedPart source;
    MakeTwoFacePart(source);
    const std::vector<uint8_t> body = Body(source);
    // Older, newer and meaningless versions are refused alike: the version has to match exactly,
    // not merely be low enough.
    for (const char* version : {"v1.01", "v0.99", "v2.00", "garbage"}) {
        std::vector<uint8_t> bytes = body;
        std::string text(version);
        std::vector<uint8_t> head = {static_cast<uint8_t>(text.size()), 0, 0, 0};
        head.insert(head.end(), text.begin(), text.end());
        // The first 9 bytes are the old length and its five characters. The new prefix is built
        // from the text's own length, 7 for "garbage", so the record stays well formed and the
        // version's content is what gets refused.
        bytes.erase(bytes.begin(), bytes.begin() + 9);
        bytes.insert(bytes.begin(), head.begin(), head.end());
        const std::filesystem::path path = TestHome() / "refused.p3d";
        WriteBytes(path, AsText(bytes));
        TestReporter().messages.clear();
        CTaperedPart part;
        // The part gets a face first, so a read that cleared it before checking the version would
        // be noticed.
        MakeSquareFace(part.GetStoredSide(0), 1, 1, 3);
        const std::vector<uint8_t> before = Body(part);
        EXPECT_FALSE(part.ReadFile(path)) << version;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << version;
        EXPECT_EQ(TestReporter().messages[0].id, 64033) << version;
        EXPECT_NE(TestReporter().messages[0].text.find(path.string()), std::string::npos) << version;
        EXPECT_EQ(Body(part), before) << version;
    }
}

TEST(TaperedPartFile, DamagedFilesAreReportedAndLeaveThePartAsItWas)
{
    CTaperedPart source;
    MakeTwoFacePart(source);
    source.m_sourcePath = "/a/b.p3d";
    const std::vector<uint8_t> body = Body(source);
    // Every cut of the body: at each field and inside the records.
    std::vector<std::size_t> cuts;
    // The first 64 bytes are cut one by one to hit the inside of each header field, the rest every
    // seventh byte to keep the number of files down. The loop starts at 0, an empty file, and
    // stops short of the full size, so no cut yields a complete body.
    for (std::size_t n = 0; n < body.size(); n += (n < 64 ? 1 : 7))
        cuts.push_back(n);
    for (std::size_t n : cuts) {
        const std::filesystem::path path = TestHome() / "cut.p3d";
        WriteBytes(path, AsText(std::vector<uint8_t>(body.begin(), body.begin() + static_cast<long>(n))));
        TestReporter().messages.clear();
        CTaperedPart part;
        MakeSquareFace(part.GetStoredSide(1), 1, 1, 3);
        // The source has the default width, so a header that was partly taken over before the
        // failure would change this 7.
        part.m_width = 7.0;
        const std::vector<uint8_t> before = Body(part);
        EXPECT_FALSE(part.ReadFile(path)) << n;
        ASSERT_FALSE(TestReporter().messages.empty()) << n;
        EXPECT_EQ(Body(part), before) << n;
    }
    // A length or count far beyond the bytes left: the unit name, then the reference index.
    struct Patch {
        const char* name;
        std::size_t at;
        std::vector<uint8_t> bytes;
    };
    // The length of the unit name directly follows the 9 bytes of the version. The last offset is
    // summed from the fields before the index and comes to 29 with "mm" for both texts. Valid
    // indices are 0 and 1, so 2 is the first one out of range.
    const Patch patches[] = {
        {"huge unit name", 9, {0xff, 0xff, 0xff, 0x7f}},
        {"negative unit name", 9, {0xff, 0xff, 0xff, 0xff}},
        {"reference index 2", 9 + 4 + source.m_unitName.size() + 4 + source.m_unitAbbrev.size() + 8, {2, 0, 0, 0}},
    };
    for (const Patch& p : patches) {
        std::vector<uint8_t> bytes = body;
        // The bytes are overwritten in place, so the size of the file does not change and the
        // patched value alone is at fault.
        std::copy(p.bytes.begin(), p.bytes.end(), bytes.begin() + static_cast<long>(p.at));
        const std::filesystem::path path = TestHome() / "patched.p3d";
        WriteBytes(path, AsText(bytes));
        TestReporter().messages.clear();
        CTaperedPart part;
        const std::vector<uint8_t> before = Body(part);
        EXPECT_FALSE(part.ReadFile(path)) << p.name;
        // A damaged file must give one message, not one for each field that fails after the first.
        // The id is the same as for a file that does not exist.
        ASSERT_EQ(TestReporter().messages.size(), 1u) << p.name;
        EXPECT_EQ(TestReporter().messages[0].id, 1005) << p.name;
        EXPECT_EQ(Body(part), before) << p.name;
    }
}

TEST(TaperedPartFile, MissingAndUnwritableFilesAreReported)
{
    CTaperedPart part;
    EXPECT_FALSE(part.ReadFile(TestHome() / "none.p3d"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 1005);
    // Messages pile up in the reporter, so they are cleared for the next count to start from zero.
    TestReporter().messages.clear();
    // A folder with the name of the target makes the write fail whatever rights the user has. It
    // must still be there afterwards, so the writer may not remove what stands in its way.
    const std::filesystem::path folder = TestHome() / "folder.p3d";
    std::filesystem::create_directories(folder);
    EXPECT_FALSE(part.WriteFile(folder));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 1002);
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

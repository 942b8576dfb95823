// TessaroTools' tapered-part flow: the "CParts3D" keys it reads (and never
// writes), a ".p3d" part read and brought to millimetres, and the paired point
// lists of its two faces.

#include "PartShapes.h"

#include "cam/parts3d/CTaperedPart.h"
#include "cam/parts3d/TaperedPairing.h"

#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

using parts3d_test::MakeSquareFace;

namespace {

namespace fs = std::filesystem;

// A part with square faces of the given sides, no synchro points.
void MakeSquares(CTaperedPart& part, double a, double b)
{
    // Both squares have their lower-left corner at the origin, not a common centre, so with sides
    // 25 and 20 the faces span 0 to 25 and 0 to 20.
    MakeSquareFace(part.GetStoredSide(0), 0, 0, a);
    MakeSquareFace(part.GetStoredSide(1), 0, 0, b);
}

// With this type the contours are not offset, so a test can compare the resulting profiles
// directly with the sizes it gave the faces. The other settings keep their defaults.
TaperedPairingSettings NoKerf()
{
    TaperedPairingSettings s;
    s.kerf.type = 2;  // a kerf type without kerfs
    return s;
}

}  // namespace

// The section holds one key more than the nineteen, PHomeMMx, which must not disturb the others.
// The fractional values all differ, so a key read into the wrong field shows up.
TEST(TaperedPairing, ReadsTheNineteenKeysAndWritesNone)
{
    const fs::path ini = TestHome() / "t.ini";
    const std::string text =
        "[CParts3D]\r\nTipoPlacement=2\r\nPartToPartDistance_MM=11.5\r\nPartToBorderDistance_MM=12.5\r\n"
        "SafePlacement=0\r\nKerfType=1\r\nMeanKerf_MM=3.25\r\nHotWireDiameter_MM=1.25\r\nLongerKerf_MM=2.75\r\n"
        "ShorterKerf_MM=3.75\r\nTipoPath=1\r\nSafeHeight_MM=15.5\r\nMaxLengthPathStep_MM=0.5\r\n"
        "RightLatoReference=0\r\nDistanzaCarrelli_MM=250.5\r\nMaxXCarrello_MM=700.5\r\nMaxYCarrello_MM=300.5\r\n"
        "OX_MM=20.5\r\nOY_MM=5.5\r\nDxfType=0\r\nPHomeMMx=99\r\n";
    WriteBytes(ini, text);
    const TaperedPairingSettings s = TaperedPairingSettings::Read(IniFilePath(ini));
    // Exact comparison is fine here: the fractions are halves and quarters, which a double holds
    // without rounding.
    EXPECT_EQ(s.placementType, 2);
    EXPECT_EQ(s.partToPart, 11.5);
    EXPECT_EQ(s.partToBorder, 12.5);
    EXPECT_EQ(s.safePlacement, 0);
    EXPECT_EQ(s.kerf.type, 1);
    EXPECT_EQ(s.kerf.mean, 3.25);
    EXPECT_EQ(s.kerf.wire, 1.25);
    EXPECT_EQ(s.kerf.longer, 2.75);
    EXPECT_EQ(s.kerf.shorter, 3.75);
    EXPECT_EQ(s.pathType, 1);
    EXPECT_EQ(s.safeHeight, 15.5);
    EXPECT_EQ(s.pathStep, 0.5);
    EXPECT_EQ(s.rightSideReference, 0);
    EXPECT_EQ(s.carriageDistance, 250.5);
    EXPECT_EQ(s.carriageMaxX, 700.5);
    EXPECT_EQ(s.carriageMaxY, 300.5);
    EXPECT_EQ(s.originX, 20.5);
    EXPECT_EQ(s.originY, 5.5);
    EXPECT_EQ(s.dxfType, 0);
    // Comparing the whole text, line ends included, also catches a write that would merely
    // reformat the file.
    EXPECT_EQ(ReadBytes(ini), text);
    // A missing file gives the defaults and is not made.
    const TaperedPairingSettings d = TaperedPairingSettings::Read(IniFilePath(TestHome() / "none.ini"));
    // These defaults differ from the 0.5 and 250.5 read above, so values carried over from the
    // first read would not pass.
    EXPECT_EQ(d.pathStep, 1.0);
    EXPECT_EQ(d.carriageDistance, 200.0);
    EXPECT_FALSE(fs::exists(TestHome() / "none.ini"));
}

TEST(TaperedPairing, PartFilesComeToMillimetres)
{
    // The second face has half the side of the first, so both are checked from one number: with
    // 25.4 they become 25.4 and 12.7. A factor that differs from 1 by 1e-10 leaves the sizes
    // within the tolerance of 1e-9, yet the unit names must still change.
    struct Case {
        double factor;
        double side;  // the face's side after the conversion
    };
    for (const Case c : {Case{25.4, 25.4}, Case{1.0000000001, 1.0}}) {
        SCOPED_TRACE(c.factor);
        CTaperedPart stored;
        MakeSquares(stored, 1, 0.5);
        stored.m_unitName = "inch";
        stored.m_unitAbbrev = "in";
        stored.m_unitFactor = c.factor;
        const fs::path path = TestHome() / "part.p3d";
        ASSERT_TRUE(stored.WriteFile(path));
        CTaperedPart part;
        ASSERT_TRUE(part.ReadFile(path));
        // Reading keeps the unit stored in the file; the conversion is a separate step the caller
        // has to make.
        part.ConvertToMillimetres();
        EXPECT_EQ(part.m_unitName, "millimeter");
        EXPECT_EQ(part.m_unitAbbrev, "mm");
        EXPECT_NEAR(part.GetStoredSide(0).GetExtents().Width(), c.side, 1e-9);
        EXPECT_NEAR(part.GetStoredSide(1).GetExtents().Width(), c.side / 2, 1e-9);
    }
}

TEST(TaperedPairing, NewerPartFileIsRefusedWith64033)
{
    CTaperedPart stored;
    MakeSquares(stored, 1, 1);
    const fs::path path = TestHome() / "part.p3d";
    ASSERT_TRUE(stored.WriteFile(path));
    std::string bytes = ReadBytes(path);
    // The new version has the same five characters in length, so the length prefix and every later
    // offset stay valid and the version alone can cause the refusal.
    bytes.replace(bytes.find("v1.00"), 5, "v1.01");
    WriteBytes(path, bytes);
    CTaperedPart part;
    EXPECT_FALSE(part.ReadFile(path));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64033);
}

// The perimeters are 4 x 25 = 100 and 4 x 20 = 80. The longer one sets the count for both faces,
// so every point has a partner and those on the shorter face lie closer together than the step.
TEST(TaperedPairing, ContoursOf100And80WithStep1Give102PointsASide)
{
    CTaperedPart part;
    MakeSquares(part, 25, 20);
    C3DCuttingPath path;
    ASSERT_TRUE(BuildPairedCuttingPaths({&part}, NoKerf(), 1.0, path));
    ASSERT_EQ(path.Profiles(0).GetSize(), 1);
    ASSERT_EQ(path.Profiles(1).GetSize(), 1);
    EXPECT_EQ(path.Profiles(0).GetAt(0)->points.GetSize(), 102);
    EXPECT_EQ(path.Profiles(1).GetAt(0)->points.GetSize(), 102);
    EXPECT_EQ(path.name, "Path");
}

TEST(TaperedPairing, WithoutKerfTheFacesAreCopiesMovedByThePosition)
{
    CTaperedPart part;
    MakeSquares(part, 25, 20);
    part.m_placeX = 5;
    part.m_placeY = -2;
    C3DCuttingPath path;
    ASSERT_TRUE(BuildPairedCuttingPaths({&part}, NoKerf(), 1.0, path));
    // The face starts at the origin, so the corner of the moved box is the placement itself.
    const CRect2D box = path.Profiles(0).GetAt(0)->contour.GetExtents();
    EXPECT_NEAR(box.left, 5, 1e-9);
    EXPECT_NEAR(box.bottom, -2, 1e-9);
    EXPECT_NEAR(box.Width(), 25, 1e-9);
    // A kerf makes the faces larger by half of it on each side.
    TaperedPairingSettings kerf;
    kerf.kerf.type = 0;
    kerf.kerf.mean = 2;
    kerf.kerf.wire = 0;
    // The same path object is filled again. The first profile must now be the wider one, so a
    // build replaces what the path held instead of appending to it. Half of 2 on each side would
    // give a width near 27; the bound asks for clear growth, not for an exact size.
    ASSERT_TRUE(BuildPairedCuttingPaths({&part}, kerf, 1.0, path));
    EXPECT_GT(path.Profiles(0).GetAt(0)->contour.GetExtents().Width(), 25.5);
}

TEST(TaperedPairing, UnequalContourCountsAreRefused)
{
    CTaperedPart part;
    MakeSquares(part, 25, 20);
    // Face 0 now has two contours, outline and island, against one on face 1, so the island has
    // nothing to be paired with.
    parts3d_test::AddSquareIsland(part.GetStoredSide(0), 5, 5, 5);
    C3DCuttingPath path;
    EXPECT_FALSE(BuildPairedCuttingPaths({&part}, NoKerf(), 1.0, path));
    C3DCuttingPath direct;
    // The path itself also turns down a curve that is a bare line segment.
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 1), CurveKind::Line);
    EXPECT_FALSE(direct.AddProfile(line, 0));
}

// Stacks of rotary parts: the entries (section order, milling step, kerf and
// leads, placement), the layout along the axis, and the ".spt" file with the
// files it refuses.

#include "cam/parts3d/CStackedParts.h"
#include "cam/parts3d/StackedPartsScene.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityProjection.h"
#include "mesh/C3DSceneObjects.h"
#include "mesh/CDati3DView.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"
#include "tests/cam/parts3d/ArchiveRewrite.h"
#include "tests/cam/parts3d/StackedShapes.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

using namespace stacked_test;

namespace {

// An offset point lies this much nearer the section than the kerf at most (the
// chords of its rounded corners).
constexpr double kOffsetReach = 0.02;

// Counts direct entries only: a subfolder counts as one and its contents are not visited. The
// iterator throws when the folder does not exist, so a missing folder ends the test instead of
// counting as empty.
int FilesIn(const std::filesystem::path& folder)
{
    int n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

using parts3d_test::RewriteArchive;

}  // namespace

// The interleaved order pairs section i with i + n/2 (integer division) and swaps every second
// pair. For n = 8 the pairs (0,4), (1,5), (2,6), (3,7) come out as 0 4, 5 1, 2 6, 7 3. With n = 5
// the half is 2, so the pairs give 0 2, 3 1 and the odd section 4 goes last.
TEST(StackedPartEntry, OrdersSectionsPlainOrInterleaved)
{
    const struct {
        int n;
        bool interleaved;
        std::vector<int> order;
    } cases[] = {
        {0, true, {}},
        {1, true, {0}},
        {2, true, {0, 1}},
        {4, true, {0, 2, 3, 1}},
        {5, true, {0, 2, 3, 1, 4}},
        {8, true, {0, 4, 5, 1, 2, 6, 7, 3}},
        {5, false, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CStackedPartEntry::SectionOrder(c.n, c.interleaved), c.order) << c.n << " " << c.interleaved;
}

// With a 4 mm tool, types 1, 2 and 3 give the whole, half and quarter diameter: 4, 2 and 1. Their
// accuracies would give a different step under type 0, which proves that accuracy is ignored
// there. Type 0 takes the step from the accuracy: 0 gives 4/1, 1 gives 4/2, 3 gives 4/4 and 5
// gives 4/8.
TEST(StackedPartEntry, MillingStepFollowsTheStepTypeAndTheAccuracy)
{
    CStackedParts stack;
    stack.workingMilling.ToolDiameterMM = 4.0;
    CStackedPartEntry* e = stack.AddPart();
    const struct {
        int type;
        int accuracy;
        double step;
    } cases[] = {{3, 1, 1.0}, {1, 1, 4.0}, {2, 5, 2.0}, {0, 5, 0.5}, {0, 3, 1.0}, {0, 1, 2.0}, {0, 0, 4.0}};
    for (const auto& c : cases) {
        e->millingStepType = c.type;
        // The entry reads the stack's workingMilling at each call, so a change made after AddPart
        // still takes effect.
        stack.workingMilling.Accuracy = c.accuracy;
        EXPECT_DOUBLE_EQ(e->GetMillingStep(), c.step) << c.type << " " << c.accuracy;
    }
}

TEST(StackedPartEntry, WithoutAPartHasNothingToCut)
{
    CStackedPartEntry e(1);
    EXPECT_EQ(e.kind, StackedPartKind::None);
    EXPECT_EQ(e.GetColour(), kStackedNoPartColour);
    EXPECT_EQ(e.GetSectionCount(), 0);
    EXPECT_TRUE(e.GetExtents().IsUnset());
    C3DPolyline a, b, c;
    // A valid-looking index 0 and a positive kerf are passed, so the refusal can only come from
    // the missing part.
    EXPECT_FALSE(e.BuildCutSection(0, 1.0, a, b, c, false));
}

TEST(StackedPartEntry, KerfZeroIsTheLeadContourAndTheOffsetKeepsOffThePart)
{
    CStackedParts stack;
    MakeTwoPartStack(stack);
    CStackedPartEntry* twisted = stack.AddTwistRotPart(-1, MakeTwistRot(), "Twisted");
    twisted->GetTwistRotPart()->params.twistAngle = {0.0, 0.6};
    // Changed params reach the sections only through Generate, and UpdateLayout then has to place
    // the new entry before its sections are read.
    ASSERT_TRUE(twisted->GetTwistRotPart()->Generate());
    stack.UpdateLayout();
    for (int i = 0; i < stack.GetSize(); ++i) {
        const CStackedPartEntry& e = *stack.GetAt(i);
        SCOPED_TRACE(e.name);
        for (int s = 0; s < e.GetSectionCount(); ++s) {
            C3DPolyline contour, lead, offset;
            ASSERT_TRUE(e.BuildCutSection(s, 0.0, contour, lead, offset, false));
            ASSERT_EQ(lead.GetSize(), offset.GetSize());
            // With no kerf there is nothing to offset, so the offset path must repeat the lead
            // path point for point, leads included.
            for (int k = 0; k < lead.GetSize(); ++k)
                EXPECT_TRUE(lead[k]->IsEqual(*offset[k])) << k;
            EXPECT_EQ(lead.GetSize(), contour.GetSize() + 2) << "a safe lead at each end";

            C3DPolyline c2, l2, o2;
            // The last argument drops the lead-out. That leaves one extra point, at index 0, so
            // every later offset point belongs to the contour and can be measured below.
            ASSERT_TRUE(e.BuildCutSection(s, 1.0, c2, l2, o2, true));
            EXPECT_EQ(l2.GetSize(), contour.GetSize() + 1) << "no lead-out: only the start lead";
            // Every offset point keeps at least the kerf from the contour, but for the lead.
            CPointList plane;
            // The distance is measured in the XY plane, so z is dropped and the contour is rebuilt
            // as a flat polyline.
            for (const auto& p : c2)
                plane.AddPoint(p->x, p->y);
            CCurve section(-1);
            section.BeginPolyline(plane.GetAt(0)->x, plane.GetAt(0)->y);
            for (int k = 1; k < plane.GetSize(); ++k)
                section.AddPoint(plane.GetAt(k)->x, plane.GetAt(k)->y);
            // Starts at 1 because point 0 is the lead, which is not tied to the kerf distance.
            // With kerf 1.0 the least distance accepted is 0.98.
            for (int k = 1; k < o2.GetSize(); ++k)
                EXPECT_GT(DistanceToProjection(section, o2[k]->x, o2[k]->y), 1.0 - kOffsetReach) << k;
        }
        C3DPolyline c, l, o;
        // The section count itself is the first index past the end, and it must be refused, not
        // clamped to the last section.
        EXPECT_FALSE(e.BuildCutSection(e.GetSectionCount(), 1.0, c, l, o, false));
    }
}

TEST(StackedParts, LaysThePartsAlongTheAxisAndHandsOutIds)
{
    CStackedParts stack;
    MakeTwoPartStack(stack);
    CStackedPartEntry& first = *stack.GetAt(0);
    CStackedPartEntry& second = *stack.GetAt(1);
    // UpdateLayout writes the clamped value back into dz_mm, so -5 is read as 0 afterwards and not
    // merely treated as 0 in the placement.
    first.dz_mm = -5.0;
    stack.UpdateLayout();
    EXPECT_DOUBLE_EQ(first.dz_mm, 0.0) << "the first gap cannot be negative";
    EXPECT_DOUBLE_EQ(first.startPosition, 0.0);
    const double length = first.GetExtents().SizeZ();
    // A part starts where the one before it ends plus its own dz_mm, which is 10 here. The part
    // before it shows the same gap as nextGap.
    EXPECT_NEAR(second.startPosition, length + 10.0, 1e-9);
    EXPECT_DOUBLE_EQ(first.nextGap, 10.0);
    second.dz_mm = -3.0;
    stack.UpdateLayout();
    // Only the first gap is clamped. A gap of -3 starts the second part 3 mm before the end of the
    // first.
    EXPECT_NEAR(second.startPosition, length - 3.0, 1e-9) << "a later negative gap overlaps";
    const C3DBox all = stack.GetExtents();
    EXPECT_NEAR(all.maxZ, second.GetExtents().maxZ, 1e-9);
    const CRect2D side = stack.GetSideViewRect();
    // The side view is symmetric about the axis, and its vertical direction is the stack's Z.
    EXPECT_DOUBLE_EQ(side.left, -side.right);
    EXPECT_DOUBLE_EQ(side.top, all.maxZ);

    EXPECT_EQ(first.partId, 1);
    EXPECT_EQ(second.partId, 2);
    // RemovePart takes a part id, not an index: id 1 goes, and id 2 moves up to index 0. The
    // references taken above must not be used from here on.
    stack.RemovePart(1);
    EXPECT_EQ(stack.AddPart()->partId, 3) << "ids are not reused";
    EXPECT_EQ(stack.FindPartIndex(2), 0);
    EXPECT_EQ(stack.FindPart(1), nullptr);
    stack.RemoveAllParts();
    // Emptying the whole stack is what restarts the numbering at 1; removing single parts does
    // not.
    EXPECT_EQ(stack.AddPart()->partId, 1);
}

TEST(StackedParts, TwoStacksUseTheirOwnWorkingFolders)
{
    CStackedParts a, b;
    EXPECT_NE(a.GetWorkingFolder(), b.GetWorkingFolder());
    EXPECT_TRUE(std::filesystem::is_directory(a.GetWorkingFolder()));
    std::filesystem::path gone;
    {
        CStackedParts c;
        gone = c.GetWorkingFolder();
    }
    // The stack owns its working folder, and its destructor deletes it at the end of the block
    // above.
    EXPECT_FALSE(std::filesystem::exists(gone));
}

TEST(StackedParts, FileKeepsEntriesAndSettingsAndHoldsOnlyItsItems)
{
    const std::filesystem::path path = TestHome() / "stack.spt";
    {
        CStackedParts stack;
        MakeTwoPartStack(stack);
        stack.RemovePart(1);  // ids no longer 1..n
        // Inserted at index 0 with the next free id, so the ids now run 3, 2 in stack order. This
        // separates position from id in the checks on the file.
        stack.AddTwistRotPart(0, MakeTwistRot(6), "Twist6");
        CStackedPartEntry& e = *stack.GetAt(1);
        e.angle = 0.25;
        e.kxy = 1.5;
        e.kz = 0.75;
        e.mirrorTopDown = 1;
        e.millingStepType = 2;
        e.millingZDeepLimitMM = -12.5;
        stack.lathe.KerfMM = 1.25;
        stack.lathe.DoubleCut = 1;
        stack.table.XOffsetMM = 33.0;
        stack.milling.Accuracy = 4;
        ASSERT_TRUE(stack.SaveArchive(path));
        // Whatever the save puts in the working folder on the way must be gone once it returns.
        EXPECT_EQ(FilesIn(stack.GetWorkingFolder()), 0);
    }
    // What the outside archiver lists: nothing but the stack's own items.
    const std::string listing = CommandOutput("unzip -l '" + path.string() + "'");
    std::vector<std::string> names;
    // Items are numbered from 0 by position in the stack, not by id, and the extension follows the
    // kind: ptw for the twisted part, pstl for the STL part.
    for (const char* name : {"Main.ini", "Part#0.ptw", "Part#1.pstl"}) {
        EXPECT_NE(listing.find(name), std::string::npos) << listing;
        names.push_back(name);
    }
    EXPECT_NE(listing.find("3 files"), std::string::npos) << listing;

    CStackedParts read;
    ASSERT_TRUE(read.LoadArchive(path));
    EXPECT_TRUE(TestReporter().messages.empty());
    ASSERT_EQ(read.GetSize(), 2);
    // Ids are not kept by the file. Loading hands them out afresh in stack order, so 3 and 2 come
    // back as 1 and 2.
    EXPECT_EQ(read.GetAt(0)->partId, 1);
    EXPECT_EQ(read.GetAt(1)->partId, 2);
    EXPECT_EQ(read.GetAt(0)->name, "Twist6");
    EXPECT_EQ(read.GetAt(0)->kind, StackedPartKind::TwistRot);
    // The part itself has to be restored, not just its entry, for the section count to match the
    // cuts it reports.
    EXPECT_EQ(read.GetAt(0)->GetSectionCount(), read.GetAt(0)->GetTwistRotPart()->GetRealCutCount());
    const CStackedPartEntry& e = *read.GetAt(1);
    EXPECT_EQ(e.name, "Box");
    EXPECT_EQ(e.kind, StackedPartKind::Stl);
    EXPECT_EQ(e.GetSectionCount(), 4);
    EXPECT_DOUBLE_EQ(e.angle, 0.25);
    EXPECT_DOUBLE_EQ(e.kxy, 1.5);
    EXPECT_DOUBLE_EQ(e.kz, 0.75);
    EXPECT_EQ(e.mirrorTopDown, 1);
    EXPECT_EQ(e.millingStepType, 2);
    EXPECT_DOUBLE_EQ(e.millingZDeepLimitMM, -12.5);
    EXPECT_DOUBLE_EQ(e.dz_mm, 10.0);
    EXPECT_DOUBLE_EQ(read.lathe.KerfMM, 1.25);
    EXPECT_EQ(read.lathe.DoubleCut, 1);
    EXPECT_DOUBLE_EQ(read.table.XOffsetMM, 33.0);
    EXPECT_EQ(read.milling.Accuracy, 4);
    EXPECT_EQ(FilesIn(read.GetWorkingFolder()), 0);
}

// Loading is all or nothing: each damaged file must give its message and leave the parts, settings
// and folders untouched.
TEST(StackedParts, RefusedFilesLeaveTheStackAndTheDiskAsTheyWere)
{
    const std::filesystem::path good = TestHome() / "good.spt";
    {
        CStackedParts stack;
        MakeTwoPartStack(stack);
        ASSERT_TRUE(stack.SaveArchive(good));
    }
    const std::filesystem::path bad = TestHome() / "bad.spt";
    std::string mainIni;
    {
        const auto zip = CZipArchiveReader::OpenFile(good, 1 << 30);
        ASSERT_TRUE(zip);
        const auto bytes = zip->Extract("Main.ini", 1 << 20);
        ASSERT_TRUE(bytes);
        mainIni.assign(bytes->begin(), bytes->end());
    }
    // Changes the first match only. A pattern that is not found fails the test, since otherwise an
    // undamaged file would pass for a damaged one.
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = mainIni;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        if (at != std::string::npos)
            text.replace(at, from.size(), to);
        return text;
    };
    // The replacement content is given as a Python expression. Going through main.txt avoids
    // having to quote the line breaks and other characters of the INI text.
    const auto withMainIni = [&](const std::string& text) {
        std::ofstream(TestHome() / "main.txt", std::ios::binary) << text;
        RewriteArchive(good, bad, "Main.ini", "open('" + (TestHome() / "main.txt").string() + "', 'rb').read()");
    };
    // Each case damages one thing in a good file. The part counts are tried in both directions,
    // far above the two parts present and below zero. Only a wrong version has its own message;
    // the other cases share the general open failure.
    const struct {
        const char* name;
        std::function<void()> make;
        int message;
    } cases[] = {
        {"a name outside its folder", [&] { RewriteArchive(good, bad, "../Main.ini", "b'[General]'"); },
         IDS_FILE_OPEN_FAILED},
        {"truncated",
         [&] {
             // A ZIP keeps its directory of items at the end, so the first half of the file has
             // lost it.
             const std::string bytes = ReadBytes(good);
             WriteBytes(bad, bytes.substr(0, bytes.size() / 2));
         },
         IDS_FILE_OPEN_FAILED},
        {"not a ZIP", [&] { WriteBytes(bad, "[General]\r\nVersion=v1.00\r\n"); }, IDS_FILE_OPEN_FAILED},
        {"another version", [&] { withMainIni(replaced("Version=v1.00", "Version=v1.01")); },
         IDS_INVALID_FORMAT_VERSION},
        {"more parts than sections", [&] { withMainIni(replaced("NumParts=2", "NumParts=2000000000")); },
         IDS_FILE_OPEN_FAILED},
        {"a negative part count", [&] { withMainIni(replaced("NumParts=2", "NumParts=-1")); }, IDS_FILE_OPEN_FAILED},
        {"a damaged part file", [&] { RewriteArchive(good, bad, "Part#1.pstl", "b'not a part'"); },
         IDS_FILE_OPEN_FAILED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must run before the files are counted, because it writes bad.spt and sometimes main.txt
        // into the same folder.
        c.make();
        CStackedParts stack;
        // A part and a kerf that differ from those in the file show whether a failed load replaced
        // anything.
        stack.AddTwistRotPart(-1, MakeTwistRot(), "Kept");
        stack.lathe.KerfMM = 3.5;
        TestReporter().messages.clear();
        const int filesBefore = FilesIn(TestHome());
        EXPECT_FALSE(stack.LoadArchive(bad));
        ASSERT_FALSE(TestReporter().messages.empty());
        // Only the last message is compared, so a load may report details before its final
        // refusal.
        EXPECT_EQ(TestReporter().messages.back().id, c.message);
        ASSERT_EQ(stack.GetSize(), 1);
        EXPECT_EQ(stack.GetAt(0)->name, "Kept");
        EXPECT_DOUBLE_EQ(stack.lathe.KerfMM, 3.5);
        EXPECT_EQ(FilesIn(stack.GetWorkingFolder()), 0);
        EXPECT_EQ(FilesIn(TestHome()), filesBefore) << "nothing extracted beside the file";
        // This is where the item named ../Main.ini would land if its path were followed from the
        // test folder.
        EXPECT_FALSE(std::filesystem::exists(TestHome().parent_path() / "Main.ini"));
    }
}

TEST(StackedParts, SaveThatCannotWriteSaysSoAndKeepsTheOldFile)
{
    CStackedParts stack;
    MakeTwoPartStack(stack);
    const std::filesystem::path locked = TestHome() / "locked.spt";
    WriteBytes(locked, "OLD");
    // Read-only for the owner makes opening for writing fail. The test has to run as a user bound
    // by file permissions, so not as root.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    EXPECT_FALSE(stack.SaveArchive(locked));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_CANNOT_WRITE_FILE);
    EXPECT_NE(TestReporter().messages[0].text.find(locked.string()), std::string::npos);
    // Write permission is given back so that the file can be replaced or removed later.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadBytes(locked), "OLD");
    TestReporter().messages.clear();
    // A missing target folder is not created: the save fails with the same message, and the stack
    // keeps its parts.
    EXPECT_FALSE(stack.SaveArchive(TestHome() / "no_such_folder" / "stack.spt"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_CANNOT_WRITE_FILE);
    EXPECT_EQ(FilesIn(stack.GetWorkingFolder()), 0);
    EXPECT_EQ(stack.GetSize(), 2);
}

TEST(StackedPartsScene, OneGroupPerPartPlacedLikeThePreviewTransform)
{
    CStackedParts stack;
    CDati3DView view;
    CStackedPartsScene scene(stack, view);
    scene.RebuildPartsPreview();
    EXPECT_EQ(view.groups.GetSize(), 0);
    // An empty stack has no box of its own, so the view gets a default one reaching from -100 to
    // 100.
    EXPECT_FLOAT_EQ(view.extents.minX, -100.0f);
    EXPECT_FLOAT_EQ(view.extents.maxZ, 100.0f);
    // Looking up an unknown part returns null but leaves an empty group behind. The false passed
    // to FindOrAdd below keeps that check from creating the group itself.
    EXPECT_EQ(scene.GetPartPreviewMesh(7), nullptr);
    EXPECT_NE(view.groups.FindOrAdd("PartId7", false), nullptr) << "asking made an empty group";

    MakeTwoPartStack(stack);
    stack.GetAt(1)->angle = 0.5;
    stack.UpdateLayout();
    // The rebuild also clears the stray PartId7 group, otherwise there would be three groups here.
    scene.RebuildPartsPreview();
    ASSERT_EQ(view.groups.GetSize(), 2);
    for (int i = 0; i < stack.GetSize(); ++i) {
        const CStackedPartEntry& e = *stack.GetAt(i);
        EXPECT_EQ(view.groups.GetAt(i)->name, FormatPartPreviewGroupName(e.partId));
        C3DMeshObject* mesh = scene.GetPartPreviewMesh(e.partId);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->name, "Stl");
        EXPECT_GT(mesh->Triangles().GetSize(), 0);
        // The axis mark comes after the sharp edges, a fifth of the length beyond each end.
        ASSERT_GT(mesh->lineStarts.GetSize(), 0);
        // The mark is in the part's own coordinates, before placement. A part from z = 0 to 20
        // would get a line from -4 to 24.
        const C3DBox own = e.GetPartExtents();
        EXPECT_NEAR(mesh->lineStarts.back()->z, own.minZ - 0.2 * own.SizeZ(), 1e-9);
        EXPECT_NEAR(mesh->lineEnds.back()->z, own.maxZ + 0.2 * own.SizeZ(), 1e-9);
        EXPECT_DOUBLE_EQ(mesh->lineEnds.back()->x, 0.0);
        // TransformPoint works in place, so each transform needs its own copy. Three different
        // coordinates make swapped axes or a wrong rotation show up.
        C3DPoint probe(1.0, 2.0, 3.0), expected = probe;
        mesh->transform.TransformPoint(probe);
        e.GetPreviewTransform().TransformPoint(expected);
        EXPECT_TRUE(probe.IsEqual(expected));
    }
    EXPECT_EQ(scene.GetPartPreviewMesh(2)->IsShared(), true) << "an STL mesh shows the part's own solid";
    const C3DBox b = stack.GetExtents();
    // The view keeps its extents as floats, hence the wider tolerance than for the double values
    // above.
    EXPECT_NEAR(view.extents.maxZ, b.maxZ, 1e-3);
    stack.GetAt(0)->SetColour(0x0000FF);
    // The mesh holds its own colour, and this call carries the entry's new one over without a full
    // rebuild.
    scene.UpdatePartPreviewColour(stack.GetAt(0));
    EXPECT_EQ(scene.GetPartPreviewMesh(1)->color, 0x0000FFu);
    scene.RemovePartPreview(1);
    EXPECT_EQ(view.groups.FindOrAdd("PartId1", false), nullptr);
}

TEST(StackedParts, AFileFromElsewhereLoadsWithDefaultsForWhatItLacks)
{
    CStackedParts stack;
    // A value unlike the default of 10, so that a setting left over from before the load would be
    // noticed.
    stack.lathe.YOffsetMM = 99.0;
    ASSERT_TRUE(stack.LoadArchive(TestDataFolder() / "parts3d" / "stacked" / "one_twistrot.spt"));
    ASSERT_EQ(stack.GetSize(), 1);
    const CStackedPartEntry& e = *stack.GetAt(0);
    EXPECT_EQ(e.name, "Hexagon");
    EXPECT_EQ(e.kind, StackedPartKind::TwistRot);
    EXPECT_DOUBLE_EQ(e.angle, 0.25);
    EXPECT_GT(e.GetSectionCount(), 0);
    EXPECT_DOUBLE_EQ(stack.lathe.KerfMM, 1.5);
    EXPECT_EQ(stack.lathe.DoubleCut, 1);
    EXPECT_DOUBLE_EQ(stack.lathe.YOffsetMM, 10.0) << "a missing key reads its default, not the value before";
    EXPECT_DOUBLE_EQ(stack.table.XOffsetMM, 20.0);
    EXPECT_EQ(stack.milling.Accuracy, 3);
}

// The ".pstl" part file: round trip, what the archive holds, and refused files
// that leave the part and the disk as they were.

#include "cam/parts3d/CStlPart.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/StringTable.h"
#include "platform/base/ZipArchive.h"
#include "tests/cam/parts3d/ArchiveRewrite.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Saves a box-shaped part, reads it back through LoadFile, and feeds LoadFile altered copies that
// it must refuse. MakeComputedPart sets the parameters before it computes six rotations, and the
// tests that need an archive save that part under TestHome(). Copies are altered one entry at a
// time by short Python snippets, so a refusal can be traced to a single difference. Errors collect
// in the shared TestReporter(), where the tests look for the message id and text. The last test
// stands apart and checks DeleteStlFilesIn on a folder of its own.
void MakeComputedPart(CStlPart& part)
{
    part.solid.MakeBox(40.0, 30.0, 20.0);
    part.solid.Reset();
    part.CenterOnAxis();
    part.sectionAccuracy = 0;
    part.rotationsNumber = 6;
    // These values, like 0.75 below, are short decimals that are also exact in binary, so they can
    // pass through the text of Main.ini and still be compared with EXPECT_EQ.
    part.cutoutOffset = {0.5, 1.25};
    part.safeAngle = {0.125, 1.5};
    part.colour = 255;
    part.wireMillingStep = 0.75;
    // A failed ASSERT leaves only this helper, not the calling test, and it needs a void function,
    // which is why the part comes in by reference.
    ASSERT_TRUE(part.Compute());
}

// The names stored in an archive, in order.
std::vector<std::string> EntryNames(const std::filesystem::path& path)
{
    std::vector<std::string> names;
    const auto zip = CZipArchiveReader::OpenFile(path, 1 << 30);
    // An archive that cannot be opened gives an empty list, so the caller's comparison fails
    // instead of the helper crashing.
    if (zip)
        for (const ZipEntryInfo& e : zip->Entries())
            names.push_back(e.name);
    return names;
}

using parts3d_test::RewriteArchive;

}  // namespace

TEST(StlPartFile, RoundTripKeepsParametersTrianglesRotationsAndContours)
{
    CStlPart part;
    MakeComputedPart(part);
    const std::filesystem::path file = TestHome() / "part.pstl";
    ASSERT_TRUE(part.SaveFile(file));

    const std::vector<std::string> names = EntryNames(file);
    std::vector<std::string> expected = {"Main.ini", "Solid.sstl"};
    for (int i = 0; i < 6; ++i)
        expected.push_back("ContComp" + std::to_string(i) + ".cur");
    // Comparing whole vectors checks the order of the entries too, and that nothing extra was
    // stored.
    EXPECT_EQ(names, expected);
    // A second opinion from an independent reader. Error output is dropped, and an empty listing,
    // as on a machine without unzip, skips the comparison.
    const std::string listing = CommandOutput("unzip -Z1 '" + file.string() + "' 2>/dev/null");
    if (!listing.empty()) {
        std::string joined;
        for (const std::string& n : expected)
            joined += n + "\n";
        EXPECT_EQ(listing, joined);
    }
    const auto zip = CZipArchiveReader::OpenFile(file, 1 << 30);
    ASSERT_TRUE(zip);
    const auto solidBytes = zip->Extract("Solid.sstl", 1 << 30);
    ASSERT_TRUE(solidBytes);
    // Twelve triangles at 50 bytes, the record size of binary STL, after 4 bytes more: 604 in all,
    // which leaves no room for that format's 80-byte header.
    EXPECT_EQ(solidBytes->size(), 4u + 50u * 12u);

    CStlPart back;
    ASSERT_TRUE(back.LoadFile(file));
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(back.cutoutOffset, part.cutoutOffset);
    EXPECT_EQ(back.safeAngle, part.safeAngle);
    EXPECT_EQ(back.rotationsNumber, 6);
    EXPECT_EQ(back.sectionAccuracy, 0);
    EXPECT_EQ(back.colour, 255);
    EXPECT_DOUBLE_EQ(back.wireMillingStep, 0.75);
    // Has to stop the test on a mismatch, because the loop below indexes both lists with the same
    // t.
    ASSERT_EQ(back.solid.triangles.GetSize(), part.solid.triangles.GetSize());
    for (int t = 0; t < part.solid.triangles.GetSize(); ++t)
        for (int v = 0; v < 3; ++v) {
            const C3DPoint& a = part.solid.triangles[t]->vertices[v];
            const C3DPoint& b = back.solid.triangles[t]->vertices[v];
            // Coordinates are stored in single precision, so the original is narrowed first and
            // must then match exactly. Triangle and vertex order have to survive as well.
            EXPECT_EQ(static_cast<float>(a.x), b.x);
            EXPECT_EQ(static_cast<float>(a.y), b.y);
            EXPECT_EQ(static_cast<float>(a.z), b.z);
        }
    ASSERT_EQ(back.rotations.GetSize(), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(back.rotations[i].angle, part.rotations[i].angle, 1e-8);
        ASSERT_EQ(back.rotations[i].sectionContour.GetSize(), part.rotations[i].sectionContour.GetSize());
        // The sign of the area also catches a contour read back in the opposite direction, which
        // would have the same number of points.
        EXPECT_NEAR(ContourSignedArea(back.rotations[i].sectionContour),
                    ContourSignedArea(part.rotations[i].sectionContour), 1e-9);
        // Compute is not called on the loaded part, so LoadFile itself must supply the cut paths,
        // for which the archive lists no entry.
        EXPECT_FALSE(back.rotations[i].cutPath.IsEmpty());
    }
    // No working folder is left behind.
    EXPECT_FALSE(std::filesystem::exists(GetTempFolder() / "PartStl1"));
}

TEST(StlPartFile, RefusedFilesLeaveThePartAndTheDiskUnchanged)
{
    CStlPart source;
    MakeComputedPart(source);
    const std::filesystem::path good = TestHome() / "good.pstl";
    ASSERT_TRUE(source.SaveFile(good));

    // An empty entry makes a plain text file, an entry without python makes a copy lacking that
    // entry, and both together replace or add it. The single message reported must have this id
    // and contain this text.
    struct Case {
        const char* name;
        std::string entry;   // replaced or added entry
        std::string python;  // its bytes, as a Python expression; empty: a file that is no archive
        int id;
        const char* text;
    };
    // The truncated solid keeps 597 of its 604 bytes: eleven whole triangles end at byte 554, so
    // the cut falls inside the twelfth.
    const std::vector<Case> cases = {
        // Once extracted to the working folder + entry name, wherever that pointed.
        {"entry outside the folder", "../x", "b'evil'", IDS_FILE_OPEN_FAILED, "../x"},
        {"unknown entry", "notes.txt", "b'hello'", IDS_FILE_OPEN_FAILED, "notes.txt"},
        {"truncated solid", "Solid.sstl", "src.read('Solid.sstl')[:-7]", IDS_FILE_OPEN_FAILED, "truncated"},
        // Once read and ignored.
        {"newer version", "Main.ini", "src.read('Main.ini').replace(b'v1.00', b'v1.01')", IDS_INVALID_FORMAT_VERSION,
         "invalid format version"},
        {"no solid", "Solid.sstl", "", IDS_FILE_OPEN_FAILED, "Solid.sstl"},
        {"not an archive", "", "", IDS_FILE_OPEN_FAILED, "bad.pstl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path bad = TestHome() / "bad.pstl";
        std::filesystem::remove(bad);
        if (c.entry.empty()) {
            WriteBytes(bad, "this is not a zip archive at all");
        } else if (c.python.empty()) {
            // Without the entry.
            const std::string script = "import zipfile; src = zipfile.ZipFile('" + good.string() +
                                       "'); dst = zipfile.ZipFile('" + bad.string() +
                                       "', 'w'); [dst.writestr(i, src.read(i)) for i in src.namelist() if i != '" +
                                       c.entry + "']; dst.close()";
            // The script travels inside double quotes, so its own strings use single ones. It
            // loops in a list comprehension because a for statement cannot follow a semicolon, and
            // dst.close() writes the archive's directory.
            ASSERT_EQ(std::system(("/usr/bin/python3 -c \"" + script + "\"").c_str()), 0);
        } else {
            RewriteArchive(good, bad, c.entry, c.python);
        }
        const std::string before = ReadBytes(bad);
        // Taken once bad.pstl exists, so a different count afterwards can only come from the load.
        const std::vector<std::filesystem::path> listed = [&] {
            std::vector<std::filesystem::path> l;
            for (const auto& e : std::filesystem::directory_iterator(TestHome()))
                l.push_back(e.path());
            return l;
        }();

        CStlPart part;
        part.solid.MakeBox(5.0, 5.0, 5.0);
        part.solid.Reset();
        // The 3 and the 7 differ from the 6 and 255 in the file, so a value taken over before the
        // refusal would show.
        part.rotationsNumber = 3;
        part.colour = 7;
        // The reporter is shared by all the cases; without this the second one would count two
        // messages.
        TestReporter().messages.clear();
        EXPECT_FALSE(part.LoadFile(bad));
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].id, c.id);
        EXPECT_NE(TestReporter().messages[0].text.find(c.text), std::string::npos) << TestReporter().messages[0].text;
        EXPECT_EQ(part.solid.triangles.GetSize(), 12);
        EXPECT_EQ(part.rotationsNumber, 3);
        EXPECT_EQ(part.colour, 7);
        // This part was never computed, so a rotation here could only come from the refused file.
        EXPECT_TRUE(part.rotations.IsEmpty());
        EXPECT_EQ(ReadBytes(bad), before);
        // "../x" taken from the working folder would land beside it.
        EXPECT_FALSE(std::filesystem::exists(GetTempFolder() / "x"));
        std::size_t count = 0;
        for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(TestHome()))
            ++count;
        EXPECT_EQ(count, listed.size());
    }
}

TEST(StlPartFile, MissingRotationKeysKeepTheCurrentSettings)
{
    CStlPart source;
    MakeComputedPart(source);
    const std::filesystem::path file = TestHome() / "plain.pstl";
    ASSERT_TRUE(source.SaveFile(file));
    const std::filesystem::path stripped = TestHome() / "stripped.pstl";
    // The doubled backslash leaves the newline escape for Python to read; a real line break would
    // end its string literal too early.
    RewriteArchive(file, stripped, "Main.ini",
                   "b'\\n'.join(l for l in src.read('Main.ini').splitlines() if not l.startswith(b'RotationsNumber=') "
                   "and not l.startswith(b'SectionAccuracy='))");
    CStlPart part;
    part.rotationsNumber = 6;  // as many rotations as the file has contours
    // Differs from the 0 the source was saved with, so a 2 after loading is the part's own value.
    part.sectionAccuracy = 2;
    ASSERT_TRUE(part.LoadFile(stripped));
    EXPECT_EQ(part.sectionAccuracy, 2);
    EXPECT_EQ(part.rotations.GetSize(), 6);
    // The rest of Main.ini is still read when the two keys are absent.
    EXPECT_EQ(part.colour, 255);
}

TEST(StlPartFile, SavingWhereNothingCanBeWrittenSaysSo)
{
    CStlPart part;
    MakeComputedPart(part);
    // SaveFile does not create the missing parent folder; it returns false and reports once.
    EXPECT_FALSE(part.SaveFile(TestHome() / "no_such_folder" / "part.pstl"));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_FILE_SAVE_FAILED);
}

TEST(StlPartFile, ScratchMeshesAreDeletedAndNothingElse)
{
    const std::filesystem::path folder = TestHome() / "stl-scratch";
    std::filesystem::create_directories(folder / "inner.stl");
    struct Entry {
        const char* name;
        bool deleted;
    };
    // Every file gets the same content, so the name alone decides: the extension matches in either
    // case, must come last and needs its dot, ".sstl" is a different one, and subfolders are not
    // entered.
    const std::vector<Entry> entries{{"a.stl", true}, {"B.STL", true},   {"c.stl.bak", false},      {"Main.ini", false},
                                     {"stl", false},  {"d.sstl", false}, {"inner.stl/e.stl", false}};
    for (const Entry& e : entries)
        WriteBytes(folder / e.name, "solid x\nendsolid x\n");
    ASSERT_TRUE(DeleteStlFilesIn(folder));
    for (const Entry& e : entries)
        EXPECT_EQ(std::filesystem::exists(folder / e.name), !e.deleted) << e.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inner.stl"));  // a folder, even so named, stays
    // A folder that does not exist counts as success, since there is nothing to delete.
    EXPECT_TRUE(DeleteStlFilesIn(folder / "missing"));
    std::filesystem::remove_all(folder);
}

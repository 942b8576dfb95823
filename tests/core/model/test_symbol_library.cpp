// Symbols and symbol libraries: order and search, symbol files and folders,
// the library block, previews and fingerprints, and the offer of a drawing's
// new symbols to the program's library.

#include "core/model/entities/CRegion.h"
#include "core/model/collection/CSymbol.h"
#include "core/settings/CColorPalette.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/StringTable.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>

namespace fs = std::filesystem;

namespace {

// Tests how symbols are stored, drawn and shared. Symbols built in memory go into a library that
// keeps them sorted by name, travel through single files, folders or one library block, and come
// back for comparison by name, curve kind or fingerprint. A further group offers the symbols of a
// drawing to the program's library, with the user's answer set in advance and the folder's file
// names checked afterwards. Two builders supply pictures that are easy to tell apart, a line and a
// circle.
std::unique_ptr<CSymbol> Symbol(const std::string& name, double x0, double y0, double x1, double y1)
{
    auto s = std::make_unique<CSymbol>();
    s->name = name;
    s->curves.AddNewCurve(nullptr)->MakeSegment(CPoint2D(x0, y0), CPoint2D(x1, y1), CurveKind::Line);
    s->curves.RecalcExtents(false);
    return s;
}

std::unique_ptr<CSymbol> Circle(const std::string& name, double cx, double cy, double r)
{
    auto s = std::make_unique<CSymbol>();
    s->name = name;
    s->curves.AddNewCurve(nullptr)->MakeCircle(cx, cy, r);
    // Previews are scaled by the farthest extent, so the extents are worked out once the curve is
    // in place.
    s->curves.RecalcExtents(false);
    return s;
}

std::set<std::string> FilesIn(const fs::path& folder)
{
    // A directory is read in no fixed order; the set sorts the names so they can be compared.
    // Subfolders are listed by name but not entered.
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

std::vector<std::string> Names(const CSymbolLibrary& lib)
{
    std::vector<std::string> out;
    for (int i = 0; i < lib.GetSize(); ++i)
        out.push_back(lib.GetAt(i)->name);
    return out;
}

TEST(SymbolLibrary, KeptSortedWithoutRegardToCase)
{
    CSymbolLibrary lib;
    for (const char* n : {"valve", "Arrow", "pump", "Bolt"})
        EXPECT_GE(lib.Add(Symbol(n, 0, 0, 1, 1)), 0) << n;
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"Arrow", "Bolt", "pump", "valve"}));
    // A name that differs in case only is taken, and -1 reports that nothing was stored.
    EXPECT_EQ(lib.Add(Symbol("PUMP", 0, 0, 2, 2)), -1);
    EXPECT_EQ(lib.AddCopy(*Symbol("BOLT", 0, 0, 2, 2)), -1);
    EXPECT_EQ(lib.GetSize(), 4);

    const struct {
        const char* name;
        bool found;
        // For a name that is missing this is the place where it would be inserted. "Ca" belongs
        // after Bolt and before pump, hence 2; "zz" comes after everything, hence 4, the size of
        // the library.
        int index;
    } cases[] = {
        {"arrow", true, 0}, {"PUMP", true, 2}, {"Valve", true, 3},  {"A", false, 0},
        {"Ca", false, 2},   {"zz", false, 4},  {"Bolt2", false, 2},
    };
    for (const auto& c : cases) {
        // Starts with the wrong answer, so a search that leaves the flag unset fails the test.
        bool found = !c.found;
        EXPECT_EQ(lib.Search(c.name, found), c.index) << c.name;
        EXPECT_EQ(found, c.found) << c.name;
    }
    EXPECT_EQ(lib.FindByName("VALVE"), lib.GetAt(3));
    EXPECT_EQ(lib.FindByName("gear"), nullptr);
}

TEST(SymbolLibrary, AddCurveTakesDrawableKindsOnly)
{
    CSymbol s;
    CCurve line;
    line.MakeSegment(CPoint2D(0, 0), CPoint2D(1, 0), CurveKind::Line);
    line.linePattern = 2;
    // AddCurve also changes the curve it is given: the pattern becomes -3 in the source, even for
    // the text curve that is then not taken. A caller who needs the old value has to pass a copy.
    s.AddCurve(&line);
    CCurve text;
    text.kind = CurveKind::Text;
    text.linePattern = 2;
    s.AddCurve(&text);
    ASSERT_EQ(s.curves.GetSize(), 1);
    EXPECT_EQ(s.curves.GetAt(0)->kind, CurveKind::Line);
    EXPECT_EQ(s.curves.GetAt(0)->linePattern, -3);
    // Both sources keep the continuous pattern they were given.
    EXPECT_EQ(line.linePattern, -3);
    EXPECT_EQ(text.linePattern, -3);
}

TEST(SymbolLibrary, AddedRegionsLoseFillAndHatch)
{
    CSymbol s;
    CCurve outline;
    outline.BeginPolyline(0, 0);
    outline.AddPoint(4, 0);
    outline.AddPoint(4, 4);
    // Returns to the first point, since a region needs a closed outline.
    outline.AddPoint(0, 0);
    CCurve region;
    ASSERT_EQ(MakeRegion(region, outline, true, false, false), 1);
    SetFillTransparency(region, 50);
    SetHatchStyle(region, 3);
    s.AddCurve(&region);
    ASSERT_EQ(s.curves.GetSize(), 1);
    // Fill and hatch are removed from the caller's region as well as from the stored curve, so
    // both are checked.
    for (CCurve* c : {&region, s.curves.GetAt(0)}) {
        EXPECT_EQ(c->kind, CurveKind::Region);
        EXPECT_EQ(GetFillTransparency(*c), 0);
        EXPECT_EQ(GetHatchStyle(*c), -1);
    }
}

TEST(SymbolLibrary, FolderLoadsOneSymbolPerFile)
{
    const fs::path folder = TestHome() / "Symbols";
    fs::create_directories(folder);
    // The name "x" does not survive: a symbol loaded from a folder is named after its file. The
    // check for a line further down needs a file system that tells Star.vks from star.vks, and
    // Star.vks being loaded first.
    ASSERT_TRUE(Symbol("x", 0, 0, 1, 1)->SaveFile(folder / "Star.vks"));
    ASSERT_TRUE(Circle("x", 0, 0, 1)->SaveFile(folder / "star.vks"));
    ASSERT_TRUE(Circle("x", 0, 0, 2)->SaveFile(folder / "Gear.vks"));
    // A length of 5, the version text, and then the data ends after one more byte. The explicit
    // size of 10 is needed because the string contains zero bytes. Such a file is skipped and the
    // folder still loads.
    WriteBytes(folder / "Broken.vks", std::string("\x05\0\0\0v1.00\x01", 10));
    WriteBytes(folder / "notes.txt", "not a symbol");
    CSymbolLibrary lib;
    ASSERT_TRUE(lib.LoadFolder(folder));
    // Of two names that differ in case only the first loaded stays.
    EXPECT_EQ(Names(lib), (std::vector<std::string>{"Gear", "Star"}));
    EXPECT_EQ(lib.FindByName("star")->curves.GetAt(0)->kind, CurveKind::Line);
    // The file holds no name.
    EXPECT_EQ(ReadBytes(folder / "Gear.vks").find("Gear"), std::string::npos);

    // A missing folder is reported by false and leaves the symbols loaded before in place.
    EXPECT_FALSE(lib.LoadFolder(TestHome() / "missing"));
    EXPECT_EQ(lib.GetSize(), 2);
}

TEST(SymbolLibrary, ANewerSymbolFileIsRefusedWithItsPath)
{
    const fs::path file = TestHome() / "New.vks";
    // Four bytes of length and five of version text make 9. The version is one step above the
    // v1.00 used elsewhere in these tests.
    WriteBytes(file, std::string("\x05\0\0\0v1.01", 9));
    CSymbol s;
    s.name = "Before";
    TestReporter().messages.clear();
    EXPECT_FALSE(s.LoadFile(file));
    // The refusal comes before the symbol is changed.
    EXPECT_EQ(s.name, "Before");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, IDS_INVALID_FORMAT_VERSION);
    EXPECT_NE(TestReporter().messages[0].text.find(file.string()), std::string::npos);
}

TEST(SymbolLibrary, BlockRoundTripsAndACutBlockChangesNothing)
{
    CSymbolLibrary lib;
    lib.Add(Symbol("Arrow", 0, 0, 3, 1));
    lib.Add(Circle("Bolt", 0, 0, 2));
    CMioMemFile f;
    lib.WriteToMemFile(f);
    const std::vector<uint8_t> bytes = f.Detach();

    CSymbolLibrary back;
    // Must be gone after the read: a block replaces the content of the library.
    back.Add(Circle("Old", 0, 0, 1));
    CMioMemFile in(bytes, 0);
    ASSERT_TRUE(back.ReadFromMemFile(in));
    EXPECT_EQ(Names(back), (std::vector<std::string>{"Arrow", "Bolt"}));
    // The fingerprint stands for the drawn picture, so it shows that the curves survived and not
    // just the name.
    EXPECT_EQ(back.FindByName("bolt")->GetFingerprint(), lib.FindByName("bolt")->GetFingerprint());

    // Cut inside the second symbol, and at its end (the name of the last one missing).
    for (std::size_t cut : {bytes.size() - 10, bytes.size() - 1}) {
        CSymbolLibrary kept;
        kept.Add(Circle("Old", 0, 0, 1));
        CMioMemFile part(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)), 0);
        // Reading is all or nothing. Even with the first symbol complete, a failure in the second
        // must leave the old content untouched.
        EXPECT_FALSE(kept.ReadFromMemFile(part)) << cut;
        EXPECT_EQ(Names(kept), std::vector<std::string>{"Old"}) << cut;
    }
}

TEST(SymbolLibrary, ASecondSymbolOfANameInABlockIsDropped)
{
    CMioMemFile f;
    // The block is put together by hand as version, count and symbols with their names, because
    // Add refuses a second symbol of the same name and a library could not write such a block.
    WriteStringToMemFile(f, "v1.00");
    f.WriteInt32(2);
    Symbol("Pin", 0, 0, 1, 0)->Write(f, true);
    Circle("PIN", 0, 0, 1)->Write(f, true);
    f.SeekToBegin();
    CSymbolLibrary lib;
    // The duplicate is no reason to refuse the block: the first symbol, the line, stays and the
    // circle is dropped.
    ASSERT_TRUE(lib.ReadFromMemFile(f));
    ASSERT_EQ(lib.GetSize(), 1);
    EXPECT_EQ(lib.GetAt(0)->curves.GetAt(0)->kind, CurveKind::Line);
}

TEST(SymbolPreview, OriginAtTheCentreAndTheSymbolBesideIt)
{
    // Drawn entirely right of the origin.
    auto s = Symbol("Right", 2, -1, 10, 3);
    CPreviewBitmap b;
    // Half of 32 pixels less the margin of 4 leaves 12 for the farthest extent of 10, so the scale
    // is 1.2. The end at y = 3 then lies 3.6 pixels above the centre, which rounds to row 12.
    ASSERT_TRUE(s->RenderPreview(b, 32, 32, 4));
    EXPECT_EQ(b.GetPixel(16, 16), kPreviewRed);
    EXPECT_EQ(b.GetPixel(12, 16), kPreviewRed);
    EXPECT_EQ(b.GetPixel(16, 20), kPreviewRed);
    EXPECT_EQ(b.GetPixel(0, 0), kPreviewWhite);
    // The symbol starts at x = 2, about pixel 18, so black left of the centre would mean that it
    // had been centred on its own extents instead of on the origin.
    int left = 0, right = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (b.GetPixel(x, y) == kPreviewBlack)
                (x < 16 ? left : right)++;
    EXPECT_EQ(left, 0);
    EXPECT_GT(right, 8);
    // The farthest extent, x = 10, reaches the margin: pixel 16 + 12.
    EXPECT_EQ(b.GetPixel(28, 16 - 4), kPreviewBlack);

    CSymbol empty;
    // Without curves there is no extent to scale by; the call still succeeds and draws the origin
    // mark alone.
    ASSERT_TRUE(empty.RenderPreview(b, 32, 32, 4));
    EXPECT_EQ(b.CountPixels(kPreviewBlack), 0);
    // Two arms of 9 pixels, 4 to either side of the centre, share the middle one: 9 + 9 - 1.
    EXPECT_EQ(b.CountPixels(kPreviewRed), 17);
}

TEST(SymbolPreview, ColourBitmapsStayWithinTheirSize)
{
    auto s = Circle("Dot", 0, 0, 1);
    CColorPalette palette;
    const struct {
        int size;
        int factor;
        // The side is twice the size after a whole-number division by the factor, and the factor
        // doubles until the side is at most 1000. For 1200 the sides would be 2400, 1200 and then
        // 600 at factor 4; for 501 it is 2 * (501 / 2) = 500.
        int side;
    } cases[] = {{1200, 4, 600}, {500, 1, 1000}, {501, 2, 500}, {40, 1, 80}};
    for (const auto& c : cases) {
        CPreviewBitmap b;
        CSymbol::ColourBitmap out;
        ASSERT_TRUE(s->RenderToColourBitmap(palette, false, c.size, 0.0, b, out)) << c.size;
        EXPECT_EQ(out.factor, c.factor) << c.size;
        EXPECT_EQ(out.width, c.side) << c.size;
        EXPECT_EQ(b.Width(), c.side) << c.size;
        EXPECT_EQ(out.centreX, c.side / 2) << c.size;
        // The background has to be a colour outside the palette, so that it cannot be mistaken for
        // a drawn one. The corner pixel checked next shows it.
        EXPECT_FALSE(palette.ContainsColor(out.colour));
        EXPECT_EQ(b.GetPixel(0, 0), out.colour);
        EXPECT_GT(b.CountPixels(kPreviewBlack), 0);
    }
    CPreviewBitmap b;
    CSymbol::ColourBitmap out;
    ASSERT_TRUE(s->RenderToColourBitmap(palette, true, 10, 0.0, b, out));
    EXPECT_GE(out.colour, 0x010000u);
    EXPECT_FALSE(palette.ContainsColor(out.colour));
}

TEST(SymbolPreview, FingerprintsTellPicturesApart)
{
    auto a = Circle("A", 0, 0, 5);
    auto same = Circle("Other name", 0, 0, 5);
    // Both circles are scaled to fill the preview, so radius 5 and radius 50 give the same pixels.
    // Size alone never makes a symbol new.
    auto scaled = Circle("A", 0, 0, 50);  // the same picture at another size
    // The origin stays at the centre of the picture, so a circle moved away from it looks
    // different.
    auto moved = Circle("A", 5, 0, 5);
    auto line = Symbol("A", -5, -5, 5, 5);
    EXPECT_NE(a->GetFingerprint(), 0);
    EXPECT_EQ(a->GetFingerprint(), same->GetFingerprint());
    EXPECT_EQ(a->GetFingerprint(), scaled->GetFingerprint());
    EXPECT_NE(a->GetFingerprint(), moved->GetFingerprint());
    EXPECT_NE(a->GetFingerprint(), line->GetFingerprint());
    CSymbol copy;
    copy.Copy(*a);
    EXPECT_EQ(copy.GetFingerprint(), a->GetFingerprint());
}

TEST(SymbolPreview, ListHoldsOnePreviewPerSymbol)
{
    CSymbolLibrary lib;
    lib.Add(Circle("B", 0, 0, 1));
    lib.Add(Symbol("A", 0, 0, 1, 1));
    CStyleList list;
    ASSERT_TRUE(lib.FillListCtrl(list));
    ASSERT_EQ(list.items.size(), 2u);
    ASSERT_EQ(list.images.size(), 2u);
    // Rows follow the sorted library, not the order of adding, and each picture has the index of
    // its row.
    EXPECT_EQ(list.items[0].text, "A");
    EXPECT_EQ(list.items[1].image, 1);
    EXPECT_EQ(list.images[0].Width(), 32);
    EXPECT_EQ(list.maskColour, kPreviewBlack);
}

// Gives each test a folder with one symbol, a circle named Pump, and a program library loaded from
// it, so that files and library agree at the start.
class SymbolExport : public testing::Test {
protected:
    void SetUp() override
    {
        folder = TestHome() / "Symbols";
        fs::create_directories(folder);
        ASSERT_TRUE(Circle("x", 0, 0, 1)->SaveFile(folder / "Pump.vks"));
        // Loaded from disk rather than filled by hand, because the file name gives the symbol its
        // name.
        ASSERT_TRUE(program.LoadFolder(folder));
    }
    fs::path folder;
    CSymbolLibrary program;
};

TEST_F(SymbolExport, SameNameSamePictureIsNotOffered)
{
    CSymbolLibrary drawing;
    // The name differs in case and the radius in size, and both count as equal, so there is
    // nothing to ask.
    drawing.Add(Circle("PUMP", 0, 0, 3));
    EXPECT_EQ(drawing.ExportNewSymbols(program, folder), 0);
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"Pump.vks"});
}

TEST_F(SymbolExport, AnotherPictureOfAKnownNameSavesNumbered)
{
    // The answer has to be set before the export, which asks during the call.
    TestReporter().answer = true;
    CSymbolLibrary drawing;
    drawing.Add(Symbol("Pump", 0, 0, 1, 1));
    drawing.Add(Symbol("Valve", 0, 0, 2, 1));
    // Pump is known but looks different, and Valve is unknown. Both are new, and one question
    // covers them together.
    EXPECT_EQ(drawing.ExportNewSymbols(program, folder), 2);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_TRUE(TestReporter().messages[0].question);
    EXPECT_EQ(TestReporter().messages[0].text, kAddNewSymbolsText);
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"Pump.vks", "Pump_1.vks", "Valve.vks"}));
    // The program's library was read again.
    EXPECT_EQ(Names(program), (std::vector<std::string>{"Pump", "Pump_1", "Valve"}));
    // The circle stored first keeps its name; the line from the drawing went to Pump_1.
    EXPECT_EQ(program.FindByName("Pump")->curves.GetAt(0)->kind, CurveKind::Circle);

    // Another drawing with yet another picture of Pump: Pump_2.
    CSymbolLibrary second;
    second.Add(Circle("Pump", 3, 3, 1));
    // Pump.vks and Pump_1.vks exist by now, so the next free number is 2.
    EXPECT_EQ(second.ExportNewSymbols(program, folder), 1);
    EXPECT_TRUE(FilesIn(folder).count("Pump_2.vks"));
}

TEST_F(SymbolExport, NoStoresNothingAndAsksOnce)
{
    TestReporter().answer = false;
    CSymbolLibrary drawing;
    drawing.Add(Symbol("Gear", 0, 0, 1, 1));
    drawing.Add(Symbol("Valve", 0, 0, 2, 1));
    // The result is 1 although two symbols are new and no file is written, so it must not be read
    // as the number of files stored.
    EXPECT_EQ(drawing.ExportNewSymbols(program, folder), 1);
    EXPECT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(FilesIn(folder), std::set<std::string>{"Pump.vks"});
    EXPECT_EQ(program.GetSize(), 1);
}

TEST_F(SymbolExport, NamesThatAreNoFileNamesWriteNothingOutside)
{
    TestReporter().answer = true;
    CSymbolLibrary drawing;
    drawing.Add(Symbol("../x", 0, 0, 1, 1));
    drawing.Add(Symbol("/tmp/abs", 0, 0, 1, 2));
    // Dots and slashes each turn into a hyphen: "../x" becomes "---x" and "/tmp/abs" becomes
    // "-tmp-abs". The names can then no longer lead out of the folder.
    EXPECT_EQ(drawing.ExportNewSymbols(program, folder), 2);
    // Looks one level up as well, where "../x" would have landed.
    EXPECT_EQ(FilesIn(TestHome()), std::set<std::string>{"Symbols"});
    EXPECT_EQ(FilesIn(folder), (std::set<std::string>{"---x.vks", "-tmp-abs.vks", "Pump.vks"}));
}

TEST_F(SymbolExport, ANameMadeValidNeverOverwritesAnotherFile)
{
    // "a b" makes the file name a-b.vks, which holds another symbol already.
    ASSERT_TRUE(Circle("x", 0, 0, 4)->SaveFile(folder / "a-b.vks"));
    // Read again so that the library knows a-b. The symbol name "a b" is still not in it, so the
    // clash shows up only in the file name.
    ASSERT_TRUE(program.LoadFolder(folder));
    const std::string before = ReadBytes(folder / "a-b.vks");
    TestReporter().answer = true;
    CSymbolLibrary drawing;
    drawing.Add(Symbol("a b", 0, 0, 1, 1));
    // The name a-b.vks is taken, so the symbol goes to a-b_1.vks, and the old file must keep its
    // exact bytes.
    EXPECT_EQ(drawing.ExportNewSymbols(program, folder), 1);
    EXPECT_EQ(ReadBytes(folder / "a-b.vks"), before);
    EXPECT_TRUE(FilesIn(folder).count("a-b_1.vks"));
}

TEST(SymbolFiles, UniquePathsCountFromOne)
{
    const fs::path folder = TestHome();
    auto s = Symbol("Pin", 0, 0, 1, 1);
    // The number is added even though Pin.vks itself is free.
    EXPECT_EQ(s->MakeUniquePath(folder), folder / "Pin_1.vks");
    WriteBytes(folder / "Pin_1.vks", "x");
    WriteBytes(folder / "Pin_2.vks", "x");
    // Existing files are passed over whatever they contain: 1 and 2 are taken, so 3 is the first
    // free number.
    EXPECT_EQ(s->MakeUniquePath(folder), folder / "Pin_3.vks");
}

}  // namespace

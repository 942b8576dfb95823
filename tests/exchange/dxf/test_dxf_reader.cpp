// Reading DXF files into the drawing database: files ezdxf writes in three
// releases, line ends, damaged input, and the database left as it was when a
// load fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfFile.h"
#include "tests/exchange/dxf/DxfTestSupport.h"
#include "tests/support/TestSupport.h"

using namespace dxfx;

namespace {

// Feeds DXF text, mostly built in memory, to the loader and compares the resulting DxfDatabase
// with values worked out by hand or by a second number parser. LoadBytes passes the bytes and an
// optional progress sink to DxfLoadMemory, and Minimal puts the section frame around a test's own
// groups. The checks address entities by their position in model_space, so the order of the groups
// in a literal and the indexes used after it must change together. TestReporter is state that
// outlives a single load, so its answer and messages are set before a load that asks a question.
bool LoadBytes(DxfDatabase& db, const std::string& bytes, DxfProgressSink* sink = nullptr)
{
    return DxfLoadMemory(db, 0, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sink);
}

// A small release-12 file written by hand.
std::string Minimal(const std::string& entities, const std::string& blocks = "")
{
    // BLOCKS comes before ENTITIES so that an INSERT can name a block already read. Both arguments
    // must be empty or end in a line end, or the "0" that follows would join their last value.
    // There is no HEADER, so the file states no release.
    return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
           "0\nENDSEC\n0\nEOF\n";
}

// Keeps the percentages in the order they arrive and can ask for a stop once one of them reaches a
// limit.
class Recorder final : public DxfProgressSink {
public:
    void Progress(int percent) override { sent.push_back(percent); }
    // Compares with >= because the reported steps need not hit the limit exactly. Before the first
    // report there is nothing to compare, so the load is not stopped.
    bool Cancelled() override { return cancel_at >= 0 && !sent.empty() && sent.back() >= cancel_at; }
    std::vector<int> sent;
    // Negative means never stop; 0 would stop at the first report.
    int cancel_at = -1;
};

}  // namespace

TEST(DxfReader, EzdxfFilesLoadWithItsKindsLayersAndCoordinates)
{
    if (!have_ezdxf())
        GTEST_SKIP() << "/usr/bin/python3 with ezdxf is not installed";
    for (const char* name : {"r12", "r2000", "r2018"}) {
        SCOPED_TRACE(name);
        const std::string bytes = ReadBytes(Fixtures() / (std::string(name) + ".dxf"));
        const std::string expected = ReadBytes(Fixtures() / (std::string(name) + ".txt"));
        ASSERT_FALSE(bytes.empty());
        CDxfDrawing drawing;
        ASSERT_TRUE(drawing.Create());
        ASSERT_TRUE(drawing.LoadDxf(Fixtures() / (std::string(name) + ".dxf")));
        const std::string listing = Listing(*drawing.Database());
        // CompareListings gives an empty text for a match, so a failure prints the difference and
        // then the whole listing.
        EXPECT_EQ(CompareListings(expected, listing), "") << listing;
        // The same file with every kind of line end reads the same.
        for (const char* end : {"\r\n", "\n", "\r"}) {
            DxfDatabase db;
            ASSERT_TRUE(LoadBytes(db, WithLineEnds(bytes, end)));
            // Compared with the listing of the file load above, not with the expected text, so
            // loading from memory must give exactly the same result as loading from disk.
            EXPECT_EQ(Listing(db), listing);
        }
        // Nested inserts keep their blocks.
        const DxfBlock* outer = DxfBlockByName(*drawing.Database(), "OUTER");
        ASSERT_NE(outer, nullptr);
        ASSERT_EQ(outer->entities.entities.size(), 1u);
        const auto& inner = std::get<DxfInsertData>(outer->entities.entities[0].data);
        // An insert refers to its block by handle, so the handle stored in OUTER must be the one
        // INNER has in the table.
        EXPECT_EQ(inner.block, DxfBlockByName(*drawing.Database(), "INNER")->record.handle);
        EXPECT_EQ(outer->entities.entities[0].header.in_block, 1);
    }
}

TEST(DxfReader, DamagedInputFailsAndLeavesTheDatabaseAsItWas)
{
    // The closing groups are 15 characters long. The longest cut below still drops at least 13 of
    // them, so no truncated case contains a complete ENDSEC.
    const std::string good =
        Minimal("0\nLINE\n8\nA\n10\n1\n20\n2\n11\n3\n21\n4\n0\nCIRCLE\n8\nB\n10\n0\n20\n0\n40\n1\n");
    struct Case {
        const char* what;
        std::string bytes;
    };
    // One fault per case. The binary case gives its length of 42 because its literal holds zero
    // bytes, and a plain conversion would stop at the first one.
    std::vector<Case> cases = {
        {"empty", ""},
        {"no section", "0\nLINE\n8\nA\n0\nEOF\n"},
        {"garbage", "hello world\nthis is no DXF\n"},
        {"binary", std::string("AutoCAD Binary DXF\r\n\x1a\0\0SECTION\0\2ENTITIES\0", 42)},
        {"code that is no integer", "0\nSECTION\n2\nENTITIES\nX\nLINE\n0\nENDSEC\n0\nEOF\n"},
        {"code 1.5", "0\nSECTION\n2\nENTITIES\n1.5\nLINE\n0\nENDSEC\n0\nEOF\n"},
        {"end inside a block", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n"},
    };
    // Every cut of a good file inside its sections fails too.
    for (std::size_t cut = 1; cut + 12 < good.size(); cut += 7)
        cases.push_back({"truncated", good.substr(0, cut)});
    for (const Case& c : cases) {
        // The parentheses make a std::string first; without them two character pointers would be
        // added, which does not compile. The size tells the many truncated cases apart.
        SCOPED_TRACE(c.what + (" " + std::to_string(c.bytes.size())));
        DxfDatabase db;
        // The database gets a point first, so that a failed load has contents it could damage.
        ASSERT_TRUE(LoadBytes(db, Minimal("0\nPOINT\n8\nKEEP\n10\n1\n20\n2\n")));
        const std::string before = Listing(db);
        // The handle counter is checked apart from the listing: a failed load must not use up
        // handles, or later entities would be numbered differently.
        const DxfHandle counter = db.handle_counter;
        EXPECT_FALSE(LoadBytes(db, c.bytes));
        EXPECT_EQ(Listing(db), before);
        EXPECT_EQ(db.handle_counter, counter);
    }
    DxfDatabase db;
    // The uncut text loads, which shows that the truncated cases fail because of the cut and not
    // because of their contents.
    EXPECT_TRUE(LoadBytes(db, good));
    EXPECT_EQ(db.model_space.entities.size(), 2u);
}

TEST(DxfReader, EveryStepConsumesInput)
{
    // Entities with no groups at all, a self-inserting block, an unknown
    // entity and a hatch without a boundary: read once each, no endless loop.
    const std::string blocks = "0\nBLOCK\n2\nSELF\n70\n0\n10\n0\n20\n0\n0\nINSERT\n2\nSELF\n0\nENDBLK\n"
                               "0\nBLOCK\n2\nEMPTY\n0\nENDBLK\n";
    // Six entities go in and four come out: LINE, POINT, INSERT and CIRCLE stay, while the HATCH
    // without a boundary and the VIEWPORT are dropped. The INSERT therefore ends up at index 2.
    const std::string text =
        Minimal("0\nLINE\n0\nPOINT\n0\nHATCH\n8\nX\n0\nVIEWPORT\n8\nX\n0\nINSERT\n2\nSELF\n0\nCIRCLE\n", blocks);
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, text));
    ASSERT_EQ(db.model_space.entities.size(), 4u);
    EXPECT_EQ(db.model_space.entities[0].header.kind, DxfEntityKind::Line);
    EXPECT_EQ(db.model_space.entities[2].header.kind, DxfEntityKind::Insert);
    // Asked for in lower case although the file says SELF: block names match without regard to
    // case.
    const DxfBlock* self = DxfBlockByName(db, "self");
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(self->entities.entities.size(), 1u);
    // The insert is read while its own block is still being filled, so it must be able to resolve
    // the name of a block that is not finished.
    EXPECT_EQ(std::get<DxfInsertData>(self->entities.entities[0].data).block, self->record.handle);
    EXPECT_TRUE(DxfBlockByName(db, "EMPTY")->entities.entities.empty());
    // Saving the self-inserting block ends too.
    std::string out;
    EXPECT_TRUE(DxfWriteText(db, out));
    DxfDatabase again;
    // Loading the written text shows that the writer also ended with a complete file.
    EXPECT_TRUE(LoadBytes(again, out));
}

TEST(DxfReader, MirroringsOrderAndNames)
{
    // Extrusion z of -1 means the coordinates are given in a plane seen from behind. The reader
    // turns them into plain ones by mirroring x, and the checks below follow the entities in this
    // order.
    const std::string entities =
        "0\nARC\n8\nL\n10\n10\n20\n0\n40\n2\n50\n0\n51\n90\n230\n-1\n"
        "0\nCIRCLE\n10\n4\n20\n1\n40\n1\n230\n-1\n"
        "0\nINSERT\n2\nB\n10\n3\n20\n1\n41\n2\n50\n30\n230\n-1\n"
        "0\nLINE\n10\n1\n20\n1\n11\n2\n21\n2\n230\n-1\n"
        "0\nPOLYLINE\n66\n1\n70\n0\n0\nVERTEX\n10\n1\n20\n1\n0\nVERTEX\n10\n2\n20\n2\n70\n16\n0\nVERTEX\n10\n3\n20\n3\n"
        "0\nVERTEX\n10\n4\n20\n4\n0\nSEQEND\n"
        "0\nMTEXT\n10\n0\n20\n0\n71\n5\n3\nab\n3\ncd\n1\nef\n"
        "0\nDIMENSION\n2\n*D7\n70\n0\n1001\nACAD\n1000\nDSTYLE\n1002\n{\n1070\n41\n1040\n3.5\n1002\n}\n"
        "0\nDIMENSION\n70\n1\n1001\nACAD\n1000\nOTHER\n1070\n41\n1040\n3.5\n"
        "0\nTEXT\n8\ndoors\n62\n3\n10\n1\n20\n2\n40\n1\n72\n1\n73\n2\n1\nT\n";
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, Minimal(entities, "0\nBLOCK\n2\nB\n0\nENDBLK\n")));
    const auto& e = db.model_space.entities;
    ASSERT_EQ(e.size(), 9u);
    const auto& arc = std::get<DxfArcData>(e[0].data);
    EXPECT_DOUBLE_EQ(arc.centre.x, -10.0);
    // Mirroring x turns an angle a into 180 - a and reverses the direction, so the ends change
    // places: 0 to 90 becomes 180 - 90 = 90 to 180 - 0 = 180.
    EXPECT_DOUBLE_EQ(arc.start_angle, 90.0);
    EXPECT_DOUBLE_EQ(arc.end_angle, 180.0);
    // The extrusion is reset once the coordinates are mirrored; left at -1, it would ask for the
    // mirroring a second time.
    EXPECT_DOUBLE_EQ(e[0].header.extrusion.z, 1.0);
    EXPECT_DOUBLE_EQ(std::get<DxfCircleData>(e[1].data).centre.x, -4.0);
    const auto& ins = std::get<DxfInsertData>(e[2].data);
    EXPECT_DOUBLE_EQ(ins.point.x, -3.0);
    // For an insert the mirroring goes into the x scale, 2 to -2, and the rotation changes sign,
    // 30 to -30.
    EXPECT_DOUBLE_EQ(ins.x_scale, -2.0);
    EXPECT_DOUBLE_EQ(ins.rotation, -30.0);
    // A LINE holds world coordinates, not coordinates of its plane, so x stays 1 and only the
    // extrusion is reset.
    EXPECT_DOUBLE_EQ(std::get<DxfLineData>(e[3].data).start.x, 1.0);
    EXPECT_DOUBLE_EQ(e[3].header.extrusion.z, 1.0);
    const auto& poly = std::get<DxfPolylineData>(e[4].data);
    ASSERT_EQ(poly.vertices.size(), 3u);        // the frame point is dropped
    EXPECT_DOUBLE_EQ(poly.vertices[0].x, 4.0);  // last read first
    EXPECT_DOUBLE_EQ(poly.vertices[2].x, 1.0);
    const auto& mtext = *std::get<DxfBoxed<DxfTextData>>(e[5].data);
    // Long text comes in pieces: the groups with code 3 in file order, then the last piece with
    // code 1.
    EXPECT_EQ(mtext.text, "abcdef");
    // Attachment point 5 is middle centre. It is stored like the TEXT below with 72 = 1 and 73 =
    // 2: the vertical part in the high byte, the horizontal part in the low byte.
    EXPECT_EQ(mtext.justification, 0x0201);
    const auto& dim = *std::get<DxfBoxed<DxfDimensionData>>(e[6].data);
    // Extended data overrides a style variable by a pair: 1070 names it by its group code, here
    // 41, and the next group holds the value. The present flag marks it as set.
    EXPECT_DOUBLE_EQ(dim.overrides.reals[1], 3.5);
    EXPECT_EQ(dim.present[6 + 1], 1);
    // The counter follows the number in the name *D7, even though the file defines no such block,
    // so that new anonymous blocks do not reuse it.
    EXPECT_EQ(db.dim_block_counter, 7);
    // The same pair after OTHER instead of DSTYLE is no style override, so the flag stays 0.
    EXPECT_EQ((*std::get<DxfBoxed<DxfDimensionData>>(e[7].data)).present[6 + 1], 0);
    const auto& text = *std::get<DxfBoxed<DxfTextData>>(e[8].data);
    EXPECT_EQ(text.justification, 0x0201);
    EXPECT_EQ(e[8].header.color, 3);
    // The file has no layer table: the layer exists because the text names it, and it is found
    // without regard to case.
    const DxfLayerRecord* doors = DxfLayerByName(db, "DOORS");
    ASSERT_NE(doors, nullptr);
    // The 62 of the text colours the text alone; the layer made for it gets 7.
    EXPECT_EQ(doors->color, 7);
    EXPECT_EQ(e[8].header.layer, doors->handle);
}

TEST(DxfReader, TablesHeaderAndLineTypeQuestion)
{
    // $LTSCALE is 2 and stands before the tables. WALLS uses a line type that is defined and NOPE
    // one that is not, which raises the question.
    const std::string tables =
        "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$LTSCALE\n40\n2\n0\nENDSEC\n"
        "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nVPORT\n0\nVPORT\n2\n*ACTIVE\n0\nENDTAB\n"
        "0\nTABLE\n2\nLTYPE\n0\nLTYPE\n2\nDASHED\n73\n2\n40\n1.5\n49\n1\n49\n-0.5\n0\nENDTAB\n"
        "0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n62\n-5\n6\nDASHED\n0\nLAYER\n2\nNOPE\n6\nMISSING\n"
        "0\nENDTAB\n0\nTABLE\n2\nDIMSTYLE\n0\nDIMSTYLE\n2\nDROPPED\n0\nENDTAB\n0\nENDSEC\n0\nEOF\n";
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        // The answer must be set before the load asks. The messages are cleared so that the count
        // below covers this pass alone.
        TestReporter().answer = yes;
        TestReporter().messages.clear();
        DxfDatabase db;
        // The answer decides the result: a no makes the whole load fail, a yes lets it go on.
        EXPECT_EQ(LoadBytes(db, tables), yes);
        ASSERT_EQ(TestReporter().messages.size(), 1u);
        EXPECT_EQ(TestReporter().messages[0].text, "DXF: LineType 'MISSING' not found.\n\nContinue?");
        if (!yes) {
            // WALLS was valid and stood before the faulty layer, yet it must not be left behind
            // when the load is refused.
            EXPECT_TRUE(db.layers.empty());
            continue;
        }
        const DxfLineTypeRecord* dashed = DxfLineTypeByName(db, "dashed");
        ASSERT_NE(dashed, nullptr);
        // Lengths are multiplied by $LTSCALE while loading: the pattern 1.5 * 2 = 3, the gap -0.5
        // * 2 = -1. The sign that marks a gap is kept.
        EXPECT_DOUBLE_EQ(dashed->pattern_length, 3.0);
        ASSERT_EQ(dashed->dashes.size(), 2u);
        EXPECT_DOUBLE_EQ(dashed->dashes[1], -1.0);
        const DxfLayerRecord* walls = DxfLayerByName(db, "WALLS");
        ASSERT_NE(walls, nullptr);
        // A negative layer colour means the layer is off: -5 gives on = 0 and colour 5.
        EXPECT_EQ(walls->on, 0);
        EXPECT_EQ(walls->color, 5);
        EXPECT_EQ(walls->line_type, dashed->handle);
        // After a yes, the layer with the unknown line type falls back to the first one in the
        // table.
        EXPECT_EQ(DxfLayerByName(db, "NOPE")->line_type, db.line_types.front().handle);
        EXPECT_TRUE(db.dim_styles.empty());  // no STANDARD text style
    }
}

TEST(DxfReader, TextEncodingFollowsTheRelease)
{
    // "é" is one byte in Windows-1252 and two in UTF-8.
    const std::string body = "0\nSECTION\n2\nENTITIES\n0\nTEXT\n1\n";
    const std::string end = "\n0\nENDSEC\n0\nEOF\n";
    // Returns a copy because the database ends with the call. The empty check is needed since a
    // fatal assertion cannot be used in a function that returns a value.
    auto text_of = [](const std::string& bytes) {
        DxfDatabase db;
        EXPECT_TRUE(LoadBytes(db, bytes));
        return db.model_space.entities.empty() ? std::string()
                                               : std::get<DxfBoxed<DxfTextData>>(db.model_space.entities[0].data)->text;
    };
    // Without a header the bytes are taken as Windows-1252, so the single byte E9 becomes the two
    // bytes C3 A9.
    EXPECT_EQ(text_of(body + "caf\xE9" + end), "caf\xC3\xA9");
    const std::string header = "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1021\n0\nENDSEC\n";
    // From AC1021 on, files are UTF-8. Converting these bytes again would turn the one letter into
    // two.
    EXPECT_EQ(text_of(header + body + "caf\xC3\xA9" + end), "caf\xC3\xA9");
}

TEST(DxfReader, ProgressAndStop)
{
    std::string entities;
    // Enough points for the load to report steps between its first and last percentage.
    for (int i = 0; i < 200; ++i)
        entities += "0\nPOINT\n10\n" + std::to_string(i) + "\n20\n0\n";
    const std::string text = Minimal(entities);
    Recorder progress;
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, text, &progress));
    ASSERT_GE(progress.sent.size(), 3u);
    EXPECT_EQ(progress.sent.front(), 0);
    EXPECT_EQ(progress.sent.back(), 100);
    // Equal neighbours pass; the percentage may repeat but must not fall.
    EXPECT_TRUE(std::is_sorted(progress.sent.begin(), progress.sent.end()));

    Recorder stop;
    // A limit between 0 and 100 stops the load after it has begun, so the empty database below
    // shows that nothing read up to then is kept.
    stop.cancel_at = 40;
    DxfDatabase kept;
    EXPECT_FALSE(LoadBytes(kept, text, &stop));
    EXPECT_TRUE(kept.model_space.entities.empty());
}

namespace {

// What a number text reads as: the leading number after blanks and a '+', 0
// when there is none or it is not finite.
double Expected(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return 0.0;
    // std::from_chars does not accept a leading '+', so it is stepped over here.
    if (text[i] == '+')
        ++i;
    double v = 0.0;
    // Reads the longest valid start: "3.25abc" gives 3.25 and "1.2.3" gives 1.2. It also accepts
    // "nan" and "inf", hence the isfinite test.
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), v);
    return res.ec == std::errc() && std::isfinite(v) ? v : 0.0;
}

// Whether the text holds a number that is finite and within the stored
// coordinate range: an entity with any other passes over.
bool Reads(const std::string& text)
{
    std::size_t i = text.find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    if (text[i] == '+')
        ++i;
    double v = 0.0;
    const auto res = std::from_chars(text.data() + i, text.data() + text.size(), v);
    // Some texts are valid numbers and still fail here: 123456789012345 is about 1.2e14, above the
    // limit of 1e12.
    return res.ec == std::errc() && std::isfinite(v) && std::fabs(v) <= 1e12;
}

}  // namespace

// Numbers are read to the last bit as the full decimal conversion reads them,
// whichever way the reader takes (plain decimals are read on a short way);
// an entity whose number is none, not finite or beyond the stored range is
// passed over and counted.
TEST(DxfReader, NumbersReadToTheLastBit)
{
    // Covers signs, missing digits on either side of the point, trailing letters, exponents,
    // overflow and digit counts around what a double can hold exactly.
    std::vector<std::string> texts = {
        "2.5",
        "-0.125",
        "+7",
        ".5",
        "5.",
        "-0",
        "0",
        "  3.25",
        "3.25abc",
        "abc",
        "",
        "-",
        "+",
        ".",
        "1.2.3",
        "0.1",
        "0.30000000000000004",
        "123456789012345",
        "1234567890123456",
        "12345678901234.5",
        "0.000000000000001",
        "0.00000000000000123",
        "9007199254740993",
        "1e3",
        "1.5E-2",
        "-2.5e+10",
        "1.7976931348623157e308",
        "1e400",
        "-1e400",
        "nan",
        "inf",
        "0.7071067811865476",
        "-999999999999999",
        "99999999999999.9",
        "000000000000000001.5",
        "-.75",
    };
    // And many plain decimals of every length and place of the point.
    std::mt19937_64 random(24);
    // The generator has a fixed seed, so a failing text turns up again on the next run.
    for (int i = 0; i < 3000; ++i) {
        const int digits = 1 + static_cast<int>(random() % 17);
        std::string t = random() % 2 ? "-" : "";
        // At most 12 digits before the point: within the stored range.
        const int point = static_cast<int>(random() % static_cast<uint64_t>(std::min(digits, 12) + 1));
        for (int d = 0; d < digits; ++d) {
            // A point equal to the digit count is never reached, which gives a whole number. That
            // happens with at most 12 digits, so such a text also stays in range.
            if (d == point)
                t += '.';
            t += static_cast<char>('0' + random() % 10);
        }
        texts.push_back(t);
    }
    std::string entities;
    // The text under test is the x value; y is a plain 0, so a dropped point is due to x alone.
    for (const std::string& t : texts)
        entities += "0\nPOINT\n10\n" + t + "\n20\n0\n";
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, Minimal(entities)));
    // Keeps the order of the texts, so that entry i belongs to entity i although bad numbers left
    // no entity.
    std::vector<std::string> read;
    for (const std::string& t : texts)
        if (Reads(t))
            read.push_back(t);
    ASSERT_EQ(db.model_space.entities.size(), read.size());
    EXPECT_EQ(db.passed_over.Of(DxfPassReason::BadNumber), static_cast<long long>(texts.size() - read.size()));
    for (std::size_t i = 0; i < read.size(); ++i) {
        const double x = std::get<DxfPointData>(db.model_space.entities[i].data).point.x;
        const double want = Expected(read[i]);
        // Exact comparison on purpose: a tolerance would hide an error in the last bit.
        EXPECT_EQ(x, want) << '"' << read[i] << '"';
        // -0.0 == 0.0 is true, so the sign of "-0" needs a check of its own.
        EXPECT_EQ(std::signbit(x), std::signbit(want)) << '"' << read[i] << '"';
    }
    // Pins down the helper itself, since the expected count above rests on it.
    for (const char* t : {"abc", "", "nan", "inf", "1e400", "-1e400", "1.7976931348623157e308", "123456789012345"})
        EXPECT_FALSE(Reads(t)) << t;
}

// Group code lines: blanks around the number and a '+' are allowed, anything
// else on the line is no code and the load fails; every line end reads alike.
TEST(DxfReader, GroupCodeLines)
{
    // Besides malformed numbers, a line with too many blanks and codes that are too large also
    // fail.
    const struct {
        std::string code;
        bool reads;
    } cases[] = {
        {"10", true},        {" 10", true},
        {"10 ", true},       {"\t10\t", true},
        {"+10", true},       {"0010", true},
        {"  10  ", true},    {"1 0", false},
        {"x", false},        {"10a", false},
        {"", false},         {"-", false},
        {"1.0", false},      {std::string(40, ' ') + "10", false},
        {"99999999", false}, {"100001", false},
    };
    for (const char* end : {"\n", "\r\n", "\r"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE("code '" + c.code + "'");
            // The code under test introduces the x of a point. The LINE after it shows that codes
            // and values are still paired correctly.
            const std::string text =
                WithLineEnds(Minimal("0\nPOINT\n" + c.code + "\n4.5\n20\n0\n0\nLINE\n11\n1\n"), end);
            DxfDatabase db;
            ASSERT_EQ(LoadBytes(db, text), c.reads);
            if (!c.reads)
                continue;
            ASSERT_EQ(db.model_space.entities.size(), 2u);
            EXPECT_EQ(std::get<DxfPointData>(db.model_space.entities[0].data).point.x, 4.5);
            EXPECT_EQ(std::get<DxfLineData>(db.model_space.entities[1].data).end.x, 1.0);
        }
    }
}

namespace {

// A HATCH of one edge path (a line, an arc, two lines), written the way
// ezdxf writes it; the arc clockwise when ccw is "0" (its angles mirrored).
std::string HatchWithArc(const std::string& start, const std::string& end, const std::string& ccw,
                         const std::string& rest = "")
{
    // The outline runs from (0,0) to (10,0), along an arc about (10,5) with radius 5, then through
    // (10,10) and (0,10) back to the start. With a half circle the edges join up.
    return "0\nHATCH\n8\n0\n10\n0\n20\n0\n30\n0\n210\n0\n220\n0\n230\n1\n2\nSOLID\n70\n1\n71\n0\n91\n1\n92\n1\n93\n4\n"
           "72\n1\n10\n0\n20\n0\n11\n10\n21\n0\n"
           "72\n2\n10\n10\n20\n5\n40\n5\n50\n" +
           start + "\n51\n" + end + "\n73\n" + ccw +
           "\n"
           "72\n1\n10\n10\n20\n10\n11\n0\n21\n10\n72\n1\n10\n0\n20\n10\n11\n0\n21\n0\n97\n0\n75\n0\n76\n1\n" +
           rest + "98\n0\n";
}

}  // namespace

TEST(DxfReader, HatchBoundaryPathsAndPattern)
{
    // Edge paths: the arc's start vertex carries the bulge of its sweep, the
    // side it bends to by its direction; the lines' vertices none.
    const struct {
        // The bulge is the tangent of a quarter of the sweep: 180 degrees give tan 45 = 1 and 90
        // degrees give tan 22.5, which is tan(pi / 8). A clockwise arc has a negative one.
        const char* start;
        const char* end;
        const char* ccw;
        double bulge;
    } arcs[] = {{"-90", "90", "1", 1.0}, {"90", "270", "0", -1.0}, {"-90", "0", "1", std::tan(std::numbers::pi / 8)}};
    for (const auto& a : arcs) {
        SCOPED_TRACE(std::string(a.start) + " " + a.end + " " + a.ccw);
        DxfDatabase db;
        ASSERT_TRUE(LoadBytes(db, Minimal(HatchWithArc(a.start, a.end, a.ccw) + "0\nPOINT\n10\n1\n20\n2\n")));
        ASSERT_EQ(db.model_space.entities.size(), 2u);
        const DxfEntity& e = db.model_space.entities[0];
        ASSERT_EQ(e.header.kind, DxfEntityKind::Hatch);
        const DxfHatchData& h = *std::get<DxfBoxed<DxfHatchData>>(e.data);
        EXPECT_EQ(h.pattern_name, "SOLID");
        EXPECT_EQ(h.solid, 1);
        ASSERT_EQ(h.loops.size(), 1u);
        const std::vector<DxfVertex>& v = h.loops[0].vertices;
        ASSERT_EQ(v.size(), 4u);
        // Each edge gives its start point as a vertex, so four edges make four vertices. The arc
        // starts at (10,0) in all three cases, also clockwise, where 90 stands for -90.
        const double expected[4][3] = {{0, 0, 0}, {10, 0, a.bulge}, {10, 10, 0}, {0, 10, 0}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(v[i].x, expected[i][0], 1e-9) << i;
            EXPECT_NEAR(v[i].y, expected[i][1], 1e-9) << i;
            EXPECT_NEAR(v[i].bulge, expected[i][2], 1e-9) << i;
        }
        // The entity after the hatch is read as itself.
        EXPECT_EQ(db.model_space.entities[1].header.kind, DxfEntityKind::Point);
    }

    // A polyline path with a bulge, an island, an ellipse edge flattened, and
    // a pattern of two families, one dashed; seed points after them are no
    // vertices.
    const std::string polyline =
        "92\n2\n72\n1\n73\n1\n93\n3\n10\n2\n20\n2\n42\n0.5\n10\n4\n20\n2\n10\n3\n20\n4\n97\n0\n";
    // Centre (0,0), major axis end (4,0) and ratio 0.5: the half axes are 4 and 2.
    const std::string ellipse =
        "92\n16\n93\n1\n72\n3\n10\n0\n20\n0\n11\n4\n21\n0\n40\n0.5\n50\n0\n51\n360\n73\n1\n97\n0\n";
    // The ellipse comes first, so it is loops[0] and the polyline loops[1].
    const std::string pattern = "2\nDUO\n70\n0\n71\n0\n91\n2\n" + ellipse + polyline +
                                "75\n1\n76\n1\n52\n30\n41\n2\n77\n0\n78\n2\n"
                                "53\n75\n43\n0\n44\n0\n45\n-1\n46\n2\n79\n0\n"
                                "53\n165\n43\n1\n44\n2\n45\n0\n46\n4\n79\n2\n49\n5\n49\n-2.5\n"
                                "47\n0.5\n98\n1\n10\n7\n20\n8\n";
    DxfDatabase db;
    ASSERT_TRUE(LoadBytes(db, Minimal("0\nHATCH\n8\nH\n62\n3\n" + pattern)));
    ASSERT_EQ(db.model_space.entities.size(), 1u);
    const DxfEntity& e = db.model_space.entities[0];
    EXPECT_EQ(e.header.color, 3);
    const DxfHatchData& h = *std::get<DxfBoxed<DxfHatchData>>(e.data);
    EXPECT_EQ(h.pattern_name, "DUO");
    EXPECT_EQ(h.solid, 0);
    EXPECT_DOUBLE_EQ(h.pattern_angle, 30.0);
    EXPECT_DOUBLE_EQ(h.pattern_scale, 2.0);
    ASSERT_EQ(h.loops.size(), 2u);
    EXPECT_EQ(h.loops[0].flags, 16);
    // The flattened ellipse: every vertex on it, the first at the major axis' end.
    ASSERT_GE(h.loops[0].vertices.size(), 36u);
    EXPECT_NEAR(h.loops[0].vertices[0].x, 4.0, 1e-9);
    // The ellipse equation with the squares of the half axes, 4 * 4 = 16 and 2 * 2 = 4.
    for (const DxfVertex& v : h.loops[0].vertices)
        EXPECT_NEAR(v.x * v.x / 16 + v.y * v.y / 4, 1.0, 1e-9);
    // The seed point (7,8) also uses codes 10 and 20; taken for a vertex, it would make four.
    ASSERT_EQ(h.loops[1].vertices.size(), 3u);
    EXPECT_DOUBLE_EQ(h.loops[1].vertices[0].bulge, 0.5);
    EXPECT_DOUBLE_EQ(h.loops[1].vertices[2].y, 4.0);
    ASSERT_EQ(h.lines.size(), 2u);
    // Family values are kept as the file gives them: the pattern angle 30 is not added to 75, nor
    // is the scale 2 applied to the offset.
    EXPECT_DOUBLE_EQ(h.lines[0].angle, 75.0);
    EXPECT_DOUBLE_EQ(h.lines[0].offset.x, -1.0);
    EXPECT_DOUBLE_EQ(h.lines[0].offset.y, 2.0);
    EXPECT_TRUE(h.lines[0].dashes.empty());
    EXPECT_DOUBLE_EQ(h.lines[1].base.y, 2.0);
    EXPECT_EQ(h.lines[1].dashes, (std::vector<double>{5.0, -2.5}));

    // Counts larger than what follows stop at the groups there are.
    DxfDatabase cut;
    // Announces 5 paths and 900 vertices but supplies one path with two. The reader must stop at
    // the next code 0, so that the POINT is not swallowed.
    ASSERT_TRUE(LoadBytes(cut, Minimal("0\nHATCH\n2\nX\n91\n5\n92\n2\n93\n900\n10\n1\n20\n1\n10\n2\n20\n1\n"
                                       "0\nPOINT\n10\n1\n20\n2\n")));
    ASSERT_EQ(cut.model_space.entities.size(), 2u);
    EXPECT_EQ(std::get<DxfBoxed<DxfHatchData>>(cut.model_space.entities[0].data)->loops.size(), 1u);
}

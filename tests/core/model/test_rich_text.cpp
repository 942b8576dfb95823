// The rich text of formatted-text pictures: reading and writing RTF, the
// independent reader's view of what we write, and the layout drawn on the
// recording device (formats, alignment, wrapping, the cached layout, damaged
// blocks).

#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CFramedPicture.h"
#include "core/model/entities/RichText.h"
#include "core/model/entities/RichTextRenderer.h"
#include "core/settings/CColorPalette.h"
#include "platform/gdi/FontService.h"
#include "platform/gdi/RecordingDevice.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

// RTF bytes are read into paragraphs and runs, written back, and drawn as text pictures on a
// recording device. The first tests work on bytes alone: a fixture file, short snippets and
// damaged blocks. The RichPicture tests wrap such bytes with MakeTextPicture, draw the picture,
// and take the recorded calls apart to see where each piece of text landed and in which font.
// Bytes supplies the byte vector the reader takes.
std::vector<uint8_t> Bytes(const std::string& s)
{
    return {s.begin(), s.end()};
}

std::filesystem::path Fixture()
{
    return TestDataFolder() / "model" / "rich_text" / "formats.rtf";
}

TEST(RichText, FixtureReadsItsFormatsAndWritesBackUnchanged)
{
    const std::vector<uint8_t> bytes = Bytes(ReadBytes(Fixture()));
    const std::optional<RichTextDocument> doc = ReadRichText(bytes);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->paragraphs.size(), 2u);
    EXPECT_EQ(doc->paragraphs[0].align, RichTextAlign::Centre);
    ASSERT_EQ(doc->paragraphs[0].runs.size(), 1u);
    EXPECT_TRUE(doc->paragraphs[0].runs[0].bold);
    EXPECT_EQ(doc->paragraphs[0].runs[0].text, "Bold title");
    const std::vector<RichTextRun>& runs = doc->paragraphs[1].runs;
    ASSERT_EQ(runs.size(), 5u);
    // Runs hold UTF-8: c3 a9 is an e with an acute accent, and ce a9 in the last run is a capital
    // omega.
    EXPECT_EQ(runs[0].text, "Caf\xc3\xa9 ");
    EXPECT_EQ(runs[1].text, "red");
    // A run stores an index into the document's colour table, and likewise for fonts. With at(), a
    // wrong index throws and fails the test.
    EXPECT_EQ(doc->colours.at(static_cast<std::size_t>(runs[1].colour)), 0xFF0000u);
    EXPECT_TRUE(runs[3].italic);
    EXPECT_EQ(doc->fonts.at(static_cast<std::size_t>(runs[3].font)), "Times New Roman");
    // Sizes count half points, so 32 means 16 points, the size the independent reader reports
    // below.
    EXPECT_EQ(runs[3].halfPoints, 32);
    EXPECT_EQ(runs[4].text, " \xce\xa9");
    // The match is byte for byte, so the fixture has to stay in the writer's own spelling. Another
    // RTF spelling of the same text would fail here.
    EXPECT_EQ(WriteRichText(*doc), bytes);
}

TEST(RichText, TheIndependentReaderSeesTheRunsWeWrite)
{
    // The shell prints nothing when the tool is missing, and the test is then skipped, not failed.
    if (CommandOutput("command -v unrtf").empty())
        GTEST_SKIP() << "unrtf is not installed";
    const std::optional<RichTextDocument> doc = ReadRichText(Bytes(ReadBytes(Fixture())));
    ASSERT_TRUE(doc);
    const std::filesystem::path written = TestHome() / "written.rtf";
    const std::vector<uint8_t> out = WriteRichText(*doc);
    WriteBytes(written, std::string(out.begin(), out.end()));
    // Error output is dropped so that warnings cannot get between the fragments searched for.
    const std::string html = CommandOutput("unrtf --html '" + written.string() + "' 2>/dev/null");
    EXPECT_NE(html.find("<center><b>Bold title</b>"), std::string::npos) << html;
    EXPECT_NE(html.find("Caf&eacute; <font color=\"#ff0000\">red</font>"), std::string::npos) << html;
    EXPECT_NE(html.find("<i><font face=\"Times New Roman\"><span style=\"font-size:16pt\">big</span>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("&Omega;"), std::string::npos) << html;
}

TEST(RichText, EscapesGroupsAndUnknownWordsAreRead)
{
    struct Case {
        const char* rtf;
        const char* text;  // the first paragraph's runs joined
    };
    const Case cases[] = {
        {"{\\rtf1 a\\{b\\}\\\\c\\par}", "a{b}\\c"},
        {"{\\rtf1{\\*\\generator x;}{\\info{\\title t}}kept\\par}", "kept"},
        {"{\\rtf1\\uc2 \\u8364\\'80\\'80!\\par}", "\xe2\x82\xac!"},
        {"{\\rtf1 \\u-4064?\\par}", "\xef\x80\xa0"},
        {"{\\rtf1 one\\tab two\\par}", "one\ttwo"},
        {"{\\rtf1\\unknownword5 x\\par}", "x"},
    };
    for (const Case& c : cases) {
        const std::optional<RichTextDocument> doc = ReadRichText(Bytes(c.rtf));
        ASSERT_TRUE(doc) << c.rtf;
        // The runs are joined so that it does not matter where the reader splits them.
        std::string joined;
        for (const RichTextRun& r : doc->paragraphs.at(0).runs)
            joined += r.text;
        EXPECT_EQ(joined, c.text) << c.rtf;
    }
    // What we write of them reads back the same.
    RichTextDocument doc;
    // Braces and backslashes have a meaning in RTF, so the writer must escape them; the tab and
    // the characters beyond ASCII need their own forms too.
    doc.paragraphs.push_back({RichTextAlign::Right, {RichTextRun{"{x}\\ \xe2\x82\xac \xce\xa9\t"}}});
    const std::optional<RichTextDocument> again = ReadRichText(WriteRichText(doc));
    ASSERT_TRUE(again);
    EXPECT_EQ(again->paragraphs.at(0).align, RichTextAlign::Right);
    EXPECT_EQ(again->paragraphs.at(0).runs.at(0).text, "{x}\\ \xe2\x82\xac \xce\xa9\t");
}

TEST(RichText, ControlsAfterABackslash)
{
    using K = RichTextControlKind;
    struct Case {
        const char* text;  // the backslash at index 0
        K kind;
        char character;
        const char* word;
        // No value differs from zero: \par has none, while \b0 carries 0, which switches bold off.
        std::optional<int32_t> value;
        std::size_t next;
    };
    // One blank after a word belongs to the control. In "\fs-24 x" the blank is at 6, so next is
    // 7, at the x. In "\b0\i" there is none, so next is 3, at the second backslash. A minus
    // without digits counts as 0.
    const Case cases[] = {
        {"\\", K::End, 0, "", std::nullopt, 1},
        {"\\{", K::Literal, '{', "", std::nullopt, 2},
        {"\\*\\x", K::Ignorable, '*', "", std::nullopt, 2},
        {"\\'e9z", K::Byte, '\xe9', "", std::nullopt, 4},
        {"\\'g9z", K::Symbol, '\'', "", std::nullopt, 4},  // a damaged escape is passed over whole
        {"\\'e", K::Symbol, '\'', "", std::nullopt, 3},
        {"\\~x", K::Symbol, '~', "", std::nullopt, 2},
        {"\\par x", K::Word, 'p', "par", std::nullopt, 5},
        {"\\fs-24 x", K::Word, 'f', "fs", -24, 7},
        {"\\b0\\i", K::Word, 'b', "b", 0, 3},
        {"\\u-", K::Word, 'u', "u", 0, 3},
    };
    for (const Case& c : cases) {
        const RichTextControl control = ReadRichTextControl(c.text, 0);
        EXPECT_EQ(control.kind, c.kind) << c.text;
        if (c.kind != K::End && c.kind != K::Word) {
            EXPECT_EQ(control.character, c.character) << c.text;
        }
        EXPECT_EQ(control.word, c.word) << c.text;
        EXPECT_EQ(control.value, c.value) << c.text;
        EXPECT_EQ(control.next, c.next) << c.text;
    }
    // Both readers pass a damaged escape over alike.
    const std::string rtf = "{\\rtf1 a\\'zzb\\'41\\par}";
    const std::optional<RichTextDocument> doc = ReadRichText(Bytes(rtf));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->paragraphs.at(0).runs.at(0).text, "abA");
    const std::vector<uint8_t> bytes = Bytes(rtf);
    EXPECT_EQ(RichTextPlainLines(bytes), std::vector<std::string>{"abA"});
}

TEST(RichText, DamagedBlocksAreNoDocument)
{
    // In turn: no bytes, no RTF, groups left open, one closing brace too many, a closing brace
    // before any opening one, and an unfinished header.
    for (const char* bad : {"", "plain text", "{\\rtf1 {\\b open", "{\\rtf1 x}}", "}{\\rtf1 x}", "{\\rtf"})
        EXPECT_FALSE(ReadRichText(Bytes(bad))) << bad;
}

// Pictures drawn on the recording device with the fixture font.
struct RichPicture : ::testing::Test {
    // The device is given a pointer to the fonts. Members are destroyed in reverse order, so the
    // fonts must stay declared first to outlive it.
    CFreeTypeFontService fonts{false};
    // Being optional, the device can be built in the constructor body, once the font file has been
    // added.
    std::optional<CRecordingDevice> device;
    CViewMapping mapping;
    CColorPalette palette;
    CDrawContext dc;
    RichPicture()
    {
        fonts.AddFontFile(TestDataFolder() / "fonts" / "DejaVuSans.ttf");
        device.emplace(1024, 768, 96, &fonts);
        mapping.scaleX = 4.0;
        // The scale is negative because y grows upwards in the model and downwards on the device.
        mapping.scaleY = -4.0;
        mapping.originY = 50.0;
        dc.device = &*device;
        dc.mapping = &mapping;
        dc.palette = &palette;
    }
    struct Text {
        int x, y;
        std::string text;
        std::string font;  // the SetFont before it
    };
    // Clearing first means the result holds this drawing's calls alone. The calls are walked in
    // order: a SetFont is remembered, and each TextOut becomes one Text with the latest font.
    std::vector<Text> Draw(CCurve& c)
    {
        dc.Begin();
        device->Clear();
        c.Draw(dc);
        dc.End();
        std::vector<Text> out;
        std::string font;
        for (const std::string& s : device->Calls()) {
            if (s.rfind("SetFont ", 0) == 0)
                font = s;
            if (s.rfind("TextOut ", 0) != 0)
                continue;
            // "TextOut " is eight characters long, so the coordinates start at 8. The text runs
            // from after the first quote to before the call's last character, hence the length
            // size - q - 2.
            std::istringstream in(s.substr(8));
            Text t;
            in >> t.x >> t.y;
            const auto q = s.find('"');
            t.text = s.substr(q + 1, s.size() - q - 2);
            t.font = font;
            out.push_back(t);
        }
        return out;
    }
    // Height and weight come from the numbers after the last quote of the SetFont call, but the
    // face is fixed, so this suits only text set in Arial. A failed measurement counts as width 0.
    int Width(const Text& t)
    {
        LogFont f;
        std::istringstream in(t.font.substr(t.font.rfind('"') + 1));
        in >> f.lfHeight >> f.lfWeight;
        f.lfFaceName = "Arial";
        return fonts.GetTextExtent(f, t.text).value_or(DeviceSize{}).cx;
    }
};

TEST_F(RichPicture, BoldWordOnOneCentredLine)
{
    CCurve c;
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\qc{\\b Hello} world\\par}";
    // A frame 50 x 25 at scale 4: 200 x 100 pixels from (-100, 150), no margin.
    MakeTextPicture(c, Bytes(rtf), CPoint2D(0, 0), 50, 25, 0.0, 1.0, 0.0, 0);
    const std::vector<Text> texts = Draw(c);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Hello");
    // The numbers 700 and 400 are the weights of bold and normal text.
    EXPECT_NE(texts[0].font.find(" 700"), std::string::npos) << texts[0].font;
    EXPECT_EQ(texts[1].text, "world");
    EXPECT_NE(texts[1].font.find(" 400"), std::string::npos) << texts[1].font;
    EXPECT_EQ(texts[0].y, texts[1].y) << "one line";
    // These are the free pixels on each side, between the frame's edges at -100 and 100 and the
    // outer ends of the two words. Centring makes them equal to within 4.
    const int left = texts[0].x - (-100);
    const int right = 100 - (texts[1].x + Width(texts[1]));
    EXPECT_GT(left, 20);
    EXPECT_NEAR(left, right, 4) << "centred";
}

TEST_F(RichPicture, LongParagraphsWrapInsideTheMargin)
{
    CCurve c;
    std::string words;
    for (int i = 0; i < 40; ++i)
        words += "word" + std::to_string(i) + " ";
    const std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + words + "\\par}";
    MakeTextPicture(c, Bytes(rtf), CPoint2D(0, 0), 50, 25, 0.0, 1.0, 10.0, 0);
    const std::vector<Text> texts = Draw(c);
    ASSERT_FALSE(texts.empty());
    std::map<int, int> lines;  // y: pieces
    for (const Text& t : texts) {
        // Pieces on one line share their y, so the map ends up with one entry for each line.
        ++lines[t.y];
        // A margin of 10 leaves 20 pixels on each side of the 200.
        EXPECT_GE(t.x, -80) << t.text;
        // The right limit is 80, with one pixel of slack.
        EXPECT_LE(t.x + Width(t), 81) << t.text;
    }
    EXPECT_GT(lines.size(), 2u);
    EXPECT_EQ(texts.front().text, "word0");
    // The frame starts at 150 and is 100 pixels high, so a margin of a tenth puts the first line
    // at 160.
    EXPECT_EQ(texts.front().y, 160);
}

TEST_F(RichPicture, AZoomKeepingThePageLaysOutNothingNew)
{
    CCurve c;
    MakeTextPicture(c, Bytes("{\\rtf1 Hello\\par}"), CPoint2D(0, 0), 50, 25, 0.0, 1.0, 0.0, 0);
    Draw(c);
    const CTextPictureData* d = GetTextPictureData(c);
    ASSERT_EQ(d->pictureLayouts, 1);
    // Both axes grow by the same factor, so the page keeps its proportions. The text must be drawn
    // again, but from the layout already made.
    mapping.scaleX = 6.0;
    mapping.scaleY = -6.0;
    EXPECT_EQ(Draw(c).size(), 1u);
    EXPECT_EQ(d->pictureLayouts, 1);
    // The scale is changed directly in the data, so the next drawing has to notice by itself that
    // the kept layout no longer fits.
    GetTextPictureData(c)->contentScale = 2.0;
    Draw(c);
    EXPECT_EQ(d->pictureLayouts, 2);
}

TEST_F(RichPicture, ADamagedBlockDrawsAsPlainText)
{
    CCurve c;
    // Neither group is closed, so there is no document to lay out. The fallback still breaks the
    // line at \par but loses the bold, which is why the weight is 400.
    MakeTextPicture(c, Bytes("{\\rtf1 {\\b Hello\\par World"), CPoint2D(0, 0), 50, 25, 0.0, 1.0, 0.0, 0);
    const std::vector<Text> texts = Draw(c);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].text, "Hello");
    EXPECT_EQ(texts[1].text, "World");
    EXPECT_LT(texts[0].y, texts[1].y);
    EXPECT_NE(texts[0].font.find(" 400"), std::string::npos);
}

}  // namespace

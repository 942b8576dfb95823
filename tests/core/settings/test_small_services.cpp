/*
 * Checks five small services on their own: file error messages, the HTML template filler, the
 * raster file type table, platform version flags and the text of variant values. Messages meant
 * for the user end up in TestReporter, where the tests count them and read their wording. The
 * template tests write a template to disk, run Generate and compare the whole output file, so line
 * ends and the point where writing stopped are part of the result.
 */
#include "core/settings/CHtmlTemplateFiller.h"
#include "core/settings/CPlatformVersionInfo.h"
#include "core/settings/CVariantText.h"
#include "core/settings/CRasterFileTypes.h"
#include "core/settings/FileException.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

TEST(ReportFileException, FirstLineNamesTheFileThenTheCause)
{
    ReportFileException("C:\\a.txt", FileErrorCause::fileNotFound);
    // A fatal assertion, because the next line indexes the first message.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "Failure on C:\\a.txt\nFile not found");
    EXPECT_EQ(FormatFileException("x", FileErrorCause::tooManyOpenFiles), "Failure on x\nTo many open files");
    EXPECT_EQ(FormatFileException("x", FileErrorCause::none), "Failure on x\n");
    // The name alone has 1000 characters; the whole message is cut to 399.
    EXPECT_EQ(FormatFileException(std::string(1000, 'a'), FileErrorCause::generic).size(), 399u);
    EXPECT_EQ(FileErrorCauseFromErrno(ENOSPC), FileErrorCause::diskFull);
}

TEST(HtmlTemplateFiller, FillsPlaceholders)
{
    const fs::path tpl = TestHome() / "t.htm", out = TestHome() / "o.htm";
    // A name stands between two marks and the blanks around it are ignored. Marks pair up from the
    // left, so in the last line the hyphen between the second and third mark is plain text and the
    // result is "x-y".
    WriteBytes(tpl, "<p>\r\nWidth: @~@ FoamWidth @~@ mm\r\n@~@A@~@-@~@B@~@\r\n");
    CHtmlTemplateFiller f(tpl, out);
    f.SetIntValue("FoamWidth", 600);
    f.SetValue("A", "x");
    f.SetValue("B", "y");
    EXPECT_TRUE(f.Generate());
    EXPECT_EQ(ReadBytes(out), "<p>\r\nWidth: 600 mm\r\nx-y\r\n");
}

// Generate stops at the first line with an unknown, unclosed or empty placeholder. Lines before it
// stay in the output, while the bad line and those after it are not written. The template's LF
// comes out as CR LF.
TEST(HtmlTemplateFiller, TemplateErrorsStopThePage)
{
    const fs::path tpl = TestHome() / "t.htm", out = TestHome() / "o.htm";
    const std::pair<const char*, const char*> cases[] = {
        {"ok\nbad @~@Unknown@~@\nafter\n", "ok\r\n"},
        {"ok\nopen @~@A never closed\n", "ok\r\n"},
        {"ok\nempty @~@  @~@\n", "ok\r\n"},
    };
    for (const auto& [text, written] : cases) {
        WriteBytes(tpl, text);
        CHtmlTemplateFiller f(tpl, out);
        f.SetValue("A", "a");
        EXPECT_FALSE(f.Generate()) << text;
        EXPECT_EQ(ReadBytes(out), written) << text;
    }
    // A bad placeholder is signalled by the return value alone; no message is sent.
    EXPECT_TRUE(TestReporter().messages.empty());
}

TEST(HtmlTemplateFiller, WithoutValuesCopiesAndReportsOpeningFailures)
{
    const fs::path tpl = TestHome() / "t.htm", out = TestHome() / "o.htm";
    // This unclosed mark would stop a filler that has values. With none set, the line is copied as
    // it stands.
    WriteBytes(tpl, "@~@x\n");
    CHtmlTemplateFiller copy(tpl, out);
    EXPECT_TRUE(copy.Generate());
    EXPECT_EQ(ReadBytes(out), "@~@x\r\n");

    CHtmlTemplateFiller missing(TestHome() / "none.htm", out);
    EXPECT_FALSE(missing.Generate());
    CHtmlTemplateFiller noFolder(tpl, TestHome() / "no" / "o.htm");
    noFolder.SetCreateWait(std::chrono::milliseconds(200));
    EXPECT_FALSE(noFolder.Generate());
    // The successful copy adds no message and each of the two failures adds one, in the order of
    // the calls.
    ASSERT_EQ(TestReporter().messages.size(), 2u);
    EXPECT_EQ(TestReporter().messages[0].text, "Impossibile leggere il file " + (TestHome() / "none.htm").string());
    EXPECT_EQ(TestReporter().messages[1].text, "Impossibile creare il file " + (TestHome() / "no" / "o.htm").string());
}

TEST(RasterFileTypes, ExtensionsFiltersAndDepths)
{
    const CRasterFileTypes t;
    EXPECT_EQ(t.IndexOfExtension("PNG"), 4);
    // An unknown extension gives 0, and GetFilter(0) is the TIF filter, so a result of 0 does not
    // show that the extension was known.
    EXPECT_EQ(t.IndexOfExtension("xyz"), 0);
    EXPECT_EQ(t.GetFilter(0), "File TIF (*.tif)|*.tif||");
    const auto gif = t.GetDepthItems(1);
    ASSERT_EQ(gif.size(), 3u);
    EXPECT_EQ(gif[0].first, "Black/White");
    EXPECT_EQ(gif[1].first, "Grey scale");
    EXPECT_EQ(gif[2].first, "256 colors");
    EXPECT_FALSE(t.SupportsDepth(6, CRasterFileTypes::kDepth256));
    EXPECT_TRUE(t.SupportsDepth(6, CRasterFileTypes::kDepth16M));
    // Type indexes on either side of the range, here -1 and 7, give false.
    EXPECT_FALSE(t.SupportsDepth(-1, 1));
    EXPECT_FALSE(t.SupportsDepth(7, 1));
}

TEST(PlatformVersionInfo, FlagsFollowTheVersionNumber)
{
    struct Case {
        uint32_t version;
        double programVersion;
        bool consumer, version4, shellLook;
    };
    // The top bit marks the consumer family and the low byte holds the major version. Version 5
    // also passes IsVersion4, so that test means 4 or later. The last row shows that the shell
    // look needs a program version above 3.5 as well.
    const Case cases[] = {
        {0x80000004u, 4.0, true, true, true},
        {0x00000003u, 4.0, false, false, false},
        {0x00000005u, 3.5, false, true, false},
    };
    for (const Case& c : cases) {
        const CPlatformVersionInfo info(c.version, c.programVersion);
        EXPECT_EQ(info.IsConsumerFamily(), c.consumer) << c.version;
        EXPECT_EQ(info.IsVersion4(), c.version4) << c.version;
        EXPECT_EQ(info.HasVersion4ShellLook(), c.shellLook) << c.version;
    }
    EXPECT_TRUE(GetPlatformVersionInfo().HasVersion4ShellLook());
}

TEST(VariantText, TextOfEachKindOfValue)
{
    const CVariantText values[] = {CVariantText::FromInt16(-12),
                                   CVariantText::FromInt32(70000),
                                   CVariantText::FromSingle(0.1f),
                                   CVariantText::FromDouble(1.0 / 3.0),
                                   CVariantText::FromDouble(1e20),
                                   CVariantText::FromString("\xC3\xA8 ok"),
                                   CVariantText(true),
                                   CVariantText(false),
                                   CVariantText()};
    // Runs parallel to values, so a new value needs its text at the same index. Doubles show 15
    // significant digits, which gives fifteen threes for 1/3, and the single 0.1f prints as 0.1
    // without the digits that widening it to double would bring out.
    const char* texts[] = {"-12", "70000", "0.1", "0.333333333333333", "1E+20", "\xC3\xA8 ok", "True", "False", ""};
    for (std::size_t i = 0; i < std::size(values); ++i) {
        EXPECT_EQ(CVariantText::Wrap(values[i]).ToText(), texts[i]) << i;
        // A reference to a value must give the same text as the value itself.
        const CVariantText ref = CVariantText::Reference(values[i]);
        EXPECT_EQ(CVariantText::Wrap(ref).ToText(), texts[i]) << i;
    }
    EXPECT_EQ(CVariantText(true).GetInt(), CVariantText::kTrue);
    EXPECT_EQ(CVariantText::Wrap(CVariantText::FromArray({})).ToText(), "");
}

TEST(VariantText, FreeValueReleasesStringsAndArraysAndGivesTheType)
{
    CVariantText s = CVariantText::FromString("abc");
    // FreeValue returns the type held before the call, although the value is empty afterwards.
    EXPECT_EQ(s.FreeValue(), CVariantText::kString);
    EXPECT_EQ(CVariantText::Wrap(s).ToText(), "");
    CVariantText a = CVariantText::FromArray({CVariantText::FromString("x"), CVariantText::FromInt32(1)});
    EXPECT_EQ(a.FreeValue(), CVariantText::kVariantArray);
    EXPECT_TRUE(a.GetItems().empty());
    CVariantText b(true);
    EXPECT_EQ(b.FreeValue(), CVariantText::kBool);
}

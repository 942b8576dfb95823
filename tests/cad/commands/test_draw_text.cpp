// TEXT: the placement modes of the first prompt, the rows one below the other
// (each line its own undo step), the angle and height asked, and the rows as
// an independent reader (python3-ezdxf) finds them in a DXF export.

#include "ModifyTestSupport.h"

#include "cad/commands/draw/TextRows.h"

#include "core/model/collection/UndoHistory.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CTextStyle.h"
#include "exchange/dxf/DxfExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

std::vector<CCurve*> Texts(ModifyFixture& f)
{
    std::vector<CCurve*> out;
    for (CCurve* c : f.Live())
        if (c->kind == CurveKind::Text)
            out.push_back(c);
    return out;
}

TEST(Text, ModeEntriesChangeThePromptAndLongerWordsAreNoModes)
{
    struct Case {
        const char* entry;
        const char* prompt;  // the point name and the option word shown after it
    };
    const Case cases[] = {
        {"mc", "Specify the middle point of the text or the placement mode"},
        {"A", "Specify the initial point of the text or the placement mode"},
        {"br", "Specify the bottom-right point of the text or the placement mode"},
    };
    const char* words[] = {"<MC>: ", "<Align>: ", "<BR>: "};
    ModifyFixture f;
    f.Run("TEXT");
    EXPECT_EQ(f.core->GetCurrentPrompt().rfind("Specify the left point of the text", 0), 0u);
    EXPECT_NE(f.core->GetCurrentPrompt().find("<Left>: "), std::string::npos);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        f.Run(cases[i].entry);
        EXPECT_EQ(f.core->GetStep(), 232);
        EXPECT_EQ(f.core->GetCurrentPrompt().rfind(cases[i].prompt, 0), 0u) << cases[i].entry;
        EXPECT_NE(f.core->GetCurrentPrompt().find(words[i]), std::string::npos) << f.core->GetCurrentPrompt();
    }
    // "ALIGN" selects nothing: the mode stays BR.
    f.Run("ALIGN");
    EXPECT_EQ(f.core->KeptRecord<TextPlacement>().mode, 15);
}

// The text style of the drawing: no fixed height (the height is asked), or
// a fixed height of 2.5 (it is taken, not asked).
void SetStyleHeight(ModifyFixture& f, float height)
{
    CTextStyle* style = f.Curves().FindTextStyle("Standard");
    ASSERT_NE(style, nullptr);
    style->height = height;
}

TEST(Text, ThreeLinesAreThreeUndoStepsRowsApartAndEzdxfReadsThem)
{
    struct Case {
        const char* name;
        float styleHeight;
        std::vector<const char*> entries;
    };
    const Case cases[] = {
        {"height asked", 0.0f, {"TEXT", "0,0", "", "2.5", "first row", "Second Row", "third", ""}},
        {"height of the style", 2.5f, {"TEXT", "0,0", "", "first row", "Second Row", "third", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModifyFixture f;
        SetStyleHeight(f, c.styleHeight);
        for (const char* e : c.entries)
            f.Run(e);
        EXPECT_EQ(f.PaneHas("Specify text height"), c.styleHeight == 0.0f);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        const std::vector<CCurve*> texts = Texts(f);
        ASSERT_EQ(texts.size(), 3u);
        const double rows[] = {0.0, -3.25, -6.5};
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[i]), 0, rows[i])) << i;
            EXPECT_NEAR(GetTextHeight(*texts[i]), 2.5, 1e-12);
        }
        EXPECT_EQ(GetTextContent(*texts[1]), "Second Row");  // case and blanks kept
        EXPECT_EQ(f.Caption(), "Inserting a new text line");

        if (CommandOutput("/usr/bin/python3 -c 'import ezdxf; print(1)' 2>/dev/null").find('1') != std::string::npos) {
            const std::filesystem::path dxf = TestHome() / "texts.dxf";
            ASSERT_TRUE(DxfExportCurves(f.Curves(), dxf, DxfExportOptions{}));
            const std::filesystem::path py = TestHome() / "texts.py";
            std::ofstream(py) << "import ezdxf,sys\n"
                                 "for e in ezdxf.readfile(sys.argv[1]).modelspace().query('TEXT'):\n"
                                 "    print(e.dxf.insert[0], e.dxf.insert[1], e.dxf.height)\n";
            std::istringstream read(CommandOutput("/usr/bin/python3 " + py.string() + " " + dxf.string()));
            for (double row : rows) {
                double x = 1, y = 1, h = 0;
                ASSERT_TRUE(read >> x >> y >> h) << row;
                EXPECT_NEAR(x, 0, 1e-6);
                EXPECT_NEAR(y, row, 1e-6);
                // The file's height is the exporter's measure of the font: the same for all three.
                EXPECT_GT(h, 0.0);
            }
        }

        // Each line is its own undo step.
        for (std::size_t left : {2u, 1u, 0u}) {
            f.Run("U");
            EXPECT_EQ(Texts(f).size(), left);
        }
    }
}

TEST(Text, AClickBetweenLinesRestartsTheRowsThereAndTheAngleTurnsThem)
{
    ModifyFixture f;
    SetStyleHeight(f, 0.0f);
    for (const char* e : {"TEXT", "0,0", "90", "2", "one"})
        f.Run(e);
    f.Click(10, 10);
    f.Run("two");
    f.Run("three");
    f.Run("");
    const std::vector<CCurve*> texts = Texts(f);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[0]), 0, 0));
    EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[1]), 10, 10));
    // Rows of a text turned by 90 degrees go to the right.
    EXPECT_TRUE(Near(GetTextInsertionPoint(*texts[2]), 12.6, 10));
    EXPECT_NEAR(GetTextAngle(*texts[2]), std::numbers::pi / 2, 1e-12);
    // The next TEXT offers the angle and the height of this one.
    f.Run("TEXT");
    f.Run("5,5");
    EXPECT_TRUE(f.PaneHas("Specify rotation angle of text <90.00°>: "));
    f.Run("");
    EXPECT_TRUE(f.PaneHas("Specify text height <2.00>: "));
}

TEST(CurvedText, OnlyTheLetterYReversesTheText)
{
    struct Case {
        const char* answer;
        bool reversed;
    };
    for (const Case& c : {Case{"y", true}, Case{"Y", true}, Case{"yes", false}, Case{"", false}, Case{"n", false}}) {
        SCOPED_TRACE(c.answer);
        ModifyFixture f;
        f.AddLine(0, 0, 50, 0, true);
        f.Run("TEXTC");
        EXPECT_EQ(f.core->GetStep(), 242);
        f.Run("");  // the mode stays; the style's height is taken
        EXPECT_EQ(f.core->GetStep(), 244);
        f.Run("Along The Line");
        EXPECT_EQ(f.core->GetStep(), 245);
        EXPECT_EQ(f.Live().size(), 1u);  // nothing reaches the drawing before the answer
        f.Run(c.answer);
        EXPECT_EQ(f.core->GetCommandId(), 0);
        ASSERT_EQ(f.Live().size(), 2u);
        CCurve& text = *f.Live()[1];
        EXPECT_EQ(GetTextContent(text), "Along The Line");
        EXPECT_FALSE(text.IsSelected());
        EXPECT_TRUE(Near(EndOf(text, 0), c.reversed ? 50 : 0, 0)) << EndOf(text, 0).x;
        EXPECT_EQ(f.Caption(), "Inserting a new text line");
    }
}

TEST(CurvedText, WithoutASuitableSelectionTheBaseIsPicked)
{
    ModifyFixture f;
    f.AddLine(0, 0, 50, 0);
    f.AddLine(0, 10, 50, 10, true);
    f.AddLine(0, 20, 50, 20, true);
    f.Run("TEXTC");
    EXPECT_EQ(f.core->GetStep(), 241);
    EXPECT_EQ(f.State().selectionFilter, 0x7DF9);
    f.Click(25, 0);
    EXPECT_EQ(f.core->GetStep(), 242);
    f.Run("MC");
    f.Run("Middle");
    f.Run("");
    ASSERT_EQ(f.Live().size(), 4u);
    EXPECT_EQ(GetTextContent(*f.Live()[3]), "Middle");
    EXPECT_EQ(f.core->KeptRecord<TextPlacement>().mode, 11);  // kept for the next text
    EXPECT_EQ(f.State().selectionFilter, -1);
}

}  // namespace

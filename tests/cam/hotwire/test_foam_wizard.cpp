// The foam-cutting wizard without its windows: parts from regions, the part
// values and the minimum block, the nesting page's checks and messages, and
// the path page's engines, settings and the question before edited paths go.

#include <gtest/gtest.h>

#include "cam/hotwire/FoamWizard.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/support/TestSupport.h"

#include <fstream>
#include <sstream>

namespace {

CCurve& Rect(CQVKCurves& c, double x, double y, double w, double h, int32_t group = -1, const std::string& name = {})
{
    CCurve& r = AddRegion(c, RectanglePoints(x, y, w, h));
    r.CutAttributes().partTag = group;
    r.name = name;
    return r;
}

std::unique_ptr<IniFilePath> FreshStore(const std::string& name)
{
    const std::filesystem::path file = TestHome() / name;
    std::filesystem::remove(file);
    return std::make_unique<IniFilePath>(file);
}

std::string ReadFileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The keys of a section of an INI file, in file order.
std::vector<std::string> KeysOf(const std::filesystem::path& file, const std::string& section)
{
    std::ifstream in(file);
    std::vector<std::string> keys;
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            inside = line == "[" + section + "]";
            continue;
        }
        if (inside && line.find('=') != std::string::npos)
            keys.push_back(line.substr(0, line.find('=')));
    }
    return keys;
}

}  // namespace

TEST(FoamWizard, PartsFromRegionsKeepGroupsAndNameThemselves)
{
    struct Case {
        const char* name;
        bool grouping;
        std::vector<std::string> names;
    };
    // A, its two pieces in group 1 with a line between them; an unnamed
    // region in group 2 that is sub-part 2.
    const auto build = [](CQVKCurves& c) {
        Rect(c, 0, 0, 10, 10, 1, "A");
        c.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 20), CPoint2D(5, 20), CurveKind::Line);
        Rect(c, 20, 0, 10, 10, 1, "A");
        CCurve& sub = Rect(c, 40, 0, 10, 10, 2);
        sub.CutAttributes().words[0] = 2;
    };
    const Case cases[] = {
        {"grouped", true, {"A", "#2"}},
        {"each region a part", false, {"A", "A", "#3-2"}},
    };
    for (const Case& k : cases) {
        CQVKCurves entities;
        build(entities);
        CFoamWizard w;
        ASSERT_TRUE(w.FillPartList(entities, k.grouping)) << k.name;
        ASSERT_EQ(w.parts.GetSize(), static_cast<int>(k.names.size())) << k.name;
        for (int i = 0; i < w.parts.GetSize(); ++i) {
            const CCadDrawing& p = *w.parts.GetAt(i);
            EXPECT_EQ(p.partName, k.names[static_cast<std::size_t>(i)]) << k.name << i;
            EXPECT_EQ(p.partQuantity, 1);
            EXPECT_DOUBLE_EQ(p.partScale, 1.0);
            EXPECT_DOUBLE_EQ(p.partRotation, 0.0);
            for (int e = 0; e < p.GetCurves()->GetSize(); ++e) {
                EXPECT_EQ(p.GetCurves()->GetAt(e)->GetKind(), CurveKind::Region);
                EXPECT_EQ(p.GetCurves()->GetAt(e)->linePattern, -3);
            }
        }
        if (k.grouping) {
            EXPECT_EQ(w.parts.GetAt(0)->GetCurves()->GetSize(), 2);
        }
    }
    // The drawing's own defaults are the part's.
    const CCadDrawing plain;
    EXPECT_EQ(plain.partName, "");
    EXPECT_EQ(plain.partQuantity, 1);
    EXPECT_DOUBLE_EQ(plain.partScale, 1.0);
    EXPECT_DOUBLE_EQ(plain.partRotation, 0.0);

    CQVKCurves lines;
    lines.AddNewCurve(nullptr)->MakeSegment(CPoint2D(0, 0), CPoint2D(5, 5), CurveKind::Line);
    CFoamWizard none;
    EXPECT_FALSE(none.FillPartList(lines, true));
    EXPECT_EQ(none.parts.GetSize(), 0);
}

TEST(FoamWizard, PartValuesAreKeptInRangeAndShownInTheList)
{
    EXPECT_DOUBLE_EQ(CFoamWizard::RotationOfDegrees(30.0), -0.5235987755982988);
    EXPECT_NEAR(CFoamWizard::DegreesOfRotation(-0.5235987755982988), 30.0, 1e-12);
    EXPECT_EQ(CFoamWizard::ClampCopies(0), 1);
    EXPECT_EQ(CFoamWizard::ClampCopies(-4), 1);
    EXPECT_DOUBLE_EQ(CFoamWizard::ClampScale(0.0), 0.000001);
    EXPECT_DOUBLE_EQ(CFoamWizard::ClampScale(5e6), 1000000.0);

    CQVKCurves entities;
    Rect(entities, 0, 0, 10, 10, 1, "Rib");
    CFoamWizard w;
    ASSERT_TRUE(w.FillPartList(entities, false));
    w.partsChanged = 0;
    w.SetPartValues(0, FoamPartValues{"Rib", 2.5, CFoamWizard::RotationOfDegrees(30.0), 0});
    EXPECT_EQ(w.partsChanged, 1);
    EXPECT_EQ(w.PartRow(0), (std::vector<std::string>{"1", "1", "2.500", "30.0\u00b0", "Rib"}));
    w.SetCopiesForAll(5);
    EXPECT_EQ(w.PartRow(0)[1], "5");

    // The preview: scaled and turned about the origin, lower-left corner at the origin.
    CCadDrawing preview;
    w.BuildPartPreview(0, preview);
    const CRect2D e = preview.GetCurves()->GetExtentsRect();
    EXPECT_NEAR(e.left, 0.0, 1e-9);
    EXPECT_NEAR(e.bottom, 0.0, 1e-9);
    EXPECT_NEAR(e.Width(), 25.0 * (std::cos(std::numbers::pi / 6) + std::sin(std::numbers::pi / 6)), 1e-6);
    w.BuildPartPreview(-1, preview);
    EXPECT_EQ(preview.GetCurves()->GetSize(), 0);
}

TEST(FoamWizard, MinimumBlockIsTheRunningMaximumPlusOnePerPart)
{
    struct Part {
        double w, h, scale, degrees;
    };
    struct Case {
        std::vector<Part> parts;
        double width, height;
    };
    const Case cases[] = {
        {{{100, 50, 1, 0}}, 101, 51},
        {{{100, 50, 1, 0}, {50, 20, 1, 0}, {30, 10, 1, 0}}, 103, 53},
        // 100 x 5 at twice the size turned a quarter: 10 x 200.
        {{{100, 50, 1, 0}, {100, 5, 2, 90}}, 102, 201},
    };
    for (const Case& k : cases) {
        CQVKCurves entities;
        for (const Part& p : k.parts)
            Rect(entities, 0, 0, p.w, p.h);
        CFoamWizard w;
        ASSERT_TRUE(w.FillPartList(entities, false));
        for (std::size_t i = 0; i < k.parts.size(); ++i) {
            CCadDrawing& d = *w.parts.GetAt(static_cast<int>(i));
            d.partScale = k.parts[i].scale;
            d.partRotation = CFoamWizard::RotationOfDegrees(k.parts[i].degrees);
            d.partQuantity = 7;  // copies do not count
        }
        w.ComputeMinBlockSize();
        EXPECT_NEAR(w.minBlockWidth, k.width, 1e-6);
        EXPECT_NEAR(w.minBlockHeight, k.height, 1e-6);
    }
}

class FoamWizardNesting : public testing::Test {
protected:
    void SetUp() override
    {
        store = FreshStore("wizard.ini");
        TestReporter().messages.clear();
    }
    void Parts(std::initializer_list<std::pair<double, double>> sizes)
    {
        CQVKCurves entities;
        for (auto [w, h] : sizes)
            Rect(entities, 0, 0, w, h);
        ASSERT_TRUE(wizard.FillPartList(entities, false));
        wizard.ComputeMinBlockSize();
    }
    std::unique_ptr<IniFilePath> store;
    CFoamWizard wizard;
};

TEST_F(FoamWizardNesting, PageOpensAtTheMinimumAndNestsALongPartIntoOneBlock)
{
    Parts({{700, 100}});
    wizard.nestingSettings.Read(*store);
    double width = 0, height = 0;
    wizard.InitialBlockSize(wizard.nestingSettings.minSpace, width, height);
    EXPECT_DOUBLE_EQ(width, 711.0);
    EXPECT_DOUBLE_EQ(height, 300.0);
    ASSERT_EQ(wizard.ApplyNesting(width, height, 5.0, 1, *store), NestingApplyResult::Applied);
    EXPECT_EQ(wizard.blocks.GetSize(), 1);
    EXPECT_TRUE(wizard.CopiesLeftOut().empty());
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_DOUBLE_EQ(wizard.blockWidth, 711.0);
    EXPECT_DOUBLE_EQ(store->IniReadDouble("WizardFoamCutting", "BlockWidthMM", 0), 711.0);
    EXPECT_EQ(wizard.nestingSerial, 1);
    EXPECT_EQ(wizard.upToDate, 1);
    EXPECT_EQ(wizard.partsChanged, 0);
}

// A block below the minimum is refused before anything changes: the sheet's
// block size too, which used to take the refused size at once.
TEST_F(FoamWizardNesting, TooSmallBlockChangesNothing)
{
    Parts({{100, 50}});
    ASSERT_EQ(wizard.ApplyNesting(600, 300, 5, 1, *store), NestingApplyResult::Applied);
    CCadDrawing* before = wizard.blocks.GetAt(0);
    const std::string file = ReadFileText(store->GetPath());
    EXPECT_EQ(wizard.ApplyNesting(90, 300, 5, 1, *store), NestingApplyResult::BlockTooSmall);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64605);
    EXPECT_EQ(TestReporter().messages[0].text, "The Foam Block dimension are too small to include the Parts");
    EXPECT_DOUBLE_EQ(wizard.blockWidth, 600.0);
    EXPECT_DOUBLE_EQ(wizard.blockHeight, 300.0);
    EXPECT_EQ(wizard.blocks.GetAt(0), before);
    EXPECT_EQ(wizard.nestingSerial, 1);
    EXPECT_EQ(ReadFileText(store->GetPath()), file);
}

// Copies that fit into no block are named in a message instead of vanishing.
TEST_F(FoamWizardNesting, CopiesLeftOutAreNamed)
{
    CQVKCurves entities;
    Rect(entities, 0, 0, 250, 40, -1, "Bar");
    Rect(entities, 0, 0, 20, 20, -1, "Dot");
    ASSERT_TRUE(wizard.FillPartList(entities, false));
    wizard.parts.GetAt(0)->partQuantity = 2;
    // As if the user's size passed: the bar fits only turned, and turns are off.
    wizard.minBlockWidth = 0;
    wizard.minBlockHeight = 0;
    ASSERT_EQ(wizard.ApplyNesting(200, 300, 10, 0, *store), NestingApplyResult::Applied);
    EXPECT_EQ(wizard.CopiesLeftOut(), (std::vector<std::string>{"Bar #1", "Bar #2"}));
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64992);
    EXPECT_NE(TestReporter().messages[0].text.find("Bar #1, Bar #2"), std::string::npos);
    EXPECT_EQ(wizard.blocks.GetSize(), 1);

    // With the quarter turn they go in and nothing is said.
    TestReporter().messages.clear();
    wizard.nestingSettings.rotation90 = 1;
    ASSERT_EQ(wizard.ApplyNesting(200, 300, 10, 0, *store), NestingApplyResult::Applied);
    EXPECT_TRUE(wizard.CopiesLeftOut().empty());
    EXPECT_TRUE(TestReporter().messages.empty());
}

class FoamWizardPaths : public FoamWizardNesting {
protected:
    // Two blocks of two squares each (a block takes one row of two).
    void TwoBlocks()
    {
        CQVKCurves entities;
        Rect(entities, 0, 0, 80, 80, -1, "Sq");
        ASSERT_TRUE(wizard.FillPartList(entities, false));
        wizard.parts.GetAt(0)->partQuantity = 4;
        wizard.ComputeMinBlockSize();
        ASSERT_EQ(wizard.ApplyNesting(200, 110, 10, 1, *store), NestingApplyResult::Applied);
        ASSERT_EQ(wizard.blocks.GetSize(), 2);
        paths().ReadSettings(*store);
        ASSERT_TRUE(paths().CreateEngines(wizard.blocks, wizard.nestingSerial, *store));
    }
    CFoamWizardPaths& paths() { return wizard.paths; }
    // The id of the first marker of the preview.
    int32_t FirstMarker()
    {
        CQVKCurves& preview = *paths().Preview().GetCurves();
        for (int i = 0; i < preview.GetSize(); ++i)
            if (preview.GetAt(i)->GetKind() == CurveKind::Point)
                return preview.GetAt(i)->id;
        return -1;
    }
};

TEST_F(FoamWizardPaths, EnginesPerBlockCutTheNestedBlockWithoutMargin)
{
    TwoBlocks();
    ASSERT_EQ(paths().EngineCount(), 2);
    EXPECT_EQ(paths().EngineAt(0)->GetPathName(), "Path_1");
    EXPECT_EQ(paths().EngineAt(1)->GetPathName(), "Path_2");
    EXPECT_EQ(paths().Current(), 0);
    EXPECT_EQ(paths().Block(), wizard.blocks.GetAt(0));
    EXPECT_DOUBLE_EQ(paths().values.offsetX, 10.0);

    ASSERT_TRUE(paths().CreateCutPath(wizard.blockWidth, wizard.blockHeight, *store));
    CCuttingPath& e = *paths().Engine();
    EXPECT_DOUBLE_EQ(e.GetBlockMargin(), 0.0);
    // The block is (0, 0)-(W, H) moved with the parts by the offset.
    EXPECT_DOUBLE_EQ(e.GetBlock().left, 10.0);
    EXPECT_DOUBLE_EQ(e.GetBlock().bottom, 10.0);
    EXPECT_DOUBLE_EQ(e.GetBlock().right, 210.0);
    EXPECT_DOUBLE_EQ(e.GetBlock().top, 120.0);
    EXPECT_EQ(paths().BlockSizeText().rfind("Minimal foam block size = ", 0), 0u);

    // The nine keys of the shared section, in order; the controller index is
    // read from the wizard's own section.
    EXPECT_EQ(KeysOf(store->GetPath(), "SimpleCut"),
              (std::vector<std::string>{"ApplyKerf", "KerfMM", "XHomeMM", "YHomeMM", "Scale", "IndController",
                                        "ESTERNI_ORARI", "ISOLE_ORARIE", "VERSO_OTTIMIZZATO"}));
    store->IniWriteInt("SimpleCut", "IndController", 1);
    store->IniWriteInt("FoamCuttingWizard", "IndController", 2);
    CFoamWizardPaths other;
    other.ReadSettings(*store);
    EXPECT_EQ(other.values.application, 2);
}

// Going back and forth without a new nesting keeps the paths made; a new
// nesting rebuilds the engines, but only after asking when an edited path
// was not written yet.
TEST_F(FoamWizardPaths, PathsSurviveUntilANewNestingAndEditsAreAskedFor)
{
    TwoBlocks();
    paths().values.applyKerf = 0;
    paths().values.editMode = 1;
    ASSERT_TRUE(paths().CreateCutPath(wizard.blockWidth, wizard.blockHeight, *store));
    CCuttingPath* made = paths().Engine();
    EXPECT_FALSE(paths().CreateEngines(wizard.blocks, wizard.nestingSerial, *store));
    EXPECT_EQ(paths().Engine(), made);
    EXPECT_GT(made->GetPath().GetSize(), 0);

    // An edit not written: a new nesting asks, and No keeps everything.
    const int32_t marker = FirstMarker();
    ASSERT_GE(marker, 0);
    const CPoint2D home = made->GetHomePoint();
    ASSERT_TRUE(paths().MoveMarker(marker, home, CPoint2D(home.x + 4, home.y + 2)));
    EXPECT_EQ(paths().UnexportedEdits(), std::vector<int>{1});
    TestReporter().messages.clear();
    TestReporter().answer = false;
    EXPECT_EQ(wizard.ApplyNesting(200, 110, 10, 1, *store), NestingApplyResult::Declined);
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64598);
    EXPECT_EQ(wizard.nestingSerial, 1);
    EXPECT_FALSE(paths().CreateEngines(wizard.blocks, wizard.nestingSerial, *store));

    // Written, the edit is safe: no question, and the new nesting's engines are new.
    const std::filesystem::path file = TestHome() / "block1.nc";
    paths().values.application = 0;
    ASSERT_EQ(paths().WriteApplicationFile(file, *store), 1);
    EXPECT_TRUE(paths().UnexportedEdits().empty());
    TestReporter().messages.clear();
    EXPECT_EQ(wizard.ApplyNesting(200, 110, 10, 1, *store), NestingApplyResult::Applied);
    EXPECT_TRUE(TestReporter().messages.empty());
    EXPECT_TRUE(paths().CreateEngines(wizard.blocks, wizard.nestingSerial, *store));
    EXPECT_EQ(paths().Engine()->GetPath().GetSize(), 0);

    // Undo of an edit is an edit too.
    ASSERT_TRUE(paths().CreateCutPath(wizard.blockWidth, wizard.blockHeight, *store));
    // The home kept from the first edit: the drag moves it on from there.
    const CPoint2D keptHome = paths().Engine()->GetHomePoint();
    ASSERT_TRUE(paths().MoveMarker(FirstMarker(), keptHome, CPoint2D(keptHome.x + 4, keptHome.y + 2)));
    paths().MarkExported();
    ASSERT_TRUE(paths().Undo());
    EXPECT_EQ(paths().UnexportedEdits(), std::vector<int>{1});
}

// One cut program through every dialect of the table: the bytes depend on the
// program, the settings record and the dialect only, never on what the options
// or the settings file hold at the time of writing; the independent G-code
// readers read every file.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/GCodeDialects.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "cam/hotwire/WriteCutProgram.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/GCodeReplay.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

#include <memory>
#include <numbers>

namespace fs = std::filesystem;

namespace {

// The axis letters the replay reads the towers by.
std::string ReplayAxes(const CGCodeDialect& dialect)
{
    if (const auto* four = dynamic_cast<const CDialGCode4Assi*>(&dialect))
        return four->NomeAsseHL + " " + four->NomeAsseVL + " " + four->NomeAsseHR + " " + four->NomeAsseVR;
    return "X Y Q R";
}

class WriteCutProgramTest : public HotwireTest {};

}  // namespace

TEST_F(WriteCutProgramTest, EveryDialectWritesFromItsRecordAlone)
{
    const IniFilePath ini;
    for (const char* s : {"GCode4Assi", "GCode2Assi", "GCodeTC"})
        ini.IniWriteInt(s, "AddCommenti", 1);

    CCuttingPath path;
    path.SetMode(PathMode::TopDown);
    AddPathElement(path, PathRole::LeadIn, {{0, 0}, {0, 5}});
    AddPathElement(path, 0, {{0, 5}, {30, 5}, {30, 40}, {0, 40}});
    AddPathElement(path, PathRole::LeadOut, {{0, 40}, {-5, 45}});
    CPointList dwell;
    dwell.AddPoint(30, 5);
    path.SetDwellPoints(dwell);
    CAdvancedPathSettings adv = path.GetAdvancedSettings();
    adv.m_applyHomeIn = 1;
    adv.m_applyHomeOut = 1;
    adv.m_xHomeOut[0] = adv.m_xHomeOut[1] = 50;
    adv.m_yHomeOut[0] = adv.m_yHomeOut[1] = 60;
    path.SetAdvancedSettings(adv);
    CTangentialCutLogic tangentialCut;
    tangentialCut.values.xRadius = 40;
    tangentialCut.values.yRadius = 20;
    tangentialCut.values.endAngle = std::numbers::pi;
    ASSERT_TRUE(tangentialCut.MakeEllipticalPath());
    tangentialCut.UpdatePicture();

    CutSettings settings;
    settings.cuttingSpeedMMPerMin = 300;
    settings.warmingPause = true;
    settings.dwellOnCorners = true;
    const CutProgram towers = path.BuildCutProgram(settings);
    const std::optional<CutProgram> tangential = tangentialCut.BuildCutProgram();
    ASSERT_TRUE(tangential.has_value());

    struct Written {
        const GCodeDialectRow* row;
        std::unique_ptr<CGCodeDialect> dialect;
        const CutProgram* program;
        std::string text;
    };
    std::vector<Written> written;
    for (const GCodeDialectRow& row : GCodeDialectTable()) {
        Written w{&row, row.make(), row.arity == AxisArity::Tangential ? &*tangential : &towers, {}};
        ASSERT_EQ(w.dialect->Arity(), row.arity) << row.name;
        const CutProgramText out = WriteCutProgram(*w.program, settings, *w.dialect);
        ASSERT_FALSE(out.error.has_value()) << row.name;
        EXPECT_FALSE(CheckMachineProgram(out.program, MachineLimits()).has_value()) << row.name;
        // Nothing of one write is carried into the next.
        EXPECT_EQ(WriteCutProgram(*w.program, settings, *w.dialect).text, out.text) << row.name;
        w.text = out.text;
        written.push_back(std::move(w));
    }

    // Everything program-wide changes; the record and the dialects made before do not.
    GetOptions().NO_G0 = 1;
    GetOptions().CuttingSpeedMM_Min = 999;
    GetUnitOfMeasure().SetCode(1);
    for (const char* s : {"GCode4Assi", "GCode2Assi", "GCodeTC"}) {
        ini.IniWriteInt(s, "AbilitaNumBlocchi", 1);
        ini.IniWriteInt(s, "AddCommenti", 0);
        ini.IniWriteDouble(s, "OffsetX", 40);
        ini.IniWriteString(s, "Header", "G93");
    }
    CGCodeStrategy strategy;
    strategy.DwellCommandOnCorners_Text = "G4 P9";
    ASSERT_TRUE(strategy.SaveDefaults());
    for (const Written& w : written)
        EXPECT_EQ(WriteCutProgram(*w.program, settings, *w.dialect).text, w.text) << w.row->name;

    if (!HaveGCodeReaders())
        GTEST_SKIP() << "node or the G-code readers are not installed (tools/install-deps.sh)";
    for (const Written& w : written) {
        SCOPED_TRACE(w.row->name);
        const fs::path file = TestHome() / "program.nc";
        WriteBytes(file, w.text);
        const Replay replay = ReadReplay(file, ReplayAxes(*w.dialect));
        EXPECT_TRUE(replay.unread.empty()) << replay.unread.front();
        EXPECT_EQ(replay.lines, static_cast<int>(SplitLines(w.text).size()));
        ASSERT_FALSE(replay.left.empty());
        // Both programs end at a home point that no offset moves.
        const ToolPosition end = w.program->after.back().at;
        EXPECT_NEAR(replay.left.back().first, end.leftH, 1e-4);
        EXPECT_NEAR(replay.left.back().second, end.leftV, 1e-4);
        if (w.program == &towers) {
            EXPECT_EQ(replay.left.size(), towers.before.size() + towers.blocks.size() + towers.after.size());
        }
    }
}

TEST_F(WriteCutProgramTest, DialectsAreMadeWithoutTheStoreAndRefuseProgramsOfOtherAxes)
{
    IniFilePath().IniWriteInt("GCode4Assi", "AbilitaNumBlocchi", 1);
    const CDialGCode4Assi made;
    EXPECT_EQ(made.AbilitaNumBlocchi, 0);
    EXPECT_EQ(CDialGCode4Assi::FromStore().AbilitaNumBlocchi, 1);

    CutProgram tangential;
    tangential.kind = CutProgramKind::Tangential;
    tangential.blocks.push_back({CutStepKind::Feed, {1, 2, 0, 0, 90}, 0, 0, false, {}, {}, {}});
    const CutProgramText refused = WriteCutProgram(tangential, CutSettings(), made);
    EXPECT_TRUE(refused.error.has_value());
    EXPECT_TRUE(refused.text.empty());

    // A record in inches with slow rapids, written by a dialect built in the test.
    CutProgram towers;
    towers.blocks.push_back({CutStepKind::Rapid, {25.4, 50.8, 25.4, 50.8}, 0, 0, false, {}, {}, {}});
    towers.blocks.push_back({CutStepKind::Feed, {50.8, 50.8, 50.8, 50.8}, 0, 0, false, {}, {}, {}});
    CutSettings inches;
    inches.unit = OutputUnit::Inch;
    inches.slowRapids = true;
    const CutProgramText out = WriteCutProgram(towers, inches, made);
    ASSERT_FALSE(out.error.has_value());
    EXPECT_EQ(SplitLines(out.text), (std::vector<std::string>{"G20", "G17", "G90", "F7.874016", "M3",
                                                              "G1X1.000000Y2.000000A1.000000Z2.000000F7.874016",
                                                              "G1X2.000000Y2.000000A2.000000Z2.000000", "M5"}));
    EXPECT_DOUBLE_EQ(out.program.MmPerUnit(), 25.4);
}

// The exact bytes of every G-code dialect for one fixture path, recorded in
// tests/data/gcode/golden_dialects.txt: home in and out, dwell points, rapid links
// and fast safe moves, inches and millimetres, slow rapids on and off, block
// numbers, comments, offsets, header and footer texts. Set OMBRIX_GOLDEN_OUT to a
// file name to get the text written now (to review a deliberate change).

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/CDialGCode4Assi.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/HotwireFixtures.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <functional>
#include <numbers>

namespace fs = std::filesystem;

namespace {

// Lead-in, a cut with two corners, a fast safe move up and a lead-out; the right
// tower mapped apart from the left; home moves on both ends; dwells at a corner.
void MakeFixturePath(CCuttingPath& path, int rapidLinks)
{
    path.SetMode(PathMode::TopDown);
    SetOption(path, &CuttingPathOptions::fastSafeUp, 1);
    path.SetRapidLinks(rapidLinks);
    AddPathElement(path, PathRole::LeadIn, {{0, 0}, {0, 5}});
    AddPathElement(path, 0, {{0, 5}, {25.4, 5}, {25.4, 30}});
    AddPathElement(path, PathRole::SafeUp, {{25.4, 30}, {25.4, 50}});
    AddPathElement(path, PathRole::LeadOut, {{25.4, 50}, {-2, 50}});
    CPointList dwell;
    dwell.AddPoint(25.4, 5);
    path.SetDwellPoints(dwell);
    CAdvancedPathSettings adv = path.GetAdvancedSettings();
    adv.m_applyHomeIn = 1;
    adv.m_applyHomeOut = 1;
    adv.m_xHomeIn[0] = -3;
    adv.m_yHomeIn[0] = 1;
    adv.m_xHomeIn[1] = -4;
    adv.m_yHomeIn[1] = 2;
    adv.m_xHomeOut[0] = 40;
    adv.m_yHomeOut[0] = 60;
    adv.m_xHomeOut[1] = 41;
    adv.m_yHomeOut[1] = 61;
    adv.m_kx[1] = 0.5;
    adv.m_oy[1] = 7;
    path.SetAdvancedSettings(adv);
}

// The dialects' stored settings: numbers, comments, offsets, header and footer.
void StoreDialectSettings()
{
    const IniFilePath ini;
    for (const char* s : {"GCode4Assi", "GCode2Assi", "GCodeTC"}) {
        ini.IniWriteInt(s, "AddCommenti", 1);
        ini.IniWriteInt(s, "AbilitaNumBlocchi", 1);
        ini.IniWriteInt(s, "NumBloccoIniziale", 10);
        ini.IniWriteInt(s, "NumBloccoPasso", 10);
        ini.IniWriteInt(s, "AddSpazioDopoG", 1);
        ini.IniWriteString(s, "Header", "(start)<CR>G40");
        ini.IniWriteString(s, "Footer", "M2");
    }
    ini.IniWriteDouble("GCode4Assi", "OffsetX", 2.5);
    ini.IniWriteDouble("GCode4Assi", "OffsetY", -1.25);
    ini.IniWriteString("GCode4Assi", "PostfissoCommento", " )");
    ini.IniWriteDouble("GCode2Assi", "OffsetX", 3);
    ini.IniWriteDouble("GCode2Assi", "OffsetY", 4);
    ini.IniWriteInt("GCode2Assi", "UsaUnSoloF", 0);
    ini.IniWriteInt("GCodeTC", "UsaGXX", 1);
    CGCodeStrategy strategy;
    strategy.AddWarmingPause = 1;
    strategy.AddDwellCommandOnCorners = 1;
    strategy.DwellCommandOnCorners_Text = "G4 P500";
    strategy.SaveDefaults();
}

class GCodeGolden : public HotwireTest {};

}  // namespace

TEST_F(GCodeGolden, EveryDialectKeepsItsBytes)
{
    StoreDialectSettings();
    using Write = std::function<int(CCuttingPath&, const fs::path&)>;
    const std::vector<std::pair<std::string, Write>> dialects = {
        {"4-axis, axis-name header",
         [](CCuttingPath& p, const fs::path& f) { return p.WriteGCode4Axes(f, CDialGCode4Assi::FromStore(), 0); }},
        {"4-axis, no header lines",
         [](CCuttingPath& p, const fs::path& f) { return p.WriteGCode4Axes(f, CDialGCode4Assi::FromStore(), 2); }},
        {"controller", [](CCuttingPath& p, const fs::path& f) { return p.WriteControllerGCode(f); }},
        {"Planet CNC", [](CCuttingPath& p, const fs::path& f) { return p.WritePlanetCncGCode(f); }},
        {"2-axis", [](CCuttingPath& p, const fs::path& f) { return p.WriteGCode2Axes(f); }},
        {"tangential",
         [](CCuttingPath&, const fs::path& f) {
             CTangentialCutLogic t;
             t.values.xRadius = 40;
             t.values.yRadius = 20;
             t.values.startAngle = 0;
             t.values.endAngle = std::numbers::pi;
             if (!t.MakeEllipticalPath())
                 return 0;
             t.UpdatePicture();
             return t.WriteGCode(f);
         }},
    };
    std::string all;
    for (const int inch : {0, 1}) {
        for (const int noG0 : {0, 1}) {
            for (const int rapidLinks : {0, 1}) {
                GetUnitOfMeasure().SetCode(inch);
                GetOptions().NO_G0 = noG0;
                for (const auto& [name, write] : dialects) {
                    CCuttingPath path;
                    MakeFixturePath(path, rapidLinks);
                    const fs::path file = TestHome() / "golden.nc";
                    fs::remove(file);
                    ASSERT_EQ(write(path, file), 1) << name;
                    all += "=== " + name + (inch ? ", inch" : ", mm") + (noG0 ? ", NO_G0" : "") +
                           (rapidLinks ? ", rapid links" : "") + "\n" + ReadBytes(file);
                }
            }
        }
    }
    if (const char* out = std::getenv("OMBRIX_GOLDEN_OUT"))
        std::ofstream(out, std::ios::binary) << all;
    EXPECT_EQ(all, ReadBytes(TestDataFolder() / "gcode" / "golden_dialects.txt"));
}

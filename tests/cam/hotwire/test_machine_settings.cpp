/*
 * Checks how the hot-wire settings limit, convert and store typed values, and how a pair of point
 * lists becomes a timed cut file. The settings tests write through one object and construct
 * another, so a value passes only if it came back from the stored settings. Refusals are judged
 * from the return value, the messages gathered by TestReporter() and the bytes left on disk. The
 * ini file, the current unit and the reporter are shared within a test, so loops over cases set or
 * clear them before each run.
 */
#include "cam/hotwire/CDialCutFile.h"
#include "cam/hotwire/CGCodeStrategy.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "core/geometry/CPointList.h"
#include "core/settings/IniFilePath.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"
#include "tests/support/TestSupport.h"

#include <cmath>

class MachineSettings : public HotwireTest {};

TEST_F(MachineSettings, CuttingSpeedAndLimitAsStored)
{
    CUnitOfMeasure mm;
    mm.SetCode(0);
    CUnitOfMeasure inch;
    inch.SetCode(1);
    struct Case {
        const CUnitOfMeasure* unit;
        double typed;
        double stored;
    };
    // Speeds are stored in mm/min with a floor of 1.0 applied after conversion: 250 in/min gives
    // 250 * 25.4 = 6350, while 0.01 in/min gives 0.254 and is raised to 1.0.
    const Case speeds[] = {{&mm, 0.5, 1.0}, {&mm, 1.0, 1.0}, {&mm, 250, 250}, {&inch, 250, 6350}, {&inch, 0.01, 1.0}};
    for (const Case& c : speeds)
        EXPECT_DOUBLE_EQ(CuttingSpeedFromDisplay(c.typed, *c.unit), c.stored) << c.typed;
    EXPECT_EQ(CuttingSpeedUnitLabel(inch), "in/min");
    EXPECT_EQ(CuttingSpeedUnitLabel(mm), "mm/min");

    // The limit is a speed in mm/s; under inches the dialog shows in/min.
    const Case limits[] = {{&mm, 0, 0.1}, {&mm, 0.05, 0.1}, {&mm, 12.5, 12.5}, {&inch, 23.622047244094486, 10.0}};
    // The floor here is 0.1 mm/s, so both 0 and 0.05 come back as 0.1.
    for (const Case& c : limits)
        EXPECT_NEAR(SpeedLimitFromDisplay(c.typed, *c.unit), c.stored, 1e-9) << c.typed;
    // 10 mm/s * 60 / 25.4 = 23.622 in/min; the factor 60 is needed because the display is per
    // minute and the stored limit per second.
    EXPECT_NEAR(SpeedLimitToDisplay(10.0, inch), 23.622047244094486, 1e-9);
    EXPECT_NEAR(SpeedLimitFromDisplay(SpeedLimitToDisplay(7.0, inch), inch), 7.0, 1e-12);
}

TEST_F(MachineSettings, StrategyDefaultsAndRoundTrip)
{
    CGCodeStrategy s;
    EXPECT_EQ(s.APPLY_SPEED_EXTRAPOLATION, 1);
    EXPECT_EQ(s.TipoCalcoloF, 6);
    EXPECT_EQ(s.APPLY_SPEED_LIMIT, 0);
    EXPECT_DOUBLE_EQ(s.SpeedLimitMM_Sec, 10.0);
    EXPECT_EQ(s.AddWarmingPause, 0);
    EXPECT_EQ(s.WarmingPause_Text, "G4 P4000");
    EXPECT_EQ(s.DwellCommandOnCorners_Text, "G4 P2000");
    s.AddDwellCommandOnCorners = 1;
    s.DwellCommandOnCorners_Text = "G4 P500";
    ASSERT_TRUE(s.SaveDefaults());
    CGCodeStrategy t;
    EXPECT_EQ(t.AddDwellCommandOnCorners, 1);
    EXPECT_EQ(t.DwellCommandOnCorners_Text, "G4 P500");
    // An empty section name is "GCodeStrategy".
    ASSERT_TRUE(t.WriteSettings(IniFilePath(), ""));
    EXPECT_EQ(IniFilePath().IniReadString("GCodeStrategy", "DwellCommandOnCorners_Text", ""), "G4 P500");
}

TEST_F(MachineSettings, MachineDimensionsDefaultsAndOk)
{
    C3DPreviewSetting s;
    EXPECT_DOUBLE_EQ(s.MaterialThicknessMM, 50);
    EXPECT_DOUBLE_EQ(s.DistanzaCarrelliMM, 150);
    EXPECT_DOUBLE_EQ(s.MaxXCarrelloMM, 800);
    EXPECT_DOUBLE_EQ(s.MaxYCarrelloMM, 500);
    // The first two arguments are the thickness and the carriages distance; an accepted OK also
    // saves them, which the fresh object below reads back.
    EXPECT_EQ(s.OnOk(40, 160, 700, 400), C3DPreviewSetting::OkResult::Closed);
    C3DPreviewSetting t;
    EXPECT_DOUBLE_EQ(t.MaterialThicknessMM, 40);
    EXPECT_DOUBLE_EQ(t.DistanzaCarrelliMM, 160);
}

TEST_F(MachineSettings, TooShortCarriagesDistanceChangesNothing)
{
    struct Case {
        int unit;
        double typed;
        bool refused;
        std::string shown;
    };
    // The unit changes only the message: 299.9 is compared with the 300 mm minimum under inches
    // too, and 300 / 25.4 is shown as 11.811. A value equal to the minimum is accepted.
    const Case cases[] = {
        {0, 300.0, false, ""},
        {0, 299.9, true, "Please insert a 'Right - Left carriages distance (L) ' greater than 300.00 mm"},
        {1, 299.9, true, "Please insert a 'Right - Left carriages distance (L) ' greater than 11.811 in"},
    };
    for (const Case& c : cases) {
        GetUnitOfMeasure().SetCode(c.unit);
        // Each case starts from an ini file holding nothing but the 350, so what the accepted case
        // saved can't reach the next one.
        std::filesystem::remove(IniFilePath().GetPath());
        ASSERT_TRUE(IniFilePath().IniWriteDouble("C3DPreviewSetting", "DistanzaCarrelliMM", 350));
        // Taken before the dialog object exists, so the later comparison covers its construction
        // as well as the refused OK.
        const std::string before = ReadBytes(IniFilePath().GetPath());
        // Messages add up across cases; without this the third case would find two and fail the
        // count.
        TestReporter().messages.clear();
        C3DPreviewSetting s;
        s.ThicknessEditable = 0;
        s.MinDistanzaCarrelliMM = 300;
        const auto result = s.OnOk(50, c.typed, 800, 500);
        if (c.refused) {
            EXPECT_EQ(result, C3DPreviewSetting::OkResult::TooShort);
            ASSERT_EQ(TestReporter().messages.size(), 1u);
            EXPECT_EQ(TestReporter().messages[0].id, IDS_CARRIAGES_DISTANCE_MIN);
            EXPECT_EQ(TestReporter().messages[0].text, c.shown);
            EXPECT_EQ(ReadBytes(IniFilePath().GetPath()), before);
            // The refused value must not reach the member either, which still holds the stored
            // 350.
            EXPECT_DOUBLE_EQ(s.DistanzaCarrelliMM, 350);
        } else {
            EXPECT_EQ(result, C3DPreviewSetting::OkResult::Closed);
            EXPECT_TRUE(TestReporter().messages.empty());
            EXPECT_DOUBLE_EQ(C3DPreviewSetting().DistanzaCarrelliMM, 300);
        }
    }
}

TEST_F(MachineSettings, RotaryMachinesKeepTheirOwnValues)
{
    CDial3DPreviewSettingValues lathe(0);
    EXPECT_EQ(lathe.StlPreview, 1);
    EXPECT_DOUBLE_EQ(lathe.OffsetRotMM, 200);
    lathe.DistanzaCarrelliMM = 321;
    lathe.Save();
    EXPECT_DOUBLE_EQ(CDial3DPreviewSettingValues(0).DistanzaCarrelliMM, 321);
    // The constructor argument selects a separate set of values: saving 321 for 0 leaves 1 at its
    // default of 150.
    EXPECT_DOUBLE_EQ(CDial3DPreviewSettingValues(1).DistanzaCarrelliMM, 150);
}

TEST_F(MachineSettings, DxfFormAndSmallLimits)
{
    EXPECT_EQ(CDialDxfSettingsValues().TipoDXF, 5);
    CDialDxfSettingsValues d;
    d.TipoDXF = 2;
    d.Save();
    EXPECT_EQ(CDialDxfSettingsValues().TipoDXF, 2);
    EXPECT_DOUBLE_EQ(CuttingToleranceFromTyped(0.01), 0.01);
    EXPECT_DOUBLE_EQ(CuttingToleranceFromTyped(0.0), 0.01);
    EXPECT_DOUBLE_EQ(CuttingToleranceFromTyped(0.011), 0.011);
    EXPECT_DOUBLE_EQ(PathSettingsLengthFromTyped(0.5), 1.0);
    // 0.02 in is 0.508 mm, below the 1.0 floor for path lengths.
    EXPECT_DOUBLE_EQ(PathSettingsLengthFromTyped(0.02 * 25.4), 1.0);
    EXPECT_DOUBLE_EQ(PathSettingsLengthFromTyped(4.0), 4.0);
}

class CutFile : public HotwireTest {};

TEST_F(CutFile, TimesHeaderAndTotal)
{
    CDialCutFile d;
    // 200 mm/min expressed in mm/s, so a cut of 10 mm takes 3 s.
    EXPECT_NEAR(d.CutSpeed, 200.0 / 60.0, 1e-12);
    CPointList points;
    // The third argument marks a fast move, and the flag of the point arrived at decides: this 1
    // doesn't make the step to the second point fast.
    points.AddPoint(0, 0, 1);
    points.AddPoint(10, 0, 0);   // 10 mm cutting: 3 s
    points.AddPoint(10, 0, 0);   // no move: the smallest step
    points.AddPoint(10, 10, 1);  // 10 mm fast: 2.5 s
    std::string text;
    double total = 0;
    ASSERT_TRUE(d.BuildCutFile(points, points, text, total));
    // Each T is the time of its own step, not a running sum, and the first point takes none. Both
    // sides get the same list, so XG equals XD and YG equals YD.
    EXPECT_EQ(SplitLines(text),
              (std::vector<std::string>{"F:default", "N:default", "Hw:50",
                                        "T:0.000000 XG:0.000000 YG:0.000000 XD:0.000000 YD:0.000000 ",
                                        "T:3.000000 XG:10.000000 YG:0.000000 XD:10.000000 YD:0.000000 ",
                                        "T:0.010000 XG:10.000000 YG:0.000000 XD:10.000000 YD:0.000000 ",
                                        "T:2.500000 XG:10.000000 YG:10.000000 XD:10.000000 YD:10.000000 "}));
    // 0 + 3 + 0.01 + 2.5 = 5.51, so the smallest step counts towards the total.
    EXPECT_NEAR(total, 5.51, 1e-9);
    CPointList shorter;
    shorter.AddPoint(0, 0, 0);
    // The two sides are paired point by point, so lists of different lengths are refused, and no
    // file is created for them.
    EXPECT_FALSE(d.BuildCutFile(points, shorter, text, total));
    EXPECT_EQ(d.WriteCutFile(TestHome() / "a.cut", points, shorter), 0);
    EXPECT_FALSE(std::filesystem::exists(TestHome() / "a.cut"));
}

TEST_F(CutFile, WrittenWithCrLfAndTotalShown)
{
    CDialCutFile d;
    CPointList points;
    points.AddPoint(0, 0, 0);
    points.AddPoint(10, 0, 0);
    ASSERT_EQ(d.WriteCutFile(TestHome() / "a.cut", points, points), 1);
    // The 9 characters of the first line plus CR and LF make 11 bytes; BuildCutFile returns text
    // with LF alone, so the line ends change on writing.
    EXPECT_EQ(ReadBytes(TestHome() / "a.cut").substr(0, 11), "F:default\r\n");
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].text, "Total cutting time = 0' : 3\"");
    // 125.7 s is 2 minutes and 5.7 seconds; the fraction is cut off, not rounded.
    EXPECT_EQ(FormatTotalCuttingTime(125.7), "Total cutting time = 2' : 5\"");
}

TEST_F(CutFile, DialogLimits)
{
    CDialCutFile d;
    // A fast speed of 0 is raised to 0.01, which keeps it usable as a divisor, and a heat of 150
    // is lowered to 100.
    d.OnOk("Styro", "T1", 0, 150);
    EXPECT_DOUBLE_EQ(d.FastSpeed, 0.01);
    EXPECT_EQ(d.Heat, 100);
    CDialCutFile e;
    EXPECT_EQ(e.FoamName, "Styro");
    EXPECT_EQ(e.Heat, 100);
    EXPECT_DOUBLE_EQ(e.FastSpeed, 0.01);
    std::string text;
    double total = 0;
    CPointList none;
    // Empty lists are valid and give the three header lines alone.
    ASSERT_TRUE(e.BuildCutFile(none, none, text, total));
    EXPECT_EQ(text, "F:Styro\nN:T1\nHw:100\n");
}

TEST_F(CutFile, UnwritablePlacesKeepTheOldFile)
{
    // A folder that is a file, and a read-only old file: both refused, whoever runs the test.
    WriteBytes(TestHome() / "plain", "x");
    WriteBytes(TestHome() / "old.cut", "old");
    std::filesystem::permissions(TestHome() / "old.cut", std::filesystem::perms::owner_read);
    const std::filesystem::path targets[] = {TestHome() / "plain" / "a.cut", TestHome() / "old.cut"};
    CDialCutFile d;
    CPointList points;
    points.AddPoint(0, 0, 0);
    for (const auto& target : targets) {
        TestReporter().messages.clear();
        EXPECT_EQ(d.WriteCutFile(target, points, points), 0) << target;
        ASSERT_EQ(TestReporter().messages.size(), 1u) << target;
        // The message has to name the refused path.
        EXPECT_NE(TestReporter().messages[0].text.find(target.string()), std::string::npos);
    }
    EXPECT_EQ(ReadBytes(TestHome() / "old.cut"), "old");
}

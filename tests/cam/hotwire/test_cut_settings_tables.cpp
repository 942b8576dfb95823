// The stored values of the cut dialogs: every dialog writes its section's keys
// under their names and in their order, with the controller setting beside
// them, and reads back what it wrote (the values that start anew excepted).

#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/GridCutLogic.h"
#include "cam/hotwire/LaminatedCutLogic.h"
#include "cam/hotwire/SimpleCutLogic.h"
#include "cam/hotwire/TangentialCutLogic.h"
#include "tests/cam/hotwire/HotwireTestSupport.h"

#include "core/settings/IniFilePath.h"
#include "tests/support/TestSupport.h"

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The keys of one section of an INI file, in the file's order.
std::vector<std::string> KeysOf(const std::string& text, const std::string& section)
{
    // Lines before the first section header are dropped. A key that occurs twice is listed twice,
    // and a section that is absent gives an empty list.
    std::vector<std::string> keys;
    std::istringstream in(text);
    std::string line;
    bool inSection = false;
    while (std::getline(in, line)) {
        // std::getline removes only the newline, so a CRLF file leaves a carriage return on each
        // line. Left there, "[GridCut]\r" would not equal "[GridCut]" and the section would seem
        // empty. The empty test comes first because back() needs at least one character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.front() == '[') {
            // Each header sets the flag anew, so the next section's header also ends the wanted
            // one. The name has to match exactly, case included.
            inSection = line == "[" + section + "]";
            continue;
        }
        // The key is the text before the first '=', untrimmed: "KerfMM=1.25" gives "KerfMM". Lines
        // without '=' are passed over, and later '=' characters belong to the value.
        if (const auto eq = line.find('='); inSection && eq != std::string::npos)
            keys.push_back(line.substr(0, eq));
    }
    return keys;
}

class CutSettingsTables : public HotwireTest {};

TEST_F(CutSettingsTables, EveryDialogWritesItsKeysInTheirOrder)
{
    // One dialog's expectations. The section name also names the file the dialog writes to, and
    // the controller flag tells whether IndController must turn up in the FoamCuttingWizard
    // section.
    struct Case {
        const char* name;
        const char* section;
        std::function<void(const IniFilePath&)> write;
        std::vector<std::string> keys;
        bool controller;
    };
    // Each writer stores a freshly constructed logic object, so the table covers key names and
    // order and no values. A key added, renamed or moved in a WriteSettings has to be changed here
    // too.
    const std::vector<Case> cases = {
        {"simple",
         "SimpleCut",
         [](const IniFilePath& s) { CSimpleCutLogic().WriteSettings(s); },
         {"ApplyKerf", "KerfMM", "XOffsetMM", "YOffsetMM", "XHomeMM", "YHomeMM", "Scale", "ESTERNI_ORARI",
          "ISOLE_ORARIE", "VERSO_OTTIMIZZATO"},
         true},
        {"along vector",
         "AlongVectorCut",
         [](const IniFilePath& s) { CAlongVectorCutLogic().WriteSettings(s); },
         {"ApplyKerf", "ApplyHome", "KerfMM", "XOffsetMM", "YOffsetMM", "XHomeMM", "YHomeMM", "Scale", "Invert"},
         true},
        {"grid",
         "GridCut",
         [](const IniFilePath& s) { CGridCutLogic().WriteSettings(s); },
         {"XSizeMM", "YSizeMM", "XOffsetMM", "YOffsetMM", "BackToHome", "XNum", "YNum", "XSpaceMM", "YSpaceMM",
          "SafeMM", "ApplyFast", "EVIDENZIA_FRECCE"},
         true},
        {"laminated",
         "LaminatedCut",
         [](const IniFilePath& s) { CLaminatedCutLogic().WriteSettings(s); },
         {"ApplyKerf",
          "KerfMM",
          "XSizeMM",
          "YSizeMM",
          "XOffsetMM",
          "YOffsetMM",
          "TipoHome",
          "BackToHome",
          "CutOrder",
          "HorApply",
          "HorCutAwayFirst",
          "HorLimit",
          "HorPartThicknessMM",
          "HorLimitNumber",
          "HorCutAwayFirstMM",
          "HorSafeGround",
          "VertApply",
          "VertCutAwayFirst",
          "VertLimit",
          "VertPartThicknessMM",
          "VertLimitNumber",
          "VertCutAwayFirstMM",
          "VertSafeGround",
          "VertAvoidXMov",
          "SafeMM"},
         true},
        {"tangential",
         "TangentialCut",
         [](const IniFilePath& s) { CTangentialCutLogic().WriteSettings(s); },
         {"XRadiusMM", "YRadiusMM", "StartAngle", "EndAngle", "XOffsetMM", "YOffsetMM", "ZCutMM", "ZSafeMM",
          "ArmLeftMM", "ArmRightMM"},
         false},
    };
    for (const Case& c : cases) {
        // Each dialog gets a file of its own. In a shared one, the IndController of an earlier
        // dialog would still be there when the tangential dialog, which must not write it, is
        // checked.
        const IniFilePath store(TestHome() / (std::string(c.section) + ".ini"));
        c.write(store);
        // The raw text is read because a lookup by key could not show the order of the keys or
        // reveal an extra one.
        const std::string text = ReadBytes(store.GetPath());
        // Comparing the vectors checks names, count and order at once. EXPECT lets the loop go on
        // to the other dialogs after a mismatch, with the case name in the message.
        EXPECT_EQ(KeysOf(text, c.section), c.keys) << c.name;
        // With the flag set, IndController must be the only key there. Otherwise the list must be
        // empty, which an absent section satisfies as well.
        EXPECT_EQ(KeysOf(text, "FoamCuttingWizard"),
                  c.controller ? std::vector<std::string>{"IndController"} : std::vector<std::string>{})
            << c.name;
    }
}

TEST_F(CutSettingsTables, WhatIsWrittenIsReadBack)
{
    // The five blocks share one file. Each dialog's values sit in its own section, so a block
    // reads back its own values although the earlier sections are already there.
    const IniFilePath store(TestHome() / "cut.ini");
    {
        CSimpleCutLogic simple;
        simple.values.kerf = 1.25;
        simple.values.homeY = -7.5;
        simple.values.optimisedDirection = 0;
        // A scale other than 1 is needed here: storing 1.0 could not show whether reading ignores
        // the stored value.
        simple.values.scale = 3.0;
        simple.values.application = 2;
        simple.WriteSettings(store);
        // The simple dialog is read through a free function that returns the values. The blocks
        // below read into a second logic object instead.
        const SimpleCutValues back = ReadSimpleCutValues(store);
        EXPECT_DOUBLE_EQ(back.kerf, 1.25);
        EXPECT_DOUBLE_EQ(back.homeY, -7.5);
        EXPECT_EQ(back.optimisedDirection, 0);
        EXPECT_EQ(back.application, 2);
        // The scale starts at 1 at every opening.
        EXPECT_DOUBLE_EQ(back.scale, 1.0);
    }
    {
        CAlongVectorCutLogic along;
        along.values.applyHome = 0;
        along.values.invert = 1;
        along.values.scale = 4.0;
        along.WriteSettings(store);
        // Reading into a new object ensures that 0 and 1 below come from the file or its defaults,
        // not from the object that wrote them.
        CAlongVectorCutLogic back;
        back.ReadSettings(store);
        EXPECT_EQ(back.values.applyHome, 0);
        EXPECT_EQ(back.values.invert, 1);
        // 4.0 was set before writing, so 1.0 shows that this dialog's scale starts anew too.
        EXPECT_DOUBLE_EQ(back.values.scale, 1.0);
    }
    {
        CGridCutLogic grid;
        grid.values.columns = 4;
        // 12.5, like the other fractions in this test, is exact in binary, so a difference points
        // to the storing and not to the literal.
        grid.values.rowSpace = 12.5;
        grid.values.showArrows = 0;
        grid.WriteSettings(store);
        CGridCutLogic back;
        back.ReadSettings(store);
        EXPECT_EQ(back.values.columns, 4);
        EXPECT_DOUBLE_EQ(back.values.rowSpace, 12.5);
        EXPECT_EQ(back.values.showArrows, 0);
    }
    {
        // One flag, one count and one length stand for the section's many keys; the full key list
        // is checked in the test above.
        CLaminatedCutLogic laminated;
        laminated.values.homeRight = 1;
        laminated.values.vertLimitNumber = 9;
        laminated.values.safe = 22.0;
        laminated.WriteSettings(store);
        CLaminatedCutLogic back;
        back.ReadSettings(store);
        EXPECT_EQ(back.values.homeRight, 1);
        EXPECT_EQ(back.values.vertLimitNumber, 9);
        EXPECT_DOUBLE_EQ(back.values.safe, 22.0);
    }
    {
        CTangentialCutLogic tangential;
        tangential.values.endAngle = 1.5;
        // ArmRightMM is the last key this section writes, so the check reaches the end of the
        // list.
        tangential.values.armRight = 44.0;
        tangential.WriteSettings(store);
        CTangentialCutLogic back;
        back.ReadSettings(store);
        EXPECT_DOUBLE_EQ(back.values.endAngle, 1.5);
        EXPECT_DOUBLE_EQ(back.values.armRight, 44.0);
    }
}

}  // namespace

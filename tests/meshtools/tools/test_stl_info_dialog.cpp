// The solid information dialog on its real widgets: the measures in the
// program-wide unit, the counts and the edge check with its coloured verdict.

#include "mesh/CStlSolid.h"

#include "meshtools/tools/CDialStlInfo.h"
#include "tests/mesh/tools/ToolFixtures.h"
#include "tests/support/SettledLayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Checks the information dialog against a table of generated cubes, each row pairing a unit and an
// edge length with the texts the fields must show. For each row the test sets the unit, builds and
// resets the solid, shows a dialog on it, compares fields and verdict, and closes it by its
// button. An empty volume text leaves the volume unchecked.
struct InfoCase {
    const char* title;
    int unitCode;
    double edge;
    bool dropTriangle;
    const char* sizeX;
    const char* volume;
    const char* area;
    const char* triangles;
    const char* unmatched;
    const char* verdict;
    QColor colour;
};

}  // namespace

TEST(StlInfoDialog, MeasuresCountsAndVerdict)
{
    // Each face of the 10 mm cube is two triangles of 50, so dropping one turns 600 into 550 and
    // leaves its three neighbours with an unpaired edge each.
    const InfoCase cases[] = {
        {"closed cube", 0, 10.0, false, "10.00 mm", "1000.00 mmc", "600.00 mmq", "12", "0",
         "Good geometry, valid Stl solid", QColor(0, 192, 0)},
        {"a triangle less", 0, 10.0, true, "10.00 mm", "", "550.00 mmq", "11", "3", "Bad geometry, unvalid Stl solid",
         QColor(255, 0, 0)},
        {"inch cube", 1, 25.4, false, "1.000 in", "1.000000 cu. in.", "6.0000 sq. in.", "12", "0",
         "Good geometry, valid Stl solid", QColor(0, 192, 0)},
    };
    for (const InfoCase& c : cases) {
        SCOPED_TRACE(c.title);
        // Declared before the dialog, so the unit is set before the fields are filled and outlives
        // the dialog.
        tools_test::UnitScope unit(c.unitCode);
        CStlSolid solid;
        solid.name = "box";
        mesh_test::AddBox(solid.triangles, 0, 0, 0, c.edge, c.edge, c.edge);
        if (c.dropTriangle)
            solid.triangles.pop_back();
        solid.Reset();
        CDialStlInfo dialog(solid);
        ASSERT_TRUE(ShowSettled(dialog));
        EXPECT_EQ(dialog.Field(CDialStlInfo::kNameId)->text(), QStringLiteral("box"));
        EXPECT_EQ(dialog.Field(2446)->text().toStdString(), c.sizeX);
        if (*c.volume != '\0') {
            EXPECT_EQ(dialog.Field(2453)->text().toStdString(), c.volume);
        }
        EXPECT_EQ(dialog.Field(2454)->text().toStdString(), c.area);
        EXPECT_EQ(dialog.Field(2455)->text().toStdString(), c.triangles);
        // Corners and edges are the same in all rows: 12 cube edges and 6 face diagonals make 18.
        // With 11 triangles, 33 sides still give 15 pairs and 3 single edges.
        EXPECT_EQ(dialog.Field(2456)->text(), QStringLiteral("8"));
        EXPECT_EQ(dialog.Field(2457)->text(), QStringLiteral("18"));
        EXPECT_EQ(dialog.Field(2460)->text().toStdString(), c.unmatched);
        EXPECT_EQ(dialog.Field(2459)->text(), QStringLiteral("0"));
        EXPECT_EQ(dialog.Field(1146)->text(), QStringLiteral("0"));
        EXPECT_TRUE(dialog.Field(2446)->isReadOnly());
        EXPECT_EQ(dialog.Verdict()->text().toStdString(), c.verdict);
        EXPECT_EQ(dialog.Verdict()->palette().color(QPalette::WindowText), c.colour);
        auto* close = qobject_cast<QPushButton*>(dialog.Item(2));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
    }
}

// The cut dialogs' application box lists the hand-over dialects of the G-code
// dialect table, and the file written for a chosen row is that row's dialect.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cam/hotwire/GCodeDialects.h"
#include "core/model/entities/CCurve.h"

#include "core/settings/COpzioni.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Folders.h"
#include "tests/support/DialogControls.h"
#include "tests/support/TestSupport.h"
#include "ui/cam/CDialAlongVectorCut.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

using dialog_test::Control;

void Click(QWidget& dialog, int id)
{
    QWidget* w = Control(dialog, id);
    ASSERT_NE(w, nullptr) << id;
    ASSERT_TRUE(w->isVisible() && w->isEnabled()) << id;
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, w->rect().center());
}

class ApplicationBox : public testing::Test {
protected:
    void SetUp() override
    {
        GetOptions() = COpzioni();
        GetUnitOfMeasure().SetCode(0);
        fs::create_directories(GetDataFolder());
        TestReporter().messages.clear();
    }
    void TearDown() override { GetOptions() = COpzioni(); }
};

}  // namespace

TEST_F(ApplicationBox, ListsTheTableAndWritesTheChosenRowsDialect)
{
    CCurve profile(-1);
    profile.BeginPolyline(100, 100);
    profile.AddPoint(150, 100);
    profile.AddPoint(150, 120);
    CDialAlongVectorCut d;
    d.SetSource(&profile);
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    Click(d, 2250);

    auto* box = Control<QComboBox>(d, 1916);
    ASSERT_NE(box, nullptr);
    ASSERT_EQ(box->count(), GCodeApplicationCount());
    for (int i = 0; i < box->count(); ++i)
        EXPECT_EQ(box->itemText(i).toStdString(), GCodeApplication(i)->name) << i;

    box->setFocus();
    QTest::keyClick(box, Qt::Key_Home);
    for (int i = 0; i < box->count(); ++i) {
        SCOPED_TRACE(GCodeApplication(i)->name);
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Down);
        ASSERT_EQ(box->currentIndex(), i);
        const fs::path file = TestHome() / ("application" + std::to_string(i) + ".nc");
        d.chooseSaveFile = [&](const std::string&, const std::string&) { return file.string(); };
        Click(d, 1918);
        const std::string text = ReadBytes(file);
        // The Planet CNC row writes the material parameter lines, the others the axis names.
        const bool planet = GCodeApplication(i)->controller == ControllerProgram::PlanetCnc;
        EXPECT_EQ(text.find("(param, materialKind=Foam)") != std::string::npos, planet) << text;
        EXPECT_EQ(text.find("(param, AxisNames=XYUV)") != std::string::npos, !planet) << text;
    }
}

// The format keywords typed on a drawing window's command line: each opens the
// dialog its Format or Tools menu entry opens, LWEIGHT_T switches the drawing
// of line weights and AI_MOLC makes the layer the layer combo shows current.

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "cad/commands/CadViewCore.h"
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CViewCad_EditPanel.h"
#include "ui/views/CadFormatCombos.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/styles/CLayerTable.h"

#include "app/CMainFrame.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/TestSupport.h"
#include "ui/styles/CDialLineweights.h"
#include "ui/styles/CDialLinetypesManager.h"
#include "ui/styles/CDialSelectColor.h"
#include "ui/styles/CDialTextStylesManager.h"
#include "ui/styles/CSnapsSheet.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <typeinfo>

namespace {

constexpr int kApplyLineweight = 33810;

// The class name of the next modal dialog, which is then cancelled with Escape.
void CancelNextDialog(std::string& seen)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, &seen] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        seen = dialog->metaObject()->className();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    poll->start();
}

class StyleKeywords : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(shell_test::ShowWithNewDrawing(m_frame, m_child));
        QApplication::processEvents();
    }
    CViewCad* View() const { return m_child->GetView(); }
    void Type(const QString& line)
    {
        CViewCad_EditPanel* pane = m_child->GetEditPanel();
        pane->setFocus();
        QTest::keyClicks(pane, line);
        QTest::keyClick(pane, Qt::Key_Return);
        QApplication::processEvents();
    }

    CMainFrame m_frame{"Ombrix"};
    CChildFrameCad* m_child = nullptr;
};

}  // namespace

TEST_F(StyleKeywords, EachKeywordOpensTheDialogOfItsMenuEntry)
{
    const struct {
        const char* keyword;
        const char* dialog;
    } cases[] = {
        {"SNAPS", CSnapsSheet::staticMetaObject.className()},
        {"STYLE", CDialTextStylesManager::staticMetaObject.className()},
        {"LINETYPE", CDialLinetypesManager::staticMetaObject.className()},
        {"COLOR", CDialSelectColor::staticMetaObject.className()},
        {"LWEIGHT", CDialLineweights::staticMetaObject.className()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keyword);
        std::string seen;
        CancelNextDialog(seen);
        Type(QString::fromLatin1(c.keyword));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !seen.empty(); }, 5000));
        EXPECT_EQ(seen, c.dialog);
        // Cancelled, the view is idle again and takes the next keyword.
        ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, 5000));
        EXPECT_EQ(View()->GetCore().State().commandId, 0);
    }
}

TEST_F(StyleKeywords, LweightTSwitchesTheDrawingOfLineWeightsAlsoDuringACommand)
{
    const bool before = View()->GetCommandUi(kApplyLineweight).checked;
    Type("LWEIGHT_T");
    EXPECT_EQ(View()->GetCommandUi(kApplyLineweight).checked, !before);
    // Typed while a line is being drawn, it switches back and the line goes on.
    Type("LINE");
    const int running = View()->GetCore().State().commandId;
    ASSERT_NE(running, 0);
    Type("LWEIGHT_T");
    EXPECT_EQ(View()->GetCommandUi(kApplyLineweight).checked, before);
    EXPECT_EQ(View()->GetCore().State().commandId, running);
}

TEST_F(StyleKeywords, AiMolcMakesTheLayerTheComboShowsCurrent)
{
    CCadDrawing* drawing = View()->GetDrawing();
    ASSERT_NE(drawing, nullptr);
    CLayerTable* layers = drawing->GetCurves()->GetLayerTable();
    const int added = layers->AddLayer(CLayer("Walls"), false);
    ASSERT_GT(added, 0);
    ASSERT_EQ(layers->GetCurrentLayer(), 0);
    View()->FillFormatCombos();
    ICadFormatCombos* combos = View()->GetFormatCombos();
    ASSERT_NE(combos, nullptr);
    ASSERT_TRUE(combos->Has(format_combo::kLayer));
    combos->SelectValue(format_combo::kLayer, added);
    const int32_t changes = drawing->changesSinceSave.load();
    Type("AI_MOLC");
    EXPECT_EQ(layers->GetCurrentLayer(), added);
    EXPECT_GT(drawing->changesSinceSave.load(), changes);
    EXPECT_EQ(combos->SelectedValue(format_combo::kLayer), added);
}

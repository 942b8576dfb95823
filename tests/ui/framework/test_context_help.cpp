// Context help of the dialog base and the value prompts built on it, driven through
// the real widgets: the "?" mode click, the Help button, and the topic file.

#include "ui/framework/CContextDialog.h"
#include "ui/framework/CContextPropertySheet.h"
#include "ui/framework/CDialInputValue.h"
#include "ui/framework/ContextHelpTopics.h"
#include "ui/framework/EditControls.h"

#include "core/settings/CUnitOfMeasure.h"
#include "tests/support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Popup {
    uint32_t topic;
    QString text;
};

// Records the help hook's calls and the popups while it lives; the topic file is a
// small fixture in the test's home folder.
class HelpRecorder {
public:
    HelpRecorder()
        : m_previousHook(CContextDialog::SetHelpContextHook([this](uint32_t context, uint32_t command) {
              contexts.push_back({context, command});
          })),
          m_previousPopup(CContextDialog::SetPopupHook([this](uint32_t topic, const QString& text, const QPoint&) {
              popups.push_back({topic, text});
          }))
    {
        file = TestHome() / "cshelp.txt";
        WriteBytes(file, "; dialog 219\n@14353828\nThe value asked for.\nIn the unit shown.\n\n@0x00DB059B\nA note.\n");
        CContextDialog::SetContextHelpFile(file);
    }
    ~HelpRecorder()
    {
        CContextDialog::SetHelpContextHook(m_previousHook);
        CContextDialog::SetPopupHook(m_previousPopup);
        CContextDialog::SetContextHelpFile({});
    }

    fs::path file;
    std::vector<std::pair<uint32_t, uint32_t>> contexts;
    std::vector<Popup> popups;

private:
    CContextDialog::HelpContextHook m_previousHook;
    CContextDialog::PopupHook m_previousPopup;
};

void HelpClick(QWidget* target)
{
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
    QWhatsThis::leaveWhatsThisMode();
}

}  // namespace

TEST(ContextHelpTopics, NumberedTopicsOfTheTextFile)
{
    const CContextHelpTopics topics = CContextHelpTopics::Parse(
        "; comment\r\n@10\r\n\r\nfirst\r\nline two\r\n\r\n@0x20\nsecond\n@bad\nlost\n@10\nagain\n");
    EXPECT_EQ(topics.Count(), 2u);
    EXPECT_EQ(topics.Find(10).value_or("?"), "again");
    EXPECT_EQ(topics.Find(32).value_or("?"), "second");
    EXPECT_FALSE(topics.Find(11));
    EXPECT_FALSE(CContextHelpTopics::Load(TestHome() / "missing.txt"));
    EXPECT_EQ(ContextHelpTopic(219, 1444), (219u << 16) | 1444u);
    EXPECT_EQ(ContextHelpFileName(1), "cshelp.txt");
    EXPECT_EQ(ContextHelpFileName(0), "cshelp_it.txt");
    EXPECT_EQ(ContextHelpFileName(5), "cshelp_pt.txt");
    EXPECT_EQ(ContextHelpFileName(9), "cshelp.txt");
    EXPECT_EQ(ContextHelpTopic(0x1234DB, 1444), (0x34DBu << 16) | 1444u);  // low 16 bits of the template
}

TEST(ContextDialog, HelpClickOnAControlPopsItsTopicAndElsewhereTheHelpPage)
{
    HelpRecorder help;
    CDialInputReal dialog;
    dialog.m_note = "note";
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    HelpClick(dialog.ValueEdit());
    ASSERT_EQ(help.popups.size(), 1u);
    EXPECT_EQ(help.popups[0].topic, (219u << 16) | 1444u);
    EXPECT_EQ(help.popups[0].text, "The value asked for.\nIn the unit shown.");
    EXPECT_TRUE(help.contexts.empty());

    // OK is below the first numbered control: the dialog's help page.
    HelpClick(dialog.OkButton());
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 219u);
    EXPECT_EQ(help.contexts[0].second, 1u);
    EXPECT_EQ(help.popups.size(), 1u);

    // The Help button goes the same way.
    QTest::mouseClick(dialog.HelpButton(), Qt::LeftButton);
    ASSERT_EQ(help.contexts.size(), 2u);
    EXPECT_EQ(help.contexts[1].first, 0x20000u + 219u);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ContextDialog, LaterOverlappingControlWinsAndUnnumberedNeverHits)
{
    HelpRecorder help;
    CContextDialog dialog(300, nullptr);
    dialog.resize(200, 200);
    auto* group = new QLabel(&dialog);
    group->setGeometry(0, 0, 200, 200);
    CContextDialog::SetControlId(group, 1000);
    auto* inner = new QLabel(&dialog);
    inner->setGeometry(10, 10, 50, 20);
    CContextDialog::SetControlId(inner, 1001);
    auto* unnumbered = new QLabel(&dialog);
    unnumbered->setGeometry(100, 100, 50, 20);
    CContextDialog::SetControlId(unnumbered, 65535);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));

    HelpClick(inner);
    HelpClick(unnumbered);
    ASSERT_EQ(help.popups.size(), 2u);
    EXPECT_EQ(help.popups[0].topic, (300u << 16) | 1001u);
    EXPECT_EQ(help.popups[1].topic, (300u << 16) | 1000u);  // the group under it
    EXPECT_TRUE(help.popups[1].text.isEmpty());             // no such topic in the file
}

TEST(ContextDialog, RemovedHelpFileTakesTheQuestionMarkFromLaterDialogs)
{
    HelpRecorder help;
    {
        CDialInputInt first;
        first.show();
        EXPECT_TRUE(first.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    }
    fs::remove(help.file);
    CDialInputInt second;
    second.show();
    EXPECT_FALSE(second.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(CContextDialog::ContextHelpFile().empty());

    // The file coming back does not bring the button back in this run.
    WriteBytes(help.file, "@1\nx\n");
    CDialInputInt third;
    third.show();
    EXPECT_FALSE(third.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    // Without the file a help click on a control gives the help page.
    HelpClick(third.ValueEdit());
    EXPECT_TRUE(help.popups.empty());
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 220u);
}

TEST(ContextDialog, ItemsByNumber)
{
    CDialInputReal dialog;
    dialog.SetItemText(1443, "Radius");
    dialog.EnableItem(1444, false);
    dialog.ShowItem(1446, false);
    dialog.SetItemText(4242, "nothing");  // no such control: nothing happens
    dialog.show();
    EXPECT_EQ(static_cast<QLabel*>(dialog.Item(1443))->text(), "");  // the prompt member wins at start
    EXPECT_FALSE(dialog.ValueEdit()->isEnabled());
    EXPECT_FALSE(dialog.Item(1446)->isVisible());
    dialog.SetItemText(1443, "Radius");
    EXPECT_EQ(static_cast<QLabel*>(dialog.Item(1443))->text(), "Radius");
    EXPECT_EQ(dialog.Item(4242), nullptr);
}

TEST(ValuePrompts, RealPromptShowsItsDecimalsAndReturnsTheTypedValue)
{
    CDialInputReal dialog;
    dialog.m_value = 2.5;
    dialog.show();
    EXPECT_EQ(dialog.ValueEdit()->text(), "2.50");
    dialog.ValueEdit()->selectAll();
    QTest::keyClicks(dialog.ValueEdit(), "3");
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.m_value, 3.0);
}

TEST(ValuePrompts, LengthPromptInInchesReturnsMillimetres)
{
    const int previous = GetUnitOfMeasure().GetCode();
    GetUnitOfMeasure().SetCode(1);
    CDialInputLength dialog(true);
    dialog.m_valueMM = 50.8;
    dialog.show();
    EXPECT_EQ(dialog.m_unit, "in");
    EXPECT_EQ(static_cast<QLabel*>(dialog.Item(1445))->text(), "in");
    EXPECT_EQ(dialog.ValueEdit()->text(), "2.000");
    dialog.ValueEdit()->selectAll();
    QTest::keyClicks(dialog.ValueEdit(), "1");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    GetUnitOfMeasure().SetCode(previous);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.m_valueMM, 25.4);
}

TEST(ValuePrompts, TextPromptRefusesBlanksOnlyAndKeepsBlanksAroundLetters)
{
    CDialInputText dialog;
    dialog.show();
    QTest::keyClicks(dialog.ValueEdit(), "   ");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64015);
    EXPECT_EQ(TestReporter().messages[0].text, "Please insert a not empty string value....");
    EXPECT_TRUE(dialog.ValueEdit()->hasFocus() || !dialog.isActiveWindow());

    QTest::keyClicks(dialog.ValueEdit(), "ab ");
    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_value, "   ab ");
}

TEST(ValuePrompts, WithoutCancelEscapeIsIgnored)
{
    CDialInputInt dialog;
    dialog.m_cancelAllowed = false;
    dialog.m_value = 7;
    dialog.show();
    EXPECT_FALSE(dialog.CancelButton()->isVisible());
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_PageUp);
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_value, 17);

    CDialInputInt cancellable;
    cancellable.show();
    QTest::keyClick(cancellable.ValueEdit(), Qt::Key_Escape);
    EXPECT_FALSE(cancellable.isVisible());
    EXPECT_EQ(cancellable.result(), QDialog::Rejected);
}

TEST(ContextSheet, PagePopsItsControlsAndTheSheetOnlyItsOwnButtons)
{
    HelpRecorder help;
    CContextPropertySheet sheet(61000, "Settings");
    auto* page = new CContextPropertyPage(330, "Layers");
    auto* helpLabel = new QLabel("general", page);
    helpLabel->setGeometry(0, 0, 100, 20);
    CContextDialog::SetControlId(helpLabel, 1000);
    auto* low = new QLineEdit(page);  // pages hit controls below 1000 too
    low->setGeometry(0, 30, 100, 20);
    CContextDialog::SetControlId(low, 12);
    auto* edit = new QLineEdit(page);
    edit->setGeometry(0, 60, 100, 20);
    CContextDialog::SetControlId(edit, 1444);
    sheet.AddPage(page);
    sheet.resize(400, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    HelpClick(edit);
    HelpClick(low);
    ASSERT_EQ(help.popups.size(), 2u);
    EXPECT_EQ(help.popups[0].topic, (330u << 16) | 1444u);
    EXPECT_EQ(help.popups[1].topic, (330u << 16) | 12u);
    HelpClick(helpLabel);  // control 1000 of a page: the page's help
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 330u);

    HelpClick(sheet.Button(CContextPropertySheet::kApplyId));
    ASSERT_EQ(help.popups.size(), 3u);
    EXPECT_EQ(help.popups[2].topic, 12321u);  // the bare button number
    HelpClick(sheet.Button(1));               // OK: the sheet's help
    ASSERT_EQ(help.contexts.size(), 2u);
    EXPECT_EQ(help.contexts[1].first, 0x20000u + 61000u);
    QTest::mouseClick(sheet.Button(9), Qt::LeftButton);
    ASSERT_EQ(help.contexts.size(), 3u);
    EXPECT_EQ(help.contexts[2].first, 0x20000u + 61000u);
}

TEST(ContextSheet, WizardButtonsHaveTheirTopics)
{
    HelpRecorder help;
    CContextPropertySheet wizard(62000, "New part", nullptr, true);
    wizard.AddPage(new CContextPropertyPage(400, "First"));
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    for (int id : {CContextPropertySheet::kBackId, CContextPropertySheet::kNextId, CContextPropertySheet::kFinishId})
        HelpClick(wizard.Button(id));
    ASSERT_EQ(help.popups.size(), 3u);
    EXPECT_EQ(help.popups[0].topic, 12323u);
    EXPECT_EQ(help.popups[2].topic, 12325u);
    EXPECT_EQ(wizard.Button(CContextPropertySheet::kApplyId), nullptr);
}

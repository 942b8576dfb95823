// Context help of the dialog base and the value prompts built on it, driven through
// the real widgets: the "?" mode click, the Help button, and the topic file.

#include "ui/framework/CContextDialog.h"
#include "ui/framework/CContextPropertySheet.h"
#include "ui/framework/CDialInputValue.h"
#include "ui/framework/ContextHelpTopics.h"
#include "ui/framework/EditControls.h"

#include "core/model/base/ProgramVariant.h"
#include "core/settings/CUnitOfMeasure.h"
#include "tests/support/TestSupport.h"

#include <QCoreApplication>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWhatsThis>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Clicks through dialogs, property sheets and value prompts and checks which help they ask for.
// HelpRecorder replaces two static hooks of CContextDialog, so page requests land in contexts and
// popups in popups, and names a small topic file. Without rules, a control's popup topic is the
// template number shifted left by 16 bits, joined with the control number; RulesScope installs
// RecordedRules, which decide instead. Both undo their hooks or rules on destruction, so tests
// declare them before the dialogs. Further tests cover the values the prompts return and label
// wrapping by program.
struct Popup {
    uint32_t topic;
    QString text;
};

// Records the help hook's calls and the popups while it lives; the topic file is a
// small fixture in the test's home folder.
class HelpRecorder {
public:
    // Each Set call returns the hook it replaces, which is kept for the destructor. The lambdas
    // capture this and fill vectors declared before the saved hooks, so the vectors exist by the
    // time a hook can be called.
    HelpRecorder()
        : m_previousHook(CContextDialog::SetHelpContextHook([this](uint32_t context, uint32_t command) {
              contexts.push_back({context, command});
          })),
          m_previousPopup(CContextDialog::SetPopupHook([this](uint32_t topic, const QString& text, const QPoint&) {
              popups.push_back({topic, text});
          }))
    {
        file = TestHome() / "cshelp.txt";
        // Both topics belong to template 219, one number in decimal and one in hex: 219 * 65536 +
        // 1444 = 14353828, and 0x00DB059B is 219 with control 1435.
        WriteBytes(file, "; dialog 219\n@14353828\nThe value asked for.\nIn the unit shown.\n\n@0x00DB059B\nA note.\n");
        CContextDialog::SetContextHelpFile(file);
    }
    // Puts the hooks back, as the lambdas would otherwise write into a destroyed object. The topic
    // file is set to none, not to an earlier one.
    ~HelpRecorder()
    {
        CContextDialog::SetHelpContextHook(m_previousHook);
        CContextDialog::SetPopupHook(m_previousPopup);
        CContextDialog::SetContextHelpFile({});
    }

    fs::path file;
    // Context number first, then the command.
    std::vector<std::pair<uint32_t, uint32_t>> contexts;
    std::vector<Popup> popups;

private:
    CContextDialog::HelpContextHook m_previousHook;
    CContextDialog::PopupHook m_previousPopup;
};

// Does what a user does with the "?" button: enter the mode, then click near the widget's upper
// left corner. The mode is left explicitly, so that it cannot turn the next ordinary click into a
// help click.
void HelpClick(QWidget* target)
{
    QWhatsThis::enterWhatsThisMode();
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(3, 3));
    QWhatsThis::leaveWhatsThisMode();
}

}  // namespace

TEST(ContextHelpTopics, NumberedTopicsOfTheTextFile)
{
    // The text tries line ends of both kinds, blank lines around a topic, a hex number and a
    // heading that is no number. "lost" belongs to no topic, and the second @10 replaces the
    // first, so topics 10 and 32 remain.
    const CContextHelpTopics topics = CContextHelpTopics::Parse(
        "; comment\r\n@10\r\n\r\nfirst\r\nline two\r\n\r\n@0x20\nsecond\n@bad\nlost\n@10\nagain\n");
    EXPECT_EQ(topics.Count(), 2u);
    // The "?" makes a missing topic a failed comparison instead of an exception.
    EXPECT_EQ(topics.Find(10).value_or("?"), "again");
    EXPECT_EQ(topics.Find(32).value_or("?"), "second");
    EXPECT_FALSE(topics.Find(11));
    EXPECT_FALSE(CContextHelpTopics::Load(TestHome() / "missing.txt"));
    EXPECT_EQ(ContextHelpTopic(219, 1444), (219u << 16) | 1444u);
    EXPECT_EQ(ContextHelpFileName(1), "cshelp.txt");
    EXPECT_EQ(ContextHelpFileName(0), "cshelp_it.txt");
    EXPECT_EQ(ContextHelpFileName(5), "cshelp_pt.txt");
    // A code with no file name of its own falls back to the plain one.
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
    // The two lines keep the break between them, and the blank line that ends the topic in the
    // file is dropped.
    EXPECT_EQ(help.popups[0].text, "The value asked for.\nIn the unit shown.");
    EXPECT_TRUE(help.contexts.empty());

    // OK is below the first numbered control: the dialog's help page.
    HelpClick(dialog.OkButton());
    ASSERT_EQ(help.contexts.size(), 1u);
    // A help page's context is 0x20000 plus the template number.
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 219u);
    EXPECT_EQ(help.contexts[0].second, 1u);
    EXPECT_EQ(help.popups.size(), 1u);

    // The Help button goes the same way.
    QTest::mouseClick(dialog.HelpButton(), Qt::LeftButton);
    ASSERT_EQ(help.contexts.size(), 2u);
    EXPECT_EQ(help.contexts[1].first, 0x20000u + 219u);
    // Asking for help must not close the dialog.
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
    // Created after the group and lying inside it, so a click here hits both labels.
    auto* inner = new QLabel(&dialog);
    inner->setGeometry(10, 10, 50, 20);
    CContextDialog::SetControlId(inner, 1001);
    auto* unnumbered = new QLabel(&dialog);
    unnumbered->setGeometry(100, 100, 50, 20);
    // 65535 marks a control without a number. The click passes through it to the group, which
    // covers the whole dialog.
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
        // Shown while the file still exists, to prove that the button goes because of the removal.
        CDialInputInt first;
        first.show();
        EXPECT_TRUE(first.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    }
    fs::remove(help.file);
    CDialInputInt second;
    second.show();
    EXPECT_FALSE(second.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    // The stored path is dropped as well, which is why restoring the file below changes nothing.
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
    // 220 is the integer prompt's template; the real prompt has 219.
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 220u);
}

TEST(ContextDialog, ItemsByNumber)
{
    CDialInputReal dialog;
    // Set before the dialog is shown, so it is overwritten at the start by the prompt member,
    // which is empty here. The enabled and visible states set next do last.
    dialog.SetItemText(1443, "Radius");
    dialog.EnableItem(1444, false);
    dialog.ShowItem(1446, false);
    dialog.SetItemText(4242, "nothing");  // no such control: nothing happens
    dialog.show();
    EXPECT_EQ(static_cast<QLabel*>(dialog.Item(1443))->text(), "");  // the prompt member wins at start
    EXPECT_FALSE(dialog.ValueEdit()->isEnabled());
    EXPECT_FALSE(dialog.Item(1446)->isVisible());
    // The same call after the start stays in effect.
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
    // Selects the old text so that the typed 3 replaces it.
    dialog.ValueEdit()->selectAll();
    QTest::keyClicks(dialog.ValueEdit(), "3");
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(dialog.m_value, 3.0);
}

TEST(ValuePrompts, LengthPromptInInchesReturnsMillimetres)
{
    // The unit is shared by the whole program, so the old code is saved and put back below.
    const int previous = GetUnitOfMeasure().GetCode();
    GetUnitOfMeasure().SetCode(1);
    CDialInputLength dialog(true);
    // 50.8 mm / 25.4 = 2 inches, shown with three decimals.
    dialog.m_valueMM = 50.8;
    dialog.show();
    EXPECT_EQ(dialog.m_unit, "in");
    EXPECT_EQ(static_cast<QLabel*>(dialog.Item(1445))->text(), "in");
    EXPECT_EQ(dialog.ValueEdit()->text(), "2.000");
    dialog.ValueEdit()->selectAll();
    QTest::keyClicks(dialog.ValueEdit(), "1");
    // OK is clicked while inches are still set, so the typed 1 is read as an inch and returned as
    // 25.4 mm. The unit is put back only afterwards.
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
    // ASSERT_, because the next lines index the first message.
    ASSERT_EQ(TestReporter().messages.size(), 1u);
    EXPECT_EQ(TestReporter().messages[0].id, 64015);
    EXPECT_EQ(TestReporter().messages[0].text, "Please insert a not empty string value....");
    // Keyboard focus exists only in an active window, so the check is waived where the platform
    // did not activate the dialog.
    EXPECT_TRUE(dialog.ValueEdit()->hasFocus() || !dialog.isActiveWindow());

    // The refused blanks are still in the edit, so this adds to them and gives "   ab ".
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
    // Page Up raises the value by 10, from 7 to 17, and shows that the edit still works after the
    // ignored Escape.
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_PageUp);
    QTest::keyClick(dialog.ValueEdit(), Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.m_value, 17);

    // Left at its defaults, the prompt can be cancelled with Escape.
    CDialInputInt cancellable;
    cancellable.show();
    QTest::keyClick(cancellable.ValueEdit(), Qt::Key_Escape);
    EXPECT_FALSE(cancellable.isVisible());
    EXPECT_EQ(cancellable.result(), QDialog::Rejected);
}

TEST(ContextSheet, PagePopsItsControlsAndTheSheetOnlyItsOwnButtons)
{
    HelpRecorder help;
    // The first number identifies the sheet in its own help requests; the page below has its own,
    // 330.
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

    // A sheet button's topic does not include the sheet's number, unlike a page control's.
    HelpClick(sheet.Button(CContextPropertySheet::kApplyId));
    ASSERT_EQ(help.popups.size(), 3u);
    EXPECT_EQ(help.popups[2].topic, 12321u);  // the bare button number
    HelpClick(sheet.Button(1));               // OK: the sheet's help
    ASSERT_EQ(help.contexts.size(), 2u);
    EXPECT_EQ(help.contexts[1].first, 0x20000u + 61000u);
    // An ordinary click on the sheet's Help button, outside the "?" mode, asks for the same page
    // as the help click on OK.
    QTest::mouseClick(sheet.Button(9), Qt::LeftButton);
    ASSERT_EQ(help.contexts.size(), 3u);
    EXPECT_EQ(help.contexts[2].first, 0x20000u + 61000u);
}

TEST(ContextSheet, WizardButtonsHaveTheirTopics)
{
    HelpRecorder help;
    // The last argument makes the sheet a wizard, with Back, Next and Finish buttons and no Apply
    // button.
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

namespace {

// Rules of a program of its own: they note each request and answer by the control.
class RecordedRules final : public CContextDialog::ContextHelpRules {
public:
    bool IsOn() override { return on; }
    // Answers with the control number plus 5, while pages add 100 and sheets 200, so a popup's
    // topic tells which of the three methods decided. Control 1191 gives 1196.
    CContextDialog::HelpAnswer ForDialog(int templateId, std::optional<int> control) override
    {
        // Noted before the decision, so a request answered with nothing can be checked too.
        requests.push_back({templateId, control});
        using Kind = CContextDialog::HelpAnswer::Kind;
        if (!control || *control == 1000)
            return {Kind::Page, 0, {}};
        if (*control == 7)
            return {Kind::Nothing, 0, {}};
        return {Kind::Popup, static_cast<uint32_t>(*control) + 5, QString("text of %1").arg(*control)};
    }

    CContextDialog::HelpAnswer ForPage(int templateId, std::optional<int> control) override
    {
        pageRequests.push_back({templateId, control});
        return Decide(control, 100);
    }
    CContextDialog::HelpAnswer ForSheet(int captionId, std::optional<int> control) override
    {
        sheetRequests.push_back({captionId, control});
        return Decide(control, 200);
    }

    // Tests switch this off to see the dialogs fall back to their help pages.
    bool on = true;
    std::vector<std::pair<int, std::optional<int>>> requests;
    std::vector<std::pair<int, std::optional<int>>> pageRequests;
    std::vector<std::pair<int, std::optional<int>>> sheetRequests;

private:
    // No control or 1000: the page; 2: nothing; others a popup of the control + offset.
    static CContextDialog::HelpAnswer Decide(std::optional<int> control, uint32_t offset)
    {
        using Kind = CContextDialog::HelpAnswer::Kind;
        if (!control || *control == 1000)
            return {Kind::Page, 0, {}};
        if (*control == 2)
            return {Kind::Nothing, 0, {}};
        return {Kind::Popup, static_cast<uint32_t>(*control) + offset, QString("text of %1").arg(*control)};
    }
};

class RulesScope {
public:
    // rules must stay declared above m_previous: members are initialised in that order, and the
    // second initialiser passes on the first.
    RulesScope() : rules(std::make_shared<RecordedRules>()), m_previous(CContextDialog::SetContextHelpRules(rules)) {}
    ~RulesScope() { CContextDialog::SetContextHelpRules(m_previous); }
    std::shared_ptr<RecordedRules> rules;

private:
    std::shared_ptr<CContextDialog::ContextHelpRules> m_previous;
};

// The parent owns the label. Where labels overlap, the order of these calls decides which one is
// found, so it matters in the tests.
QLabel* NumberedLabel(QWidget* parent, int id, const QRect& place)
{
    auto* label = new QLabel(QString::number(id), parent);
    label->setGeometry(place);
    CContextDialog::SetControlId(label, id);
    return label;
}

void ShiftF1(QWidget* window)
{
    QTest::keyClick(window, Qt::Key_F1, Qt::ShiftModifier);
}

}  // namespace

TEST(ContextDialog, InstalledRulesGetTheFirstNumberedControlAndDecide)
{
    HelpRecorder help;
    RulesScope scope;
    CContextDialog dialog(560, nullptr);
    dialog.resize(300, 200);
    // The group comes first: with rules it wins over the control drawn inside it.
    NumberedLabel(&dialog, 1191, QRect(0, 0, 150, 100));
    QLabel* inside = NumberedLabel(&dialog, 1192, QRect(10, 10, 50, 20));
    QLabel* ok = NumberedLabel(&dialog, 1, QRect(200, 0, 50, 20));  // low numbers count too
    QLabel* page = NumberedLabel(&dialog, 1000, QRect(200, 30, 50, 20));
    QLabel* unnumbered = NumberedLabel(&dialog, 65535, QRect(200, 60, 50, 20));
    QLabel* silent = NumberedLabel(&dialog, 7, QRect(200, 90, 50, 20));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_TRUE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    // The click lies inside both labels. With rules installed the earlier one, 1191, is taken,
    // whereas without rules the later one wins.
    HelpClick(inside);
    HelpClick(ok);
    ASSERT_EQ(help.popups.size(), 2u);
    EXPECT_EQ(help.popups[0].topic, 1196u);
    EXPECT_EQ(help.popups[0].text, "text of 1191");
    EXPECT_EQ(help.popups[1].topic, 6u);
    EXPECT_TRUE(help.contexts.empty());

    HelpClick(page);
    HelpClick(unnumbered);
    HelpClick(silent);
    EXPECT_EQ(help.popups.size(), 2u);
    ASSERT_EQ(help.contexts.size(), 2u);  // 1000 and no control: the page; 7: nothing
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 560u);
    EXPECT_EQ(help.contexts[1].first, 0x20000u + 560u);
    // The label numbered 65535 reaches the rules as no control at all. Control 7 is listed
    // although its answer was to do nothing.
    const std::vector<std::pair<int, std::optional<int>>> expected = {
        {560, 1191}, {560, 1}, {560, 1000}, {560, std::nullopt}, {560, 7}};
    EXPECT_EQ(scope.rules->requests, expected);
}

TEST(ContextDialog, RulesOffMeanNoQuestionMarkAndThePage)
{
    HelpRecorder help;
    RulesScope scope;
    // Switched off before the dialog is shown, so that it starts without the question mark.
    scope.rules->on = false;
    CContextDialog dialog(561, nullptr);
    dialog.resize(200, 100);
    QLabel* control = NumberedLabel(&dialog, 1191, QRect(0, 0, 100, 50));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_FALSE(dialog.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
    EXPECT_TRUE(CContextDialog::ContextHelpFile().empty());  // the sheets' popups go off too
    HelpClick(control);
    EXPECT_TRUE(help.popups.empty());
    // Rules that are off are not even asked.
    EXPECT_TRUE(scope.rules->requests.empty());
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 561u);
}

TEST(ContextDialog, ShiftF1AsksForTheControlUnderTheMouseElseTheFocusedOne)
{
    HelpRecorder help;
    CDialInputReal dialog;
    dialog.m_note = "note";
    dialog.show();
    dialog.activateWindow();
    // Waits for an active window, not just an exposed one, because the second half depends on
    // keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    // With the focus on OK, a popup for the value edit can only come from the mouse position.
    dialog.OkButton()->setFocus();

    // The mouse over the value edit: its topic, whichever control has the focus.
    QCursor::setPos(dialog.ValueEdit()->mapToGlobal(QPoint(3, 3)));
    ShiftF1(dialog.OkButton());
    ASSERT_EQ(help.popups.size(), 1u);
    EXPECT_EQ(help.popups[0].topic, (219u << 16) | 1444u);

    // The mouse away from the dialog: the control with the focus.
    QCursor::setPos(dialog.frameGeometry().bottomRight() + QPoint(50, 50));
    dialog.ValueEdit()->setFocus();
    ShiftF1(dialog.ValueEdit());
    ASSERT_EQ(help.popups.size(), 2u);
    EXPECT_EQ(help.popups[1].topic, (219u << 16) | 1444u);
    dialog.OkButton()->setFocus();
    ShiftF1(dialog.OkButton());  // OK has no topic of its own here: the page
    EXPECT_EQ(help.popups.size(), 2u);
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 219u);
    EXPECT_TRUE(dialog.isVisible());
}

TEST(ContextSheet, InstalledRulesDecideForThePagesAndTheSheetsButtons)
{
    HelpRecorder help;
    RulesScope scope;
    CContextPropertySheet sheet(572, "Wizard");
    auto* page = new CContextPropertyPage(573, "First");
    // Made before the label it surrounds, so it is the one the rules are asked about.
    NumberedLabel(page, 2396, QRect(0, 0, 150, 100));  // a group box, first
    QLabel* inside = NumberedLabel(page, 2371, QRect(10, 10, 50, 20));
    QLabel* pageHelp = NumberedLabel(page, 1000, QRect(200, 0, 50, 20));
    sheet.AddPage(page);
    sheet.resize(400, 300);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    EXPECT_TRUE(sheet.windowFlags().testFlag(Qt::WindowContextHelpButtonHint));

    // The page: the first numbered control under the mouse, decided by the rules.
    HelpClick(inside);
    HelpClick(pageHelp);
    ASSERT_EQ(help.popups.size(), 1u);
    // Offset 100 shows that ForPage decided, and 200 below shows ForSheet.
    EXPECT_EQ(help.popups[0].topic, 2396u + 100u);
    EXPECT_EQ(help.popups[0].text, "text of 2396");
    ASSERT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(help.contexts[0].first, 0x20000u + 573u);
    EXPECT_EQ(scope.rules->pageRequests, (std::vector<std::pair<int, std::optional<int>>>{{573, 2396}, {573, 1000}}));

    // The sheet: its OK button has a popup of its own, Cancel none.
    HelpClick(sheet.Button(1));
    HelpClick(sheet.Button(2));
    ASSERT_EQ(help.popups.size(), 2u);
    EXPECT_EQ(help.popups[1].topic, 1u + 200u);
    // The click on Cancel was noted as a request but opened neither a popup nor a page.
    EXPECT_EQ(help.contexts.size(), 1u);
    EXPECT_EQ(scope.rules->sheetRequests, (std::vector<std::pair<int, std::optional<int>>>{{572, 1}, {572, 2}}));
    // Pages and sheets do not go through ForDialog.
    EXPECT_TRUE(scope.rules->requests.empty());

    // Rules that are off: the page's and the sheet's help pages, no popups.
    scope.rules->on = false;
    HelpClick(inside);
    HelpClick(sheet.Button(1));
    EXPECT_EQ(help.popups.size(), 2u);
    ASSERT_EQ(help.contexts.size(), 3u);
    EXPECT_EQ(help.contexts[1].first, 0x20000u + 573u);
    EXPECT_EQ(help.contexts[2].first, 0x20000u + 572u);
}

// --- short labels under each program -------------------------------------------------

namespace {

// A wrapping label of fixed place and size: no layout, so no font decides its height.
QLabel* WrappingLabel(QWidget* parent, const char* text, int y, int height)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setGeometry(8, y, 240, height);
    return label;
}

// Shows window at a fixed size and lets the events settle.
void ShowSettled(QWidget& window)
{
    window.setFixedSize(320, 240);
    window.show();
    // In a helper, a failed ASSERT_ leaves only the helper, and the calling test goes on.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Several rounds, since handling one event may post others.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

}  // namespace

TEST(ContextDialogLabels, ShortLabelsStopWrappingInOmbrixOnlyInDialogsAndPages)
{
    const struct {
        ProgramVariant program;
        bool shortWraps;
    } cases[] = {{ProgramVariant::Ombrix, false}, {ProgramVariant::TessaroTools, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program == ProgramVariant::Ombrix ? "Ombrix" : "TessaroTools");
        // Declared before the dialog and the sheet, so the program is set when they are built and
        // shown.
        ProgramVariantScope variant(c.program);
        {
            CContextDialog dialog(219, nullptr);
            QLabel* shortLabel = WrappingLabel(&dialog, "Value of the offset:", 8, 16);
            QLabel* tallLabel = WrappingLabel(&dialog, "A note over three lines.", 40, 48);
            auto* centred = WrappingLabel(&dialog, "Centred", 100, 16);
            // As low as the short label, yet it keeps its wrapping in both programs; it differs in
            // being centred.
            centred->setAlignment(Qt::AlignCenter);
            EXPECT_TRUE(shortLabel->wordWrap());  // nothing changes before the dialog starts
            ShowSettled(dialog);
            EXPECT_EQ(shortLabel->wordWrap(), c.shortWraps);
            EXPECT_TRUE(tallLabel->wordWrap());
            EXPECT_TRUE(centred->wordWrap());
            dialog.close();
        }
        {
            CContextPropertySheet sheet(572, "Sheet", nullptr);
            auto* page = new CContextPropertyPage(573, "Plane");
            QLabel* shortLabel = WrappingLabel(page, "Distance:", 8, 16);
            QLabel* tallLabel = WrappingLabel(page, "A note over three lines.", 40, 48);
            sheet.AddPage(page);
            ShowSettled(sheet);
            // The page's labels are settled when it starts, so the checks below mean something
            // only if it was shown.
            EXPECT_TRUE(page->isVisible());
            EXPECT_EQ(shortLabel->wordWrap(), c.shortWraps);
            EXPECT_TRUE(tallLabel->wordWrap());
            sheet.close();
        }
    }
}

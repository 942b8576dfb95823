/*
 * Runs a modal rich-text editor in which a byte block goes in, is edited in a CTer control and
 * comes back out. Menu ids are turned into control commands, the three boxes change the zoom and
 * the character format, and caret moves feed back into the font and size boxes. Each way of
 * closing ends with the Rejected result, so the caller learns the outcome from IsAccepted.
 * SetTextHandle must run before the dialog does and GetTextHandle after it; m_block holds the text
 * in between and is overwritten only when the control reports an edit.
 */
#include "ui/dialogs/CDialRtfEditor.h"

#include "platform/base/Reporter.h"
#include "ui/dialogs/CTer.h"
#include "ui/dialogs/ObjectPropertyGroups.h"

#include <QComboBox>
#include <QFontComboBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QTextCharFormat>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {

// Ids strictly between this base and the base plus 1000 carry the control command in their last
// three digits.
constexpr int kCommandBase = 53000;
constexpr int kZoomPercent = 100;
constexpr int kDefaultSize = 12;
// Must contain kZoomPercent, and kSizes below must contain kDefaultSize, since the constructor
// looks up both by value and a miss would leave the box without a selection.
constexpr std::array kZooms{200, 150, 100, 75, 50, 25, 10};
constexpr std::array kSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// One menu row; a null text marks a separator, whose id is not used.
struct MenuItem {
    int id;
    const char* text;
};

// The menu ids; 53xxx runs control command xxx.
constexpr MenuItem kFileMenu[] = {{57600, "&New\tCtrl+N"}, {0, nullptr}, {34069, "&OK"}, {34070, "&Cancel"}};
constexpr MenuItem kEditMenu[] = {
    {53638, "&Undo\tCtrl+Z"},  {32781, "&Redo"},          {0, nullptr}, {53628, "&Cut\tCtrl+X"},
    {53629, "&Copia\tCtrl+C"}, {53630, "&Paste\tCtrl+V"}, {0, nullptr}, {53625, "Select &All"}};
constexpr MenuItem kFontMenu[] = {
    {53647, "&Normal"}, {0, nullptr}, {53648, "&Bold"}, {53649, "&Underline"}, {53650, "&Italic"}};
constexpr MenuItem kParagraphMenu[] = {
    {53656, "Normal"}, {0, nullptr}, {53657, "Center"}, {53658, "Right Justify"}, {53663, "Justify Both"}};
constexpr MenuItem kOtherMenu[] = {{53610, "&Beginning of Line"}, {53611, "&End of Line"},
                                   {53612, "B&eginning of File"}, {53613, "E&nd of File"},
                                   {53620, "&Next Word"},         {53621, "&Previous Word"}};

// Maps a menu id to a control command, or to 0 when the control has none. For example 53638 gives
// 638, while OK (34069) and Cancel (34070) give 0 and are handled by the dialog itself. New and
// Redo lie outside the 53xxx range and so need their own cases.
int ControlCode(int id)
{
    if (id == 57600)
        return TerCommand::NewDocument;
    if (id == 32781)
        return TerCommand::Redo;
    return id > kCommandBase && id < kCommandBase + 1000 ? id - kCommandBase : 0;
}

}  // namespace

CDialRtfEditor::CDialRtfEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CDialRtfEditor"));
    setWindowTitle(QStringLiteral("RTF Editor"));
    setSizeGripEnabled(true);
    m_ter = new CTer(this);
    m_menu = new QMenuBar(this);
    BuildMenu();
    m_zoom = new QComboBox(this);
    for (int z : kZooms)
        m_zoom->addItem(QStringLiteral("%1%").arg(z), z);
    m_zoom->setCurrentIndex(m_zoom->findData(kZoomPercent));
    m_font = new QFontComboBox(this);
    m_size = new QComboBox(this);
    for (int s : kSizes)
        m_size->addItem(QString::number(s), s);
    m_size->setCurrentIndex(m_size->findData(kDefaultSize));
    auto* bar = new QHBoxLayout;
    bar->addWidget(m_zoom);
    bar->addWidget(m_font, 1);
    bar->addWidget(m_size);
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(m_menu);
    layout->addLayout(bar);
    layout->addWidget(m_ter, 1);
    resize(909, 536);

    // Zoom rescales the document's default font from the 12 point base: 150 percent gives 18
    // points, 75 percent gives 9. The floating-point division keeps small steps exact, as 10
    // percent gives 1.2.
    connect(m_zoom, &QComboBox::activated, this, [this](int i) {
        const int percent = m_zoom->itemData(i).toInt();
        QFont f = m_ter->font();
        f.setPointSizeF(kDefaultSize * percent / static_cast<double>(kZoomPercent));
        m_ter->document()->setDefaultFont(f);
    });
    // The boxes listen to activated, which Qt emits only for a choice by the user. ShowCaretFormat
    // can therefore set their index without writing a format back into the text.
    connect(m_font, &QFontComboBox::activated, this, [this](int) {
        QTextCharFormat f;
        f.setFontFamilies({m_font->currentFont().family()});
        // Merging changes only the properties set in f, so bold, size and the like survive a
        // change of font.
        m_ter->mergeCurrentCharFormat(f);
    });
    connect(m_size, &QComboBox::activated, this, [this](int i) {
        QTextCharFormat f;
        f.setFontPointSize(m_size->itemData(i).toInt());
        m_ter->mergeCurrentCharFormat(f);
    });
    connect(m_ter, &QTextEdit::cursorPositionChanged, this, &CDialRtfEditor::ShowCaretFormat);
    m_ter->setFocus();
}

CDialRtfEditor::~CDialRtfEditor() = default;

void CDialRtfEditor::BuildMenu()
{
    // Taking the items by reference to the array keeps its length, so one lambda serves tables of
    // different sizes.
    const auto add = [this](const char* title, auto& items) {
        QMenu* menu = m_menu->addMenu(QString::fromUtf8(title));
        for (const MenuItem& item : items) {
            if (!item.text) {
                menu->addSeparator();
                continue;
            }
            QAction* action = menu->addAction(QString::fromUtf8(item.text));
            action->setData(item.id);
            // Copied out of the row so that the handler below holds a plain value of its own.
            const int id = item.id;
            if (id == kMenuOk)
                connect(action, &QAction::triggered, this, &CDialRtfEditor::OnMenuOk);
            else if (id == kMenuCancel)
                connect(action, &QAction::triggered, this, &CDialRtfEditor::OnMenuCancel);
            else
                connect(action, &QAction::triggered, this, [this, id] {
                    // Read before the command runs, so that a caret move can put the flag back and
                    // does not count as an edit.
                    const bool modified = m_ter->IsModified();
                    m_ter->Command(ControlCode(id));
                    // New has to count as an edit, otherwise TakeText would skip it and the caller
                    // would get the old block back.
                    if (id == 57600)
                        m_ter->SetModified(true);
                    else if (ControlCode(id) >= TerCommand::LineBegin && ControlCode(id) <= TerCommand::FileEnd)
                        m_ter->SetModified(modified);
                });
        }
        // The states are refreshed each time the menu opens, because the text and the selection
        // may have changed since.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
    };
    add("&File", kFileMenu);
    add("&Edit", kEditMenu);
    add("F&ont", kFontMenu);
    add("Paragraph", kParagraphMenu);
    add("Other", kOtherMenu);
}

// Searches one level below the bar and returns the first match. Separators carry no data and read
// as 0, so 0 is not a usable id here.
QAction* CDialRtfEditor::MenuAction(int id) const
{
    for (QAction* top : m_menu->actions())
        if (QMenu* menu = top->menu())
            for (QAction* a : menu->actions())
                if (a->data().toInt() == id)
                    return a;
    return nullptr;
}

void CDialRtfEditor::UpdateMenu(QMenu* menu)
{
    for (QAction* a : menu->actions()) {
        const int code = ControlCode(a->data().toInt());
        // OK and Cancel have no control command and stay enabled.
        if (code == 0)
            continue;
        // Codes the control cannot carry out are offered disabled.
        a->setEnabled(m_ter->IsCommandEnabled(code));
        a->setCheckable(m_ter->IsCommandChecked(code));
        // Qt toggles a checkable action when it is clicked, so the mark is set again from the
        // control's own state.
        a->setChecked(m_ter->IsCommandChecked(code));
    }
}

// Shows the caret's font and size in the boxes. A value that a box does not list leaves that box
// as it was.
void CDialRtfEditor::ShowCaretFormat()
{
    const QTextCharFormat f = m_ter->currentCharFormat();
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty()) {
        const int i = m_font->findText(families.front(), Qt::MatchFixedString);
        if (i >= 0)
            m_font->setCurrentIndex(i);
    }
    // The size is cut to a whole number, so 10.5 shows as 10. Qt reports 0 when the format sets no
    // size; the list has no such entry and the box stays.
    const int i = m_size->findData(static_cast<int>(f.fontPointSize()));
    if (i >= 0)
        m_size->setCurrentIndex(i);
}

void CDialRtfEditor::SetTextHandle(std::vector<uint8_t> block)
{
    m_block = std::move(block);
    // An empty block is not passed on, so the control keeps its initial state.
    if (!m_block.empty())
        m_ter->SetText(m_block);
}

std::vector<uint8_t> CDialRtfEditor::GetTextHandle()
{
    // Moves the block out and leaves the member empty, so a second call returns an empty block.
    return std::exchange(m_block, {});
}

void CDialRtfEditor::TakeText()
{
    // Unedited text goes back as it came.
    if (m_ter->IsModified())
        m_ter->TakeText(m_block);
}

void CDialRtfEditor::OnMenuOk()
{
    // The text is taken first, so that m_block is up to date once the dialog has closed.
    TakeText();
    m_accepted = true;
    // Calls done directly, because reject would ask for confirmation of edits the user has just
    // accepted. The result code is the same as for Cancel; only m_accepted tells them apart.
    done(QDialog::Rejected);
}

void CDialRtfEditor::OnMenuCancel()
{
    // Drops the edits without a question; m_block keeps what the caller handed over.
    m_accepted = false;
    done(QDialog::Rejected);
}

void CDialRtfEditor::accept()
{
    reject();
}

void CDialRtfEditor::reject()
{
    // The question comes only when there are edits. Answering no still closes the dialog, with
    // m_accepted unset and the block unchanged.
    if (m_ter->IsModified() &&
        GetReporter().AskYesNo(63979, PropertyText(63979, "Do you confirm the modifications?"))) {
        TakeText();
        m_accepted = true;
    }
    QDialog::reject();
}

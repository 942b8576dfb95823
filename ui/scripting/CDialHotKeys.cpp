/*
 * Shows the same bindings from two sides, commands with their keys and keys with their command,
 * and lets the user join or part a selected pair. Each button handler changes the shared hot key
 * table first and then rebuilds both lists from it, so the lists hold no state of their own beyond
 * the selection. Each rebuild restores the selected row and then sets the enabled state of the
 * buttons. The table reaches its file only on OK, and Cancel replaces it with what the file holds.
 */
#include "ui/scripting/CDialHotKeys.h"

#include "core/settings/CHotKeyTable.h"
#include "core/settings/CScriptCommandTable.h"
#include "platform/base/Reporter.h"
#include "scripting/CCommandCatalogue.h"
#include "scripting/HotKeyRows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {
constexpr int kMsgConfirmDeleting = 63146;
// Column 0 of a row carries its numeric code under this role, so a handler gets the shortcut's
// code without parsing the displayed key text.
constexpr int kCodeRole = Qt::UserRole;

// Both lists come from here, so they share single selection of whole rows, which SelectedRow
// relies on. Widths go to the columns in order; the parent owns the list.
QTreeWidget* MakeList(QWidget* parent, const QStringList& headings, const std::vector<int>& widths)
{
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(static_cast<int>(headings.size()));
    list->setHeaderLabels(headings);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    for (std::size_t i = 0; i < widths.size(); ++i)
        list->header()->resizeSection(static_cast<int>(i), widths[i]);
    return list;
}

// Qt keeps the current item apart from the selection, so an item can be current without being
// selected. Such a row counts as no choice and gives -1, as an empty list does.
int SelectedRow(QTreeWidget* list)
{
    QTreeWidgetItem* item = list->currentItem();
    return item && item->isSelected() ? list->indexOfTopLevelItem(item) : -1;
}

// The row is restored by position, not by content: after a change of filter, row 3 may hold
// another command. A row past the new end, or -1, leaves the list without a selection made here.
void Reselect(QTreeWidget* list, int row)
{
    if (row >= 0 && row < list->topLevelItemCount()) {
        list->setCurrentItem(list->topLevelItem(row));
        list->topLevelItem(row)->setSelected(true);
    }
}
}  // namespace

CDialHotKeys::CDialHotKeys(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Hot Keys manager"));
    m_filter = new QComboBox(this);
    m_commands = MakeList(this, {"Command", "Description", "Hot Keys"}, {100, 120, 100});
    m_shortcuts = MakeList(this, {"Hot Keys", "Command", "Description"}, {100, 100, 120});
    m_ctrl = new QCheckBox(QStringLiteral("Ctrl"), this);
    m_alt = new QCheckBox(QStringLiteral("Alt"), this);
    m_shift = new QCheckBox(QStringLiteral("Shift"), this);
    // Set before the first FillShortcuts, so the dialog opens with the hot keys that the Ctrl box
    // alone asks for.
    m_ctrl->setChecked(true);
    m_deleteCommandKeys = new QPushButton(QStringLiteral("Delete the Hot Key(s) of the selected command"), this);
    m_deleteShortcutCommand = new QPushButton(QStringLiteral("Delete the command of the selected Hot Key"), this);
    m_associate = new QPushButton(QStringLiteral("<- &Associate ->"), this);
    auto* removeAll = new QPushButton(QStringLiteral("Remove all associations"), this);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    SetControlId(m_filter, kFilter);
    SetControlId(m_commands, kCommands);
    SetControlId(m_shortcuts, kShortcuts);
    SetControlId(m_ctrl, kCtrl);
    SetControlId(m_alt, kAlt);
    SetControlId(m_shift, kShift);
    SetControlId(m_deleteCommandKeys, kDeleteCommandKeys);
    SetControlId(m_deleteShortcutCommand, kDeleteShortcutCommand);
    SetControlId(m_associate, kAssociate);
    SetControlId(removeAll, kRemoveAll);

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Available Commands list:"), this), 0, 0);
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("Filter commands by type:"), this));
    filterRow->addWidget(m_filter, 1);
    grid->addLayout(filterRow, 1, 0);
    grid->addWidget(m_commands, 2, 0);
    grid->addWidget(m_deleteCommandKeys, 3, 0);
    auto* middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(m_associate);
    middle->addWidget(removeAll);
    middle->addStretch();
    grid->addLayout(middle, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Available Hot Keys list:"), this), 0, 2);
    auto* modifiers = new QHBoxLayout;
    modifiers->addWidget(new QLabel(QStringLiteral("Filter Hot Keys :"), this));
    modifiers->addWidget(m_ctrl);
    modifiers->addWidget(m_alt);
    modifiers->addWidget(m_shift);
    grid->addLayout(modifiers, 1, 2);
    grid->addWidget(m_shortcuts, 2, 2);
    grid->addWidget(m_deleteShortcutCommand, 3, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    layout->addWidget(buttons);

    const CCommandCatalogue& catalogue = GetCommandCatalogue();
    // The item data is the category passed to HotKeyCommandRows, and -1 asks for all of them.
    // FillCommands uses the same -1 when the combo box has no current item.
    m_filter->addItem(QStringLiteral("All"), -1);
    for (int32_t c = 0; c < catalogue.GetCategoryCount(); ++c)
        m_filter->addItem(QString::fromStdString(catalogue.GetCategoryName(c)), c);
    m_filter->setCurrentIndex(0);

    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { FillCommands(); });
    // The clicked signal comes from the user's clicks and not from setChecked, so setting a box in
    // code does not refill the list.
    for (QCheckBox* box : {m_ctrl, m_alt, m_shift})
        connect(box, &QCheckBox::clicked, this, [this] { FillShortcuts(); });
    // Either selection can change what is allowed, as associating needs a row on both sides, so
    // both lists lead to the same update.
    connect(m_commands, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_shortcuts, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_associate, &QPushButton::clicked, this, [this] { Associate(); });
    connect(m_deleteCommandKeys, &QPushButton::clicked, this, [this] { DeleteCommandKeys(); });
    connect(m_deleteShortcutCommand, &QPushButton::clicked, this, [this] { DeleteShortcutCommand(); });
    connect(removeAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialHotKeys::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialHotKeys::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });
    // FillCommands already reads the shortcut list through UpdateButtons, so both lists and all
    // three buttons must exist by now. The shortcut list is merely empty at that moment.
    FillCommands();
    FillShortcuts();
}

void CDialHotKeys::FillCommands()
{
    const int category = m_filter->currentIndex() >= 0 ? m_filter->currentData().toInt() : -1;
    // Read before clear(), which deletes the items and the selection with them.
    const int selected = SelectedRow(m_commands);
    m_commands->clear();
    for (const HotKeyCommandRow& r :
         HotKeyCommandRows(category, GetCommandCatalogue(), GetScriptCommandTable(), GetHotKeyTable())) {
        auto* item =
            new QTreeWidgetItem(m_commands, {QString::fromStdString(r.command), QString::fromStdString(r.description),
                                             QString::fromStdString(r.keyText)});
        item->setData(0, kCodeRole, r.code);
    }
    Reselect(m_commands, selected);
    // Called outright and not left to the selection signal: after a rebuild the same row may be
    // selected while its binding has changed.
    UpdateButtons();
}

void CDialHotKeys::FillShortcuts()
{
    const int selected = SelectedRow(m_shortcuts);
    m_shortcuts->clear();
    for (const HotKeyShortcutRow& r :
         HotKeyShortcutRows(m_alt->isChecked(), m_shift->isChecked(), m_ctrl->isChecked(), GetCommandCatalogue(),
                            GetScriptCommandTable(), GetHotKeyTable())) {
        auto* item =
            new QTreeWidgetItem(m_shortcuts, {QString::fromStdString(r.keyText), QString::fromStdString(r.command),
                                              QString::fromStdString(r.description)});
        // The key text is for display only; Associate and DeleteShortcutCommand hand this code to
        // the table.
        item->setData(0, kCodeRole, r.code);
    }
    Reselect(m_shortcuts, selected);
    UpdateButtons();
}

// An empty keyword stands for no selected command. It disables both buttons that need one and
// spares the table a lookup with an empty name.
void CDialHotKeys::UpdateButtons()
{
    const int command = SelectedRow(m_commands);
    const int shortcut = SelectedRow(m_shortcuts);
    const QString keyword = command >= 0 ? m_commands->topLevelItem(command)->text(0) : QString();
    // FindShortcut gives a code of 0 or more for a bound command, so 0 is a valid shortcut and the
    // test must not be for a nonzero value.
    m_deleteCommandKeys->setEnabled(!keyword.isEmpty() && GetHotKeyTable().FindShortcut(keyword.toStdString()) >= 0);
    // Column 1 of this list is the command, and it is empty for a key that has none, which leaves
    // nothing to delete.
    m_deleteShortcutCommand->setEnabled(shortcut >= 0 && !m_shortcuts->topLevelItem(shortcut)->text(1).isEmpty());
    m_associate->setEnabled(shortcut >= 0 && !keyword.isEmpty());
}

// The shortcut's code comes from the right list and the command's name from the left one. Both
// lists are refilled because one binding shows in each.
void CDialHotKeys::Associate()
{
    const int command = SelectedRow(m_commands);
    const int shortcut = SelectedRow(m_shortcuts);
    if (command < 0 || shortcut < 0)
        return;
    GetHotKeyTable().SetCommand(m_shortcuts->topLevelItem(shortcut)->data(0, kCodeRole).toInt(),
                                m_commands->topLevelItem(command)->text(0).toStdString());
    FillCommands();
    FillShortcuts();
}

void CDialHotKeys::DeleteCommandKeys()
{
    const int command = SelectedRow(m_commands);
    if (command < 0)
        return;
    // A command row shows its keys only as text, so the code is looked up in the table by the
    // command's name.
    const int code = GetHotKeyTable().FindShortcut(m_commands->topLevelItem(command)->text(0).toStdString());
    if (code >= 0)
        GetHotKeyTable().SetCommand(code, std::string());
    FillCommands();
    FillShortcuts();
}

void CDialHotKeys::DeleteShortcutCommand()
{
    const int shortcut = SelectedRow(m_shortcuts);
    if (shortcut < 0)
        return;
    // An empty command name unbinds the shortcut. The row is addressed by its code, so the
    // modifier filter in force does not matter.
    GetHotKeyTable().SetCommand(m_shortcuts->topLevelItem(shortcut)->data(0, kCodeRole).toInt(), std::string());
    FillCommands();
    FillShortcuts();
}

void CDialHotKeys::RemoveAll()
{
    // Asked first because Clear empties the whole table, including bindings that the current
    // filters do not show. Cancel can still bring back the saved ones.
    if (!GetReporter().AskYesNo(kMsgConfirmDeleting, "Confirm deleting?"))
        return;
    GetHotKeyTable().Clear();
    FillCommands();
    FillShortcuts();
}

void CDialHotKeys::accept()
{
    GetHotKeyTable().Save();
    CContextDialog::accept();
}

void CDialHotKeys::reject()
{
    // Needed because the handlers have already changed the shared table; closing alone would leave
    // those changes in force for the rest of the session.
    GetHotKeyTable().Load();
    CContextDialog::reject();
}

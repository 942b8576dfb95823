#pragma once
// The hot keys manager: binds keyboard shortcuts to catalogue and user
// commands. It edits the program-wide table in place; OK saves it, Cancel
// reads the file again.

#include "ui/framework/CContextDialog.h"

#include <cstdint>

class QCheckBox;
class QComboBox;
class QPushButton;
class QTreeWidget;

class CDialHotKeys : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 307;
    enum ControlId {
        kCommands = 1766,
        kFilter = 1769,
        kDeleteCommandKeys = 1771,
        kShortcuts = 1767,
        kCtrl = 1143,
        kAlt = 1142,
        kShift = 1141,
        kDeleteShortcutCommand = 1772,
        kAssociate = 1768,
        kRemoveAll = 1770,
    };

    explicit CDialHotKeys(QWidget* parent = nullptr);

    void accept() override;
    void reject() override;

private:
    void FillCommands();
    void FillShortcuts();
    void UpdateButtons();
    void Associate();
    void DeleteCommandKeys();
    void DeleteShortcutCommand();
    void RemoveAll();

    QComboBox* m_filter;
    QTreeWidget* m_commands;
    QTreeWidget* m_shortcuts;
    QCheckBox* m_ctrl;
    QCheckBox* m_alt;
    QCheckBox* m_shift;
    QPushButton* m_deleteCommandKeys;
    QPushButton* m_deleteShortcutCommand;
    QPushButton* m_associate;
};

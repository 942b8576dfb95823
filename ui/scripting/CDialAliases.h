#pragma once
// The command aliases manager: the commands with their aliases, the alias
// column edited in place. It edits the program-wide table; OK saves the file,
// Cancel reads it again.

#include "ui/framework/CContextDialog.h"
#include "ui/framework/CLayerListViews.h"

class QComboBox;

class CDialAliases : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 349;
    enum ControlId { kFilter = 1769, kList = 1000, kRemoveAll = 1770 };

    explicit CDialAliases(QWidget* parent = nullptr);
    CAliasListCtrl* List() const { return m_list; }

    void accept() override;
    void reject() override;

private:
    void Fill();

    QComboBox* m_filter;
    CAliasListCtrl* m_list;
};

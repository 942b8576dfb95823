/*
 * Shows the commands of one category in an editable list, and writes the alias table to its file
 * or reads it back when the dialog closes. Edits and the remove-all button act on the shared table
 * at once, without a private copy. The constructor fills the filter, then the list, and each later
 * change of the filter refills the list.
 */
#include "ui/scripting/CDialAliases.h"

#include "core/settings/CScriptCommandTable.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDialAliases::CDialAliases(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Command Aliases manager :"));
    m_filter = new QComboBox(this);
    m_list = new CAliasListCtrl(this);
    m_list->SetModel(&GetCommandCatalogue(), &GetScriptCommandTable(), &GetAliasTable());
    m_list->SetupColumns();
    auto* removeAll = new QPushButton(QStringLiteral("Remove All Aliases"), this);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("&Cancel"));
    buttons->button(QDialogButtonBox::Help)->setText(QStringLiteral("&Help"));
    SetControlId(m_filter, kFilter);
    SetControlId(m_list, kList);
    SetControlId(removeAll, kRemoveAll);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Filter commands by type :"), this));
    top->addWidget(m_filter, 1);
    top->addWidget(removeAll);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);

    const CCommandCatalogue& catalogue = GetCommandCatalogue();
    // The category number travels as item data because positions are shifted by one: category 0
    // sits at index 1, after "All".
    m_filter->addItem(QStringLiteral("All"), CAliasTable::kAllCategories);
    for (int32_t c = 0; c < catalogue.GetCategoryCount(); ++c)
        m_filter->addItem(QString::fromStdString(catalogue.GetCategoryName(c)), c);
    m_filter->setCurrentIndex(0);
    // Connected after the items are in, since the first item added to an empty combo box already
    // changes its index. The first filling is the call at the end.
    connect(m_filter, &QComboBox::currentIndexChanged, this, [this] { Fill(); });
    connect(removeAll, &QPushButton::clicked, this, [this] {
        GetAliasTable().RemoveAll();
        Fill();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialAliases::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CDialAliases::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });
    Fill();
}

void CDialAliases::Fill()
{
    m_list->Fill(m_filter->currentIndex() >= 0 ? m_filter->currentData().toInt() : CAliasTable::kAllCategories);
}

void CDialAliases::accept()
{
    // The open cell is finished before the save, so that no edit is still pending when the table
    // is written.
    m_list->FinishCellEdit(true);
    GetAliasTable().Save();
    CContextDialog::accept();
}

void CDialAliases::reject()
{
    m_list->FinishCellEdit(false);
    // Reading the file again drops everything done since the last save, a removal of all aliases
    // included.
    GetAliasTable().Load(GetScriptCommandTable());
    CContextDialog::reject();
}

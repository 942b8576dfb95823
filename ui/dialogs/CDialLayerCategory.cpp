/*
 * Edits one layer category and shows which layers its rules let through. The constructor builds
 * and connects the controls, Prepare loads them from the category, and exec runs Prepare before
 * showing the dialog. The rule list works directly on the category's own rule vector, so adding,
 * removing or editing a rule is followed by RefreshPreview, which has the layers manager's logic
 * rebuild its working table and then refills the preview from it. The category and the logic are
 * held by reference and must outlive the dialog.
 */
#include "ui/dialogs/CDialLayerCategory.h"

#include "ui/dialogs/LayersManagerLogic.h"
#include "ui/framework/CLayerListViews.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CDialLayerCategory::CDialLayerCategory(CLayersManagerLogic& owner, ILayerListChoosers* choosers,
                                       CLayerCategory& category, bool isNew, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_owner(owner), m_choosers(choosers), m_category(category), m_new(isNew)
{
    setWindowTitle(tr("Category definition"));
    setObjectName("CDialLayerCategory");
    resize(1100, 560);
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Category name:")));
    m_name = new QLineEdit;
    SetControlId(m_name, kName);
    nameRow->addWidget(m_name, 1);
    m_autoSelect = new QCheckBox(tr("Apply automatic layers selection on filtering"));
    SetControlId(m_autoSelect, kAutoSelect);
    nameRow->addWidget(m_autoSelect);
    layout->addLayout(nameRow);

    layout->addWidget(new QLabel(tr("Filter definition:")));
    m_rules = new CLayerFilterListCtrl;
    SetControlId(m_rules, kRules);
    layout->addWidget(m_rules, 1);
    auto* ruleButtons = new QHBoxLayout;
    auto* add = new QPushButton(tr("Add new filter"));
    SetControlId(add, kAddRule);
    m_remove = new QPushButton(tr("Remove selected filter"));
    SetControlId(m_remove, kRemoveRule);
    ruleButtons->addWidget(add);
    ruleButtons->addWidget(m_remove);
    ruleButtons->addStretch();
    layout->addLayout(ruleButtons);

    auto* group = new QGroupBox(tr(" Filter preview : "));
    auto* groupLayout = new QVBoxLayout(group);
    m_preview = new CLayerListCtrl;
    SetControlId(m_preview, kPreview);
    groupLayout->addWidget(m_preview);
    m_count = new QLabel;
    SetControlId(m_count, kPreviewCount);
    groupLayout->addWidget(m_count);
    layout->addWidget(group, 1);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &CDialLayerCategory::accept);
    connect(box, &QDialogButtonBox::rejected, this, &CDialLayerCategory::reject);
    connect(box, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });

    // The rule is added to the category first, then the list is refilled from it and the preview
    // follows.
    connect(add, &QPushButton::clicked, this, [this] {
        m_category.AddNewRule();
        FillRuleList();
        RefreshPreview();
    });
    // The rule's index comes from the row's data, and is -1 with no row selected. Refilling after
    // the erase renews those indexes: when rule 1 of 0, 1 and 2 goes, the old rule 2 becomes rule
    // 1.
    connect(m_remove, &QPushButton::clicked, this, [this] {
        const int row = m_rules->FindNextRow(ListRowState::Selected, -1);
        const int index = row >= 0 ? m_rules->GetRowData(row) : -1;
        if (index < 0 || index >= static_cast<int>(m_category.rules.size()))
            return;
        m_category.rules.erase(m_category.rules.begin() + index);
        FillRuleList();
        RefreshPreview();
    });
    connect(m_rules, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateRemoveButton(); });
    // Every rule edit shows at once what the category picks.
    connect(m_rules, &CEditableListCtrl::CellChanged, this, [this] { RefreshPreview(); });
}

// Loads the controls once; later calls return at once, so edits in progress are not overwritten.
// It may be called ahead of exec to fill the dialog without running it.
void CDialLayerCategory::Prepare()
{
    if (m_initialised)
        return;
    m_name->setText(QString::fromStdString(m_category.name));
    m_autoSelect->setChecked(m_category.autoSelect != 0);
    // An existing category without rules is left empty; only a new one gets a starting rule.
    if (m_new && m_category.rules.empty())
        m_category.AddNewRule();
    CLayersManagerLogic& logic = m_owner;
    // The list receives a pointer to the rules, not a copy, so the vector must stay in place while
    // the dialog is open.
    m_rules->SetModel(&m_category.rules, m_choosers);
    m_rules->SetChoices(logic.FileNames(), logic.LineTypeNames());
    m_rules->SetupColumns();
    m_preview->SetTables(&logic.Working(), &logic.Own());
    m_preview->SetNameMaps(&logic.XRefMap(), nullptr);
    m_preview->SetupColumns();
    // Must be set before the two calls below, which do nothing while it is false.
    m_initialised = true;
    FillRuleList();
    RefreshPreview();
}

int CDialLayerCategory::exec()
{
    Prepare();
    return CContextDialog::exec();
}

void CDialLayerCategory::accept()
{
    // Finishes a cell still being edited before the dialog closes.
    m_rules->FinishCellEdit(true);
    m_category.name = m_name->text().toStdString();
    // Stored as 1 or 0, while Prepare takes any non-zero value as ticked.
    m_category.autoSelect = m_autoSelect->isChecked() ? 1 : 0;
    CContextDialog::accept();
}

void CDialLayerCategory::FillRuleList()
{
    if (!m_initialised)
        return;
    m_rules->Fill();
    // A refill can change the selection, so the button is brought up to date here too.
    UpdateRemoveButton();
}

void CDialLayerCategory::UpdateRemoveButton()
{
    // The remove handler deletes only the first selected rule, so the button is enabled for
    // exactly one row, not for none or several.
    m_remove->setEnabled(m_rules->CountRows(ListRowState::Selected) == 1);
}

void CDialLayerCategory::RefreshPreview()
{
    if (!m_initialised)
        return;
    CLayersManagerLogic& logic = m_owner;
    // The table has to be rebuilt before Fill reads it, and the rows counted only after Fill: 3
    // rows out of 12 layers show "Filtered 3 Layers of 12".
    logic.BuildWorkingTable();
    m_preview->Fill(true);
    m_count->setText(tr("Filtered %1 Layers of %2").arg(m_preview->RowCount()).arg(logic.TotalLayerCount()));
}

/*
 * Builds the window for editing a line-weight table and passes user actions to m_logic, through
 * which the table is reached. After an action changes the table, FillLists rebuilds both lists and
 * the combo box from it, and UpdateButtons then enables what the selection allows. The two check
 * boxes go the other way: ReadControls copies them into the table on Save and on OK. exec opens
 * the logic before Prepare loads the controls, and closing ends in the logic's Ok or Cancel.
 */
#include "ui/styles/CDialLineweights.h"

#include "core/settings/CColorPalette.h"
#include "ui/framework/ShellWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

CDialLineweights::CDialLineweights(CLineweightTable& table, QWidget* parent) : CContextDialog(parent), m_logic(table)
{
    setWindowTitle(tr("Lineweight manager"));
    // The logic asks for numbers through this hook. An empty optional means the user cancelled,
    // which keeps a typed 0 distinct from no answer.
    m_logic.m_prompt = [this](const std::string& prompt, const std::string& unit, int decimals,
                              double initial) -> std::optional<double> {
        bool ok = false;
        const double v = QInputDialog::getDouble(this, QString(), QString::fromStdString(prompt + " (" + unit + ")"),
                                                 initial, -1e6, 1e6, decimals, &ok);
        return ok ? std::optional<double>(v) : std::nullopt;
    };
    m_logic.m_chooseFile = [this](bool save) {
        return ChooseDataFile(this, save, tr("Lineweights file (*.lwe)"), "lwe");
    };

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Lineweights :")), 0, 0);
    m_codes = new QListWidget;
    layout->addWidget(m_codes, 1, 0, 6, 1);
    m_setDefault = new QPushButton(tr("Set as 'Default'"));
    auto* add = new QPushButton(tr("New Lineweight"));
    m_remove = new QPushButton(tr("Remove Lineweight"));
    m_modify = new QPushButton(tr("Modify Lineweight"));
    layout->addWidget(m_setDefault, 1, 1);
    layout->addWidget(add, 2, 1);
    layout->addWidget(m_remove, 3, 1);
    layout->addWidget(m_modify, 4, 1);
    auto* units = new QHBoxLayout;
    units->addWidget(new QLabel(tr("Unit :")));
    m_mm = new QRadioButton(tr("millimeters"));
    m_inch = new QRadioButton(tr("inches"));
    units->addWidget(m_mm);
    units->addWidget(m_inch);
    layout->addLayout(units, 5, 1);
    m_screen = new QCheckBox(tr("Apply Line Weight to screen rendering"));
    layout->addWidget(m_screen, 7, 0, 1, 2);
    layout->addWidget(new QLabel(tr("Color -> Lineweight Associations :")), 8, 0);
    m_colors = new QListWidget;
    m_colors->setSelectionMode(QAbstractItemView::ExtendedSelection);
    layout->addWidget(m_colors, 9, 0, 4, 1);
    auto* selectAll = new QPushButton(tr("Select All"));
    auto* unselectAll = new QPushButton(tr("Unselect All"));
    m_applyButton = new QPushButton(tr("Apply to selected:"));
    m_apply = new QComboBox;
    layout->addWidget(selectAll, 9, 1);
    layout->addWidget(unselectAll, 10, 1);
    layout->addWidget(m_applyButton, 11, 1);
    layout->addWidget(m_apply, 12, 1);
    m_print = new QCheckBox(tr("Apply Color -> Lineweight Associations to all objects when printing"));
    layout->addWidget(m_print, 13, 0, 1, 2);
    auto* save = new QPushButton(tr("Save"));
    auto* load = new QPushButton(tr("Load"));
    auto* files = new QHBoxLayout;
    files->addWidget(save);
    files->addWidget(load);
    layout->addLayout(files, 14, 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons, 15, 0, 1, 2);

    // Clearing and refilling m_codes also changes its current row, so UpdateButtons can run in the
    // middle of FillLists and with row -1.
    connect(m_codes, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(m_colors, &QListWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
    connect(m_setDefault, &QPushButton::clicked, this, [this] {
        m_logic.SetAsDefault(m_codes->currentRow());
        FillLists();
    });
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_logic.NewLineweight())
            FillLists();
    });
    connect(m_remove, &QPushButton::clicked, this, [this] {
        if (m_logic.RemoveLineweight(m_codes->currentRow()))
            FillLists();
    });
    connect(m_modify, &QPushButton::clicked, this, [this] {
        if (m_logic.ModifyLineweight(m_codes->currentRow()))
            FillLists();
    });
    // Switching units toggles both radio buttons; the test lets just the newly checked one act, so
    // SetUnit runs once per switch.
    connect(m_mm, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_logic.SetUnit(0);
            FillLists();
        }
    });
    connect(m_inch, &QRadioButton::toggled, this, [this](bool on) {
        if (on) {
            m_logic.SetUnit(1);
            FillLists();
        }
    });
    connect(selectAll, &QPushButton::clicked, m_colors, &QListWidget::selectAll);
    connect(unselectAll, &QPushButton::clicked, m_colors, &QListWidget::clearSelection);
    connect(m_applyButton, &QPushButton::clicked, this, [this] {
        std::vector<int> colors;
        // Rows carry their colour number in UserRole, so the logic receives colour numbers and not
        // list positions, which are one lower.
        for (QListWidgetItem* item : m_colors->selectedItems())
            colors.push_back(item->data(Qt::UserRole).toInt());
        m_logic.ApplyToColors(colors, m_apply->currentData().toInt());
        FillLists();
    });
    connect(save, &QPushButton::clicked, this, [this] {
        // The check boxes have no handlers of their own, so their state must reach the table
        // before it is saved.
        ReadControls();
        m_logic.Save();
    });
    connect(load, &QPushButton::clicked, this, [this] {
        // Prepare also reloads the unit buttons and check boxes, which FillLists leaves alone.
        // When Load returns false the controls stay as they are.
        if (m_logic.Load())
            Prepare();
    });
    // accept and reject are virtual, so these connections reach the overrides below, which finish
    // the logic first.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [this] {
        if (m_help)
            m_help();
    });
}

void CDialLineweights::Prepare()
{
    // Without the blockers, setChecked would fire the toggled handlers, which call SetUnit and
    // refill the lists while the controls are still being loaded.
    const QSignalBlocker b1(m_mm), b2(m_inch);
    // Unit 1 means inches; any other stored value shows as millimeters.
    m_mm->setChecked(m_logic.m_table.m_unit != 1);
    m_inch->setChecked(m_logic.m_table.m_unit == 1);
    m_screen->setChecked(m_logic.m_table.m_applyToScreen != 0);
    m_print->setChecked(m_logic.m_table.m_applyByColorWhenPrinting != 0);
    FillLists();
}

int CDialLineweights::exec()
{
    m_logic.Open();
    Prepare();
    return CContextDialog::exec();
}

void CDialLineweights::ReadControls()
{
    m_logic.m_table.m_applyToScreen = m_screen->isChecked() ? 1 : 0;
    m_logic.m_table.m_applyByColorWhenPrinting = m_print->isChecked() ? 1 : 0;
}

void CDialLineweights::FillLists()
{
    // The row is kept by position, since clear drops it. Removing row 4 of five rows leaves four,
    // so min(4, 3) selects the new last row; with no current row, -1 stays -1.
    const int row = m_codes->currentRow();
    m_codes->clear();
    const auto codes = m_logic.GetRowCodes();
    const auto texts = m_logic.GetRowTexts();
    for (std::size_t i = 0; i < codes.size(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(texts[i]));
        item->setData(Qt::UserRole, codes[i]);
        m_codes->addItem(item);
    }
    m_codes->setCurrentRow(std::min(row, m_codes->count() - 1));

    const int colorRow = m_colors->currentRow();
    m_colors->clear();
    // Colours run from 1 to 255, so colour c sits at row c - 1.
    for (int c = 1; c < 256; ++c) {
        const std::string text = "  " + CColorPalette::GetColorName(c) + "\t" +
                                 m_logic.m_table.FormatCode(m_logic.m_table.GetColorLineweight(c));
        auto* item = new QListWidgetItem(QString::fromStdString(text));
        item->setData(Qt::UserRole, c);
        m_colors->addItem(item);
    }
    // Restores the current row without selecting it. The clear above dropped the selection, so
    // after a refill the apply button stays disabled until a colour is picked again.
    if (colorRow >= 0)
        m_colors->setCurrentRow(colorRow, QItemSelectionModel::NoUpdate);

    const int applied = m_apply->currentIndex();
    m_apply->clear();
    for (const auto& item : m_logic.m_table.GetLineweightComboItems(true))
        m_apply->addItem(QString::fromStdString(item.text), item.code);
    // The combo box keeps its position if that still exists and otherwise falls back to the first
    // entry.
    m_apply->setCurrentIndex(applied >= 0 && applied < m_apply->count() ? applied : 0);
    // Comes last, because the button states depend on the rows and combo entries rebuilt above.
    UpdateButtons();
}

void CDialLineweights::UpdateButtons()
{
    const int row = m_codes->currentRow();
    m_modify->setEnabled(m_logic.CanModify(row));
    m_remove->setEnabled(m_logic.CanRemove(row));
    m_setDefault->setEnabled(m_logic.CanSetDefault(row));
    m_applyButton->setEnabled(!m_colors->selectedItems().isEmpty() && m_apply->currentIndex() >= 0);
}

void CDialLineweights::accept()
{
    m_logic.Ok(m_codes->currentRow());
    ReadControls();
    CContextDialog::accept();
}

// The check boxes are not read here, so changes to them are dropped unless Save has already copied
// them into the table.
void CDialLineweights::reject()
{
    m_logic.Cancel();
    CContextDialog::reject();
}

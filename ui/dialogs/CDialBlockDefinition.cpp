// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/CadViewCore.h"
#include "cad/commands/CommandDialogs.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/settings/CUnitsTable.h"
#include "platform/base/Reporter.h"

#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/BlockPreview.h"
#include "ui/dialogs/CDialBlockDefinition.h"
#include "ui/framework/EditControls.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

constexpr int kMaxNameLength = 255;
// Which question accept asks depends on whether the name was typed or picked from the list.
constexpr int kExistsTypedQuestion = 63754;
constexpr int kExistsChosenQuestion = 63755;

}  // namespace

// The job is held by reference, so it must outlive the dialog. The controls start from it,
// ReadControls keeps it up to date, and the caller finds the entered values there after the dialog
// closes.
CDialBlockDefinition::CDialBlockDefinition(CadViewCore& core, BlockDefinitionJob& job, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_core(core), m_job(job), m_unitTable(std::make_unique<CUnitsTable>())
{
    setWindowTitle(QStringLiteral("Block definition"));
    m_name = new QComboBox(this);
    m_name->setEditable(true);
    // Without this, pressing Enter would add the typed text to the list, which is meant to hold
    // only existing blocks.
    m_name->setInsertPolicy(QComboBox::NoInsert);
    m_name->lineEdit()->setMaxLength(kMaxNameLength);
    SetControlId(m_name, 1002);
    m_pick = new QPushButton(QStringLiteral("Pick Point"), this);
    // The numbers of this button and of the selection button are also the dialog results that
    // EndFor passes on.
    SetControlId(m_pick, kPickPoint);
    m_baseX = new CEditReal(this);
    SetControlId(m_baseX, 2028);
    m_baseY = new CEditReal(this);
    SetControlId(m_baseY, 2029);
    m_select = new QPushButton(QStringLiteral("Select objects"), this);
    SetControlId(m_select, kSelectObjects);
    const char* optionTexts[3] = {"Retain", "Convert to block", "Delete"};
    // The index of a button is the value of BlockDefinitionJob::Option that ReadControls casts it
    // to and WriteControls looks it up by, so the texts must stay in the order of that enum.
    for (int i = 0; i < 3; ++i) {
        m_options[i] = new QRadioButton(QString::fromLatin1(optionTexts[i]), this);
        SetControlId(m_options[i], 2031 + i);
    }
    m_count = new QLabel(this);
    SetControlId(m_count, 2034);
    m_units = new QComboBox(this);
    SetControlId(m_units, 1706);
    m_commonUnits = new QCheckBox(QStringLiteral("Show most commonly used"), this);
    SetControlId(m_commonUnits, 1142);
    m_description = new QPlainTextEdit(this);
    SetControlId(m_description, 1342);
    m_allowExploding = new QCheckBox(QStringLiteral("Allow exploding"), this);
    SetControlId(m_allowExploding, 1141);
    m_scaleUniformly = new QCheckBox(QStringLiteral("Scale uniformly"), this);
    SetControlId(m_scaleUniformly, 1144);
    m_preview = new CBlockPreview(this);
    SetControlId(m_preview, 1018);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Name :"), this));
    top->addWidget(m_name, 1);
    auto* base = new QGroupBox(QStringLiteral("Base point"), this);
    auto* baseLayout = new QGridLayout(base);
    baseLayout->addWidget(m_pick, 0, 0, 1, 2);
    baseLayout->addWidget(new QLabel(QStringLiteral("X :"), base), 1, 0);
    baseLayout->addWidget(m_baseX, 1, 1);
    baseLayout->addWidget(new QLabel(QStringLiteral("Y :"), base), 2, 0);
    baseLayout->addWidget(m_baseY, 2, 1);
    auto* objects = new QGroupBox(QStringLiteral("Objects"), this);
    auto* objectsLayout = new QVBoxLayout(objects);
    objectsLayout->addWidget(m_select);
    for (QRadioButton* option : m_options)
        objectsLayout->addWidget(option);
    objectsLayout->addWidget(m_count);
    auto* columns = new QHBoxLayout;
    columns->addWidget(base);
    columns->addWidget(objects);
    columns->addWidget(m_preview, 1);
    auto* settings = new QGridLayout;
    settings->addWidget(new QLabel(QStringLiteral("Block unit:"), this), 0, 0);
    settings->addWidget(m_units, 0, 1);
    settings->addWidget(m_commonUnits, 0, 2);
    settings->addWidget(new QLabel(QStringLiteral("Description : "), this), 1, 0);
    settings->addWidget(m_description, 1, 1, 1, 2);
    settings->addWidget(m_allowExploding, 2, 1);
    settings->addWidget(m_scaleUniformly, 2, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(columns);
    layout->addLayout(settings);
    layout->addLayout(buttons);

    // Opening: the names and units listed, the entered values shown.
    m_updating = true;
    FillNames();
    m_commonUnits->setChecked(m_job.showCommonUnits);
    FillUnits();
    m_updating = false;
    // The controls must hold the job's values before UpdateState runs, because it begins with
    // ReadControls and would otherwise copy empty fields over the job.
    WriteControls();
    UpdateState();

    // The handlers are connected only after the first fill, so none runs during it. Later,
    // textEdited and activated come only from the user, while textChanged and toggled also follow
    // changes made by code; m_updating is there to hold those back.
    connect(m_name->lineEdit(), &QLineEdit::textEdited, this, &CDialBlockDefinition::OnNameEdited);
    connect(m_name, &QComboBox::activated, this, &CDialBlockDefinition::OnNameChosen);
    connect(m_baseX, &QLineEdit::textEdited, this, &CDialBlockDefinition::OnValueChanged);
    connect(m_baseY, &QLineEdit::textEdited, this, &CDialBlockDefinition::OnValueChanged);
    connect(m_description, &QPlainTextEdit::textChanged, this, &CDialBlockDefinition::OnValueChanged);
    connect(m_allowExploding, &QCheckBox::toggled, this, &CDialBlockDefinition::OnValueChanged);
    connect(m_scaleUniformly, &QCheckBox::toggled, this, &CDialBlockDefinition::OnValueChanged);
    connect(m_units, &QComboBox::activated, this, &CDialBlockDefinition::OnValueChanged);
    // Choosing what happens to the objects is stored in the job but does not mark the block as
    // changed, unlike the controls connected to OnValueChanged.
    for (QRadioButton* option : m_options)
        connect(option, &QRadioButton::toggled, this, [this] {
            if (!m_updating)
                ReadControls();
        });
    // ReadControls goes first because FillUnits takes the list length from the job, not from the
    // check box. The chosen unit survives the refill through its name in the job.
    connect(m_commonUnits, &QCheckBox::toggled, this, [this] {
        ReadControls();
        FillUnits();
    });
    connect(m_pick, &QPushButton::clicked, this, [this] {
        m_job.changed = true;
        EndFor(kPickPoint);
    });
    // From here on the selection counts as the block's new content: when the dialog opens again on
    // an existing name, UpdateState shows the options and UpdatePreview shows the selected
    // objects.
    connect(m_select, &QPushButton::clicked, this, [this] {
        m_job.changed = true;
        m_job.objectsSelected = true;
        EndFor(kSelectObjects);
    });
    connect(m_ok, &QPushButton::clicked, this, &CDialBlockDefinition::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

// Defined here because the header only declares CUnitsTable and CBlockDef, and the unique pointers
// need the complete types to delete them.
CDialBlockDefinition::~CDialBlockDefinition() = default;

void CDialBlockDefinition::FillNames()
{
    const QSignalBlocker quiet(m_name);
    m_name->clear();
    const CQVKCurves* curves = m_core.GetCurves();
    const CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    // The table may be null here. The loop body dereferences it for each index, so
    // ListedBlockIndexes has to return nothing in that case.
    for (int index : ListedBlockIndexes(table))
        m_name->addItem(QString::fromStdString(table->GetAt(index)->name));
    // Adding to an empty combo box makes the first item current. Clearing that leaves the name
    // field empty, which matters because WriteControls does not write an empty job name.
    m_name->setCurrentIndex(-1);
}

void CDialBlockDefinition::FillUnits()
{
    const QSignalBlocker quiet(m_units);
    m_units->clear();
    // Each item carries its index in the units table, since its position in the shortened list can
    // differ from that index.
    for (const auto& [name, index] : m_unitTable->GetListItems(m_job.showCommonUnits))
        m_units->addItem(QString::fromStdString(name), index);
    // A unit that is not in the list gives -1 and leaves the box without a choice. ReadControls
    // then keeps the unit already in the job.
    m_units->setCurrentIndex(m_units->findText(QString::fromStdString(m_job.unitName)));
}

// Copies the controls into the job. It does nothing while m_updating is set, when some controls
// may still show old values that would overwrite the job.
void CDialBlockDefinition::ReadControls()
{
    if (m_updating)
        return;
    m_job.basePoint = CPoint2D(m_baseX->GetValue(), m_baseY->GetValue());
    for (int i = 0; i < 3; ++i)
        if (m_options[i]->isChecked())
            m_job.option = static_cast<BlockDefinitionJob::Option>(i);
    m_job.allowExploding = m_allowExploding->isChecked();
    m_job.scaleUniformly = m_scaleUniformly->isChecked();
    m_job.description = m_description->toPlainText().toStdString();
    m_job.showCommonUnits = m_commonUnits->isChecked();
    m_job.name = m_name->currentText().toStdString();
    // Only typed names are filtered. A name picked from the list belongs to an existing block and
    // must stay exactly as it is for the table to find it.
    if (m_job.nameTyped) {
        const std::string allowed = WithAllowedBlockCharacters(m_job.name);
        if (allowed != m_job.name) {
            QLineEdit* edit = m_name->lineEdit();
            // setText moves the caret to the end, so its position is put back to let the user go
            // on typing in the middle. A position past the end of a shortened text is ignored and
            // the caret stays at the end. No textEdited signal follows, so OnNameEdited is not
            // entered again.
            const int caret = edit->cursorPosition();
            edit->setText(QString::fromStdString(allowed));
            edit->setCursorPosition(caret);
            m_job.name = allowed;
        }
    }
    const int unit = m_units->currentIndex() >= 0 ? m_units->currentData().toInt() : -1;
    // Name, symbol and factor are replaced together from one index, so they always describe the
    // same unit.
    if (unit >= 0 && unit < m_unitTable->GetCount()) {
        m_job.unitName = m_unitTable->GetName(unit);
        m_job.unitSymbol = m_unitTable->GetSymbol(unit);
        m_job.unitFactor = m_unitTable->GetFactor(unit);
    }
}

// The reverse of ReadControls. The flag stops the signals raised by these calls from reading
// half-written controls back into the job. It is cleared at the end without restoring an earlier
// state, so a caller should not rely on it staying set.
void CDialBlockDefinition::WriteControls()
{
    m_updating = true;
    if (!m_job.name.empty())
        m_name->setEditText(QString::fromStdString(m_job.name));
    m_baseX->SetValue(m_job.basePoint.x, 3);
    m_baseY->SetValue(m_job.basePoint.y, 3);
    m_options[static_cast<int>(m_job.option)]->setChecked(true);
    m_allowExploding->setChecked(m_job.allowExploding);
    m_scaleUniformly->setChecked(m_job.scaleUniformly);
    // Setting the text resets the caret and the undo history, so an unchanged description is left
    // alone.
    if (m_description->toPlainText().toStdString() != m_job.description)
        m_description->setPlainText(QString::fromStdString(m_job.description));
    m_commonUnits->setChecked(m_job.showCommonUnits);
    m_units->setCurrentIndex(m_units->findText(QString::fromStdString(m_job.unitName)));
    m_updating = false;
}

// Brings everything that depends on the input up to date. It reads the controls first, so the
// count, the buttons and the preview all work from the same job values.
void CDialBlockDefinition::UpdateState()
{
    ReadControls();
    const CQVKCurves* curves = m_core.GetCurves();
    const int count = curves ? BlockDefinitionObjectCount(m_job, *curves) : 0;
    m_count->setText(QStringLiteral("%1 objects selected").arg(count));
    m_ok->setEnabled(CanDefineBlock(m_job, count));
    const CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    const CBlockDef* existing = table ? table->Find(m_job.name) : nullptr;
    // The options are hidden only when the name belongs to a live block and no objects were chosen
    // for it, since there are then no objects to retain, convert or delete. An erased block counts
    // as a free name.
    const bool showOptions = !existing || existing->IsErased() || m_job.objectsSelected;
    for (QRadioButton* option : m_options)
        option->setVisible(showOptions);
    // The text follows how the name was entered, not whether the block exists. For a typed name
    // that is taken, accept asks before updating.
    m_ok->setText(m_job.nameTyped ? QStringLiteral("Create a new block") : QStringLiteral("Modify block"));
    UpdatePreview();
}

void CDialBlockDefinition::UpdatePreview()
{
    CQVKCurves* curves = m_core.GetCurves();
    CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    CBlockDef* existing = table ? table->Find(m_job.name) : nullptr;
    // The same condition under which UpdateState hides the options: the existing block is shown as
    // the table holds it, without a copy.
    if (existing && !existing->IsErased() && !m_job.objectsSelected) {
        m_preview->SetEntities(existing->entities.get());
        return;
    }
    // A copy of the selection, which the preview may deselect and measure freely.
    m_selectionCopy.reset();
    if (curves && curves->CountSelected() > 0) {
        // The copy is kept in a member so that the entities handed to the preview live on after
        // this call.
        m_selectionCopy = std::make_unique<CBlockDef>(curves);
        m_selectionCopy->SetFromSelection(*curves);
    }
    m_preview->SetEntities(m_selectionCopy ? m_selectionCopy->entities.get() : nullptr);
}

// Removes a hidden prefix from what was typed and beeps to signal it. The name is marked as typed
// before UpdateState, because both the character filter in ReadControls and the button text depend
// on that mark.
void CDialBlockDefinition::OnNameEdited(const QString& text)
{
    if (m_updating)
        return;
    const std::string typed = text.toStdString();
    const std::string stripped = WithoutHiddenPrefix(typed);
    if (stripped != typed) {
        m_name->lineEdit()->setText(QString::fromStdString(stripped));
        QApplication::beep();
    }
    m_job.nameTyped = true;
    UpdateState();
}

void CDialBlockDefinition::OnNameChosen(int index)
{
    if (m_updating || index < 0)
        return;
    // Choosing another block starts afresh: changes and objects noted for the previous name no
    // longer count.
    m_job.nameTyped = false;
    m_job.changed = false;
    m_job.objectsSelected = false;
    m_job.name = m_name->itemText(index).toStdString();
    CQVKCurves* curves = m_core.GetCurves();
    // The block's values must reach the controls before UpdateState runs, or its ReadControls
    // would put the previous block's values back into the job.
    if (curves && TakeBlockValues(m_job, *curves))
        WriteControls();
    if (curves)
        curves->SelectAll(false, 1);
    m_core.RefreshView(false);
    UpdateState();
}

void CDialBlockDefinition::OnValueChanged()
{
    if (m_updating)
        return;
    m_job.changed = true;
    UpdateState();
}

// Closes with a button's number instead of Accepted or Rejected. The controls are read first
// because the job is all that remains of the input when the dialog opens again.
void CDialBlockDefinition::EndFor(int result)
{
    ReadControls();
    done(result);
}

void CDialBlockDefinition::accept()
{
    ReadControls();
    const CQVKCurves* curves = m_core.GetCurves();
    // The check is repeated on freshly read values, so the block is not defined on the strength of
    // the button state alone.
    if (!curves || !CanDefineBlock(m_job, BlockDefinitionObjectCount(m_job, *curves)))
        return;
    const CBlockTable* table = curves->GetBlockTable();
    const CBlockDef* existing = table ? table->Find(m_job.name) : nullptr;
    if (existing && !existing->IsErased()) {
        const bool yes = m_job.nameTyped ? GetReporter().AskYesNo(kExistsTypedQuestion,
                                                                  "A block with name '" + m_job.name +
                                                                      "' already exists in the current drawing \n\n"
                                                                      "Update it?")
                                         : GetReporter().AskYesNo(kExistsChosenQuestion, "Update the selected block?");
        // Answering no leaves the dialog open with the input intact, so another name can be
        // entered.
        if (!yes)
            return;
    }
    // The drawing is changed before the dialog closes, so a result of Accepted means that the
    // definition has already been carried out.
    DefineBlock(m_core, m_job);
    QDialog::accept();
}

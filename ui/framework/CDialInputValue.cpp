/*
 * Prompts for one value, with a shared base that builds the window and derived classes that supply
 * the field and convert the value. A derived constructor creates its field and passes it to
 * Build(). Before the dialog shows, OnInitDialog copies the public texts into the labels and calls
 * the derived WriteValue(). On OK the derived accept() reads the field back and then lets the base
 * close the dialog, so a cancelled dialog leaves the value as the caller set it.
 */
#include "ui/framework/CDialInputValue.h"

#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/FrameworkMessages.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDialInputBase::CDialInputBase(int templateId, QWidget* parent) : CContextDialog(templateId, parent)
{
    setWindowTitle(QStringLiteral("Input requested value...."));
}

// Must run once in each derived constructor: OnInitDialog uses the labels, the buttons and m_edit
// without testing them for null.
void CDialInputBase::Build(QLineEdit* edit, bool withUnit)
{
    m_edit = edit;
    m_promptLabel = new QLabel(this);
    m_noteLabel = new QLabel(this);
    SetControlId(m_promptLabel, kPromptId);
    SetControlId(m_edit, kValueId);
    SetControlId(m_noteLabel, kNoteId);
    auto* grid = new QGridLayout;
    grid->addWidget(m_promptLabel, 0, 0, 1, 2);
    grid->addWidget(m_edit, 1, 0);
    // Without a unit m_unitLabel stays null, which is why OnInitDialog tests it.
    if (withUnit) {
        m_unitLabel = new QLabel(this);
        SetControlId(m_unitLabel, kUnitId);
        grid->addWidget(m_unitLabel, 1, 1);
    }
    grid->addWidget(m_noteLabel, 2, 0, 1, 2);
    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_help = new QPushButton(QStringLiteral("&Help"), this);
    m_ok->setDefault(true);
    SetControlId(m_ok, kOkId);
    SetControlId(m_cancel, kCancelId);
    SetControlId(m_help, kHelpId);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(line);
    layout->addLayout(buttons);
}

void CDialInputBase::OnInitDialog()
{
    // The texts are copied here and not in the constructor, because the caller fills in the public
    // fields after construction.
    m_promptLabel->setText(m_prompt);
    m_noteLabel->setText(m_note);
    if (m_unitLabel)
        m_unitLabel->setText(m_unit);
    CContextDialog::OnInitDialog();
    WriteValue();
    m_cancel->setVisible(m_cancelAllowed);
    // Follows WriteValue() so that the new text is what gets selected, and the first key typed
    // replaces it.
    m_edit->setFocus();
    m_edit->selectAll();
}

void CDialInputBase::reject()
{
    // Cancel, Escape and the window's close button all come through here, so ignoring the call
    // leaves OK as the user's way out.
    if (m_cancelAllowed)
        CContextDialog::reject();
}

CDialInputReal::CDialInputReal(QWidget* parent) : CDialInputBase(kTemplateReal, parent), m_realEdit(new CEditReal(this))
{
    Build(m_realEdit, true);
}

void CDialInputReal::WriteValue()
{
    m_realEdit->SetValue(m_value, m_decimals);
}

void CDialInputReal::accept()
{
    m_value = m_realEdit->GetValue();
    CDialInputBase::accept();
}

CDialInputInt::CDialInputInt(QWidget* parent) : CDialInputBase(kTemplateInt, parent), m_intEdit(new CEditInt(this))
{
    Build(m_intEdit, true);
}

void CDialInputInt::WriteValue()
{
    m_intEdit->SetValue(m_value);
}

void CDialInputInt::accept()
{
    m_value = m_intEdit->GetValue();
    CDialInputBase::accept();
}

CDialInputText::CDialInputText(QWidget* parent) : CDialInputBase(kTemplateText, parent)
{
    Build(new QLineEdit(this), false);
}

void CDialInputText::WriteValue()
{
    ValueEdit()->setText(m_value);
}

void CDialInputText::accept()
{
    const QString typed = ValueEdit()->text();
    // Trimming serves the test alone: three blanks are refused, while " a " is stored with its
    // blanks. A refusal returns before m_value is changed and before the base can close the
    // dialog.
    if (!m_emptyAllowed && typed.trimmed().isEmpty()) {
        ValueEdit()->setFocus();
        ShowFrameworkMessage(FrameworkMessage::EmptyTextRefused, MessageType::Information);
        return;
    }
    m_value = typed;
    CDialInputBase::accept();
}

CDialInputLength::CDialInputLength(bool positive, QWidget* parent)
    : CDialInputBase(kTemplateReal, parent),
      m_lengthEdit(positive ? new CEditLengthPositive(this) : new CEditLength(this))
{
    // Read once at construction, so a unit changed afterwards does not reach the label. The caller
    // can still replace m_unit before the dialog is shown.
    m_unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    Build(m_lengthEdit, true);
}

void CDialInputLength::WriteValue()
{
    // The field takes and gives millimetres, so no conversion is done in this class.
    m_lengthEdit->SetValue(m_valueMM, -1);
}

void CDialInputLength::accept()
{
    m_valueMM = m_lengthEdit->GetValue();
    CDialInputBase::accept();
}

/*
 * Lets the user edit the STL settings in one dialog and answer a millimetres-or-inches question in
 * another. In the first, ShowValues carries m_settings into the controls and ReadControls brings
 * them back on OK, just before the settings are stored; Cancel leaves m_settings as it was. The
 * radio groups use the settings' own numbers as button ids, so a choice needs no translation
 * either way. The second dialog stores nothing: CStlUnitDialogQuestion runs it modally and turns
 * the result into a unit or into no answer.
 */
#include "meshtools/tools/CDialStlSettings.h"

#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The button gets two numbers: id finds it as a dialog control, while value is its id within the
// group, the one that button() and checkedId() work with.
QRadioButton* AddRadio(QWidget* owner, QVBoxLayout* layout, QButtonGroup* group, int id, int value, const char* text)
{
    auto* radio = new QRadioButton(QString::fromLatin1(text), owner);
    CContextDialog::SetControlId(radio, id);
    group->addButton(radio, value);
    layout->addWidget(radio);
    return radio;
}

}  // namespace

CDialStlSettings::CDialStlSettings(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral(" STL generation and preview settings: "));
    auto* layout = new QVBoxLayout(this);

    auto* accuracy = new QGroupBox(QStringLiteral(" Accuracy for New parts generation :"), this);
    auto* accuracyRow = new QFormLayout(accuracy);
    m_tolerance = new CEditLengthPositive(this);
    SetControlId(m_tolerance, kToleranceId);
    accuracyRow->addRow(QStringLiteral("Tolerance = "), m_tolerance);
    auto* unit = new QLabel(QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev()), this);
    SetControlId(unit, 1301);
    accuracyRow->addRow(QString(), unit);
    layout->addWidget(accuracy);

    auto* input = new QGroupBox(QStringLiteral(" Stl file input unit: "), this);
    auto* inputRows = new QVBoxLayout(input);
    inputRows->addWidget(new QLabel(QStringLiteral("When opening a STL file:"), this));
    m_input = new QButtonGroup(this);
    const char* inputTexts[] = {"Ask always for mm or inches", "Use mm or ask if the size is less than ",
                                "Always use mm", "Always use inches", "Use the unit specified in tessaro Tools"};
    // The loop index is the value kept in inputUnitType, so the order of the texts is part of the
    // stored format. Control ids run on from kFirstInputId: 2413 for index 0 up to 2417 for index
    // 4.
    for (int i = 0; i < 5; ++i) {
        AddRadio(this, inputRows, m_input, kFirstInputId + i, i, inputTexts[i]);
        // The size field belongs to the "ask if the size is less than" choice, so it is placed
        // directly under that button.
        if (i == 1) {
            m_inputSize = new CEditRealPositive(this);
            SetControlId(m_inputSize, kInputSizeId);
            inputRows->addWidget(m_inputSize);
        }
    }
    layout->addWidget(input);

    auto* output = new QGroupBox(QStringLiteral(" Stl file output unit: "), this);
    auto* outputRows = new QVBoxLayout(output);
    outputRows->addWidget(new QLabel(QStringLiteral("When saving a STL file:"), this));
    m_output = new QButtonGroup(this);
    const char* outputTexts[] = {"Ask always for mm or inches", "Always use mm", "Always use inches",
                                 "Use the unit specified in tessaro Tools"};
    // These control ids are not consecutive (2418, then 2421 to 2423), hence the table; the index
    // is again the stored value, here of outputUnitType.
    for (int i = 0; i < 4; ++i)
        AddRadio(this, outputRows, m_output, kOutputIds[i], i, outputTexts[i]);
    layout->addWidget(output);

    auto* preview = new QGroupBox(QStringLiteral(" 3D Preview: "), this);
    auto* previewRows = new QVBoxLayout(preview);
    m_sharpEdges = new QCheckBox(QStringLiteral("Enhanche sharp edges"), this);
    SetControlId(m_sharpEdges, kSharpEdgesId);
    m_smoothing = new QCheckBox(QStringLiteral("Apply smooting to surfaces"), this);
    SetControlId(m_smoothing, kSmoothingId);
    previewRows->addWidget(m_sharpEdges);
    previewRows->addWidget(m_smoothing);
    layout->addWidget(preview);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    // A button with the reset role triggers neither accepted nor rejected, so it needs its own
    // connection below.
    auto* reset = buttons->addButton(QStringLiteral("Reset to default"), QDialogButtonBox::ResetRole);
    SetControlId(reset, kResetId);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(reset, &QPushButton::clicked, this, &CDialStlSettings::OnResetToDefault);
    layout->addWidget(buttons);
}

QRadioButton* CDialStlSettings::Radio(int id) const
{
    // Gives null when the control with this id is not a radio button.
    return qobject_cast<QRadioButton*>(Item(id));
}

void CDialStlSettings::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    ShowValues();
}

void CDialStlSettings::ShowValues()
{
    m_tolerance->SetValue(m_settings.tolerance, -1);
    m_inputSize->SetValue(m_settings.inputUnitSize, 2);
    m_sharpEdges->setChecked(m_settings.drawSharpEdges != 0);
    m_smoothing->setChecked(m_settings.smoothing != 0);
    // button() returns null for a number outside the group, such as 7 among ids 0 to 4. No button
    // is then checked and the setting is left untouched.
    if (QAbstractButton* b = m_input->button(m_settings.inputUnitType))
        b->setChecked(true);
    if (QAbstractButton* b = m_output->button(m_settings.outputUnitType))
        b->setChecked(true);
}

void CDialStlSettings::ReadControls()
{
    m_settings.tolerance = m_tolerance->GetValue();
    m_settings.inputUnitSize = m_inputSize->GetValue();
    // The flags are kept as integers: any nonzero value shows as ticked and is written back as 1.
    m_settings.drawSharpEdges = m_sharpEdges->isChecked() ? 1 : 0;
    m_settings.smoothing = m_smoothing->isChecked() ? 1 : 0;
    // checkedId() is -1 when no button is checked; the test keeps that out of the settings, so the
    // earlier value stays.
    if (m_input->checkedId() >= 0)
        m_settings.inputUnitType = m_input->checkedId();
    if (m_output->checkedId() >= 0)
        m_settings.outputUnitType = m_output->checkedId();
}

// The controls must be read before Store, or the values from before the edit would be saved.
void CDialStlSettings::accept()
{
    ReadControls();
    m_settings.Store();
    CContextDialog::accept();
}

void CDialStlSettings::OnResetToDefault()
{
    m_settings.ResetToDefault();
    ShowValues();
    // Calls the base accept rather than this class's own, so the dialog closes as accepted without
    // passing through ReadControls and Store.
    CContextDialog::accept();
}

CDialStlUnit::CDialStlUnit(const C3DBox& extents, QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Select the unit of measurement of the Stl file"));
    auto* layout = new QVBoxLayout(this);
    m_info = new QLabel(QString::fromStdString(StlUnitQuestionText(extents)), this);
    SetControlId(m_info, kInfoId);
    layout->addWidget(m_info);
    m_units = new QButtonGroup(this);
    // Preselected, so that OK without a click still gives a definite answer. The group values 0
    // and 1 are what Chosen tests.
    AddRadio(this, layout, m_units, kMillimetresId, 0, "millimeters")->setChecked(true);
    AddRadio(this, layout, m_units, kInchesId, 1, "inches");
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), 1);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

QRadioButton* CDialStlUnit::Radio(int id) const
{
    return qobject_cast<QRadioButton*>(Item(id));
}

StlFileUnit CDialStlUnit::Chosen() const
{
    // Only the inches button has the value 1; anything else, including -1 for no selection, counts
    // as millimetres.
    return m_units->checkedId() == 1 ? StlFileUnit::Inches : StlFileUnit::Millimetres;
}

// Blocks until the user answers. Cancelling or closing the dialog gives nullopt, which a caller
// must tell apart from a choice of millimetres.
std::optional<StlFileUnit> CStlUnitDialogQuestion::AskStlUnit(const C3DBox& extents)
{
    CDialStlUnit dialog(extents);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Chosen();
}

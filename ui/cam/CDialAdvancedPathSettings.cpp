/*
 * Edits one record of path settings through a form: home positions at the start and end of a path,
 * and a scale and offset for each axis of the left and right tower. The record is copied into the
 * controls when the dialog opens and read back as a whole on OK, so edits in between touch only
 * the widgets. The owner must set the record and the defaults mode after construction and before
 * the dialog is shown, because the constructor does not look at them. On OK the record is also
 * saved as the user defaults when that box is checked, which defaults mode forces.
 */
#include "ui/cam/CDialAdvancedPathSettings.h"

#include "core/settings/CUnitOfMeasure.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Decimals of the scale and offset edits.
constexpr int kFactorDecimals = 2;

// Builds one of the two home groups and hands its check box and four edits back through the
// references. Grid row 0 holds the check box, row 1 the tower titles, rows 2 and 3 X and Y. Each
// tower takes two columns, a label and its edit.
QGroupBox* HomeGroup(QWidget* parent, const QString& title, QCheckBox*& check, const QString& checkText,
                     std::array<CEditLength*, 4>& edits, const char* namePrefix)
{
    auto* group = new QGroupBox(title, parent);
    auto* grid = new QGridLayout(group);
    check = new QCheckBox(checkText, group);
    grid->addWidget(check, 0, 0, 1, 5);
    grid->addWidget(new QLabel(QStringLiteral("Left"), group), 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Right"), group), 1, 3, 1, 2);
    const char* axes[] = {"X:", "Y:"};
    for (int tower = 0; tower < 2; ++tower)
        for (int axis = 0; axis < 2; ++axis) {
            // Edits are stored tower by tower, X before Y: left X is 0, left Y 1, right X 2 and
            // right Y 3. The accessors in the header use the same formula, so the two must change
            // together.
            CEditLength*& e = edits[static_cast<std::size_t>(tower * 2 + axis)];
            e = new CEditLength(group);
            // Gives names such as HomeInX0 for the left tower's X and HomeOutY1 for the right
            // tower's Y.
            e->setObjectName(QStringLiteral("%1%2%3").arg(namePrefix).arg(axis == 0 ? 'X' : 'Y').arg(tower));
            grid->addWidget(new QLabel(QString::fromLatin1(axes[axis]), group), 2 + axis, 1 + tower * 2);
            grid->addWidget(e, 2 + axis, 2 + tower * 2);
        }
    return group;
}

}  // namespace

CDialAdvancedPathSettings::CDialAdvancedPathSettings(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Advanced Path settings"));
    setObjectName(QStringLiteral("CDialAdvancedPathSettings"));

    QGroupBox* homeIn = HomeGroup(this, QStringLiteral(" Home at Path start: "), m_applyHomeIn,
                                  QStringLiteral("Apply Home at Path Starting"), m_homeIn, "HomeIn");
    QGroupBox* homeOut = HomeGroup(this, QStringLiteral(" Home at Path end: "), m_applyHomeOut,
                                   QStringLiteral("Apply Home at Path Ending"), m_homeOut, "HomeOut");
    m_applyHomeIn->setObjectName(QStringLiteral("ApplyHomeIn"));
    m_applyHomeOut->setObjectName(QStringLiteral("ApplyHomeOut"));

    auto* transform = new QGroupBox(QStringLiteral(" Coordinate transformation: "), this);
    auto* grid = new QGridLayout(transform);
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    grid->addWidget(new QLabel(QStringLiteral("Left"), transform), 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Right"), transform), 0, 3, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("k coefficient:"), transform), 1, 0);
    grid->addWidget(new QLabel(QStringLiteral("o offset:"), transform), 2, 0);
    for (int tower = 0; tower < 2; ++tower)
        for (int axis = 0; axis < 2; ++axis) {
            // Same index order as the home edits. In the grid the four values stand side by side
            // in columns 1 to 4, so the right tower's Y, index 3, is in column 4.
            const std::size_t i = static_cast<std::size_t>(tower * 2 + axis);
            m_scale[i] = new CEditReal(transform);
            m_offset[i] = new CEditReal(transform);
            m_scale[i]->setObjectName(QStringLiteral("k%1%2").arg(axis == 0 ? 'x' : 'y').arg(tower));
            m_offset[i]->setObjectName(QStringLiteral("o%1%2").arg(axis == 0 ? 'x' : 'y').arg(tower));
            grid->addWidget(m_scale[i], 1, 1 + tower * 2 + axis);
            grid->addWidget(m_offset[i], 2, 1 + tower * 2 + axis);
        }
    for (std::size_t i = 0; i < m_unitLabels.size(); ++i) {
        m_unitLabels[i] = new QLabel(unit, this);
        m_unitLabels[i]->setObjectName(QStringLiteral("UnitLabel%1").arg(i));
    }
    // Column 5 is the first one free after the four offsets. Only the offset row gets a unit, as
    // the scales are plain factors.
    grid->addWidget(m_unitLabels[1], 2, 5);
    homeIn->layout()->addWidget(m_unitLabels[0]);

    m_applyAsDefault_ = new QCheckBox(QStringLiteral("Apply as Default settings"), this);
    m_applyAsDefault_->setObjectName(QStringLiteral("ApplyAsDefault"));
    m_reset = new QPushButton(QStringLiteral("Reset default values..."), this);
    m_reset->setObjectName(QStringLiteral("ResetDefaults"));
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("OK"));
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("Cancel"));
    auto* help = new QPushButton(QStringLiteral("&Help"), this);
    // The button stays visible but disabled when the dialog has no help page.
    help->setEnabled(!HelpPage().isEmpty());

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_applyAsDefault_);
    bottom->addStretch();
    bottom->addWidget(m_reset);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(homeIn);
    layout->addWidget(homeOut);
    layout->addWidget(transform);
    layout->addLayout(bottom);
    layout->addLayout(buttons);

    SetControlId(m_applyHomeIn, 1730);
    SetControlId(m_applyHomeOut, 1731);
    SetControlId(m_applyAsDefault_, 1141);
    SetControlId(m_reset, 1866);
    SetControlId(m_unitLabels[0], 1643);
    SetControlId(m_unitLabels[1], 1313);
    // Each block of four ids follows the edit order, so the right tower's X, index 2, is 1852 for
    // the home at the start and 1864 for the offset.
    for (int i = 0; i < 4; ++i) {
        SetControlId(m_homeIn[static_cast<std::size_t>(i)], 1850 + i);
        SetControlId(m_homeOut[static_cast<std::size_t>(i)], 1854 + i);
        SetControlId(m_scale[static_cast<std::size_t>(i)], 1858 + i);
        SetControlId(m_offset[static_cast<std::size_t>(i)], 1862 + i);
    }

    // clicked comes only from the user, so the setChecked calls in FillControls do not run
    // UpdateEnables. OnInitDialog therefore calls it itself after filling.
    connect(m_applyHomeIn, &QCheckBox::clicked, this, [this] { UpdateEnables(); });
    connect(m_applyHomeOut, &QCheckBox::clicked, this, [this] { UpdateEnables(); });
    connect(m_ok, &QPushButton::clicked, this, &CDialAdvancedPathSettings::OnOK);
    connect(m_reset, &QPushButton::clicked, this, &CDialAdvancedPathSettings::OnResetDefaults);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CDialAdvancedPathSettings::OnHelp);
}

void CDialAdvancedPathSettings::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    FillControls();
    UpdateEnables();
}

void CDialAdvancedPathSettings::FillControls()
{
    // In defaults mode the values are to be stored in any case, so the flag is forced on before it
    // is shown in its box.
    if (m_defaultsMode)
        m_applyAsDefault = true;
    m_applyHomeIn->setChecked(m_settings.m_applyHomeIn != 0);
    m_applyHomeOut->setChecked(m_settings.m_applyHomeOut != 0);
    m_applyAsDefault_->setChecked(m_applyAsDefault);
    for (int t = 0; t < 2; ++t) {
        HomeInEdit(t, 0)->SetValue(m_settings.m_xHomeIn[t], -1);
        HomeInEdit(t, 1)->SetValue(m_settings.m_yHomeIn[t], -1);
        HomeOutEdit(t, 0)->SetValue(m_settings.m_xHomeOut[t], -1);
        HomeOutEdit(t, 1)->SetValue(m_settings.m_yHomeOut[t], -1);
        ScaleEdit(t, 0)->SetValue(m_settings.m_kx[t], kFactorDecimals);
        ScaleEdit(t, 1)->SetValue(m_settings.m_ky[t], kFactorDecimals);
        OffsetEdit(t, 0)->SetValue(m_settings.m_ox[t], kFactorDecimals);
        OffsetEdit(t, 1)->SetValue(m_settings.m_oy[t], kFactorDecimals);
    }
}

// Greys out the home edits whose box is off without clearing them; ReadControls still reads their
// values, so they survive switching a home off and on again.
void CDialAdvancedPathSettings::UpdateEnables()
{
    const bool in = m_applyHomeIn->isChecked(), out = m_applyHomeOut->isChecked();
    // The flag is taken from the box here, so FillControls has to set the box first, or a value
    // set by the owner would be lost.
    m_applyAsDefault = m_applyAsDefault_->isChecked();
    for (CEditLength* e : m_homeIn)
        e->setEnabled(in);
    for (CEditLength* e : m_homeOut)
        e->setEnabled(out);
    // In defaults mode the box stays checked and cannot be changed, as FillControls has forced the
    // flag on.
    m_applyAsDefault_->setEnabled(!m_defaultsMode);
}

// The reverse of FillControls: a field added to one must be added to the other, or it will be
// shown but not stored, or overwritten by an empty edit.
void CDialAdvancedPathSettings::ReadControls()
{
    m_settings.m_applyHomeIn = m_applyHomeIn->isChecked() ? 1 : 0;
    m_settings.m_applyHomeOut = m_applyHomeOut->isChecked() ? 1 : 0;
    m_applyAsDefault = m_applyAsDefault_->isChecked();
    for (int t = 0; t < 2; ++t) {
        m_settings.m_xHomeIn[t] = HomeInEdit(t, 0)->GetValue();
        m_settings.m_yHomeIn[t] = HomeInEdit(t, 1)->GetValue();
        m_settings.m_xHomeOut[t] = HomeOutEdit(t, 0)->GetValue();
        m_settings.m_yHomeOut[t] = HomeOutEdit(t, 1)->GetValue();
        m_settings.m_kx[t] = ScaleEdit(t, 0)->GetValue();
        m_settings.m_ky[t] = ScaleEdit(t, 1)->GetValue();
        m_settings.m_ox[t] = OffsetEdit(t, 0)->GetValue();
        m_settings.m_oy[t] = OffsetEdit(t, 1)->GetValue();
    }
}

void CDialAdvancedPathSettings::OnOK()
{
    // The flag tested next is refreshed by this call, so a click on the box needs no handler of
    // its own. The owner gets the values from m_settings after accept.
    ReadControls();
    if (m_applyAsDefault)
        m_settings.SaveDefaults();
    accept();
}

// Resets and closes in one step: the dialog ends as accepted, without a further OK, and the reset
// values are also saved as defaults if that box is on.
void CDialAdvancedPathSettings::OnResetDefaults()
{
    m_settings.Reset();
    // The controls must show the reset values before OnOK, because OnOK reads them back and would
    // otherwise put the old values into the record again.
    FillControls();
    OnOK();
}

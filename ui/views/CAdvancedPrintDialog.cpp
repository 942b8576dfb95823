/*
 * Keeps the overlaps of tiled pages and the continuous-sheet switch in an ini section and lets the
 * user edit them. Overlaps are held and stored in millimetres: the dialog divides by the unit
 * factor to show them, and OnOk multiplies by it when reading them back. The read and write
 * functions must use the same keys. Within the dialog only OnOk changes the settings and writes
 * them.
 */
#include "ui/views/CAdvancedPrintDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr const char* kSection = "TilingSetting";
constexpr double kDefaultOverlapMM = 10.0;

}  // namespace

TilingSettings ReadTilingSettings(const IniFilePath& store)
{
    TilingSettings s;
    s.continuousSheet = store.IniReadInt(kSection, "FoglioContinuo", 0) != 0;
    s.overlapX = store.IniReadDouble(kSection, "SovrappX", kDefaultOverlapMM);
    s.overlapY = store.IniReadDouble(kSection, "SovrappY", kDefaultOverlapMM);
    return s;
}

bool WriteTilingSettings(const IniFilePath& store, const TilingSettings& s)
{
    bool ok = store.IniWriteInt(kSection, "FoglioContinuo", s.continuousSheet ? 1 : 0);
    // The write stands before "&& ok" so that it is still tried after an earlier one has failed;
    // the result is true only when all three succeed.
    ok = store.IniWriteDouble(kSection, "SovrappX", s.overlapX) && ok;
    return store.IniWriteDouble(kSection, "SovrappY", s.overlapY) && ok;
}

// m_store is declared before m_settings, so the settings are read from the store already moved
// into the member. A factor that is not above zero becomes 1, which shows plain millimetres and
// avoids a division by zero.
CAdvancedPrintDialog::CAdvancedPrintDialog(QWidget* parent, const std::string& unitName, double unitFactor,
                                           IniFilePath store)
    : QDialog(parent), m_store(std::move(store)), m_settings(ReadTilingSettings(m_store)),
      m_unitFactor(unitFactor > 0.0 ? unitFactor : 1.0)
{
    setObjectName("AdvancedPrint");
    setWindowTitle(tr("Advanced settings for printing :"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_continuous = new QCheckBox(tr("Continuous sheet"), this);
    m_continuous->setObjectName("AdvancedPrintContinuous");
    m_continuous->setChecked(m_settings.continuousSheet);
    form->addRow(m_continuous);
    const QString unit = QString::fromStdString(unitName);
    m_overlapX = new QLineEdit(QString::number(m_settings.overlapX / m_unitFactor, 'f', 3), this);
    m_overlapX->setObjectName("AdvancedPrintOverlapX");
    m_overlapY = new QLineEdit(QString::number(m_settings.overlapY / m_unitFactor, 'f', 3), this);
    m_overlapY->setObjectName("AdvancedPrintOverlapY");
    form->addRow(tr("Overlap X :"), m_overlapX);
    form->addRow(QString(), new QLabel(unit, this));
    form->addRow(tr("Overlap Y :"), m_overlapY);
    form->addRow(QString(), new QLabel(unit, this));
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("AdvancedPrintButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CAdvancedPrintDialog::OnOk()
{
    // A value left as shown keeps its exact one; one that does not read keeps the old one.
    const auto read = [this](const QLineEdit* edit, double& mm) {
        // The text is rounded to three decimals: 10 mm at factor 25.4 shows as 0.394, which would
        // read back as 10.0076 mm.
        if (!edit->isModified())
            return;
        bool ok = false;
        const double v = edit->text().toDouble(&ok);
        if (ok && std::isfinite(v))
            mm = v * m_unitFactor;
    };
    read(m_overlapX, m_settings.overlapX);
    read(m_overlapY, m_settings.overlapY);
    m_settings.continuousSheet = m_continuous->isChecked();
    WriteTilingSettings(m_store, m_settings);
    accept();
}

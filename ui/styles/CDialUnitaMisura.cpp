/*
 * Two small dialogs that load their controls from stored values when opened and write them back on
 * OK. The first edits the caller's unit object directly through a reference, which must outlive
 * the dialog. The second works on its own m_logic, reads the unit names from a file when
 * constructed, and lets OnOk decide whether the dialog may close. Prepare() runs at each exec(),
 * so values set on the logic beforehand reach the controls.
 */
#include "ui/styles/CDialUnitaMisura.h"

#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QDialogButtonBox* StandardButtons(QDialog* d, std::function<void()>& help)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // Help is captured by reference and tested at each click, so m_help may be set after
    // construction. The function object has to live as long as the dialog, which holds for a
    // member.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, d, [&help] {
        if (help)
            help();
    });
    return buttons;
}

std::filesystem::path UnitsPath(const std::filesystem::path& given)
{
    return given.empty() ? FindFileNoCase(GetDataFolder(), "Ombrix.uni") : given;
}

}  // namespace

CDialUnitaMisura::CDialUnitaMisura(CUnitOfMeasure& unit, QWidget* parent) : CContextDialog(parent), m_unit(unit)
{
    setWindowTitle(tr("Select the unit of measurement"));
    auto* layout = new QVBoxLayout(this);
    m_mm = new QRadioButton(tr("millimeters"));
    m_inch = new QRadioButton(tr("inches"));
    layout->addWidget(m_mm);
    layout->addWidget(m_inch);
    layout->addWidget(StandardButtons(this, m_help));
}

void CDialUnitaMisura::Prepare()
{
    m_mm->setChecked(!m_unit.IsInch());
    m_inch->setChecked(m_unit.IsInch());
}

int CDialUnitaMisura::exec()
{
    Prepare();
    return CContextDialog::exec();
}

void CDialUnitaMisura::accept()
{
    // Code 1 is inches and 0 is millimetres. Cancel never gets here, so the unit then keeps its
    // value.
    m_unit.StoreCode(m_inch->isChecked() ? 1 : 0);
    CContextDialog::accept();
}

CDialUnitAndScale::CDialUnitAndScale(QWidget* parent, const std::filesystem::path& unitsFile)
    : CContextDialog(parent), m_units(UnitsPath(unitsFile))
{
    setWindowTitle(tr("Unit and scale"));
    m_ask = [](int id, const std::string&) { return AskQuestion(id); };
    auto* layout = new QFormLayout(this);
    m_combo = new QComboBox;
    layout->addRow(tr("Unit :"), m_combo);
    m_common = new QCheckBox(tr("Show most  commonly used"));
    layout->addRow(m_common);
    m_scale = new QLineEdit;
    m_scale->setValidator(new QDoubleValidator(0.0, 1e12, 6, m_scale));
    layout->addRow(tr("Scale :  1 : "), m_scale);
    m_precision = new QLineEdit;
    m_precision->setValidator(new QDoubleValidator(0.0, 1e12, 6, m_precision));
    layout->addRow(tr("Precision :"), m_precision);
    layout->addRow(StandardButtons(this, m_help));
    // Listens to clicked, which setChecked() does not emit, so Prepare() can set the box without
    // filling the list an extra time.
    connect(m_common, &QCheckBox::clicked, this, [this] { FillUnits(); });
}

void CDialUnitAndScale::FillUnits()
{
    // Taken before clear(), which drops the selection, so that the same unit can be found again in
    // the longer or shorter list.
    const QString remembered = m_combo->currentIndex() >= 0 ? m_combo->currentText() : QString();
    m_combo->clear();
    std::vector<std::string> texts;
    for (const auto& [name, index] : m_units.GetListItems(m_common->isChecked())) {
        // The table's own index travels as item data, because the row of a unit changes with the
        // filter. accept() reads this index, not the row.
        m_combo->addItem(QString::fromStdString(name), index);
        texts.push_back(name);
    }
    m_combo->setCurrentIndex(FindItemBeginningWith(texts, remembered.toStdString()));
}

void CDialUnitAndScale::Prepare()
{
    m_scale->setText(QString::asprintf("%.6f", m_logic.m_scale));
    m_precision->setText(QString::asprintf("%.6f", GetOptions().TollUnits));
    // Set before FillUnits(), which reads the check box to choose the units.
    m_common->setChecked(m_logic.m_showCommon != 0);
    FillUnits();
    std::vector<std::string> texts;
    for (int i = 0; i < m_combo->count(); ++i)
        texts.push_back(m_combo->itemText(i).toStdString());
    // Replaces the selection FillUnits() has just carried over from the previous opening with the
    // unit stored in the logic.
    m_combo->setCurrentIndex(FindItemBeginningWith(texts, m_logic.m_unitName));
}

int CDialUnitAndScale::exec()
{
    Prepare();
    return CContextDialog::exec();
}

void CDialUnitAndScale::accept()
{
    const int selected = m_combo->currentIndex() >= 0 ? m_combo->currentData().toInt() : -1;
    m_logic.m_showCommon = m_common->isChecked() ? 1 : 0;
    // With any outcome but Closed the dialog stays open for another try. The check box state is
    // already stored by then, and an index of -1 tells OnOk that no unit is selected.
    if (m_logic.OnOk(m_units, selected, IniParseDouble(m_scale->text().toStdString()),
                     IniParseDouble(m_precision->text().toStdString()), m_ask) == CUnitAndScaleLogic::Outcome::Closed)
        CContextDialog::accept();
}

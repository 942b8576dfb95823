// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/CDialNewCadDrawing.h"

#include "core/geometry/GeometryTolerances.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kTemplateId = 484;

QString FixedText(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

double ReadNumber(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0.0;
}

}  // namespace

CDialNewCadDrawing::CDialNewCadDrawing(QWidget* parent, const std::filesystem::path& unitsFile,
                                       const std::filesystem::path& papersFile, IniFilePath store)
    : CContextDialog(kTemplateId, parent), m_units(unitsFile.empty() ? CUnitsTable() : CUnitsTable(unitsFile)),
      m_papers(papersFile.empty() ? CPaperSizeTable() : CPaperSizeTable(papersFile))
{
    setObjectName("NewCadDrawing");
    setWindowTitle(tr("New CAD drawing manager :"));
    // The logic is made from both tables, so they are built first, in the initialiser list. They
    // are also declared before m_logic and therefore outlive it.
    m_logic = std::make_unique<CNewCadDrawingLogic>(m_units, m_papers, std::move(store));
    auto* layout = new QVBoxLayout(this);

    auto* unitBox = new QGroupBox(tr("Unit"), this);
    auto* unitForm = new QFormLayout(unitBox);
    m_unit = new QComboBox(unitBox);
    m_unit->setObjectName("NewDrawingUnit");
    unitForm->addRow(tr("Unit :"), m_unit);
    m_commonUnits = new QCheckBox(tr("Show only most  commonly used"), unitBox);
    m_commonUnits->setObjectName("NewDrawingCommonUnits");
    unitForm->addRow(m_commonUnits);
    m_precision = new QLineEdit(unitBox);
    m_precision->setObjectName("NewDrawingPrecision");
    m_abbrevPrecision = new QLabel(unitBox);
    m_abbrevPrecision->setObjectName("NewDrawingPrecisionUnit");
    unitForm->addRow(tr("Precision :"), m_precision);
    unitForm->addRow(m_abbrevPrecision);
    layout->addWidget(unitBox);

    auto* sheetBox = new QGroupBox(tr("Sheet"), this);
    auto* sheetForm = new QFormLayout(sheetBox);
    m_standard = new QRadioButton(tr("Select a standard format"), sheetBox);
    m_standard->setObjectName("NewDrawingStandard");
    m_custom = new QRadioButton(tr("Specify a custom format"), sheetBox);
    m_custom->setObjectName("NewDrawingCustom");
    sheetForm->addRow(m_standard);
    m_format = new QComboBox(sheetBox);
    m_format->setObjectName("NewDrawingFormat");
    sheetForm->addRow(m_format);
    m_commonFormats = new QCheckBox(tr("Show most  commonly used"), sheetBox);
    m_commonFormats->setObjectName("NewDrawingCommonFormats");
    sheetForm->addRow(m_commonFormats);
    sheetForm->addRow(m_custom);
    m_width = new QLineEdit(sheetBox);
    m_width->setObjectName("NewDrawingWidth");
    m_height = new QLineEdit(sheetBox);
    m_height->setObjectName("NewDrawingHeight");
    sheetForm->addRow(tr("Width :"), m_width);
    sheetForm->addRow(tr("Height :"), m_height);
    m_abbrevSize = new QLabel(sheetBox);
    m_abbrevSize->setObjectName("NewDrawingSizeUnit");
    sheetForm->addRow(m_abbrevSize);
    layout->addWidget(sheetBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("NewDrawingButtons");
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // Initialisation: the remembered choices in the program's unit system.
    m_logic->Initialise(GetUnitOfMeasure().IsInch(), ModelLengthTolerance());
    // The widgets are set before the connections below are made, so checking a box here runs no
    // handler. That is why the lists, the size and the enabled states are filled by explicit
    // calls.
    m_precision->setText(FixedText(m_logic->precision, 6));
    m_commonUnits->setChecked(m_logic->commonUnits != 0);
    m_commonFormats->setChecked(m_logic->commonFormats != 0);
    (m_logic->sheetType == 0 ? m_standard : m_custom)->setChecked(true);
    FillUnits();
    FillFormats();
    ShowSize();
    EnableBySheetType();

    // activated comes only from a choice by the user; the setCurrentIndex calls in FillUnits and
    // FillFormats don't lead back here.
    connect(m_unit, &QComboBox::activated, this, [this](int row) {
        // Typed sizes are kept in millimetres; shown ones stay exact.
        TakeTypedSize();
        // The typed size had to be taken first, because it is converted with the factor of the
        // unit it was typed in. With factor 10, a typed 21 is kept as 210; with factor 25.4 it
        // then shows as 8.27.
        m_logic->ChooseUnit(m_unit->itemData(row).toInt());
        ShowSize();
        m_abbrevPrecision->setText(QString::fromStdString(m_logic->unitAbbrev));
        FillFormats();
        m_abbrevSize->setText(QString::fromStdString(m_logic->unitAbbrev));
    });
    connect(m_commonUnits, &QCheckBox::toggled, this, [this](bool on) {
        m_logic->commonUnits = on ? 1 : 0;
        FillUnits();
    });
    connect(m_commonFormats, &QCheckBox::toggled, this, [this](bool on) {
        m_logic->commonFormats = on ? 1 : 0;
        FillFormats(true);
    });
    connect(m_format, &QComboBox::activated, this, [this](int row) {
        m_logic->ChooseFormat(m_format->itemData(row).toInt());
        ShowSize();
    });
    // Both radio buttons have the same parent and so exclude each other; the toggle of this one
    // reports a change in either direction.
    connect(m_standard, &QRadioButton::toggled, this, [this](bool on) {
        m_logic->sheetType = on ? 0 : 1;
        EnableBySheetType();
    });
}

CDialNewCadDrawing::~CDialNewCadDrawing() = default;

// Each entry carries the unit's index as its data, because the row number need not match it once
// the list is shortened to the common units.
void CDialNewCadDrawing::FillUnits()
{
    m_unit->clear();
    for (const auto& [name, index] : m_logic->UnitItems())
        m_unit->addItem(QString::fromStdString(name), index);
    m_unit->setCurrentIndex(m_logic->SelectedUnitRow());
    m_abbrevPrecision->setText(QString::fromStdString(m_logic->unitAbbrev));
    m_abbrevSize->setText(QString::fromStdString(m_logic->unitAbbrev));
}

// The data of the current entry is read before the list is cleared, so that FormatRows can take
// the earlier choice into account; with no current entry it gets 0.
void CDialNewCadDrawing::FillFormats(bool inMillimetres)
{
    const int previous = m_format->currentIndex() >= 0 ? m_format->currentData().toInt() : 0;
    const NewSheetFormats formats = m_logic->FormatRows(inMillimetres, previous);
    m_format->clear();
    for (const NewSheetFormatRow& row : formats.rows)
        m_format->addItem(QString::fromStdString(row.text), row.data);
    m_format->setCurrentIndex(formats.selected);
}

// isModified is true only after typing, since setText resets it. Without this test a size would
// drift through its rounded text: 210 shown with factor 25.4 reads 8.27, which converts back to
// 210.058.
void CDialNewCadDrawing::TakeTypedSize()
{
    if (m_width->isModified())
        m_logic->width = ReadNumber(m_width) * m_logic->unitFactor;
    if (m_height->isModified())
        m_logic->height = ReadNumber(m_height) * m_logic->unitFactor;
}

// Shows the kept sizes in the current unit. Setting the text also clears the modified marks, so
// TakeTypedSize leaves these sizes alone until the user types again.
void CDialNewCadDrawing::ShowSize()
{
    m_width->setText(FixedText(m_logic->width / m_logic->unitFactor, 2));
    m_height->setText(FixedText(m_logic->height / m_logic->unitFactor, 2));
}

void CDialNewCadDrawing::EnableBySheetType()
{
    const bool standard = m_logic->sheetType == 0;
    m_commonFormats->setEnabled(standard);
    m_format->setEnabled(standard);
    m_width->setEnabled(!standard);
    m_height->setEnabled(!standard);
}

// A refusal by Accept leaves the dialog open and the length tolerance unchanged. The sizes go to
// Accept in the current unit, hence the division by the factor. A function set in ask replaces the
// reporter's question.
void CDialNewCadDrawing::OnOk()
{
    const auto question = ask ? ask : [](int id, const std::string& text) { return GetReporter().AskYesNo(id, text); };
    // A size shown with two decimals and left alone keeps its exact value.
    TakeTypedSize();
    if (!m_logic->Accept(ReadNumber(m_precision), m_logic->width / m_logic->unitFactor,
                         m_logic->height / m_logic->unitFactor, question))
        return;
    SetLengthToleranceFrom(m_logic->precision);
    accept();
}

// Meant to be called after OK. A drawing without curves gets just the precision and the limits.
void CDialNewCadDrawing::ApplyTo(CCadDrawing& drawing) const
{
    const CNewCadDrawingLogic& l = *m_logic;
    drawing.precision.m_precision = l.precision;
    if (CQVKCurves* curves = drawing.GetCurves()) {
        curves->unitName = l.unitName;
        curves->unitAbbrev = l.unitAbbrev;
        curves->unitFactor = l.unitFactor;
        curves->defaultScale = l.scale;
    }
    // The sheet in drawing units.
    const double toDrawing = l.scale / l.unitFactor;
    // The kept sizes are in millimetres: with scale 100 and factor 1000 the multiplier is 0.1, so
    // a sheet of 210 by 297 becomes 21 by 29.7 drawing units.
    drawing.limits = CRect2D(0.0, l.height * toDrawing, l.width * toDrawing, 0.0);
}

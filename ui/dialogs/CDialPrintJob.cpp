/*
 * Provides two printing dialogs: one asks for a range of pages, the other edits a copy of a
 * printer's device settings. The range dialog stores no result of its own; FromPage and ToPage
 * work it out from the widgets when they are called. The settings dialog starts from the stored
 * printer name, paper code and orientation, and only OK writes the choices back into its copy,
 * along with the flag word that tells which fields are set. The caller reads that copy through
 * Mode, and after a cancel it is as it was passed in.
 */
#include "ui/dialogs/CDialPrintJob.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>

// The list is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<DevicePaper>& DevicePapers()
{
    // The paper codes of the stored device settings.
    static const std::vector<DevicePaper> papers = {
        {"Letter", 1}, {"Legal", 5}, {"A3", 8}, {"A4", 9}, {"A5", 11}, {"B4", 12}, {"B5", 13},
    };
    return papers;
}

// --- print range --------------------------------------------------------------------------------

CDialPrintRange::CDialPrintRange(const std::string& printer, int pageCount, QWidget* parent)
    : QDialog(parent), m_pageCount(std::max(pageCount, 1))
{
    setObjectName("PrintRange");
    setWindowTitle(tr("Print"));
    auto* layout = new QVBoxLayout(this);
    auto* name = new QLabel(tr("Printer : %1").arg(QString::fromStdString(printer)), this);
    name->setObjectName("PrintRangePrinter");
    layout->addWidget(name);
    auto* range = new QGroupBox(tr("Print range"), this);
    auto* rangeLayout = new QVBoxLayout(range);
    m_all = new QRadioButton(tr("All %1 pages").arg(m_pageCount), range);
    m_all->setObjectName("PrintRangeAll");
    m_all->setChecked(true);
    rangeLayout->addWidget(m_all);
    auto* row = new QHBoxLayout;
    m_pages = new QRadioButton(tr("Pages from"), range);
    m_pages->setObjectName("PrintRangePages");
    m_from = new QSpinBox(range);
    m_from->setObjectName("PrintRangeFrom");
    m_to = new QSpinBox(range);
    m_to->setObjectName("PrintRangeTo");
    // m_pageCount is at least 1, so the range of the boxes is valid even for a job without pages.
    // They start disabled because all pages are chosen first, and the toggle below enables them.
    for (QSpinBox* box : {m_from, m_to}) {
        box->setRange(1, m_pageCount);
        box->setEnabled(false);
    }
    m_to->setValue(m_pageCount);
    row->addWidget(m_pages);
    row->addWidget(m_from);
    row->addWidget(new QLabel(tr("to"), range));
    row->addWidget(m_to);
    rangeLayout->addLayout(row);
    layout->addWidget(range);
    connect(m_pages, &QRadioButton::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("PrintRangeButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// The two boxes may be filled in either order: 7 to 3 gives the pages 3 to 7. With all pages
// chosen the result is 1 here and the page count in ToPage.
int CDialPrintRange::FromPage() const
{
    return m_pages->isChecked() ? std::min(m_from->value(), m_to->value()) : 1;
}

int CDialPrintRange::ToPage() const
{
    return m_pages->isChecked() ? std::max(m_from->value(), m_to->value()) : m_pageCount;
}

// --- printer setting ----------------------------------------------------------------------------

CDialPrinterSetting::CDialPrinterSetting(const PrinterDeviceMode& mode, const std::vector<PrinterListEntry>& printers,
                                         QWidget* parent)
    : QDialog(parent), m_mode(mode)
{
    setObjectName("PrinterSetting");
    setWindowTitle(tr("Printer setting"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_printer = new QComboBox(this);
    m_printer->setObjectName("PrinterSettingPrinter");
    const std::string current = DeviceModeName(mode);
    for (const PrinterListEntry& p : printers) {
        // The first item added to an empty combo box becomes current, so the first printer stays
        // selected when no name matches or the stored name is empty.
        m_printer->addItem(QString::fromStdString(p.name));
        // The stored name keeps at most 31 characters.
        if (p.name.compare(0, current.size(), current) == 0 && !current.empty() && m_printer->currentIndex() <= 0)
            m_printer->setCurrentIndex(m_printer->count() - 1);
    }
    form->addRow(tr("Name :"), m_printer);
    m_paper = new QComboBox(this);
    m_paper->setObjectName("PrinterSettingPaper");
    using namespace DeviceModeField;
    const int16_t code = DeviceModeShort(mode, kPaperSize);
    // A stored code of 9 selects A4, the fourth row. A code that isn't in the list leaves the
    // first paper selected.
    for (const DevicePaper& p : DevicePapers()) {
        m_paper->addItem(p.name, p.code);
        if (p.code == code)
            m_paper->setCurrentIndex(m_paper->count() - 1);
    }
    form->addRow(tr("Size :"), m_paper);
    layout->addLayout(form);
    auto* orientation = new QGroupBox(tr("Orientation"), this);
    auto* orientationLayout = new QHBoxLayout(orientation);
    // The common parent makes the two buttons exclusive. A stored orientation other than
    // kLandscape checks portrait.
    m_portrait = new QRadioButton(tr("Portrait"), orientation);
    m_portrait->setObjectName("PrinterSettingPortrait");
    m_landscape = new QRadioButton(tr("Landscape"), orientation);
    m_landscape->setObjectName("PrinterSettingLandscape");
    (DeviceModeShort(mode, kOrientation) == kLandscape ? m_landscape : m_portrait)->setChecked(true);
    orientationLayout->addWidget(m_portrait);
    orientationLayout->addWidget(m_landscape);
    layout->addWidget(orientation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("PrinterSettingButtons");
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOk(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void CDialPrinterSetting::OnOk()
{
    using namespace DeviceModeField;
    // With no printer in the list the index is -1 and the stored name is kept.
    if (m_printer->currentIndex() >= 0)
        SetDeviceModeName(m_mode, m_printer->currentText().toStdString());
    // The settings are raw bytes, so the flag word is copied out and back with memcpy, which needs
    // no alignment at that offset. Flags of fields this dialog doesn't handle keep their state.
    uint32_t fields = 0;
    std::memcpy(&fields, m_mode.data() + kFields, sizeof fields);
    fields |= kOrientationSet;
    SetDeviceModeShort(m_mode, kOrientation, m_landscape->isChecked() ? kLandscape : 1);
    if (m_paper->currentIndex() >= 0) {
        fields |= kPaperSizeSet;
        // A named paper replaces a size given by length and width.
        fields &= ~(kPaperLengthSet | kPaperWidthSet);
        SetDeviceModeShort(m_mode, kPaperSize, static_cast<int16_t>(m_paper->currentData().toInt()));
    }
    // Written back last, when the orientation and paper flags are settled.
    std::memcpy(m_mode.data() + kFields, &fields, sizeof fields);
    accept();
}

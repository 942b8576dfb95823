/*
 * Builds the tabbed dialog for a print layout and keeps its edits apart from the caller's record
 * until OK. The widgets write into the working record inside m_edit as the user changes them;
 * Accept commits that to the caller's record, and Cancel simply drops it. BuildPages creates the
 * tabs from m_edit and is run again when a change affects which tabs exist or what they show, so
 * nothing that must survive may live only in a widget. The hooks of GetPrintSheetPorts stand in
 * for the printer dialog, the file dialog and the raster test.
 */
#include "ui/views/CStampaSheet.h"

#include "ui/views/PrintMessages.h"
#include "platform/base/Reporter.h"
#include "platform/base/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// The record keeps the rotation in radians and the edit shows degrees.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Stored in the record as they stand and used as file extensions, hence lower case and without the
// dot.
constexpr const char* kRasterTypes[] = {"tif", "png", "bmp", "jpg"};
// The position in this list is what rasterColors stores, so a new order would change the meaning
// of saved layouts.
constexpr const char* kRasterColours[] = {"Black/White", "Grey scale", "256 colors", "16M colors"};
constexpr const char* kResolutions[] = {"72", "150", "300", "600"};

QString Number(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

// An edit of a number that stores what it reads when left.
QLineEdit* NumberEdit(QWidget* parent, const char* name, double value, int decimals, std::function<void(double)> store)
{
    auto* edit = new QLineEdit(Number(value, decimals), parent);
    edit->setObjectName(name);
    QObject::connect(edit, &QLineEdit::editingFinished, edit, [edit, store] {
        bool ok = false;
        const double v = edit->text().toDouble(&ok);
        // Text that is no finite number is not stored, and the record keeps its last good value.
        // The edit is also the context of the connection, which therefore ends with it.
        if (ok && std::isfinite(v))
            store(v);
    });
    return edit;
}

QCheckBox* Check(QWidget* parent, const char* name, const QString& text, uint8_t& field,
                 std::function<void()> after = {})
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    // Set before the signal is connected, so that building a page neither writes to the record nor
    // sets off `after`.
    box->setChecked(field != 0);
    // The field is held by reference and has to outlive the box; the callers pass members of the
    // record inside m_edit, which lasts as long as the dialog.
    QObject::connect(box, &QCheckBox::toggled, box, [&field, after](bool on) {
        field = on ? 1 : 0;
        if (after)
            after();
    });
    return box;
}

constexpr int kRasterTestOk = 63897;

QImage::Format RasterFormat(int bits)
{
    // Any depth other than 1 or 8 is taken as 24-bit colour.
    return bits == 1 ? QImage::Format_Mono : bits == 8 ? QImage::Format_Indexed8 : QImage::Format_RGB888;
}

}  // namespace

PrintSheetPorts& GetPrintSheetPorts()
{
    // One set for the whole program, made at the first call. It is returned by reference, so a
    // hook installed through it is seen by every sheet.
    static PrintSheetPorts ports;
    return ports;
}

// The caller's record must outlive the dialog, because Accept writes to it. The tick for picking
// the area starts on whenever picking is allowed.
CStampaSheet::CStampaSheet(CPrintSheetData& record, bool allowPick, CPaperSizeTable papers, CPrinterList printers,
                           QWidget* parent)
    : QDialog(parent), m_record(record), m_edit(record), m_allowPick(allowPick), m_pickArea(allowPick),
      m_papers(std::move(papers)), m_printers(std::move(printers))
{
    setObjectName("PrintSheet");
    setWindowTitle(tr("Printing layout setting"));
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName("PrintSheetPages");
    layout->addWidget(m_tabs);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->setObjectName("PrintSheetButtons");
    // OK goes through Accept and not straight to QDialog::accept, which would close the dialog
    // without committing the edits.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Accept(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    BuildPages();
}

void CStampaSheet::BuildPages()
{
    const int current = m_tabs->currentIndex();
    // removeTab only takes the page out of the tab widget and does not delete it. The deletion is
    // left to the event loop, so that a widget of the page that is still handling an event is not
    // destroyed under it.
    while (m_tabs->count() > 0) {
        QWidget* page = m_tabs->widget(0);
        m_tabs->removeTab(0);
        page->deleteLater();
    }
    // The label went with the old raster page. It stays null unless RasterPage runs again below,
    // and RefreshRasterSize relies on that.
    m_rasterSize = nullptr;
    for (PrintSheetPage p : m_edit.Pages()) {
        switch (p) {
        case PrintSheetPage::General: m_tabs->addTab(GeneralPage(), tr("General")); break;
        case PrintSheetPage::PrintingArea: m_tabs->addTab(AreaPage(), tr("Printing area")); break;
        case PrintSheetPage::Printer: m_tabs->addTab(PrinterPage(), tr("Printer and Paper format")); break;
        case PrintSheetPage::Tiling: m_tabs->addTab(TilingPage(), tr("Tiling")); break;
        case PrintSheetPage::RasterFile: m_tabs->addTab(RasterPage(), tr("Print on Raster file")); break;
        }
    }
    // Stays on the same tab position where possible: with index 4 selected and three tabs left,
    // index 2 is chosen. The first build starts from -1 and ends on 0.
    m_tabs->setCurrentIndex(std::max(0, std::min(current, m_tabs->count() - 1)));
}

QWidget* CStampaSheet::GeneralPage()
{
    CPrintSheetData& r = m_edit.Record();
    auto* page = new QWidget;
    page->setObjectName("PrintSheetGeneral");
    auto* form = new QFormLayout(page);
    auto* name = new QLineEdit(QString::fromStdString(r.name), page);
    name->setObjectName("PrintSheetName");
    // The default layout keeps its name; only the other fields can be edited.
    name->setReadOnly(r.defaultLayout != 0);
    // textEdited fires for typing but not for setText, so the record follows each keystroke and is
    // not touched by the program's own changes.
    connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { m_edit.Record().name = t.toStdString(); });
    form->addRow(tr("Name : "), name);
    auto* description = new QLineEdit(QString::fromStdString(r.description), page);
    description->setObjectName("PrintSheetDescription");
    connect(description, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_edit.Record().description = t.toStdString(); });
    form->addRow(tr("Description : "), description);
    auto* scale = new QLineEdit(Number(r.scale, 6), page);
    scale->setObjectName("PrintSheetScale");
    m_scale = scale;
    // Not a NumberEdit, because SetScale can refuse a number. The edit then goes back to the last
    // scale accepted, so text and record agree again.
    connect(scale, &QLineEdit::editingFinished, this, [this, scale] {
        bool ok = false;
        const double v = scale->text().toDouble(&ok);
        if (!ok || !m_edit.SetScale(v)) {
            GetReporter().ShowMessage(0, "The scale must be a number other than 0.", MessageType::Warning);
            scale->setText(Number(m_edit.Record().scale, 6));
        }
    });
    form->addRow(tr("Scale :  1 : "), scale);
    // The page set changes with these two: rebuilt once the click is over.
    const auto rebuild = [this] { QTimer::singleShot(0, this, [this] { BuildPages(); }); };
    form->addRow(Check(page, "PrintSheetFullDrawing", tr("Print full drawing "), r.automatic, rebuild));
    form->addRow(Check(page, "PrintSheetRasterFile", tr("Print on raster file"), r.rasterOutput, rebuild));
    QCheckBox* centred = Check(page, "PrintSheetCentred", tr("Print centered"), r.printCentred);
    // Set once is enough: a change of rasterOutput rebuilds this page.
    centred->setEnabled(r.rasterOutput == 0);
    form->addRow(centred);
    form->addRow(Check(page, "PrintSheetForceBlack", tr("Force line color to Black"), r.forceBlack));
    auto* fullPage = new QPushButton(tr("Scale to full page"), page);
    fullPage->setObjectName("PrintSheetScaleToFullPage");
    fullPage->setAutoDefault(false);
    fullPage->setEnabled(r.rasterOutput == 0);
    connect(fullPage, &QPushButton::clicked, this, [this, scale] {
        // The typed scale first, then the one that fills the printer's page.
        emit scale->editingFinished();
        CPrintSheetData& record = m_edit.Record();
        // If the typed text was refused, the edit has already been put back, and the fit starts
        // from the last good record. When no scale results, the text is left alone.
        if (m_edit.ScaleToFullPage(record.GetPrinterPageSize(true)))
            scale->setText(Number(record.scale, 6));
    });
    form->addRow(fullPage);
    return page;
}

QWidget* CStampaSheet::AreaPage()
{
    CPrintSheetData& r = m_edit.Record();
    auto* page = new QWidget;
    page->setObjectName("PrintSheetArea");
    auto* form = new QFormLayout(page);
    auto* combo = new QComboBox(page);
    combo->setObjectName("PrintSheetPaper");
    // All papers are offered, and no earlier selection is passed, so the name and the area alone
    // decide the selected item. Without a match it is -1 and the combo shows none.
    const PaperComboFill fill = m_papers.FillCombo(false, r.paperFormat, r.paperWidth, r.paperHeight);
    for (const PaperComboItem& item : fill.items)
        combo->addItem(QString::fromStdString(item.text), item.data);
    combo->setCurrentIndex(fill.selected);
    form->addRow(tr("Select a standard format :"), combo);
    // A typed size no longer stands for a named paper, so the name is cleared along with it; the
    // height does the same.
    QLineEdit* width = NumberEdit(page, "PrintSheetWidth", r.paperWidth, 2, [this](double v) {
        m_edit.Record().paperWidth = v;
        m_edit.Record().paperFormat.clear();
    });
    QLineEdit* height = NumberEdit(page, "PrintSheetHeight", r.paperHeight, 2, [this](double v) {
        m_edit.Record().paperHeight = v;
        m_edit.Record().paperFormat.clear();
    });
    form->addRow(tr("Width :"), width);
    form->addRow(tr("Height :"), height);
    // activated fires only when the user picks an item, so the setCurrentIndex above does not
    // overwrite the stored size.
    connect(combo, &QComboBox::activated, this, [this, combo, width, height](int index) {
        if (const std::optional<PaperChoice> p = m_papers.Selection(combo->itemData(index).toInt())) {
            m_edit.ChoosePaper(p->name, p->width, p->height);
            // Read back from the record, since ChoosePaper decides what area is stored for the
            // paper. setText does not raise editingFinished, so the handlers above do not clear
            // the name just chosen.
            width->setText(Number(m_edit.Record().paperWidth, 2));
            height->setText(Number(m_edit.Record().paperHeight, 2));
        }
    });
    form->addRow(tr("X central point :"), NumberEdit(page, "PrintSheetCentreX", r.centre.x, 4,
                                                     [this](double v) { m_edit.Record().centre.x = v; }));
    form->addRow(tr("Y central point :"), NumberEdit(page, "PrintSheetCentreY", r.centre.y, 4,
                                                     [this](double v) { m_edit.Record().centre.y = v; }));
    // Converted both ways: a stored 1.5708 shows as about 90, and a typed 45 is stored as about
    // 0.7854.
    form->addRow(tr("Rotation angle :"), NumberEdit(page, "PrintSheetRotation", r.rotation * kDegrees, 4,
                                                    [this](double v) { m_edit.Record().rotation = v / kDegrees; }));
    form->addRow(Check(page, "PrintSheetClip", tr("Apply Clipping - Draw only inside printing area"), r.clipToArea));
    // Not made with Check, because the choice belongs to this dialog and not to the record. Where
    // picking is not allowed the box is off and cannot be ticked.
    auto* pick = new QCheckBox(tr("Pick graphically the printing area"), page);
    pick->setObjectName("PrintSheetPick");
    pick->setChecked(m_pickArea);
    pick->setEnabled(m_allowPick);
    connect(pick, &QCheckBox::toggled, this, [this](bool on) { m_pickArea = on; });
    form->addRow(pick);
    return page;
}

QWidget* CStampaSheet::PrinterPage()
{
    CPrintSheetData& r = m_edit.Record();
    auto* page = new QWidget;
    page->setObjectName("PrintSheetPrinter");
    auto* form = new QFormLayout(page);
    auto* printers = new QComboBox(page);
    printers->setObjectName("PrintSheetPrinterName");
    // Items are added in list order, so an index from FindPrinter is also the combo index.
    for (int i = 0; i < m_printers.GetCount(); ++i)
        printers->addItem(QString::fromStdString(m_printers.At(i).name));
    // A stored printer that is not found gives -1, an empty selection. The stored name stays until
    // the user picks another, because only activated writes it.
    printers->setCurrentIndex(m_printers.FindPrinter(DeviceModeName(r.deviceMode)));
    connect(printers, &QComboBox::activated, this, [this, printers](int index) {
        // Only the name is replaced here; the other device settings are left to the printer's own
        // dialog.
        SetDeviceModeName(m_edit.Record().deviceMode, printers->itemText(index).toStdString());
    });
    form->addRow(tr("Printer :"), printers);
    auto* setting = new QPushButton(tr("Printer setting....."), page);
    setting->setObjectName("PrintSheetPrinterSetting");
    setting->setAutoDefault(false);
    connect(setting, &QPushButton::clicked, this, [this] {
        const PrintSheetPorts& ports = GetPrintSheetPorts();
        if (!ports.printerSetting)
            return;
        // The printer's dialog edits a copy; Cancel keeps the settings as they were.
        PrinterDeviceMode mode = m_edit.Record().deviceMode;
        if (ports.printerSetting(this, mode)) {
            m_edit.Record().deviceMode = mode;
            // The printer name and the resolution label are read only when the page is built, so
            // new settings need a rebuild. It waits for the event loop because it removes the very
            // button whose click is being handled.
            QTimer::singleShot(0, this, [this] { BuildPages(); });
        }
    });
    form->addRow(setting);
    auto* quality = new QLabel(
        QString::fromStdString(PrintQualityText(DeviceModeShort(r.deviceMode, DeviceModeField::kPrintQuality))), page);
    quality->setObjectName("PrintSheetQuality");
    form->addRow(tr("Resolution :"), quality);
    QLineEdit* left =
        NumberEdit(page, "PrintSheetLeftMargin", r.leftMargin, 2, [this](double v) { m_edit.Record().leftMargin = v; });
    QLineEdit* bottom = NumberEdit(page, "PrintSheetBottomMargin", r.bottomMargin, 2,
                                   [this](double v) { m_edit.Record().bottomMargin = v; });
    QCheckBox* centred = Check(page, "PrintSheetPrinterCentred", tr("Print centered"), r.printCentred);
    // The margins matter only when the print is not centred. Disabling the edits leaves their
    // values in the record, so they are back when centring is switched off.
    const auto enable = [left, bottom, centred] {
        left->setEnabled(!centred->isChecked());
        bottom->setEnabled(!centred->isChecked());
    };
    connect(centred, &QCheckBox::toggled, this, enable);
    // toggled does not fire for the state a box starts with, so the edits are set once by hand.
    enable();
    form->addRow(centred);
    form->addRow(tr("Left margin : "), left);
    form->addRow(tr("Bottom margin : "), bottom);
    return page;
}

QWidget* CStampaSheet::TilingPage()
{
    CPrintSheetData& r = m_edit.Record();
    auto* page = new QWidget;
    page->setObjectName("PrintSheetTiling");
    auto* form = new QFormLayout(page);
    form->addRow(tr("Overlap X :"), NumberEdit(page, "PrintSheetOverlapX", r.overlapX, 2,
                                               [this](double v) { m_edit.Record().overlapX = v; }));
    form->addRow(tr("Overlap Y :"), NumberEdit(page, "PrintSheetOverlapY", r.overlapY, 2,
                                               [this](double v) { m_edit.Record().overlapY = v; }));
    // Passed without a follow-up step, so these three boxes change their field and leave the tabs
    // alone.
    form->addRow(Check(page, "PrintSheetFanfold", tr("Optimize for fanfold printer"), r.fanfold));
    form->addRow(Check(page, "PrintSheetMarkers", tr("Draw markers to help the Grid Foils patchwork"), r.tileMarkers));
    form->addRow(Check(page, "PrintSheetTopLeft", tr("First tiling grid cell at Top/Left"), r.firstTileTopLeft));
    return page;
}

QWidget* CStampaSheet::RasterPage()
{
    CPrintSheetData& r = m_edit.Record();
    auto* page = new QWidget;
    page->setObjectName("PrintSheetRaster");
    auto* form = new QFormLayout(page);
    auto* dpi = new QComboBox(page);
    dpi->setObjectName("PrintSheetDpi");
    // The listed resolutions are only suggestions; another number can be typed.
    dpi->setEditable(true);
    for (const char* d : kResolutions)
        dpi->addItem(d);
    // Has to follow the addItem calls, since the first item added to an empty combo becomes its
    // current text.
    dpi->setEditText(QString::number(r.rasterResolution));
    connect(dpi->lineEdit(), &QLineEdit::editingFinished, this, [this, dpi] {
        // Text that is no number arrives as 0, and SetRasterDpi settles what is stored. The edit
        // is then rewritten from the record, so it shows the value in use.
        m_edit.SetRasterDpi(dpi->currentText().toInt());
        dpi->setEditText(QString::number(m_edit.Record().rasterResolution));
        RefreshRasterSize();
    });
    // Picking from the list does not end an edit, so it needs its own handler to store the
    // resolution and refresh the size.
    connect(dpi, &QComboBox::activated, this, [this, dpi](int) {
        m_edit.SetRasterDpi(dpi->currentText().toInt());
        RefreshRasterSize();
    });
    form->addRow(tr("Resolution (DPI) :"), dpi);
    auto* type = new QComboBox(page);
    type->setObjectName("PrintSheetRasterType");
    for (const char* t : kRasterTypes)
        type->addItem(t);
    type->setCurrentText(QString::fromStdString(r.rasterFileType));
    form->addRow(tr("File type :"), type);
    auto* colours = new QComboBox(page);
    colours->setObjectName("PrintSheetColours");
    for (const char* c : kRasterColours)
        colours->addItem(c);
    colours->setCurrentIndex(r.rasterColors);
    connect(colours, &QComboBox::activated, this, [this](int index) {
        m_edit.Record().rasterColors = static_cast<int16_t>(index);
        RefreshRasterSize();
    });
    form->addRow(tr("Colors :"), colours);
    auto* file = new QLineEdit(QString::fromStdString(r.rasterFileName), page);
    file->setObjectName("PrintSheetRasterFile");
    connect(file, &QLineEdit::textEdited, this,
            [this](const QString& t) { m_edit.Record().rasterFileName = t.toStdString(); });
    // Connected only here because the handler needs the file edit, which is created after the type
    // list.
    connect(type, &QComboBox::activated, this, [this, type, file](int) {
        m_edit.Record().rasterFileType = type->currentText().toStdString();
        std::filesystem::path name(m_edit.Record().rasterFileName);
        // With type png, "plan.tif" becomes "plan.png". An empty name is left empty, as it would
        // otherwise turn into a bare ".png".
        if (!name.empty()) {
            name.replace_extension("." + m_edit.Record().rasterFileType);
            m_edit.Record().rasterFileName = name.string();
            file->setText(QString::fromStdString(name.string()));
        }
    });
    auto* browse = new QPushButton(tr("<- Browse"), page);
    browse->setObjectName("PrintSheetBrowse");
    browse->setAutoDefault(false);
    connect(browse, &QPushButton::clicked, this, [this, file] {
        const CPrintSheetData& rec = m_edit.Record();
        const PrintSheetPorts& ports = GetPrintSheetPorts();
        std::string chosen;
        if (ports.chooseRasterFile) {
            chosen = ports.chooseRasterFile(this, rec.rasterFileName, rec.rasterFileType);
        } else {
            const QString filter = QString("*.%1").arg(QString::fromStdString(rec.rasterFileType));
            chosen = QFileDialog::getSaveFileName(this, tr("Raster file"), QString::fromStdString(rec.rasterFileName),
                                                  filter)
                         .toStdString();
        }
        // An empty answer means the choice was cancelled, and the name stays as it was.
        if (chosen.empty())
            return;
        std::filesystem::path name(chosen);
        // The type list decides the extension, not the dialog: choosing "plan.png" while the type
        // is tif stores "plan.tif".
        name.replace_extension("." + rec.rasterFileType);
        m_edit.Record().rasterFileName = name.string();
        file->setText(QString::fromStdString(name.string()));
    });
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(file, 1);
    fileRow->addWidget(browse);
    form->addRow(tr("File name :"), fileRow);
    form->addRow(tr("Margin X :"), NumberEdit(page, "PrintSheetRasterMarginX", r.rasterMarginX, 2, [this](double v) {
                     m_edit.Record().rasterMarginX = v;
                     RefreshRasterSize();
                 }));
    form->addRow(tr("Margin Y :"), NumberEdit(page, "PrintSheetRasterMarginY", r.rasterMarginY, 2, [this](double v) {
                     m_edit.Record().rasterMarginY = v;
                     RefreshRasterSize();
                 }));
    // Created after the handlers that refresh it, which read the member when they run and not when
    // they are connected.
    m_rasterSize = new QLabel(page);
    m_rasterSize->setObjectName("PrintSheetRasterSize");
    form->addRow(m_rasterSize);
    auto* test = new QPushButton(tr("Test Raster file creation"), page);
    test->setObjectName("PrintSheetRasterTest");
    test->setAutoDefault(false);
    connect(test, &QPushButton::clicked, this, [this] { TestRasterFile(); });
    form->addRow(test);
    // Gives the new label its first text; until now it was blank.
    RefreshRasterSize();
    return page;
}

void CStampaSheet::RefreshRasterSize()
{
    // Null as long as the raster tab is not among the pages.
    if (!m_rasterSize)
        return;
    const CPrintSheetData& r = m_edit.Record();
    m_rasterSize->setText(QString::fromStdString(RasterSizeText(r.paperWidth, r.paperHeight, r.rasterMarginX,
                                                                r.rasterMarginY, r.rasterResolution, r.rasterColors)));
}

void CStampaSheet::TestRasterFile()
{
    // An edit still holding the focus stores what it shows first.
    if (auto* edit = qobject_cast<QLineEdit*>(focusWidget()))
        emit edit->editingFinished();
    const CPrintSheetData& r = m_edit.Record();
    // Planned after the signal above, so a resolution or margin still being typed counts in the
    // test.
    const RasterPagePlan plan = PlanRasterPage(r);
    const int bits = RasterBitsPerPixel(r.rasterColors);
    bool ok = false;
    {
        // The block ends the wait cursor before a message is shown.
        WaitCursorScope wait;
        // A page without a positive width and height fails the test without an attempt.
        if (plan.width > 0 && plan.height > 0) {
            if (const PrintSheetPorts& ports = GetPrintSheetPorts(); ports.canMakeRaster)
                ok = ports.canMakeRaster(plan.width, plan.height, bits);
            else
                ok = !QImage(plan.width, plan.height, RasterFormat(bits)).isNull();
        }
    }
    if (ok) {
        GetReporter().ShowMessage(kRasterTestOk, "Test OK!", MessageType::Information);
        return;
    }
    // Suggests the next cheaper depth: fewer colours at 24 bits, black and white at 8. At 1 bit
    // nothing smaller is left, so there is no hint.
    const std::string hint = bits == 24 ? print_msg::kFewerColoursText : bits == 8 ? print_msg::kBlackWhiteText : "";
    GetReporter().ShowMessage(print_msg::kRasterTestKo, print_msg::kRasterTestKoText + hint, MessageType::Warning);
}

void CStampaSheet::Accept()
{
    // An edit still holding the focus stores what it shows first.
    if (QWidget* focus = focusWidget())
        if (auto* edit = qobject_cast<QLineEdit*>(focus))
            emit edit->editingFinished();
    // Must come after the pending edit is stored and before accept(), since the caller reads its
    // record once the dialog has closed. A pending scale that is refused brings its warning and
    // goes back to the last good one, and the dialog then closes with that.
    m_edit.Commit(m_record);
    accept();
}

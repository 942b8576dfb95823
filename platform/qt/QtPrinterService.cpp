/*
 * Translates between the stored byte block of printer settings and Qt's printers and page layouts.
 * Fields are copied from fixed offsets, and a flags word tells which of them are set. One layout
 * function serves both the page size queries here and the opening of a printer for a job, so both
 * see the same paper. The PDF file printer is recognised by its name and answered without asking
 * Qt for a printer.
 */
#include "platform/qt/QtPrinterService.h"

#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <cstring>

namespace {

// Paper codes of the stored settings that name a standard size.
struct PaperCode {
    int16_t code;
    QPageSize::PageSizeId id;
};
constexpr PaperCode kPaperCodes[] = {
    {1, QPageSize::Letter}, {5, QPageSize::Legal}, {8, QPageSize::A3},  {9, QPageSize::A4},
    {11, QPageSize::A5},    {12, QPageSize::B4},   {13, QPageSize::B5}, {66, QPageSize::A2},
};

// Copies the field out rather than casting the address, since a byte offset need not be aligned
// for T. The offset must leave room for a whole T inside the block.
template <class T>
T FieldAt(const PrinterDeviceMode& mode, std::size_t offset)
{
    T v{};
    std::memcpy(&v, mode.data() + offset, sizeof v);
    return v;
}

// Tenths of a millimetre.
constexpr double kTenth = 0.1;

}  // namespace

std::string DeviceModePrinterName(const PrinterDeviceMode& mode)
{
    const char* name = reinterpret_cast<const char*>(mode.data() + DeviceModeField::kDeviceName);
    std::size_t n = 0;
    // The name may fill its field without a closing zero, so the length limit is tested before the
    // byte is read.
    while (n < DeviceModeField::kDeviceNameLength && name[n] != '\0')
        ++n;
    return std::string(name, n);
}

QPageLayout DeviceModePageLayout(const PrinterDeviceMode& mode)
{
    const auto fields = FieldAt<uint32_t>(mode, DeviceModeField::kFields);
    QPageSize size(QPageSize::A4);
    const auto length = FieldAt<int16_t>(mode, DeviceModeField::kPaperLength);
    const auto width = FieldAt<int16_t>(mode, DeviceModeField::kPaperWidth);
    // An explicit length and width win over a paper code, but only when both are flagged and
    // positive. They count tenths of a millimetre: width 2100 and length 2970 give 210 by 297 mm.
    // A code that is not in the table leaves A4.
    if ((fields & DeviceModeField::kPaperLengthSet) && (fields & DeviceModeField::kPaperWidthSet) && length > 0 &&
        width > 0) {
        size = QPageSize(QSizeF(width * kTenth, length * kTenth), QPageSize::Millimeter);
    } else if (fields & DeviceModeField::kPaperSizeSet) {
        const auto code = FieldAt<int16_t>(mode, DeviceModeField::kPaperSize);
        for (const PaperCode& p : kPaperCodes)
            if (p.code == code)
                size = QPageSize(p.id);
    }
    const bool landscape = (fields & DeviceModeField::kOrientationSet) &&
                           FieldAt<int16_t>(mode, DeviceModeField::kOrientation) == DeviceModeField::kLandscape;
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF());
}

PrinterDeviceMode QtPrinterService::DefaultDeviceMode()
{
    PrinterDeviceMode mode{};
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull())
        return mode;
    const std::string name = info.printerName().toStdString();
    // At most one byte less than the field is copied; mode starts zeroed, so the name keeps a
    // closing zero.
    std::memcpy(mode.data() + DeviceModeField::kDeviceName, name.data(),
                std::min(name.size(), DeviceModeField::kDeviceNameLength - 1));
    const QPageSize size = info.defaultPageSize();
    const QSizeF mm = size.size(QPageSize::Millimeter);
    const uint32_t fields =
        DeviceModeField::kOrientationSet | DeviceModeField::kPaperLengthSet | DeviceModeField::kPaperWidthSet;
    const int16_t portrait = 1;
    // Adding 0.5 before the cast rounds to the nearest tenth: 215.9 mm becomes 2159, where plain
    // truncation could lose one.
    const auto length = static_cast<int16_t>(mm.height() / kTenth + 0.5);
    const auto width = static_cast<int16_t>(mm.width() / kTenth + 0.5);
    std::memcpy(mode.data() + DeviceModeField::kFields, &fields, sizeof fields);
    std::memcpy(mode.data() + DeviceModeField::kOrientation, &portrait, sizeof portrait);
    std::memcpy(mode.data() + DeviceModeField::kPaperLength, &length, sizeof length);
    std::memcpy(mode.data() + DeviceModeField::kPaperWidth, &width, sizeof width);
    return mode;
}

bool IsPdfFilePrinter(const PrinterDeviceMode& mode)
{
    return DeviceModePrinterName(mode) == kPdfFilePrinterName;
}

std::vector<PrinterListEntry> QtPrinterService::ListPrinters()
{
    std::vector<PrinterListEntry> list;
    for (const QPrinterInfo& info : QPrinterInfo::availablePrinters())
        list.push_back({info.printerName().toStdString(), {}, info.location().toStdString(), {}});
    list.push_back({kPdfFilePrinterName, {}, {}, {}});
    return list;
}

std::optional<PrinterPage> QtPrinterService::PageFor(const PrinterDeviceMode& mode)
{
    const std::string name = DeviceModePrinterName(mode);
    if (name == kPdfFilePrinterName) {
        // A PDF file has no unprintable edge: the whole paper is the page.
        const QPageLayout layout = DeviceModePageLayout(mode);
        const QRectF full = layout.fullRect(QPageLayout::Millimeter);
        return PrinterPage{full.width(), full.height(), layout.orientation() == QPageLayout::Landscape};
    }
    const QPrinterInfo info =
        name.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull())
        return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    if (!printer.isValid())
        return std::nullopt;
    // The layout is applied before the printable area is read, as the area depends on paper and
    // orientation. The printer may adjust what it is given, so the page is read back from it and
    // not from the settings.
    printer.setPageLayout(DeviceModePageLayout(mode));
    const QRectF printable = printer.pageLayout().paintRect(QPageLayout::Millimeter);
    PrinterPage page;
    page.widthMM = printable.width();
    page.heightMM = printable.height();
    page.landscape = printer.pageLayout().orientation() == QPageLayout::Landscape;
    return page;
}

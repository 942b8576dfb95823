#pragma once
// The printers of the system through Qt: the default printer's settings in
// their stored form, and the page a printer prints with stored settings. The
// settings bytes are carried as they are; only the printer name, the
// orientation and the paper fields are read from them.

#include "platform/gdi/PrinterService.h"

#include <QPageLayout>

#include <optional>
#include <string>

class QtPrinterService final : public IPrinterService {
public:
    PrinterDeviceMode DefaultDeviceMode() override;
    std::optional<PrinterPage> PageFor(const PrinterDeviceMode& mode) override;
    std::vector<PrinterListEntry> ListPrinters() override;
};

// Whether the settings name the PDF file printer.
bool IsPdfFilePrinter(const PrinterDeviceMode& mode);

// The printer the settings name (empty: the default printer).
std::string DeviceModePrinterName(const PrinterDeviceMode& mode);
// The page layout the settings ask for: their paper (by code, or by its
// length and width when those are set; A4 otherwise) and orientation.
QPageLayout DeviceModePageLayout(const PrinterDeviceMode& mode);

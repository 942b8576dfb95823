/*
 * Turns a print job into pages that can be drawn on, either in a PDF file or on a system printer,
 * behind one interface. The two open functions build the job, test IsOpen at once and return null
 * if painting could not begin, so a caller that gets an object may draw straight away. One device
 * serves the whole job: NewPage moves it to the next sheet with its state reset, and Finish ends
 * the job.
 */
#include "platform/qt/QtPrintPages.h"

#include "platform/qt/QPainterDevice.h"
#include "platform/qt/QtPrinterService.h"

#include <QPrinter>
#include <QPrinterInfo>

namespace {

class PdfPages final : public IPrintPages {
public:
    PdfPages(const std::filesystem::path& file, double w, double h, int32_t dpi) : m_dpi(dpi), m_device(file, w, h, dpi)
    {
    }
    IRenderDevice& Device() override { return m_device; }
    bool IsOpen() const override { return m_device.IsOpen(); }
    bool NewPage() override { return m_device.NewPage(); }
    void Finish() override { m_device.Finish(); }
    int32_t Dpi() const override { return m_dpi; }
    bool IsVector() const override { return true; }

private:
    int32_t m_dpi;
    CQPdfDevice m_device;
};

class CQPrinterDevice final : public CQPainterDevice {
public:
    CQPrinterDevice(QPrinter& printer)
        : CQPainterDevice(printer.width(), printer.height(), printer.logicalDpiX(), printer.logicalDpiY(), false),
          m_printer(printer)
    {
        // Painting begins here and not in the initializers, because m_printer must be bound before
        // the painter can use it. If begin fails, Start is skipped and IsOpen stays false.
        if (m_painter.begin(&m_printer))
            Start();
    }
    ~CQPrinterDevice() override { Finish(); }
    bool IsOpen() const { return m_painter.isActive(); }
    bool NewPage()
    {
        if (!m_painter.isActive() || !m_printer.newPage())
            return false;
        ResetState();
        return true;
    }
    void Finish()
    {
        if (m_painter.isActive())
            m_painter.end();
    }

private:
    QPrinter& m_printer;
};

class PrinterPages final : public IPrintPages {
public:
    PrinterPages(const QPrinterInfo& info, const PrinterDeviceMode& mode, int copies)
        : m_printer(info, QPrinter::HighResolution)
    {
        // Layout and copy count come before the device, which reads the printer's width and height
        // when it is built and starts painting at once. A count of 0 or less becomes 1.
        m_printer.setPageLayout(DeviceModePageLayout(mode));
        m_printer.setCopyCount(copies > 0 ? copies : 1);
        m_device = std::make_unique<CQPrinterDevice>(m_printer);
    }
    IRenderDevice& Device() override { return *m_device; }
    bool IsOpen() const override { return m_device->IsOpen(); }
    bool NewPage() override { return m_device->NewPage(); }
    void Finish() override { m_device->Finish(); }
    int32_t Dpi() const override { return m_printer.resolution(); }
    bool IsVector() const override { return false; }

private:
    QPrinter m_printer;
    // Declared after m_printer so that it is destroyed first and can still end its painter on a
    // living printer.
    std::unique_ptr<CQPrinterDevice> m_device;
};

}  // namespace

std::unique_ptr<IPrintPages> OpenPdfPages(const std::filesystem::path& file, double pageWidthMM, double pageHeightMM,
                                          int32_t dpi)
{
    auto pages = std::make_unique<PdfPages>(file, pageWidthMM, pageHeightMM, dpi);
    if (!pages->IsOpen())
        return nullptr;
    return pages;
}

std::unique_ptr<IPrintPages> OpenPrinterPages(const PrinterDeviceMode& mode, int copies)
{
    const std::string name = DeviceModePrinterName(mode);
    const QPrinterInfo info =
        name.empty() ? QPrinterInfo::defaultPrinter() : QPrinterInfo::printerInfo(QString::fromStdString(name));
    if (info.isNull())
        return nullptr;
    auto pages = std::make_unique<PrinterPages>(info, mode, copies);
    if (!pages->IsOpen())
        return nullptr;
    return pages;
}

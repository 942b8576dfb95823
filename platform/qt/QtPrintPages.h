#pragma once
// The pages of one print job: a PDF file written by Qt itself for the PDF
// file printer, or a system printer through QPrinter. Either gives a render
// device per page.

#include "platform/gdi/PrinterService.h"
#include "platform/gdi/RenderDevice.h"

#include <filesystem>
#include <memory>

class IPrintPages {
public:
    virtual ~IPrintPages() = default;
    virtual IRenderDevice& Device() = 0;
    virtual bool IsOpen() const = 0;
    // Ends the page and starts the next one with a fresh device state.
    virtual bool NewPage() = 0;
    // Ends the job.
    virtual void Finish() = 0;
    virtual int32_t Dpi() const = 0;
    // Whether the device keeps vector output (a PDF file); raster printers band.
    virtual bool IsVector() const = 0;
};

// A PDF file of pages of that size (millimetres); null when it cannot be opened.
std::unique_ptr<IPrintPages> OpenPdfPages(const std::filesystem::path& file, double pageWidthMM, double pageHeightMM,
                                          int32_t dpi);
// The printer the settings name, with their page; null when it cannot be used.
std::unique_ptr<IPrintPages> OpenPrinterPages(const PrinterDeviceMode& mode, int copies);

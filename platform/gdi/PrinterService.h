#pragma once
// What the drawing code asks of the system's printers: the device settings of
// the default printer in their stored 148-byte form, and the page a printer
// prints with given settings. The Qt layer installs the real service; without
// one there is no printer.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The stored device settings of a printer: kept byte for byte as read.
using PrinterDeviceMode = std::array<uint8_t, 148>;

// Fields of the stored device settings the page depends on.
namespace DeviceModeField {
inline constexpr std::size_t kDeviceName = 0;  // 32 characters
inline constexpr std::size_t kDeviceNameLength = 32;
inline constexpr std::size_t kFields = 40;        // 32-bit mask of the fields set
inline constexpr std::size_t kOrientation = 44;   // 16-bit: 1 portrait, 2 landscape
inline constexpr std::size_t kPaperSize = 46;     // 16-bit paper code
inline constexpr std::size_t kPaperLength = 48;   // 16-bit, 0.1 mm
inline constexpr std::size_t kPaperWidth = 50;    // 16-bit, 0.1 mm
inline constexpr std::size_t kPrintQuality = 58;  // 16-bit: dots per inch, or -1 to -4 draft to high
inline constexpr std::size_t kColor = 60;         // 16-bit: 1 monochrome, 2 colour
inline constexpr std::size_t kFormName = 70;      // 32 characters
inline constexpr uint32_t kOrientationSet = 0x1;
inline constexpr uint32_t kPaperSizeSet = 0x2;
inline constexpr uint32_t kPaperLengthSet = 0x4;
inline constexpr uint32_t kPaperWidthSet = 0x8;
inline constexpr int16_t kLandscape = 2;
}  // namespace DeviceModeField

// The printer that writes PDF files itself: always there, no system printer needed.
inline constexpr const char* kPdfFilePrinterName = "PDF file";

// One printer of the system as the printer list shows it.
struct PrinterListEntry {
    std::string name;
    std::string share;
    std::string location;
    std::string port;
};

// The printer name the settings hold (at most 31 characters).
std::string DeviceModeName(const PrinterDeviceMode& mode);
// Stores name, cut to 31 characters.
void SetDeviceModeName(PrinterDeviceMode& mode, const std::string& name);
int16_t DeviceModeShort(const PrinterDeviceMode& mode, std::size_t offset);
void SetDeviceModeShort(PrinterDeviceMode& mode, std::size_t offset, int16_t value);

struct PrinterPage {
    double widthMM = 0.0;  // printable width and height
    double heightMM = 0.0;
    bool landscape = false;
};

class IPrinterService {
public:
    virtual ~IPrinterService() = default;
    // The default printer's settings; all zero when there is no printer.
    virtual PrinterDeviceMode DefaultDeviceMode() = 0;
    // The page of the printer the settings name (the default one when they
    // name none) with those settings; empty when no printer can be used.
    virtual std::optional<PrinterPage> PageFor(const PrinterDeviceMode& mode) = 0;
    // The printers that can be chosen, the PDF file printer among them.
    virtual std::vector<PrinterListEntry> ListPrinters() { return {}; }
};

// The installed service, or null.
IPrinterService* GetPrinterService();
void SetPrinterService(IPrinterService* service);

// The printer service on Qt: the stored device settings read for the page,
// and the stand-in page of a print sheet when no printer can be used.

#include "core/model/drawing/CPrintSheet.h"
#include "platform/base/StringTable.h"
#include "platform/qt/QtPrinterService.h"
#include "tests/support/TestSupport.h"

#include <QPrinterInfo>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Copies the object bytes of the value to a byte offset in the block, so T must have exactly the
// width of the field there; passing a plain int for a 16-bit field would overwrite its neighbour.
template <class T>
void Put(PrinterDeviceMode& mode, std::size_t offset, T value)
{
    std::memcpy(mode.data() + offset, &value, sizeof value);
}

// Each case writes raw fields into a zeroed block and reads back the page that results; the field
// flags decide which of the written values count.
TEST(QtPrinterService, DeviceModeGivesTheRequestedPage)
{
    struct Case {
        uint32_t fields;
        int16_t orientation, paperCode, lengthTenths, widthTenths;
        double width, height;
        bool landscape;
    };
    using namespace DeviceModeField;
    // Custom lengths are in tenths of a millimetre: 1000 long and 500 wide give a page 50 mm wide
    // and 100 mm high. With no flag set the page is 210 by 297 upright.
    const Case cases[] = {
        {kOrientationSet | kPaperSizeSet, 1, 9, 0, 0, 210, 297, false},
        {kOrientationSet | kPaperSizeSet, 2, 9, 0, 0, 297, 210, true},
        {kPaperSizeSet, 0, 8, 0, 0, 297, 420, false},
        {kPaperLengthSet | kPaperWidthSet, 0, 0, 1000, 500, 50, 100, false},
        {0, 0, 0, 0, 0, 210, 297, false},
    };
    for (const Case& k : cases) {
        PrinterDeviceMode mode{};
        Put(mode, kFields, k.fields);
        Put(mode, kOrientation, k.orientation);
        Put(mode, kPaperSize, k.paperCode);
        Put(mode, kPaperLength, k.lengthTenths);
        Put(mode, kPaperWidth, k.widthTenths);
        const QPageLayout layout = DeviceModePageLayout(mode);
        // The full rectangle is already turned by the orientation, so the second case, the first
        // one's paper laid on its side, expects 297 by 210.
        const QRectF r = layout.fullRect(QPageLayout::Millimeter);
        EXPECT_NEAR(r.width(), k.width, 0.5) << k.paperCode;
        EXPECT_NEAR(r.height(), k.height, 0.5) << k.paperCode;
        EXPECT_EQ(layout.orientation() == QPageLayout::Landscape, k.landscape);
    }
    PrinterDeviceMode named{};
    std::memcpy(named.data(), "Office Laser", 12);
    EXPECT_EQ(DeviceModePrinterName(named), "Office Laser");
    // A name that fills its field has no terminating zero, so reading must stop at the field's
    // length instead of running on into the next fields.
    std::memset(named.data(), 'x', kDeviceNameLength);
    EXPECT_EQ(DeviceModePrinterName(named).size(), kDeviceNameLength);
}

TEST(QtPrinterService, NoPrinterGivesTheStandInPageAndOneMessage)
{
    QtPrinterService service;
    // The expectations below hold only where Qt finds no printers, so a machine that has some
    // skips the test.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has printers";
    PrinterDeviceMode mode{};
    std::memcpy(mode.data(), "No Such Printer", 15);
    EXPECT_FALSE(service.PageFor(mode).has_value());
    EXPECT_EQ(service.DefaultDeviceMode(), PrinterDeviceMode{});

    // The installed service is global and this one lives on the stack, so the previous pointer
    // goes back before the test ends.
    IPrinterService* previous = GetPrinterService();
    SetPrinterService(&service);
    CPrintSheetData sheet;
    // The settings stay as they were given, byte for byte.
    sheet.deviceMode = mode;
    TestReporter().messages.clear();
    for (int i = 0; i < 3; ++i) {
        const PrintPageSize page = sheet.GetPrinterPageSize(true);
        EXPECT_EQ(page.width, 100.0);
        EXPECT_EQ(page.height, 100.0);
        EXPECT_TRUE(page.landscape);
    }
    SetPrinterService(previous);
    int shown = 0;
    for (const ReportedMessage& m : TestReporter().messages)
        shown += m.id == IDS_PRINT_DRIVER_PROBLEM ? 1 : 0;
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(sheet.deviceMode, mode);
}

}  // namespace

/*
 * Keeps a pointer to the installed printer service, which it does not own, and accesses stored
 * device settings by byte offset.
 */
#include "platform/gdi/PrinterService.h"

#include <algorithm>
#include <cstring>

namespace {
IPrinterService*& Installed()
{
    static IPrinterService* service = nullptr;
    return service;
}
}  // namespace

IPrinterService* GetPrinterService()
{
    return Installed();
}

void SetPrinterService(IPrinterService* service)
{
    Installed() = service;
}

std::string DeviceModeName(const PrinterDeviceMode& mode)
{
    const char* name = reinterpret_cast<const char*>(mode.data() + DeviceModeField::kDeviceName);
    std::size_t n = 0;
    // The bound matters because a stored name may fill all 32 bytes with no ending zero.
    while (n < DeviceModeField::kDeviceNameLength && name[n] != '\0')
        ++n;
    return std::string(name, n);
}

void SetDeviceModeName(PrinterDeviceMode& mode, const std::string& name)
{
    // Clearing 32 bytes and copying at most 31 leaves an ending zero and no remains of a longer
    // old name.
    std::fill_n(mode.begin() + DeviceModeField::kDeviceName, DeviceModeField::kDeviceNameLength, uint8_t{0});
    std::memcpy(mode.data() + DeviceModeField::kDeviceName, name.data(),
                std::min(name.size(), DeviceModeField::kDeviceNameLength - 1));
}

// The offset must be at most 146, so that both bytes lie within the 148.
int16_t DeviceModeShort(const PrinterDeviceMode& mode, std::size_t offset)
{
    int16_t v = 0;
    std::memcpy(&v, mode.data() + offset, sizeof v);
    return v;
}

void SetDeviceModeShort(PrinterDeviceMode& mode, std::size_t offset, int16_t value)
{
    std::memcpy(mode.data() + offset, &value, sizeof value);
}

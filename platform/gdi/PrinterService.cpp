#include "platform/gdi/PrinterService.h"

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

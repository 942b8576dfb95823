/*
 * Takes the printer service's list once, at construction, and looks names up in it.
 */
#include "ui/views/CPrinterList.h"

#include <strings.h>

namespace {
constexpr std::size_t kStoredNameLength = 31;
}  // namespace

CPrinterList::CPrinterList()
{
    if (IPrinterService* service = GetPrinterService())
        m_printers = service->ListPrinters();
}

int CPrinterList::FindPrinter(const std::string& name) const
{
    if (name.empty())
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (strcasecmp(m_printers[i].name.c_str(), name.c_str()) == 0)
            return i;
    // Tried only after every full match has failed. A shorter name is its own head, so "Plot" can
    // find "Plotter A".
    const std::string head = name.substr(0, kStoredNameLength);
    for (int i = 0; i < GetCount(); ++i)
        if (m_printers[i].name.size() >= head.size() &&
            strncasecmp(m_printers[i].name.c_str(), head.c_str(), head.size()) == 0)
            return i;
    return -1;
}

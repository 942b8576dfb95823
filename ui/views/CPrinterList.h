#pragma once
// The printers the print settings can choose, as the printer service lists
// them: names, share names, locations and ports.

#include "platform/gdi/PrinterService.h"

#include <string>
#include <vector>

class CPrinterList {
public:
    // The installed service's printers (none without a service).
    CPrinterList();
    explicit CPrinterList(std::vector<PrinterListEntry> printers) : m_printers(std::move(printers)) {}

    int GetCount() const { return static_cast<int>(m_printers.size()); }
    const PrinterListEntry& At(int i) const { return m_printers.at(i); }
    // The printer of that name ignoring case; else the first whose name
    // begins with the first 31 characters of it (stored settings keep no
    // more); -1 when none matches.
    int FindPrinter(const std::string& name) const;

private:
    std::vector<PrinterListEntry> m_printers;
};

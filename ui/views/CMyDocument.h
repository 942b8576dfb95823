#pragma once
// The common base of the program's documents: a number that tells the documents of
// a run apart, a flag the derived documents keep, the print area, and the tiling
// settings of printing that the document's views read.

#include "ui/views/TilingSettings.h"
#include "core/geometry/CRect2D.h"

class CMyDocument {
public:
    // Takes the next number of the run: the first document is 1.
    CMyDocument();
    virtual ~CMyDocument() = default;
    CMyDocument(const CMyDocument&) = delete;
    CMyDocument& operator=(const CMyDocument&) = delete;

    int DocumentNumber() const { return m_number; }
    // The documents made in this run; closing one does not lower it.
    static int CreatedCount();

    int flag = 0;
    CRect2D printArea;
    TilingSettings tiling;

private:
    int m_number;
};

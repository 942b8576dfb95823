#pragma once
// What the print settings sheet edits: a copy of a print sheet's record, with
// the rules of its pages. The record itself changes only when the sheet ends
// with OK; a cancelled sheet leaves it byte for byte as it was.

#include "ui/views/PrintLayout.h"
#include "core/model/drawing/CPrintSheet.h"

#include <optional>
#include <string>
#include <vector>

struct PaperChoice;

class CPrintSheetEdit {
public:
    explicit CPrintSheetEdit(const CPrintSheetData& original) { m_copy.Copy(original); }

    const CPrintSheetData& Record() const { return m_copy; }
    CPrintSheetData& Record() { return m_copy; }
    std::vector<PrintSheetPage> Pages() const
    {
        return PrintSheetPages(m_copy.automatic != 0, m_copy.rasterOutput != 0);
    }
    // The typed scale (1 : x); a scale too near 0 to convert with is refused
    // and the old one kept.
    bool SetScale(double typed)
    {
        if (!IsUsablePrintScale(typed))
            return false;
        m_copy.scale = typed;
        return true;
    }
    void SetRasterDpi(int typed) { m_copy.rasterResolution = StoredRasterDpi(typed); }
    // A named paper: its name, and the printing area it leaves.
    void ChoosePaper(const std::string& name, double width, double height)
    {
        m_copy.paperFormat = name;
        AreaForPaper(width, height, m_copy.paperWidth, m_copy.paperHeight);
    }
    // "Scale to full page": the scale at which the printing area fills the
    // printer's page (the larger of the two sides' ratios), the area still
    // showing the same part of the drawing. False, changing nothing, without a
    // printer or when the scale would not convert.
    bool ScaleToFullPage(const PrintPageSize& page)
    {
        if (page.printerMissing || !(page.width > 0.0) || !(page.height > 0.0))
            return false;
        const double typed = m_copy.scale;
        const double byWidth = m_copy.paperWidth * typed / page.width;
        const double byHeight = m_copy.paperHeight * typed / page.height;
        const double fitted = byWidth > byHeight ? byWidth : byHeight;
        if (!IsUsablePrintScale(fitted))
            return false;
        m_copy.paperWidth *= typed / fitted;
        m_copy.paperHeight *= typed / fitted;
        m_copy.scale = fitted;
        return true;
    }
    // OK: the edited values into the sheet's record.
    void Commit(CPrintSheetData& target) const { target.Copy(m_copy); }

private:
    CPrintSheetData m_copy;
};

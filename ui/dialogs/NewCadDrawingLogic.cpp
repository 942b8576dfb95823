/*
 * Holds the choices for a new drawing: unit, precision, paper and sheet size. The constructor
 * loads them from the settings, and Initialise must follow, since it is what brings unit symbol
 * and factor in line with the remembered unit name. ChooseUnit and ChooseFormat then update the
 * choices, FormatRows derives the combo rows from them, and Accept converts the typed sizes and
 * stores everything. Width and height are kept in millimetres throughout; the unit factor is
 * applied only where text is made or typed values come in.
 */
#include "ui/dialogs/NewCadDrawingLogic.h"

#include "ui/views/CPaperSizeTable.h"
#include "core/settings/CUnitsTable.h"
#include "platform/base/StringTable.h"

#include <cctype>
#include <cmath>

namespace {

constexpr double kSameSize = 1e-7;
constexpr double kLongSideMargin = 40.0;
constexpr double kShortSideMargin = 15.0;

// Compares without regard to case. An empty prefix matches any text, which is why FormatRows tests
// formatName for emptiness before searching with it. The casts keep negative char values away from
// tolower, which is undefined for them.
bool BeginsWith(const std::string& text, const std::string& prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

bool SameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && BeginsWith(a, b);
}

}  // namespace

void SheetInsidePaper(double paperWidth, double paperHeight, double& width, double& height)
{
    // A 297 x 210 paper leaves 257 x 195, and the same paper turned leaves 195 x 257. A square
    // paper takes the second branch and loses 40 from its height.
    if (paperWidth > paperHeight) {
        width = paperWidth - kLongSideMargin;
        height = paperHeight - kShortSideMargin;
    } else {
        width = paperWidth - kShortSideMargin;
        height = paperHeight - kLongSideMargin;
    }
}

CNewCadDrawingLogic::CNewCadDrawingLogic(const CUnitsTable& units, const CPaperSizeTable& papers, IniFilePath store)
    : m_units(units), m_papers(papers), m_store(std::move(store))
{
    unitName = m_store.IniReadString(kSection, "NomeUnita", "millimeter");
    scale = m_store.IniReadDouble(kSection, "Scala", 1.0);
    commonUnits = m_store.IniReadInt(kSection, "UnitaComuni", 1);
    sheetType = m_store.IniReadInt(kSection, "TipoFormato", 0);
    commonFormats = m_store.IniReadInt(kSection, "FormatiComuni", 1);
    formatName = m_store.IniReadString(kSection, "NomeFormato", "");
    width = m_store.IniReadDouble(kSection, "Width", 270.0);
    height = m_store.IniReadDouble(kSection, "Height", 200.0);
    templateFile = m_store.IniReadString(kSection, "NomeFileTemplate", "");
    // Width and height must be loaded by now, as the search for a fitting paper goes by them.
    if (formatName.empty())
        if (const auto fit = m_papers.FindBestFit(width, height, true, commonFormats != 0))
            formatName = fit->name;
}

void CNewCadDrawingLogic::Initialise(bool inchMode, double lengthTolerance)
{
    // The caller's tolerance holds unless the remembered unit has to switch system; then the
    // precision becomes 0.001 for inch or 0.02 for millimetre.
    precision = lengthTolerance;
    if (inchMode && SameName(unitName, "millimeter")) {
        unitName = "inch";
        precision = 0.001;
    } else if (!inchMode && SameName(unitName, "inch")) {
        unitName = "millimeter";
        precision = 0.02;
    }
    // An unknown unit takes the first of the list.
    const int row = SelectedUnitRow();
    const std::vector<std::pair<std::string, int>> items = UnitItems();
    // Needed even when the name did not change, because the settings hold only the name and
    // ChooseUnit supplies its symbol and factor.
    if (row >= 0)
        ChooseUnit(items[static_cast<std::size_t>(row)].second);
}

std::vector<std::pair<std::string, int>> CNewCadDrawingLogic::UnitItems() const
{
    return m_units.GetListItems(commonUnits != 0);
}

int CNewCadDrawingLogic::SelectedUnitRow() const
{
    std::vector<std::string> names;
    for (const auto& item : UnitItems())
        names.push_back(item.first);
    return FindItemBeginningWith(names, unitName);
}

void CNewCadDrawingLogic::ChooseUnit(int unitIndex)
{
    // Written as a negated comparison so that a NaN factor is refused as well as zero and negative
    // ones. A refused index leaves the current unit as it was.
    if (unitIndex < 0 || unitIndex >= m_units.GetCount() || !(m_units.GetFactor(unitIndex) > 0.0))
        return;
    unitName = m_units.GetName(unitIndex);
    unitAbbrev = m_units.GetSymbol(unitIndex);
    unitFactor = m_units.GetFactor(unitIndex);
}

NewSheetFormats CNewCadDrawingLogic::FormatRows(bool inMillimetres, int previousData) const
{
    NewSheetFormats out;
    const std::vector<PaperSize>& papers = m_papers.Papers();
    const double f = inMillimetres || !(unitFactor > 0.0) ? 1.0 : unitFactor;
    for (std::size_t i = 0; i < papers.size(); ++i) {
        const PaperSize& p = papers[i];
        if (commonFormats != 0 && !p.common)
            continue;
        // Counting from 1 leaves 0 free to mean no previous choice and lets the sign carry the
        // turn: the third paper gives 3 and -3. Papers hidden by the common filter still count, so
        // a row's data survives a change of the filter.
        const int data = static_cast<int>(i) + 1;
        for (const bool turned : {false, true}) {
            const double w = turned ? p.height : p.width, h = turned ? p.width : p.height;
            const std::string text =
                inMillimetres
                    ? FormatText(turned ? "%s Rotated: %.0f x %.0f" : "%s : %.0f x %.0f",
                                 {MessageArg{p.name}, MessageArg{w}, MessageArg{h}})
                    : FormatText(turned ? "%s Rotated: %.2f x %.2f %s" : "%s : %.2f x %.2f %s",
                                 {MessageArg{p.name}, MessageArg{w / f}, MessageArg{h / f}, MessageArg{unitAbbrev}});
            out.rows.push_back({text, turned ? -data : data});
            double sw = 0.0, sh = 0.0;
            SheetInsidePaper(w, h, sw, sh);
            // The stored size is the sheet inside the margins, so each paper is reduced the same
            // way before comparing; the size also tells the upright row from the turned one.
            if (SameName(p.name, formatName) && std::fabs(sw - width) < kSameSize && std::fabs(sh - height) < kSameSize)
                out.selected = static_cast<int>(out.rows.size()) - 1;
        }
    }
    // Tried only when no row matched by name and size; the selected < 0 test in the loop head also
    // ends the search at the first hit.
    for (std::size_t i = 0; out.selected < 0 && previousData != 0 && i < out.rows.size(); ++i)
        if (out.rows[i].data == previousData)
            out.selected = static_cast<int>(i);
    // Else the first row after the first one (then from the top) that begins with the name.
    for (std::size_t k = 1; out.selected < 0 && !formatName.empty() && k <= out.rows.size(); ++k) {
        // With four rows the search visits 1, 2, 3 and then 0.
        const std::size_t i = k % out.rows.size();
        if (BeginsWith(out.rows[i].text, formatName))
            out.selected = static_cast<int>(i);
    }
    return out;
}

void CNewCadDrawingLogic::ChooseFormat(int data)
{
    const std::optional<PaperChoice> p = m_papers.Selection(data);
    if (!p)
        return;
    formatName = p->name;
    SheetInsidePaper(p->width, p->height, width, height);
}

bool CNewCadDrawingLogic::Accept(double typedPrecision, double widthInUnit, double heightInUnit,
                                 const std::function<bool(int id, const std::string& text)>& ask)
{
    // Anything not above the minimum, NaN included, becomes the minimum.
    const double newPrecision = typedPrecision > kMinPrecision ? typedPrecision : kMinPrecision;
    const double newWidth = widthInUnit * unitFactor, newHeight = heightInUnit * unitFactor;
    // At scale 1 a unit of 1000 mm passes without a question, since the ratio must exceed 1000;
    // one of 1,000,000 mm asks. A zero scale skips the division and the question, and a missing
    // ask callback counts as a refusal.
    if (scale != 0.0 && unitFactor / scale > kLargeUnitRatio &&
        !(ask && ask(kAskUnitAndScale, "Are you sure Unit and Scale are correct?")))
        return false;
    // Only a confirmed OK changes anything.
    precision = newPrecision;
    width = newWidth;
    height = newHeight;
    m_store.IniWriteString(kSection, "NomeUnita", unitName);
    m_store.IniWriteDouble(kSection, "Scala", scale);
    m_store.IniWriteInt(kSection, "UnitaComuni", commonUnits);
    m_store.IniWriteInt(kSection, "TipoFormato", sheetType);
    m_store.IniWriteInt(kSection, "FormatiComuni", commonFormats);
    m_store.IniWriteString(kSection, "NomeFormato", formatName);
    m_store.IniWriteDouble(kSection, "Width", width);
    m_store.IniWriteDouble(kSection, "Height", height);
    m_store.IniWriteString(kSection, "NomeFileTemplate", templateFile);
    return true;
}

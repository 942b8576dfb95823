/*
 * Carries out the edits of the three style managers on two tables, the global one kept as files
 * and the drawing's own. A session runs SetCollection, then Open, which copies both tables into
 * memory, then the edits, and ends with SaveGlobal or Cancel. The core template does the copying,
 * cloning and replacing; the subclasses add what depends on how entities refer to a style, by name
 * for text and by table position for line patterns and hatches. Edits stay in memory until the
 * end, except that RemoveGlobal and CloneGlobal change the folder at once.
 */
#include "ui/styles/StyleManagerLogic.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/TextLayout.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/styles/StyleFiles.h"
#include "core/settings/FileUtils.h"
#include "core/settings/TextFile.h"
#include "platform/base/Reporter.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <system_error>

namespace fs = std::filesystem;

namespace {
constexpr double kDegToRad = std::numbers::pi / 180.0;
constexpr double kMinWidthFactor = 0.1;
constexpr double kMaxWidthFactor = 20.0;
// 60 degrees, in radians like the angle it limits.
constexpr double kMaxOblique = std::numbers::pi / 3.0;
constexpr double kMinPatternScale = 0.01;
constexpr double kMinGlobalPatternScale = 0.01;
constexpr double kMinObjectPatternScale = 0.0001;
constexpr double kMinHatchScale = 0.001;
constexpr double kMinSymbolValue = 0.01;
constexpr double kNewPatternDash = 5.0;

// Both names go through StyleNameKey, so styles and families are compared by the same rule here.
bool SameName(const std::string& a, const std::string& b)
{
    return StyleNameKey(a) == StyleNameKey(b);
}
}  // namespace

template <class Table>
std::string FreeCloneName(const Table& table, const std::string& name)
{
    // The number is raised before the first lookup, so the result differs from name even when the
    // table does not hold name. With "Wall" and "Wall_1" present, "Wall" gives "Wall_2".
    std::string next = NextNumberedName(name);
    while (table.FindByName(next))
        next = NextNumberedName(next);
    return next;
}

template <class Table>
bool IsStyleNameFree(const Table& table, const std::string& typed, const std::string& original)
{
    if (typed.empty())
        return false;
    // The style's own name is tested first, because the table still holds it and the lookup would
    // refuse an editor closed without a rename.
    return SameName(typed, original) || !table.FindByName(typed);
}

// The template bodies are in this source file, so callers elsewhere link only against the table
// types listed here; a further table type needs its own two lines.
template std::string FreeCloneName(const CTextStyleTable&, const std::string&);
template std::string FreeCloneName(const CLinePatternTable&, const std::string&);
template std::string FreeCloneName(const CHatchStyleTable&, const std::string&);
template bool IsStyleNameFree(const CTextStyleTable&, const std::string&, const std::string&);
template bool IsStyleNameFree(const CLinePatternTable&, const std::string&, const std::string&);
template bool IsStyleNameFree(const CHatchStyleTable&, const std::string&, const std::string&);

// --- limits ---------------------------------------------------------------------------------------

namespace style_limits {
double TextWidthFactor(double typed)
{
    // Typed 0.05 gives 0.1 and typed 25 gives 20; zero and negative values end at 0.1 as well.
    return typed <= kMinWidthFactor ? kMinWidthFactor : std::min(typed, kMaxWidthFactor);
}

float TextObliqueAngle(double radians)
{
    return static_cast<float>(std::clamp(radians, -kMaxOblique, kMaxOblique));
}

double PatternScale(double typed)
{
    // Too small a value resets to 1 and is not raised to the limit: 0.005 and -2 both give 1,
    // while 0.01 stays.
    return typed < kMinPatternScale ? 1.0 : typed;
}

double GlobalPatternScale(double typed)
{
    // The sign is dropped before the limit applies, so -2 gives 2 and 0 gives 0.01.
    return std::fabs(typed) > kMinGlobalPatternScale ? std::fabs(typed) : kMinGlobalPatternScale;
}

double ObjectPatternScale(double typed)
{
    return std::fabs(typed) > kMinObjectPatternScale ? std::fabs(typed) : kMinObjectPatternScale;
}

double HatchScale(double typed)
{
    return typed <= kMinHatchScale ? kMinHatchScale : typed;
}

double HatchAngle(double degrees)
{
    double a = degrees * kDegToRad;
    // Whole turns do not matter to a hatch angle, so 270 degrees becomes -90 degrees, stored as
    // -pi/2.
    NormalizeAngleInRange(a, -std::numbers::pi, std::numbers::pi);
    return a;
}

double HatchRowAngle(double degrees)
{
    double a = degrees * kDegToRad;
    const double quarter = std::numbers::pi / 2.0;
    // Takes away the nearest multiple of 90 degrees: 100 degrees is 1.11 quarters, which rounds to
    // 1 and leaves 10 degrees. A tie rounds away from zero, so 45 degrees becomes -45.
    a -= quarter * std::round(a / quarter);
    return a;
}

double HatchSymbolMinimum(double typed)
{
    return std::max(typed, kMinSymbolValue);
}
}  // namespace style_limits

// --- the common manager ---------------------------------------------------------------------------

template <class Table, class Style>
void CStyleManagerCore<Table, Style>::Open()
{
    // Emptied first, so that a manager opened again keeps nothing of its last session.
    // SetCollection has to come before this: without a drawing table only the global list is
    // backed up, and Cancel would have nothing to restore a later one from.
    m_drawingBackup.SetLength(0);
    m_globalBackup.SetLength(0);
    if (m_drawing)
        m_drawing->WriteToMemFile(m_drawingBackup);
    m_global.WriteToMemFile(m_globalBackup);
}

template <class Table, class Style>
fs::path CStyleManagerCore<Table, Style>::GlobalFile(const std::string& name) const
{
    return name.empty() ? fs::path() : StyleFilePath(m_folder, name, m_extension);
}

template <class Table, class Style>
bool CStyleManagerCore<Table, Style>::HasGlobalFile(const std::string& name) const
{
    const fs::path file = GlobalFile(name);
    std::error_code ec;
    // The error_code overload does not throw, so a folder that cannot be read counts as having no
    // file. The empty path of an unusable name is ruled out first.
    return !file.empty() && fs::is_regular_file(file, ec);
}

template <class Table, class Style>
bool CStyleManagerCore<Table, Style>::ReplaceGlobal(const std::string& oldName, const Style& edited)
{
    if (!m_global.FindByName(oldName))
        return false;
    // The old style goes first, since an edit that keeps its name would otherwise collide with
    // itself in Add. Positions in the global list change here, so callers should find the style
    // again by name.
    m_global.Remove(oldName);
    return m_global.Add(edited) >= 0;
}

template <class Table, class Style>
bool CStyleManagerCore<Table, Style>::RemoveGlobal(const std::string& name)
{
    if (!m_global.FindByName(name))
        return false;
    const fs::path file = GlobalFile(name);
    std::error_code ec;
    // The file is deleted before the list entry. If that fails, the style stays listed and matches
    // the folder; a style that was never saved has no file and just leaves the list.
    if (!file.empty() && fs::exists(file, ec) && !fs::remove(file, ec)) {
        ReportFileException(file.string(), FileErrorCause::accessDenied);
        return false;
    }
    m_global.Remove(name);
    return true;
}

template <class Table, class Style>
std::string CStyleManagerCore<Table, Style>::CloneGlobal(const std::string& name)
{
    // The clone is made from the file on disk, not from the style in memory, so a style added
    // since the last save cannot be cloned until SaveGlobal has written it.
    if (!HasGlobalFile(name))
        return std::string();
    const fs::path source = GlobalFile(name);
    const fs::path target = MakeUniqueFileName(source);
    std::error_code ec;
    if (target.empty() || !fs::copy_file(source, target, ec)) {
        ReportFileException(target.string(), FileErrorCause::accessDenied);
        return std::string();
    }
    m_global.LoadFolder(m_folder);
    // The clone is known by its new file name without the extension, which is how the caller finds
    // it in the reloaded list.
    return target.stem().string();
}

template <class Table, class Style>
StyleAddResult CStyleManagerCore<Table, Style>::AddToDrawing(const std::string& name)
{
    const Style* style = m_global.FindByName(name);
    if (!style || !m_drawing)
        return StyleAddResult::Missing;
    // A negative result from Add is reported as a name already taken; the drawing's own style of
    // that name is not overwritten.
    return m_drawing->Add(*style) >= 0 ? StyleAddResult::Added : StyleAddResult::NameTaken;
}

template <class Table, class Style>
StyleAddResult CStyleManagerCore<Table, Style>::AddToGlobal(int drawingIndex)
{
    if (!m_drawing || !m_drawing->IsValidIndex(drawingIndex))
        return StyleAddResult::Missing;
    return m_global.Add(*m_drawing->GetAt(drawingIndex)) >= 0 ? StyleAddResult::Added : StyleAddResult::NameTaken;
}

template <class Table, class Style>
bool CStyleManagerCore<Table, Style>::ModifyDrawing(int index, const Style& edited)
{
    if (!m_drawing || !m_drawing->IsValidIndex(index))
        return false;
    *m_drawing->GetAt(index) = edited;
    // The assignment may have changed the name, so the table's index is rebuilt before anyone
    // searches by name again. The position stays the same, which entities holding it rely on.
    m_drawing->RebuildIndex();
    return true;
}

template <class Table, class Style>
std::string CStyleManagerCore<Table, Style>::CloneDrawing(int index)
{
    if (!m_drawing || !m_drawing->IsValidIndex(index))
        return std::string();
    // Works on a copy, so the original keeps its name and the clone is complete before Add sees
    // it.
    Style copy = *m_drawing->GetAt(index);
    copy.name = FreeCloneName(*m_drawing, copy.name);
    return m_drawing->Add(copy) >= 0 ? copy.name : std::string();
}

template <class Table, class Style>
void CStyleManagerCore<Table, Style>::Cancel()
{
    if (m_drawing) {
        // Writing left the position at the end of the backup, so it is rewound before reading.
        m_drawingBackup.SeekToBegin();
        m_drawing->ReadFromMemFile(m_drawingBackup);
    }
    m_globalBackup.SeekToBegin();
    m_global.ReadFromMemFile(m_globalBackup);
    // Restoring memory is not enough, because RemoveGlobal and CloneGlobal have already changed
    // files during the session.
    SaveGlobal();
}

// Instantiates the member functions for the three managers; their bodies are not visible to
// sources that include only the header.
template class CStyleManagerCore<CTextStyleTable, CTextStyle>;
template class CStyleManagerCore<CLinePatternTable, CLinePattern>;
template class CStyleManagerCore<CHatchStyleTable, CHatchStyle>;

// --- text styles ----------------------------------------------------------------------------------

CTextStylesManagerLogic::CTextStylesManagerLogic(CTextStyleTable& global, fs::path folder)
    : CStyleManagerCore(global, std::move(folder), CTextStyle::kFileExtension)
{
}

void CTextStylesManagerLogic::SetCollection(CQVKCurves* curves)
{
    m_curves = curves;
    m_drawing = curves ? curves->GetTextStyleTable() : nullptr;
}

int CTextStylesManagerLogic::CountUsers(const std::string& name) const
{
    int count = 0;
    // Without a collection the loop does not start and the count is 0. Erased entities are left
    // out.
    for (int i = 0; m_curves && i < m_curves->GetSize(); ++i) {
        const CCurve* c = m_curves->GetAt(i);
        if (c && !c->IsErased() && HasTextStyle(*c) && GetTextStyleName(*c) == name)
            ++count;
    }
    return count;
}

bool CTextStylesManagerLogic::RemoveFromDrawing(const std::string& name)
{
    if (!m_drawing || IsProtected(name) || !m_drawing->FindByName(name))
        return false;
    // Text entities refer to the style by name, so no positions need protecting and no entity is
    // changed here. Callers that care about users ask CountUsers first.
    m_drawing->Remove(name);
    return true;
}

int CTextStylesManagerLogic::CountUsers(int drawingIndex) const
{
    if (!m_drawing || !m_drawing->IsValidIndex(drawingIndex))
        return 0;
    return CountUsers(m_drawing->GetAt(drawingIndex)->name);
}

bool CTextStylesManagerLogic::RemoveFromDrawing(int drawingIndex)
{
    if (!m_drawing || !m_drawing->IsValidIndex(drawingIndex))
        return false;
    // Passes a copy of the name, because a reference into the style would dangle once Remove
    // deletes it.
    return RemoveFromDrawing(std::string(m_drawing->GetAt(drawingIndex)->name));
}

std::string CTextStylesManagerLogic::Ok(const std::string& selectedDrawingName, const std::string& currentName)
{
    SaveGlobal();
    std::string chosen = selectedDrawingName.empty() ? currentName : selectedDrawingName;
    // A name the drawing does not hold is replaced by the first non-empty one in table order.
    // Without a drawing the chosen name is returned unchecked.
    if (m_drawing && !m_drawing->FindByName(chosen)) {
        chosen.clear();
        for (int i = 0; i < m_drawing->GetSize() && chosen.empty(); ++i)
            if (m_drawing->IsValidIndex(i))
                chosen = m_drawing->GetAt(i)->name;
    }
    return chosen;
}

// --- line patterns --------------------------------------------------------------------------------

CLinetypesManagerLogic::CLinetypesManagerLogic(CLinePatternTable& global, fs::path folder)
    : CStyleManagerCore(global, std::move(folder), CLinePattern::kFileExtension)
{
}

void CLinetypesManagerLogic::SetCollection(CQVKCurves* curves)
{
    m_curves = curves;
    m_drawing = curves ? curves->GetLinePatternTable() : nullptr;
}

int CLinetypesManagerLogic::CountUsers(int index) const
{
    if (!m_curves || index < 0)
        return 0;
    int count = 0;
    // Entities are tallied by layer in the same pass, so the layers can be added afterwards
    // without going through the collection again. The vector grows to the highest layer number
    // met.
    std::vector<int> perLayer;
    for (int i = 0; i < m_curves->GetSize(); ++i) {
        const CCurve* c = m_curves->GetAt(i);
        if (!c || c->IsErased())
            continue;
        if (c->linePattern == index)
            ++count;
        if (c->layer >= 0) {
            if (perLayer.size() <= static_cast<std::size_t>(c->layer))
                perLayer.resize(static_cast<std::size_t>(c->layer) + 1, 0);
            ++perLayer[static_cast<std::size_t>(c->layer)];
        }
    }
    // A layer using the pattern adds all its entities, whatever pattern they hold themselves.
    // Three entities on such a layer count 3, and one of them that also holds the index directly
    // makes it 4.
    if (CLayerTable* layers = m_curves->GetLayerTable())
        for (int l = 0; l < layers->GetSize() && l < static_cast<int>(perLayer.size()); ++l)
            if (layers->IsNamed(l) && layers->GetLayer(l)->linePattern == index)
                count += perLayer[static_cast<std::size_t>(l)];
    return count;
}

bool CLinetypesManagerLogic::RemoveFromDrawing(int index)
{
    if (!m_drawing || !m_drawing->IsValidIndex(index))
        return false;
    // Erased entities are changed too, unlike in CountUsers, so none of them keeps the index of an
    // emptied slot.
    for (int i = 0; m_curves && i < m_curves->GetSize(); ++i)
        if (CCurve* c = m_curves->GetAt(i); c && c->linePattern == index)
            c->linePattern = -1;
    if (CLayerTable* layers = m_curves ? m_curves->GetLayerTable() : nullptr)
        for (int l = 0; l < layers->GetSize(); ++l)
            if (layers->IsNamed(l) && layers->GetLayer(l)->linePattern == index)
                layers->GetLayer(l)->linePattern = -3;
    // Clears the slot only after nothing refers to it. Removing the entry would shift later
    // patterns down and give their entities the wrong one.
    m_drawing->ClearName(index);
    return true;
}

void MakeNewLinePattern(CLinePattern& pattern)
{
    pattern.solid = 0;
    pattern.penSteps.RemoveAll();
    // Each step is measured from the one before: the start, 5 units with the pen down (1), then 5
    // with it up (0), so the pattern repeats every 10 units. UpdateDerived must follow any change
    // of the steps.
    pattern.penSteps.AddPoint(0.0, 0.0, 0);
    pattern.penSteps.AddPoint(kNewPatternDash, 0.0, 1);
    pattern.penSteps.AddPoint(kNewPatternDash, 0.0, 0);
    pattern.UpdateDerived();
}

// --- hatch styles ---------------------------------------------------------------------------------

CHatchStylesManagerLogic::CHatchStylesManagerLogic(CHatchStyleTable& global, fs::path folder)
    : CStyleManagerCore(global, std::move(folder), CHatchStyle::kFileExtension)
{
}

void CHatchStylesManagerLogic::SetCollection(CQVKCurves* curves)
{
    m_curves = curves;
    m_drawing = curves ? curves->GetHatchStyleTable() : nullptr;
}

void CHatchStylesManagerLogic::Open()
{
    CStyleManagerCore::Open();
    m_familiesBackup = m_global.GetFamilies();
}

// Repeats the base version instead of calling it, because the base saves at its end and the
// families have to be back in the table before the folder is written.
void CHatchStylesManagerLogic::Cancel()
{
    if (m_drawing) {
        m_drawingBackup.SeekToBegin();
        m_drawing->ReadFromMemFile(m_drawingBackup);
    }
    m_globalBackup.SeekToBegin();
    m_global.ReadFromMemFile(m_globalBackup);
    m_global.GetFamilies() = m_familiesBackup;
    SaveGlobal();
}

int CHatchStylesManagerLogic::CountUsers(int index) const
{
    int count = 0;
    // A negative index is refused here, since -1 marks a region without a hatch and would
    // otherwise count all of those.
    for (int i = 0; m_curves && index >= 0 && i < m_curves->GetSize(); ++i) {
        const CCurve* c = m_curves->GetAt(i);
        if (c && !c->IsErased() && GetHatchStyle(*c) == index)
            ++count;
    }
    return count;
}

bool CHatchStylesManagerLogic::RemoveFromDrawing(int index)
{
    if (!m_drawing || !m_drawing->IsValidIndex(index))
        return false;
    // Erased regions lose the style as well, so none points at the emptied slot.
    for (int i = 0; m_curves && i < m_curves->GetSize(); ++i)
        if (CCurve* c = m_curves->GetAt(i); c && GetHatchStyle(*c) == index)
            SetHatchStyle(*c, -1);
    m_drawing->ClearName(index);
    return true;
}

StyleAddResult CHatchStylesManagerLogic::AddToGlobal(int drawingIndex, const std::string& family)
{
    const StyleAddResult result = CStyleManagerCore::AddToGlobal(drawingIndex);
    // Add puts a new style at the end, so the last entry is the one just added. On any other
    // result the last entry is a different style and must not be touched.
    if (result == StyleAddResult::Added)
        m_global.GetAt(m_global.GetSize() - 1)->family = family;
    return result;
}

bool CHatchStylesManagerLogic::FamilyExists(const std::string& name, const std::string& except) const
{
    const auto& families = m_global.GetFamilies();
    return std::any_of(families.begin(), families.end(), [&](const std::string& f) {
        // A family matching except is skipped, which lets RenameFamily change only the case of a
        // name, such as "brick" to "Brick".
        return SameName(f, name) && !(!except.empty() && SameName(f, except));
    });
}

bool CHatchStylesManagerLogic::AddFamily(const std::string& name)
{
    if (name.empty() || FamilyExists(name))
        return false;
    m_global.AddFamily(name);
    return true;
}

bool CHatchStylesManagerLogic::RenameFamily(const std::string& oldName, const std::string& newName)
{
    if (newName.empty() || FamilyExists(newName, oldName))
        return false;
    // Styles carry their family by name, so each member is renamed along with the list entry;
    // otherwise it would belong to a family the list no longer has.
    for (int i = 0; i < m_global.GetSize(); ++i)
        if (CHatchStyle* s = m_global.GetAt(i); s && SameName(s->family, oldName))
            s->family = newName;
    m_global.RenameFamily(oldName, newName);
    return true;
}

bool CHatchStylesManagerLogic::RemoveFamily(const std::string& name)
{
    // Entries without a name are empty slots and do not hold a family back.
    for (int i = 0; i < m_global.GetSize(); ++i)
        if (const CHatchStyle* s = m_global.GetAt(i); s && !s->name.empty() && SameName(s->family, name))
            return false;
    auto& families = m_global.GetFamilies();
    families.erase(
        std::remove_if(families.begin(), families.end(), [&](const std::string& f) { return SameName(f, name); }),
        families.end());
    return true;
}

std::optional<int> CHatchStylesManagerLogic::ImportPatFile(const fs::path& file, const std::string& family)
{
    std::vector<std::string> lines;
    FileErrorCause cause = FileErrorCause::none;
    if (!ReadTextFileLines(file, lines, &cause)) {
        ReportFileException(file.string(), cause);
        return std::nullopt;
    }
    // The parser takes one text, so the lines are joined again with a plain line feed after each,
    // the last one included.
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return m_global.ImportPatFileText(text, family);
}

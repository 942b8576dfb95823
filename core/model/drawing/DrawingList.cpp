// The list of further drawings of a document, its file-list file, and the
// members of a drawing that serve it (link record, lazy extents and loading,
// unit factor, layer states), with the search for a referenced file that has
// moved.

#include "core/model/drawing/CCadDrawingList.h"

#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/base/ModelIO.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace {
constexpr const char* kLinkVersion = "v1.00";
constexpr const char* kDrawingFilter = "Varnok file (*.vk1)|*.vk1||";
// Drawings whose unit factors differ by more than this are in other units.
constexpr double kUnitFactorTolerance = 1e-7;

// Lowers the case of each byte and compares, so "A.vk1" equals "a.vk1". Nothing else is
// normalised: two spellings of one file, such as a relative and a full path, count as different.
bool SamePathNoCase(const std::string& a, const std::string& b)
{
    // The sizes must be compared first: this form of std::equal reads as many characters of b as a
    // has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts are needed because tolower is undefined for a negative char, which a
               // byte outside ASCII can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

bool Exists(const std::string& path)
{
    // With an error code given, a lookup that fails counts as not there instead of throwing.
    std::error_code ec;
    return !path.empty() && std::filesystem::exists(path, ec);
}

bool Readable(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    std::fclose(f);
    return true;
}
}  // namespace

// --- locating a referenced file ---------------------------------------------------------------

bool CCurve::LocateReferencedFile(std::string& path, int& browsed)
{
    browsed = 0;
    std::string working = path;
    bool exists = Exists(working);
    bool readable = exists && Readable(working);
    bool cancelled = false;
    // Asks again until a path both exists and opens, or until the user declines the question or
    // picks no file. A missing file and one that is there but does not open get different
    // questions.
    while (!(exists && readable) && !cancelled) {
        const int question = exists ? IDS_REFERENCED_FILE_DENIED : IDS_REFERENCED_FILE_NOT_FOUND;
        if (!AskQuestion(question, {working})) {
            cancelled = true;
            break;
        }
        const std::string chosen = GetReporter().ChooseFileToOpen(working, kDrawingFilter);
        if (chosen.empty()) {
            cancelled = true;
            break;
        }
        // Stays set once a file has been chosen, even if that file fails too and the user then
        // gives up.
        browsed = 1;
        working = chosen;
        exists = Exists(working);
        readable = exists && Readable(working);
    }
    // The caller's path is replaced only by one that opens, so giving up leaves the stored name as
    // it was.
    if (exists && readable && !cancelled)
        path = working;
    return exists;
}

// --- members of a drawing that serve the list -------------------------------------------------

bool CCadDrawing::WriteLinkRecord(CMemFile& file)
{
    WriteStringToMemFile(file, kLinkVersion);
    WriteStringToMemFile(file, filePath);
    WriteValue(file, snapEnabled);
    WriteValue(file, shown);
    // The reader expects a layer table at the end of every record, so a drawing without captured
    // states gets a new table to write.
    if (!layerStates)
        layerStates = std::make_unique<CLayerTable>();
    return layerStates->WriteToMemFile(file);
}

// Takes the fields in the order WriteLinkRecord puts them. They go into locals first, so a record
// cut short leaves this drawing as it was.
bool CCadDrawing::ReadLinkRecord(CMemFile& file, const std::string& listPath)
{
    std::string version;
    if (!ReadRecordVersion(file, kLinkVersion, version))
        return false;
    (void)listPath;
    std::string path;
    if (!ReadStringFromMemFile(file, path))
        return false;
    const int32_t snap = ReadValue<int32_t>(file);
    const int32_t show = ReadValue<int32_t>(file);
    if (file.Failed())
        return false;
    auto states = std::make_unique<CLayerTable>();
    if (!states->ReadFromMemFile(file))
        return false;
    filePath = std::move(path);
    snapEnabled = snap;
    shown = show;
    layerStates = std::move(states);
    return true;
}

// A drawing that has a collection needs no look at its file. Otherwise the extents are read from
// the file and kept after the first success; a failure is not kept, so the next call tries again
// and may ask the user again. If the user points to a moved file, filePath follows.
bool CCadDrawing::HasExtents()
{
    if (curves)
        return true;
    if (!fileExtentsRead) {
        int browsed = 0;
        if (CCurve::LocateReferencedFile(filePath, browsed))
            fileExtentsRead = ReadFileExtents(filePath, fileExtents) ? 1 : 0;
    }
    return fileExtentsRead != 0;
}

int CCadDrawing::LoadIfNeeded(bool force)
{
    // Having a collection does not prove a load: GetUnitFactor leaves one behind that was read for
    // its units only. Hence the test for entities, which also means that a drawing with none is
    // read again on each call.
    if (!force && curves && curves->GetSize() > 0)
        return 1;
    int browsed = 0;
    if (!CCurve::LocateReferencedFile(filePath, browsed))
        return 0;
    // A drawing of the list is loaded, not opened: the tolerance stays the current drawing's.
    const int result = LoadFile(filePath, true, false);
    // The file brings its own layer flags, and the states kept for the list go over them. If there
    // is no collection after a failed load, this does nothing.
    ApplyLayerStates();
    return result;
}

// Reads no entities: without a collection, only the units are taken from the file. That read
// leaves a collection in place, so later calls answer from it. A drawing with neither collection
// nor path gives 0.0.
double CCadDrawing::GetUnitFactor()
{
    if (curves)
        return curves->unitFactor;
    if (filePath.empty())
        return 0.0;
    ReadUnitsFromFile(filePath);
    return curves ? curves->unitFactor : 0.0;
}

void CCadDrawing::CaptureLayerStates()
{
    if (!layerStates)
        layerStates = std::make_unique<CLayerTable>();
    // Without a collection, states captured earlier or read from a list file stay as they are.
    if (curves && curves->GetLayerTable())
        layerStates->CopyFrom(*curves->GetLayerTable());
}

void CCadDrawing::ApplyLayerStates()
{
    if (!layerStates || !curves || !curves->GetLayerTable())
        return;
    // Layers are matched by name, since their positions in the file may differ from those in the
    // saved table. A saved layer the drawing lacks is skipped, and a layer without a saved state
    // keeps its flags.
    for (int i = 0; i < layerStates->GetSize(); ++i) {
        const CLayer* saved = layerStates->GetLayer(i);
        if (!saved)
            continue;
        if (CLayer* layer = curves->GetLayerTable()->FindLayer(saved->name)) {
            layer->on = saved->on;
            layer->snap = saved->snap;
            layer->print = saved->print;
        }
    }
}

// --- the list ---------------------------------------------------------------------------------

CCadDrawing* CCadDrawingList::AddNew()
{
    m_drawings.push_back(std::make_unique<CCadDrawing>());
    // The vector holds pointers, so this address stays good when the list grows, until the drawing
    // itself is destroyed.
    return m_drawings.back().get();
}

// Refuses a path already listed, in whatever case, with -1. The file is not opened here; a missing
// one shows up when its extents or contents are wanted.
int CCadDrawingList::AddFile(const std::string& path)
{
    if (IndexOfPath(path) >= 0)
        return -1;
    AddNew()->filePath = path;
    return GetSize() - 1;
}

int CCadDrawingList::IndexOfPath(const std::string& path) const
{
    for (int i = 0; i < GetSize(); ++i)
        if (SamePathNoCase(m_drawings[static_cast<std::size_t>(i)]->filePath, path))
            return i;
    return -1;
}

CCadDrawing* CCadDrawingList::FindByPath(const std::string& path) const
{
    return GetAt(IndexOfPath(path));
}

bool CCadDrawingList::Exchange(int index, std::unique_ptr<CCadDrawing>& drawing)
{
    if (index < 0 || index >= GetSize())
        return false;
    // The caller's pointer receives the former drawing and owns it from here on; nothing is
    // destroyed.
    std::swap(m_drawings[static_cast<std::size_t>(index)], drawing);
    return true;
}

void CCadDrawingList::DeleteAt(int index)
{
    if (index >= 0 && index < GetSize())
        m_drawings.erase(m_drawings.begin() + index);
}

void CCadDrawingList::DeleteLast()
{
    if (!m_drawings.empty())
        m_drawings.pop_back();
}

void CCadDrawingList::RemoveByPath(const std::string& path)
{
    // A path that is not listed gives -1, which DeleteAt ignores.
    DeleteAt(IndexOfPath(path));
}

bool CCadDrawingList::WriteList(CMemFile& file, CCadDrawing* current)
{
    WriteStringToMemFile(file, kVersion);
    // The current drawing, if it has a path, is written as one more record after the listed ones:
    // three listed drawings give a count of 4. ReadList leaves it out again when that path is
    // passed as the current one.
    const bool extra = current && !current->filePath.empty();
    WriteValue(file, static_cast<int32_t>(GetSize() + (extra ? 1 : 0)));
    bool ok = true;
    // The call stands before ok so that one failure does not skip the records after it; the count
    // is already written.
    for (auto& d : m_drawings)
        ok = d->WriteLinkRecord(file) && ok;
    if (extra)
        ok = current->WriteLinkRecord(file) && ok;
    WriteValue(file, colourPerDrawing);
    return ok;
}

bool CCadDrawingList::SaveListFile(const std::string& path, CCadDrawing* current)
{
    CMioMemFile file;
    const bool ok = WriteList(file, current);
    std::string error;
    if (!WriteFileAtomic(path, file.Data(), static_cast<std::size_t>(file.GetLength()), &error)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path, error}, MessageType::Error);
        return false;
    }
    return ok;
}

bool CCadDrawingList::ReadList(CMemFile& file, const std::string& currentPath, bool clearFirst,
                               const std::string& listPath)
{
    std::string version;
    if (!ReadRecordVersion(file, kVersion, version))
        return false;
    const int32_t count = ReadValue<int32_t>(file);
    // A link record holds at least its version, path and two words: 20 bytes.
    if (file.Failed() || count < 0)
        return false;
    // The old entries go only once the version and count have been read, so a file refused above
    // does not empty the list.
    if (clearFirst)
        m_drawings.clear();
    for (int32_t i = 0; i < count; ++i) {
        auto d = std::make_unique<CCadDrawing>();
        if (!d->ReadLinkRecord(file, listPath))
            return true;  // keep the entries read so far
        // A duplicate has been read to its end by now, so dropping it leaves the file at the next
        // record.
        if (IndexOfPath(d->filePath) >= 0 || SamePathNoCase(d->filePath, currentPath))
            continue;
        m_drawings.push_back(std::move(d));
    }
    // A file that ends before this flag still counts as read, and the present setting stays.
    const int32_t colours = ReadValue<int32_t>(file);
    if (!file.Failed())
        colourPerDrawing = colours;
    return true;
}

bool CCadDrawingList::LoadListFile(const std::string& path, const std::string& currentPath, bool clearFirst)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {path, error}, MessageType::Error);
        return false;
    }
    CMioMemFile file(std::move(bytes), 0);
    return ReadList(file, currentPath, clearFirst, path);
}

bool CCadDrawingList::LoadAll(bool force)
{
    bool all = true;
    for (int i = 0; i < GetSize();) {
        if (m_drawings[static_cast<std::size_t>(i)]->LoadIfNeeded(force)) {
            ++i;
        } else {
            // The next drawing moves into this place, so i must not advance: if the second of
            // three fails, index 1 then holds the former third.
            DeleteAt(i);
            all = false;
        }
    }
    return all;
}

// Removes each drawing whose extents cannot be had, so indexes and pointers held from before the
// call may no longer fit.
bool CCadDrawingList::ReadAllExtents()
{
    bool all = true;
    for (int i = 0; i < GetSize();) {
        if (m_drawings[static_cast<std::size_t>(i)]->HasExtents()) {
            ++i;
        } else {
            DeleteAt(i);
            all = false;
        }
    }
    return all;
}

CRect2D& CCadDrawingList::GetExtents(CRect2D& out)
{
    // This may shorten the list, so it has to come before the loop over it.
    ReadAllExtents();
    out = CRect2D();
    // The first rectangle is taken whole, which keeps the default one's values out of the union.
    // Spans of 0 to 5 and 10 to 20 give 0 to 20; an empty list gives the default rectangle.
    bool first = true;
    for (auto& d : m_drawings) {
        CRect2D r;
        d->GetExtents(r);
        if (first) {
            out = r;
            first = false;
        } else {
            out.left = std::min(out.left, r.left);
            out.right = std::max(out.right, r.right);
            out.bottom = std::min(out.bottom, r.bottom);
            out.top = std::max(out.top, r.top);
        }
    }
    return out;
}

bool CCadDrawingList::RemoveOtherUnits(double unitFactor)
{
    long long removed = 0;
    for (int i = 0; i < GetSize();) {
        // The difference is absolute: against 1.0, a factor of 1.00000005 stays and 0.001 is
        // removed.
        if (std::fabs(unitFactor - m_drawings[static_cast<std::size_t>(i)]->GetUnitFactor()) > kUnitFactorTolerance) {
            DeleteAt(i);
            ++removed;
        } else {
            ++i;
        }
    }
    if (removed > 0) {
        ReportMessage(IDS_FILES_OTHER_UNIT, {removed}, MessageType::Information);
        return false;
    }
    return true;
}

void CCadDrawingList::CaptureAllLayerStates()
{
    for (auto& d : m_drawings)
        d->CaptureLayerStates();
}

void CCadDrawingList::DrawAll(CDrawContext& dc)
{
    if (m_drawings.empty())
        return;
    const int64_t savedColour = dc.colorOverride;
    const bool savedPages = dc.printLayouts;
    // Off while the listed drawings are drawn. It is put back with the colour after the loop, as
    // the context belongs to the caller.
    dc.printLayouts = false;
    constexpr int kDrawingColours = 7;
    for (std::size_t i = 0; i < m_drawings.size(); ++i) {
        // Palette colours 1 to 7 are used in turn, so the eighth drawing, at index 7, gets colour
        // 1 again. With the flag off, the caller's own override stays in force.
        if (colourPerDrawing)
            dc.colorOverride = dc.Palette().GetPaletteColor(static_cast<int>(i % kDrawingColours) + 1);
        m_drawings[i]->Draw(dc);
    }
    dc.colorOverride = savedColour;
    dc.printLayouts = savedPages;
}

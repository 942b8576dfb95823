/*
 * Runs the layers manager on the drawing's own layer table, m_own, and on a name map, m_xrefs, of
 * the layers in loaded references. Open must succeed first: it counts layer use, fills the maps
 * and keeps a snapshot of the table. The source, search, sort mode and category under edit are
 * only stored by their setters; BuildWorkingTable then applies them and fills m_working, the list
 * shown. Edits go straight to m_own or m_xrefs, so the working table has to be built again to show
 * them. Accept stores the reference states, and Cancel reads the snapshot back.
 */
#include "ui/dialogs/LayersManagerLogic.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/ExternalReference.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLinePattern.h"
#include "core/settings/ShellUtils.h"

#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

constexpr int kRemoveQuestionId = 63279;
// The three numbers are filled in this order: deleted and refused together, deleted, refused.
constexpr const char* kRemoveQuestion =
    "Deleting request for %i Layers:\n- %i Layers can be deleted\n- %i Layers cannot be deleted as current or not "
    "empty\n\nDo you confirm this action?";
constexpr int kNothingRemovedId = 63295;
constexpr const char* kNothingRemoved = "No deleted Layers!\nYou can delete only empty and not current Layers.";
constexpr const char* kSolidLine = "Solid line";

// Keeps names sorted and free of duplicates, which lower_bound relies on. A name that sorts before
// the list's first entry goes in front of it.
void InsertSorted(std::vector<std::string>& names, const std::string& name)
{
    const auto at = std::lower_bound(names.begin(), names.end(), name);
    if (at == names.end() || *at != name)
        names.insert(at, name);
}

// Gives CLayerCategory::Match the plain function form that FillLayerList takes; category must
// point to a CLayerCategory.
bool CategoryFilter(const CLayer& layer, const void* category)
{
    return static_cast<const CLayerCategory*>(category)->Match(&layer, layer_source::kXRef);
}

std::string ReferencePath(const CXrefData& d)
{
    return d.resolvedPath.empty() ? d.path : d.resolvedPath;
}

}  // namespace

bool CLayersManagerLogic::Open(CQVKCurves* curves, CLayerCategoryList* categories)
{
    m_curves = curves;
    m_categories = categories;
    m_own = curves ? curves->GetLayerTable() : nullptr;
    if (!m_curves || !m_own || !m_categories)
        return false;
    // Use counts and pattern names are brought up to date before the snapshot is written. The
    // snapshot is emptied first, so that opening again leaves no old bytes behind.
    m_curves->CountLayerUse(true);
    FillNameMaps();
    m_snapshot.SetLength(0);
    m_snapshot.SeekToBegin();
    m_own->WriteToMemFile(m_snapshot);
    return true;
}

void CLayersManagerLogic::FillNameMaps()
{
    // The lists start afresh with their fixed entry, so a second Open does not pile up names.
    m_fileNames = {CLayerCategoryList::kCurrentDrawingText};
    m_lineTypeNames = {kSolidLine};
    if (CLinePatternTable* patterns = m_curves->GetLinePatternTable()) {
        for (int i = 0; i < m_own->GetSize(); ++i) {
            CLayer* layer = m_own->GetLayer(i);
            layer->linePatternName = patterns->GetPatternName(layer->linePattern);
            InsertSorted(m_lineTypeNames, layer->linePatternName);
        }
    }
    m_xrefs.RemoveAll();
    m_referencedFiles.clear();
    AddReferences(*m_curves);
}

// Goes down into references within references. Erased and unloaded ones are skipped together with
// what they contain.
void CLayersManagerLogic::AddReferences(CQVKCurves& curves)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        CXrefData* d = c && c->kind == CurveKind::Xref && !c->IsErased() ? GetXrefData(*c) : nullptr;
        if (!d || !d->loaded)
            continue;
        CQVKCurves& referenced = d->Curves();
        CLayerTable* layers = referenced.GetLayerTable();
        if (!layers)
            continue;
        const std::string path = ReferencePath(*d);
        CLinePatternTable* patterns = referenced.GetLinePatternTable();
        // Without a pattern table only the index -3 has a name, the solid line; others get an
        // empty one.
        const auto name = [patterns](int index) {
            return patterns ? patterns->GetPatternName(index) : std::string(index == -3 ? kSolidLine : "");
        };
        m_xrefs.AddLayerTable(path, *layers, name, &m_lineTypeNames);
        InsertSorted(m_fileNames, path);
        // A file referenced twice gets two entries here but one in m_fileNames. The title is the
        // file name without folder and extension: "plans/site.dwg" gives "site".
        m_referencedFiles.push_back({std::filesystem::path(path).stem().string(), path});
        AddReferences(referenced);
    }
}

void CLayersManagerLogic::SetSource(int treeData, const std::string& file, bool underRoot)
{
    m_treeData = treeData;
    m_treeFile = file;
    m_underRoot = underRoot;
}

int CLayersManagerLogic::TotalLayerCount() const
{
    return (m_own ? m_own->GetSize() : 0) + m_xrefs.GetKeyCount();
}

// Copies the matching layers into m_working. Pointers are sorted, not records, so the indices in
// m_own stay as they are. Records with an empty name are left out.
void CLayersManagerLogic::FilterCurrentLayers(const std::string& pattern, const CLayerCategory* category)
{
    const auto taken = [&](const CLayer& layer) {
        return !layer.name.empty() && (pattern.empty() || MatchWildcard(layer.name, pattern, true)) &&
               (!category || category->Match(&layer, layer_source::kCurrentDrawing));
    };
    std::vector<const CLayer*> chosen;
    for (int i = 0; i < m_own->GetSize(); ++i)
        if (const CLayer* layer = m_own->GetLayer(i); taken(*layer))
            chosen.push_back(layer);
    // Mode 0 sorts by name, comparing characters by code, so "Z" comes before "a"; other modes
    // keep the table's order.
    if (m_sortMode == 0)
        std::stable_sort(chosen.begin(), chosen.end(),
                         [](const CLayer* a, const CLayer* b) { return a->name < b->name; });
    for (const CLayer* layer : chosen)
        m_working.AddLayer(*layer, true);
}

void CLayersManagerLogic::CollectXRefLayers(const std::string& file, const std::string& pattern,
                                            const CLayerCategory* category)
{
    m_xrefs.FillLayerList(kXRefPrefix, m_working, file, pattern, m_sortMode, category ? &CategoryFilter : nullptr,
                          category);
}

bool CLayersManagerLogic::BuildWorkingTable()
{
    m_working.RemoveAll();
    if (!m_own)
        return false;
    // A category under edit overrides both the tree's source and the search text, so its preview
    // shows just what it picks.
    if (m_underEdit) {
        FilterCurrentLayers({}, m_underEdit);
        CollectXRefLayers({}, {}, m_underEdit);
        return false;
    }
    switch (m_treeData) {
    case layer_tree::kAllLayers:
        FilterCurrentLayers(m_search, nullptr);
        CollectXRefLayers({}, m_search, nullptr);
        return false;
    case layer_tree::kCurrentDrawing: FilterCurrentLayers(m_search, nullptr); return false;
    case layer_tree::kXRef:
        CollectXRefLayers(m_underRoot ? std::string() : m_treeFile, m_search, nullptr);
        return false;
    default: break;
    }
    // Tree data from 100 on is a category's place in the list: 103 means GetAt(3). If there is
    // none, the working table stays empty.
    const CLayerCategory* category = m_categories->GetAt(m_treeData - layer_tree::kFirstCategory);
    if (!category)
        return false;
    FilterCurrentLayers(m_search, category);
    CollectXRefLayers({}, m_search, category);
    return category->autoSelect != 0;
}

// Numbering starts at the record count: with 5 records "Layer5" is tried first, then "Layer6" if
// that name is taken. Returns -1 when the table does not take the layer.
int32_t CLayersManagerLogic::NewLayer(std::optional<int32_t> copyId)
{
    int n = m_own->GetSize();
    std::string name;
    do {
        name = "Layer" + std::to_string(n++);
    } while (m_own->FindLayer(name));
    CLayer layer;
    if (const CLayer* model = copyId ? m_own->FindLayerById(*copyId) : nullptr) {
        layer = *model;
        // No curve lies on the new layer yet. With the model's count kept, RemoveLayers would
        // refuse to delete it.
        layer.useCount = 0;
    }
    layer.name = name;
    const int index = m_own->AddLayer(layer, false);
    return index >= 0 ? m_own->GetLayer(index)->id : -1;
}

// Deletes first and asks afterwards, because the question needs the counts; the scratch copy makes
// a No possible. Of five ids with one current, one used and three empty layers, the question names
// 5, 3 and 2. Ids that are unknown or belong to nameless records are in neither count.
LayerRemoval CLayersManagerLogic::RemoveLayers(const std::vector<int32_t>& ids)
{
    CMioMemFile scratch;
    m_own->WriteToMemFile(scratch);
    LayerRemoval result;
    for (int32_t id : ids) {
        const int index = m_own->IndexOfLayerId(id);
        const CLayer* layer = index >= 0 ? m_own->GetLayer(index) : nullptr;
        if (!layer || layer->name.empty())
            continue;
        if (index == m_own->GetCurrentLayer() || layer->useCount > 0 || !m_own->ClearLayerName(index))
            ++result.refused;
        else
            ++result.deleted;
    }
    if (result.deleted == 0) {
        GetReporter().ShowMessage(kNothingRemovedId, kNothingRemoved, MessageType::Information);
        return result;
    }
    const std::string question =
        FormatText(kRemoveQuestion, {static_cast<long long>(result.deleted + result.refused),
                                     static_cast<long long>(result.deleted), static_cast<long long>(result.refused)});
    if (!GetReporter().AskYesNo(kRemoveQuestionId, question)) {
        // Writing left the position at the end, so the copy is rewound before it is read.
        // result.deleted keeps its number after a No, so callers must look at kept first.
        scratch.SeekToBegin();
        m_own->ReadFromMemFile(scratch);
        m_curves->CountLayerUse(true);
        result.kept = true;
    }
    return result;
}

// A row is a layer name and a file; an empty file means the drawing's own table. References take
// the value as on or off, while own layers receive the number itself. Names that are not found are
// passed over.
void CLayersManagerLogic::SetState(LayerSwitch which, int32_t value,
                                   const std::vector<std::pair<std::string, std::string>>& rows)
{
    for (const auto& [name, file] : rows) {
        if (!file.empty()) {
            const std::string shown = name;
            if (which == LayerSwitch::On)
                m_xrefs.SetVisibleByName(file, shown, value != 0);
            else if (which == LayerSwitch::Snap)
                m_xrefs.SetSnapByName(file, shown, value != 0);
            else if (which == LayerSwitch::Print)
                m_xrefs.SetPrintByName(file, shown, value != 0);
            continue;
        }
        CLayer* layer = m_own->FindLayer(name);
        if (!layer)
            continue;
        switch (which) {
        case LayerSwitch::On: layer->SetOn(value); break;
        case LayerSwitch::Add: layer->SetAdd(value); break;
        case LayerSwitch::Lock: layer->SetLock(value); break;
        case LayerSwitch::Select: layer->SetSelect(value); break;
        case LayerSwitch::Snap: layer->SetSnap(value); break;
        case LayerSwitch::Print: layer->SetPrint(value); break;
        }
    }
}

bool CLayersManagerLogic::MakeCurrent(int32_t id)
{
    const int index = m_own->IndexOfLayerId(id);
    if (index < 0 || !m_own->IsNamed(index))
        return false;
    m_own->SetCurrentLayer(index);
    // Asks the table again instead of assuming the change was accepted.
    return m_own->GetCurrentLayer() == index;
}

bool CLayersManagerLogic::SaveLayers(const std::filesystem::path& path) const
{
    return m_own->SaveLayersFile(path);
}

bool CLayersManagerLogic::LoadLayers(const std::filesystem::path& path)
{
    CLayerTable loaded;
    // The message count shows whether the loader has already reported the failure; the general
    // message is added only when the count has not moved, so the user does not see two.
    const uint64_t before = ReportedMessageCount();
    if (!loaded.LoadLayersFile(path)) {
        if (ReportedMessageCount() == before)
            ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), "it is damaged or not a layers file"},
                          MessageType::Error);
        return false;
    }
    const bool merged = m_own->MergeLoadedLayers(loaded, *m_curves);
    // The merge may have changed the table, so the use counts that RemoveLayers relies on are
    // taken again, whatever the merge returned.
    m_curves->CountLayerUse(true);
    return merged;
}

bool CLayersManagerLogic::LoadCategories(const std::filesystem::path& path, bool removeFirst)
{
    // Read aside first: a file that does not read leaves the categories as they were.
    CLayerCategoryList loaded;
    if (!loaded.LoadFile(path))
        return false;
    if (removeFirst)
        m_categories->RemoveAll();
    // The file is read a second time, now into the real list; the trial copy is dropped.
    return m_categories->LoadFile(path);
}

bool CLayersManagerLogic::SaveCategories(const std::filesystem::path& path) const
{
    return m_categories->SaveFile(path);
}

// Unlike AddReferences, this also visits erased and unloaded references, so their states are saved
// too.
void CLayersManagerLogic::StoreReferenceStates(CQVKCurves& curves)
{
    for (int i = 0; i < curves.GetSize(); ++i) {
        CCurve* c = curves.GetAt(i);
        CXrefData* d = c && c->kind == CurveKind::Xref ? GetXrefData(*c) : nullptr;
        if (!d)
            continue;
        SaveXrefLayerStates(*c);
        StoreReferenceStates(d->Curves());
    }
}

// The drawing's own layers need nothing here, since their edits are already in the table.
void CLayersManagerLogic::Accept()
{
    if (m_curves)
        StoreReferenceStates(*m_curves);
}

// Puts back the drawing's own table and nothing else: the category list is not in the snapshot, so
// changes to it remain.
void CLayersManagerLogic::Cancel()
{
    if (!m_own)
        return;
    m_snapshot.SeekToBegin();
    m_own->ReadFromMemFile(m_snapshot);
}

#pragma once
// What the layers manager does, apart from its window: the list it shows (the
// drawing's layers and those of the drawings its references load, filtered by the
// chosen source, category and search pattern), new, removed and renamed layers,
// the state switches, the current layer, layer and category files, and Cancel,
// which gives the drawing back the layer table it had when the manager opened.
// Layer edits act on the drawing's records at once and record no undo step.

#include "core/model/styles/CLayerCategory.h"
#include "core/model/styles/CLayerNameMap.h"
#include "core/model/styles/CLayerTable.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

class CCurve;
class CQVKCurves;

// The item data of the source tree.
namespace layer_tree {
inline constexpr int kAllLayers = 1;
inline constexpr int kCurrentDrawing = 2;
inline constexpr int kXRef = 3;
inline constexpr int kFirstCategory = 100;
}  // namespace layer_tree

// The state switches of the button rows.
enum class LayerSwitch { On, Add, Lock, Select, Snap, Print };

struct LayerRemoval {
    int deleted = 0;
    int refused = 0;
    bool kept = false;  // the user said No: nothing was deleted
};

// One referenced drawing of the tree: its title and full path.
struct LayerTreeFile {
    std::string title;
    std::string path;
};

class CLayersManagerLogic {
public:
    static constexpr const char* kXRefPrefix = "XRef";

    // False when something required is missing.
    bool Open(CQVKCurves* curves, CLayerCategoryList* categories);

    // The list's source: a tree item's data, and for a referenced drawing its path.
    void SetSource(int treeData, const std::string& file = std::string(), bool underRoot = false);
    void SetSearch(const std::string& pattern) { m_search = pattern; }
    const std::string& Search() const { return m_search; }
    void SetSortMode(int mode) { m_sortMode = mode; }
    int SortMode() const { return m_sortMode; }
    // While set, the list shows what that category picks.
    void SetCategoryUnderEdit(const CLayerCategory* category) { m_underEdit = category; }
    const CLayerCategory* CategoryUnderEdit() const { return m_underEdit; }

    // Fills the working table; true when the chosen category selects what it shows.
    bool BuildWorkingTable();
    CLayerTable& Working() { return m_working; }
    CLayerTable& Own() { return *m_own; }
    CLayerNameMap& XRefMap() { return m_xrefs; }
    const std::vector<std::string>& FileNames() const { return m_fileNames; }
    const std::vector<std::string>& LineTypeNames() const { return m_lineTypeNames; }
    const std::vector<LayerTreeFile>& ReferencedFiles() const { return m_referencedFiles; }
    CLayerCategoryList& Categories() { return *m_categories; }
    const CLayerCategoryList& Categories() const { return *m_categories; }
    // Layers the drawing and its loaded references hold: the category preview's total.
    int TotalLayerCount() const;

    // "Layer%i" from the table's record count on, copying the layer of copyId when
    // the drawing has one. The new layer's Id.
    int32_t NewLayer(std::optional<int32_t> copyId);
    // The drawing's own layers among ids; the current and used ones are refused.
    // Asks before deleting (63279), or says that nothing can go (63295).
    LayerRemoval RemoveLayers(const std::vector<int32_t>& ids);
    // Rows of another file (file not empty) change through the name map, and only
    // On, Snap and Print.
    void SetState(LayerSwitch which, int32_t value, const std::vector<std::pair<std::string, std::string>>& rows);
    bool MakeCurrent(int32_t id);

    bool SaveLayers(const std::filesystem::path& path) const;
    // Merges the file into the drawing's table (the merge asks 63294). A file that
    // cannot be read is named in a message and changes nothing.
    bool LoadLayers(const std::filesystem::path& path);
    bool LoadCategories(const std::filesystem::path& path, bool removeFirst);
    bool SaveCategories(const std::filesystem::path& path) const;

    // OK keeps the states of the referenced layers in the references.
    void Accept();
    // Cancel: the drawing's layer table as it was at Open.
    void Cancel();

private:
    void FillNameMaps();
    void AddReferences(CQVKCurves& curves);
    void FilterCurrentLayers(const std::string& pattern, const CLayerCategory* category);
    void CollectXRefLayers(const std::string& file, const std::string& pattern, const CLayerCategory* category);
    void StoreReferenceStates(CQVKCurves& curves);

    CQVKCurves* m_curves = nullptr;
    CLayerTable* m_own = nullptr;
    CLayerCategoryList* m_categories = nullptr;
    CLayerTable m_working;
    CLayerNameMap m_xrefs;
    std::vector<std::string> m_fileNames;
    std::vector<std::string> m_lineTypeNames;
    std::vector<LayerTreeFile> m_referencedFiles;
    CMioMemFile m_snapshot;
    int m_treeData = layer_tree::kAllLayers;
    std::string m_treeFile;
    bool m_underRoot = true;
    std::string m_search;
    int m_sortMode = 0;
    const CLayerCategory* m_underEdit = nullptr;
};

#pragma once
// Layer categories: named filters over layers. A category is a list of rules, each
// describing a set of layers by Id range, name pattern, states, colour, line type,
// lineweight and source; a layer belongs to the category when any rule passes it.
// A drawing keeps one list of categories in its file; the same bytes make a ".lca"
// file.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CLayer;
class CMemFile;

// Where a layer comes from, as rules and the layers manager number it.
namespace layer_source {
inline constexpr int32_t kCurrentDrawing = 0;
inline constexpr int32_t kXRef = 1;
inline constexpr int32_t kMultiFile = 2;
}  // namespace layer_source

// One rule; every field starts at "any" (-1 or "*").
struct CLayerFilterRule {
    int32_t initialId = -1;  // above 0: the layer's Id must not be below it
    int32_t finalId = -1;    // above 0: the layer's Id must not be above it
    std::string layerName = "*";
    int32_t on = -1;  // the six states: 0 or 1 must equal the layer's
    int32_t add = -1;
    int32_t lock = -1;
    int32_t select = -1;
    int32_t snap = -1;
    int32_t print = -1;
    int32_t colour = -1;  // 0 or above must equal the layer's colour index
    std::string linePattern = "*";
    int32_t lineweight = -1;     // hundredths of a millimetre
    std::string fileName = "*";  // "Current drawing" (any case) stands for the drawing itself
    int32_t fileType = -1;       // a layer_source value, or -1

    bool Passes(const CLayer& layer, int32_t sourceType) const;
    bool operator==(const CLayerFilterRule&) const = default;
};

class CLayerCategory {
public:
    // True when any rule passes the layer; a category without rules matches nothing.
    bool Match(const CLayer* layer, int32_t sourceType) const;
    CLayerFilterRule& AddNewRule();

    std::string name;
    int32_t autoSelect = 0;  // choosing the category selects every layer it shows
    std::vector<CLayerFilterRule> rules;
};

class CLayerCategoryList {
public:
    static constexpr const char* kCurrentDrawingText = "Current drawing";

    int GetCount() const { return static_cast<int>(m_categories.size()); }
    bool IsEmpty() const { return m_categories.empty(); }
    CLayerCategory* GetAt(int index);
    const CLayerCategory* GetAt(int index) const;
    // Appends a category named by MakeNewName.
    CLayerCategory& AddNew();
    // "Category n" with n = count + 1, with "~" appended while the name is taken.
    std::string MakeNewName() const;
    // Letter case aside; null when none.
    CLayerCategory* FindByName(const std::string& name);
    void RemoveAt(int index);
    void RemoveAll() { m_categories.clear(); }

    void Write(CMemFile& file) const;
    // Appends the categories of the block. A block written by a newer program is
    // refused with message 64033 naming path; a damaged one says so. On false nothing
    // is appended and the file stands where the block would have ended or failed.
    bool Read(CMemFile& file, const std::string& path = std::string());
    // A ".lca" file. False, with a message naming the file, when it cannot be written,
    // opened or read; the list is then as it was.
    bool SaveFile(const std::filesystem::path& path) const;
    bool LoadFile(const std::filesystem::path& path);

private:
    std::vector<std::unique_ptr<CLayerCategory>> m_categories;
};

#pragma once
// Layers: named records with their state switches and by-layer style, the table
// of them with its upper-cased name index and current layer, and their stored
// forms (also the content of ".lay" files). Removed layers keep their slot with
// an empty name, so entity layer indexes stay valid.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMemFile;
class CQVKCurves;
class CLinePatternTable;

// What the picture of a layer's states shows, left to right: one image per
// state switch (an "off" and an "on" picture each), a swatch of the layer
// colour, and the current-layer mark. The user interface draws it.
struct CLayerStateBitmap {
    struct Image {
        int x = 0;         // left edge; every image is kStateImageSize square
        int resource = 0;  // picture of the state
    };
    static constexpr int kStateImageSize = 20;
    int width = 0;
    int height = 0;
    std::vector<Image> states;
    int swatchX = 0;
    int32_t swatchColour = 0;  // palette index
    bool hasCurrentMark = false;
    Image currentMark;
};

// One entry of the layer combo box: the text shown, the item value (the
// layer index, -1 for the entry that opens the layer manager) and its picture.
struct CLayerComboItem {
    std::string text;
    int value = 0;
    int image = -1;  // index into the pictures, -1 none
};

struct CLayerComboContents {
    static constexpr int kImageWidth = 160;
    static constexpr int kImageHeight = 20;
    std::vector<CLayerStateBitmap> images;
    std::vector<CLayerComboItem> items;
};

class CLayer {
public:
    explicit CLayer(std::string layerName = std::string()) : name(std::move(layerName)) {}
    virtual ~CLayer() = default;
    CLayer(const CLayer&) = default;
    CLayer& operator=(const CLayer&) = default;

    void SetOn(int32_t v) { on = v; }
    void SetAdd(int32_t v) { add = v; }
    void SetLock(int32_t v) { lock = v; }
    void SetPrint(int32_t v) { print = v; }
    // Selecting or snapping on a layer switches it on.
    void SetSelect(int32_t v);
    void SetSnap(int32_t v);
    bool IsSelectable() const { return on && select; }
    bool IsSnappable() const { return on && snap; }

    bool WriteToMemFile(CMemFile& file) const;
    bool ReadFromMemFile(CMemFile& file);
    CLayerStateBitmap MakeStateBitmap(int width, int height, bool isCurrent) const;

    std::string name;
    int32_t on = 1;
    int32_t add = 1;
    int32_t lock = 0;
    int32_t select = 1;
    int32_t snap = 1;
    int32_t print = 1;
    int32_t colour = 7;
    int16_t linePattern = -3;
    int16_t lineweight = 0;
    int32_t id = 0;
    std::string text1;
    std::string text2;
    std::string linePatternName;
    int32_t useCount = 0;
};

class CLayerTable {
public:
    CLayerTable();
    virtual ~CLayerTable() = default;
    CLayerTable(const CLayerTable&) = delete;
    CLayerTable& operator=(const CLayerTable&) = delete;

    int GetSize() const { return static_cast<int>(m_layers.size()); }
    // The default record for a negative index, the layer for a valid one,
    // layer 0 (made when the table is empty) for any other.
    CLayer* GetLayer(int index);
    int FindIndex(const std::string& layerName, bool& found) const;
    CLayer* FindLayer(const std::string& layerName);
    bool IsNamed(int index) const;
    // -1 when a named layer of that name exists.
    int AddLayer(const CLayer& src, bool keepId);
    int AppendLayer(std::unique_ptr<CLayer> owned);
    void MakeUniqueName(CLayer& layer) const;
    void RemoveAll();
    // False (a beep for the user) for the current layer or an index out of range.
    bool ClearLayerName(int index);
    void RebuildIndex();
    int GetCurrentLayer() const { return m_current; }
    void SetCurrentLayer(int index);
    CLayer* GetCurrent();
    int FindLayerIdPosition(int32_t layerId, bool* found) const;
    int IndexOfLayerId(int32_t layerId) const;
    CLayer* FindLayerById(int32_t layerId);
    int32_t GetLastLayerId() const;
    void CopyFrom(const CLayerTable& other);

    bool WriteToMemFile(CMemFile& file) const;
    bool ReadFromMemFile(CMemFile& file);
    bool SaveLayersFile(const std::filesystem::path& file) const;
    bool LoadLayersFile(const std::filesystem::path& file);

    // Takes the layers of a loaded layer file: same names are updated, new
    // ones take free slots or are appended; the user confirms or the table
    // goes back to what it was. False when the user declined.
    bool MergeLoadedLayers(const CLayerTable& loaded, CQVKCurves& collection);
    void ResolveLinePatterns(CQVKCurves& collection);
    // The same given the collection's line pattern table (none: names only cleared),
    // so that the table itself needs no collection.
    bool MergeLoadedLayers(const CLayerTable& loaded, CLinePatternTable* patterns);
    void ResolveLinePatterns(CLinePatternTable* patterns);
    // The entries of the layer combo box: the named layers, then the layer manager.
    CLayerComboContents FillLayerCombo() const;

private:
    std::vector<std::unique_ptr<CLayer>> m_layers;
    std::map<std::string, int> m_nameIndex;
    int32_t m_current = 0;
    CLayer m_defaultLayer;
};

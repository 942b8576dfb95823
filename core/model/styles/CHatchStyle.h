#pragma once
// The named fill of a region: families of parallel lines each stroked with a
// line pattern, grids of symbols, and an optional flood fill; and the table of
// them that every collection owns.

#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/StylePreview.h"
#include "core/model/styles/StyleSymbol.h"
#include "core/model/styles/StyleTable.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class CMemFile;
class CSymbol;

class CHatchLine {
public:
    CHatchLine() = default;
    bool Read(CMemFile& file);
    bool Write(CMemFile& file) const;

    CLinePattern linePattern;
    int16_t colour = -1;      // negative: by boundary
    int16_t lineweight = 25;  // negative: by boundary
    double angle = 0.0;
    double deltaX = 0.0;
    double deltaY = 10.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

class CHatchSymbolPattern {
public:
    CHatchSymbolPattern();
    CHatchSymbolPattern(const CHatchSymbolPattern& other);
    CHatchSymbolPattern& operator=(const CHatchSymbolPattern& other);
    ~CHatchSymbolPattern();
    bool Read(CMemFile& file);
    bool Write(CMemFile& file) const;

    CStyleSymbolSlot<CSymbol> symbol;
    int16_t colour = -1;
    int16_t lineweight = 25;
    double symbolScale = 1.0;
    double symbolAngle = 0.0;
    double xAngle = 0.0;
    double deltaYAngle = 0.0;
    double deltaX = 0.0;
    double deltaY = 20.0;
    double offsetX = 0.0;
    double offsetY = 0.0;
};

class CHatchStyle {
public:
    CHatchStyle() = default;
    virtual ~CHatchStyle() = default;
    CHatchStyle(const CHatchStyle&) = default;
    CHatchStyle& operator=(const CHatchStyle&) = default;
    void Copy(const CHatchStyle& other) { *this = other; }

    bool Read(CMemFile& file, bool withName);
    bool Write(CMemFile& file, bool withName) const;

    // One ".hst" file: the record without its name, which is the file's base name.
    bool LoadFromFile(const std::filesystem::path& path);
    bool SaveToFile(const std::filesystem::path& path) const;
    // A rectangle hatched with this style, inset by margin; colourCode is the
    // colour of the parts drawn by boundary (below 1: the boundary's black).
    bool MakePreviewBitmap(CPreviewBitmap& bitmap, int cx, int cy, int margin, int colourCode,
                           bool whiteBackground) const;

    static constexpr const char* kVersion = "v1.00";
    static constexpr const char* kFileExtension = ".hst";

    std::string name;
    std::string description;
    std::string family;
    double scale = 1.0;
    double angle = 0.0;
    int32_t applyFloodFill = 0;
    int16_t fillColour = 1;
    uint8_t fillTransparency = 50;
    std::vector<CHatchLine> lines;
    std::vector<CHatchSymbolPattern> symbolPatterns;
};

class CHatchStyleTable : public CStyleTable<CHatchStyle, false> {
public:
    void RemoveAll()
    {
        CStyleTable::RemoveAll();
        m_families.clear();
    }
    // Replaces the contents by a table block; the families become the family
    // of each style read, repeats included. A style that does not read fails
    // the block.
    bool ReadFromMemFile(CMemFile& file);

    // Replaces the table by the ".hst" files and the families of the folder;
    // false, table unchanged, when the folder does not exist.
    bool LoadFolder(const std::filesystem::path& folder);
    // Writes a file per named style and the families, then removes the
    // folder's other ".hst" files.
    bool SaveFolder(const std::filesystem::path& folder) const;

    std::vector<std::string>& GetFamilies() { return m_families; }
    const std::vector<std::string>& GetFamilies() const { return m_families; }
    void AddFamily(const std::string& family) { m_families.push_back(family); }
    // Removes oldName and appends newName; nothing when oldName is not there.
    void RenameFamily(const std::string& oldName, const std::string& newName);
    // "Families.txt": one family a line. A missing file leaves the list empty
    // and answers false without a message.
    bool LoadFamilies(const std::filesystem::path& folder);
    bool SaveFamilies(const std::filesystem::path& folder) const;
    static std::filesystem::path GetFamiliesPath(const std::filesystem::path& folder);
    void ClearName(int index);

    // Builds a style from the definition lines of one pattern of a ".pat"
    // file ("angle, x, y, dx, dy[, dashes]") and adds a copy unless the name
    // exists. Lines of fewer than five numbers are skipped. True when added.
    bool ImportPatPattern(const std::string& name, const std::string& description,
                          const std::vector<std::string>& lines, const std::string& family);
    // Splits the text of a ".pat" file into patterns (a line beginning with
    // "*" starts one: name, then after a comma its description) and imports
    // each; returns how many styles were added.
    int ImportPatFileText(const std::string& text, const std::string& family);

    // 50 x 50 previews on white of the valid styles of the family (all with
    // an empty filter); text name, description, value index.
    bool FillListCtrl(CStyleList& list, bool keepSelection, const std::string& familyFilter, int colourCode) const;
    // "No Style" (-1), the valid styles with 40 x 40 previews, "more Hatch Styles...." (-4).
    void FillCombo(CStyleList& combo, int colourCode) const;
    // The family tree: item 0 is the root "All" (value -1), then one child
    // per family (value 1); images 0, selected images 1.
    void FillFamilyTree(CStyleList& tree) const;

private:
    std::vector<std::string> m_families;
};

#pragma once
// What the text, hatch and line style managers do apart from their windows.
// Each edits two lists: the program's own (one file a style in a folder of the
// documents folder, written back when the manager closes) and the drawing's.
// Both are backed up in memory when the manager opens and restored on Cancel.
// Entities name text styles but hold hatch styles and line patterns by their
// position, so a drawing-side clone is appended in memory and a removal leaves
// an empty slot: positions other entities use never move.

#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "platform/base/CMioMemFile.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CQVKCurves;

enum class StyleAddResult { Added, NameTaken, Missing };

// The name a copy of name takes in table: name_1, or for a name ending in
// "_n" name_(n+1), counting on while the table holds it (without regard to case).
template <class Table>
std::string FreeCloneName(const Table& table, const std::string& name);

// The limits the style editors put on typed values.
namespace style_limits {
// Width factors above 0.1 and below 20.
double TextWidthFactor(double typed);
// Oblique angles within +-60 degrees (radians in and out).
float TextObliqueAngle(double radians);
// A line pattern's scale factor: below 0.01 means 1.
double PatternScale(double typed);
// The manager's global pattern scale (at least 0.01) and object scale (at least 0.0001), both unsigned.
double GlobalPatternScale(double typed);
double ObjectPatternScale(double typed);
// A hatch style's scale factor: at least 0.001.
double HatchScale(double typed);
// Hatch angles in degrees into radians within [-pi, pi].
double HatchAngle(double degrees);
// The row step angle of a symbol grid into radians within [-pi/4, pi/4], by steps of 90 degrees.
double HatchRowAngle(double degrees);
// A symbol grid's scale and spacings: at least 0.01.
double HatchSymbolMinimum(double typed);
}  // namespace style_limits

// Whether an editor may give a style the name typed: not empty, and its own
// name (in any case) or one the list being edited does not hold.
template <class Table>
bool IsStyleNameFree(const Table& table, const std::string& typed, const std::string& original);

template <class Table, class Style>
class CStyleManagerCore {
public:
    using TableType = Table;
    using StyleType = Style;

    CStyleManagerCore(Table& global, std::filesystem::path folder, std::string extension)
        : m_global(global), m_folder(std::move(folder)), m_extension(std::move(extension))
    {
    }
    virtual ~CStyleManagerCore() = default;

    Table& Global() { return m_global; }
    const Table& Global() const { return m_global; }
    Table* Drawing() const { return m_drawing; }
    const std::filesystem::path& Folder() const { return m_folder; }

    // Backs up both lists.
    virtual void Open();
    // The style's file in the global folder, empty for a name that would leave it.
    std::filesystem::path GlobalFile(const std::string& name) const;
    bool HasGlobalFile(const std::string& name) const;

    bool AddNewGlobal(std::unique_ptr<Style> style) { return m_global.AddOwned(std::move(style)) >= 0; }
    // The edited copy replaces the style and goes to the end of the list.
    bool ReplaceGlobal(const std::string& oldName, const Style& edited);
    // Deletes the style's file at once and removes it (the gap closes).
    bool RemoveGlobal(const std::string& name);
    // Copies the style's file to the next free name and reloads the list from
    // the folder; the clone's name, empty when there was no file to copy.
    std::string CloneGlobal(const std::string& name);
    StyleAddResult AddToDrawing(const std::string& name);
    StyleAddResult AddToGlobal(int drawingIndex);
    // The edited copy's fields replace the drawing style at its position.
    bool ModifyDrawing(int index, const Style& edited);
    // Appends a copy named by the clone rule; its name, empty without a style there.
    std::string CloneDrawing(int index);

    // Writes the global list into its folder.
    bool SaveGlobal() const { return m_global.SaveFolder(m_folder); }
    // Both lists as they were on Open, the folder rewritten from the global one.
    virtual void Cancel();

protected:
    Table& m_global;
    Table* m_drawing = nullptr;
    std::filesystem::path m_folder;
    std::string m_extension;
    CMioMemFile m_drawingBackup;
    CMioMemFile m_globalBackup;
};

class CTextStylesManagerLogic : public CStyleManagerCore<CTextStyleTable, CTextStyle> {
public:
    CTextStylesManagerLogic(CTextStyleTable& global, std::filesystem::path folder);
    void SetCollection(CQVKCurves* curves);
    CQVKCurves* Collection() const { return m_curves; }

    // "Standard" (exactly so) cannot be removed nor copied between the lists.
    static bool IsProtected(const std::string& name) { return name == "Standard"; }
    // Entities whose text style has this name (compared with case).
    int CountUsers(const std::string& name) const;
    bool RemoveFromDrawing(const std::string& name);
    // The same for the drawing style at that position.
    int CountUsers(int drawingIndex) const;
    bool RemoveFromDrawing(int drawingIndex);
    // Writes the folder; the chosen style: the selection, else the current
    // name when the drawing has it, else the drawing's first style.
    std::string Ok(const std::string& selectedDrawingName, const std::string& currentName);

private:
    CQVKCurves* m_curves = nullptr;
};

class CLinetypesManagerLogic : public CStyleManagerCore<CLinePatternTable, CLinePattern> {
public:
    CLinetypesManagerLogic(CLinePatternTable& global, std::filesystem::path folder);
    void SetCollection(CQVKCurves* curves);
    CQVKCurves* Collection() const { return m_curves; }

    // Entities holding the position, plus the objects of each layer holding it.
    int CountUsers(int index) const;
    // Those entities become by layer, those layers continuous; the slot is left empty.
    bool RemoveFromDrawing(int index);

private:
    CQVKCurves* m_curves = nullptr;
};

class CHatchStylesManagerLogic : public CStyleManagerCore<CHatchStyleTable, CHatchStyle> {
public:
    CHatchStylesManagerLogic(CHatchStyleTable& global, std::filesystem::path folder);
    void SetCollection(CQVKCurves* curves);
    CQVKCurves* Collection() const { return m_curves; }

    // The family list is kept too, so that empty families survive a Cancel.
    void Open() override;
    void Cancel() override;

    int CountUsers(int index) const;
    // Those regions lose their hatch (-1); the slot is left empty.
    bool RemoveFromDrawing(int index);
    StyleAddResult AddToGlobal(int drawingIndex, const std::string& family);

    // Families: a name in use by another (without regard to case) is refused.
    bool FamilyExists(const std::string& name, const std::string& except = std::string()) const;
    bool AddFamily(const std::string& name);
    bool RenameFamily(const std::string& oldName, const std::string& newName);
    // Only a family no global style belongs to.
    bool RemoveFamily(const std::string& name);

    // Imports the patterns of a ".pat" file into the family; the number of
    // styles added, or nothing when the file cannot be read (it is reported).
    std::optional<int> ImportPatFile(const std::filesystem::path& file, const std::string& family);

private:
    CQVKCurves* m_curves = nullptr;
    std::vector<std::string> m_familiesBackup;
};

// A new line pattern: a dash of 5 and a gap of 5.
void MakeNewLinePattern(CLinePattern& pattern);

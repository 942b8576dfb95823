#pragma once
// The check-and-repair tool without its window: files are read whole and
// broken into their edge-connected parts, one listed file per part, each with
// its own running number (and so its own colour). A selected part is checked,
// repaired, removed or saved; the visible parts can be joined, which breaks
// the joined mesh into parts again.

#include "mesh/CStlFile.h"
#include "mesh/tools/StlSolidInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

class CStlDoctor {
public:
    // Empties the working file, names it after path and reads the file whole
    // into it; false when it cannot be used (already reported, or the unit
    // question was cancelled). The parts stay as they were.
    bool LoadFile(const std::filesystem::path& path);
    // Breaks the working file into parts appended after the existing ones.
    void BreakIntoParts();
    // LoadFile, then BreakIntoParts on success.
    bool AddFile(const std::filesystem::path& path);
    // The open chooser, then AddFile; false when cancelled or not loaded.
    bool AddFileFromChooser();

    int32_t PartCount() const { return static_cast<int32_t>(m_parts.size()); }
    CStlFile& Part(int32_t index) { return *m_parts[static_cast<std::size_t>(index)]; }
    // The palette colour of the part's running number.
    uint32_t PartColour(int32_t index) const;
    // The colour a part is drawn in now: red when selected.
    uint32_t ShownColour(int32_t index) const;

    bool IsVisible(int32_t index) const { return m_visible[static_cast<std::size_t>(index)]; }
    void SetVisible(int32_t index, bool visible) { m_visible[static_cast<std::size_t>(index)] = visible; }
    std::vector<int32_t> VisibleParts() const;

    // -1 for none.
    void Select(int32_t index);
    int32_t Selected() const { return m_selected; }
    // The selected part's solid when it holds exactly one.
    CStlSolid* SelectedSolid();

    // The statistics of the selected solid, none without one.
    std::optional<StlSolidInfo> SelectedInfo();
    bool CanJoin() const { return VisibleParts().size() > 1; }
    bool CanRemove() const { return m_selected >= 0; }
    bool CanSave();
    // Exactly when the selected solid's verdict is bad.
    bool CanFix();

    // Closes holes and reorients faces of the selected solid; false without
    // one. The verdict tells whether it worked.
    bool FixSelected();
    bool RemoveSelected();
    // Asks for a name (proposing the part's) and writes the part.
    bool SaveSelected();
    // Joins the visible parts, highest index first, into the working file and
    // breaks it into parts again; false with fewer than two visible parts.
    bool JoinVisible();

    const CStlFile& WorkingFile() const { return m_working; }

private:
    CStlFile m_working;
    CStlFileArray m_parts;
    std::vector<bool> m_visible;
    int32_t m_selected = -1;
};

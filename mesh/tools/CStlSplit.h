#pragma once
// The two splitting tools without their windows.
//
// Plane split: solids of several files cut by a plane parallel to XY, XZ or
// YZ, optionally thick (a slab between the two sides is removed) with the cut
// faces extruded; each source is replaced in the list by its parts, named
// after it with "_A" (lower side) and "_B" (upper side).
//
// Automatic split: one solid cut into a grid of blocks, given the largest
// size of a piece per axis or the count per axis; the pieces are named after
// the source with their cell ("wing_x1", "wing_x2y3", ...). Its settings live
// in section "DialStlSplitAuto".

#include "mesh/CStlFile.h"

#include "core/geometry/3d/C3DBox.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

enum class StlSplitPlane { XY = 0, XZ = 1, YZ = 2 };
enum class StlSplitTargets { SelectedSolid = 0, VisibleSolids = 1 };

class CStlSplit {
public:
    // The plate showing the plane is at least this thick on each side.
    static constexpr double kMinPlateHalfThickness = 0.01;
    static constexpr double kPlateMargin = 10.0;

    // Appends the file and reads its first solid; removed again on failure.
    bool LoadFile(const std::filesystem::path& path);
    bool LoadFileFromChooser();

    int32_t FileCount() const { return static_cast<int32_t>(files.size()); }
    CStlFile& File(int32_t index) { return *files[static_cast<std::size_t>(index)]; }
    uint32_t FileColour(int32_t index) const;
    bool IsVisible(int32_t index) const { return m_visible[static_cast<std::size_t>(index)]; }
    void SetVisible(int32_t index, bool visible) { m_visible[static_cast<std::size_t>(index)] = visible; }
    void Select(int32_t index) { m_selected = index >= 0 && index < FileCount() ? index : -1; }
    int32_t Selected() const { return m_selected; }
    std::vector<int32_t> Targets() const;

    // The box over every file's solids (empty without files).
    C3DBox UnionBox();
    // Choosing a plane puts the distance at the union box's centre along its normal.
    void ChoosePlane(StlSplitPlane chosen);
    // The plate that shows the slab the cut removes.
    void MakeCuttingPlate(CStlSolid& plate);

    // Cuts every target, last first. Sources that gave a part are replaced
    // by their parts at the end of the list.
    void SplitSolids();

    bool RemoveSelected();
    bool SaveSelected();

    StlSplitPlane plane = StlSplitPlane::XY;
    StlSplitTargets targets = StlSplitTargets::VisibleSolids;
    double distance = 0.0;
    double extrusion = 0.0;
    double thickness = 0.0;
    CStlFileArray files;

private:
    void AddNewFiles(CStlSolidArray& produced, const std::filesystem::path& source, const std::string& suffix);

    std::vector<bool> m_visible;
    int32_t m_selected = -1;
};

enum class StlSplitMode { MaxSize = 0, PartCount = 1 };

class CStlSplitAuto {
public:
    static constexpr const char* kSection = "DialStlSplitAuto";
    static constexpr double kMinSize = 1.0;
    // The outer cells reach this far past the solid.
    static constexpr double kCellMargin = 10.0;
    // Added before the counts of mode 0 are cut to whole numbers.
    static constexpr double kCountRounding = 0.999;

    // Reads the settings of the section.
    CStlSplitAuto();
    // Writes them (the dialog's Exit).
    bool StoreSettings();
    // Sizes below 1 mm become 1, counts below 1 become 1.
    void Normalise();

    // Keeps the path and reads the first solid; earlier pieces go.
    bool LoadFile(const std::filesystem::path& path);
    bool LoadFileFromChooser();
    bool Reload() { return LoadFile(path); }

    // "Original solid size:" with the three sizes in the program's unit.
    std::string SizeText();
    // The pieces per axis for the source as the settings ask.
    std::array<int, 3> Counts();
    // Divides the source into pieces; false (64707 reported) when one piece
    // would do, or without a source solid.
    bool Divide();

    // Saves every piece: through the save chooser when the user wants to
    // confirm each name, otherwise straight to its path.
    bool SaveAllPieces();
    bool SaveSelected();
    void Select(int32_t index) { m_selected = index >= 0 && index < static_cast<int32_t>(pieces.size()) ? index : -1; }
    uint32_t PieceColour(int32_t index) const;

    StlSplitMode mode = StlSplitMode::MaxSize;
    std::array<double, 3> maxSize = {500.0, 500.0, 100.0};
    std::array<int, 3> count = {2, 2, 1};
    std::string path;
    CStlFile source;
    CStlFileArray pieces;

private:
    int32_t m_selected = -1;
};

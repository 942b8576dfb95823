#pragma once
// The scene every 3D preview shows: named groups of display objects, their
// extents and the centre the camera turns around, the three grid planes with
// their steps, offsets and colours, the coordinate axes and the texts drawn
// over the picture. The preview window draws it; the scene itself knows no
// device, only the vertex blocks the window uploads. The grid and display
// switches live in the settings file, section "CDati3DView".

#include "mesh/C3DSceneObjects.h"

#include "core/geometry/3d/C3DPolylineObject.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IniFilePath;

// Six bounds in single precision, as the scene keeps them.
struct C3DSceneExtents {
    float minX = 0.0f, maxX = 1000.0f, minY = 0.0f, maxY = 1000.0f, minZ = 0.0f, maxZ = 1000.0f;
    float SizeX() const { return maxX - minX; }
    float SizeY() const { return maxY - minY; }
    float SizeZ() const { return maxZ - minZ; }
    float LargestSize() const;
};

// One item of the object tree: a group (root) or one name of its objects.
// Child data is the object kind times kTreeKindUnit plus its index.
struct C3DObjectTreeItem {
    std::string text;
    int32_t image = 0;  // 0 group, 1 surface, polyline or mesh, 2 picture set
    int32_t data = 0;
    bool checked = true;
    std::vector<C3DObjectTreeItem> children;
};

namespace Scene3DTree {
inline constexpr int32_t kKindUnit = 0x1000000;
inline constexpr int32_t kSurface = 1;
inline constexpr int32_t kPolyline = 2;
inline constexpr int32_t kPictureSet = 3;
inline constexpr int32_t kMesh = 4;
}  // namespace Scene3DTree

enum class GridPlane { XY = 0, XZ = 1, YZ = 2 };

class CDati3DView {
public:
    static constexpr const char* kSection = "CDati3DView";
    static constexpr double kDefaultGridStep = 50.0;
    static constexpr uint32_t kDefaultGridColor = 0xC0C0C0;
    // The axes are a fifteenth of the largest size, never shorter than this.
    static constexpr double kMinAxisLength = 20.0;
    static constexpr double kAxisShare = 1.0 / 15.0;
    // The free view looks a little left of the middle.
    static constexpr double kCenterShift = 0.02;
    // The grid reaches this share of the X and Y sizes beyond the objects.
    static constexpr double kGridMargin = 0.1;

    // Reads the settings of the program's settings file.
    CDati3DView();
    // Reads and writes the given file instead (tests).
    explicit CDati3DView(const IniFilePath& store);
    // Writes the settings back.
    virtual ~CDati3DView();
    CDati3DView(const CDati3DView&) = delete;
    CDati3DView& operator=(const CDati3DView&) = delete;

    void ReadSettings(const IniFilePath& store);
    void WriteSettings(const IniFilePath& store) const;

    // Extents and maxPass from every object, hidden ones too (picture sets
    // neither measured nor counted); then the centre.
    void ComputeExtents();
    void SetExtents(double minX, double maxX, double minY, double maxY, double minZ, double maxZ);
    void UpdateCenter(bool shift);
    void Refresh();
    void FitOnce();
    void RebuildGrids();
    // A grid position: offset + k * step, k rounded away from the offset.
    static double SnapToGrid(double bound, double step, double offset);

    void SetAlpha(int32_t alpha);
    // The transparent planes: the groups drawn from the last, the opacity on
    // the pictures; the opacity given to every object again.
    void SetTransparentPlanes(int32_t on);
    void SetMirror(int32_t on);
    void SetSelectedByName(int32_t groupIndex, const std::string& name, int32_t selected);
    void SetPicturesZ(double z);

    std::vector<C3DObjectTreeItem> FillObjectTree();
    void ApplyObjectTree(const std::vector<C3DObjectTreeItem>& tree);

    // The axes: nine segments of a unit-less star, scaled so that each axis is
    // axisLength long; ComputeAxisLength first.
    double ComputeAxisLength();
    std::vector<C3DLineVertex> AxesVertices() const;
    // The point where the letter of an axis (0 X, 1 Y, 2 Z) is drawn.
    C3DPoint AxisLetterPoint(int axis) const;

    // The device side: every object's materials; every block built, in group
    // order; all blocks released (which also forgets fitting and the texts).
    void InitDeviceObjects();
    // Builds every object's vertex blocks; TessaroTools smooths its surfaces'
    // corner normals first (SmoothSurfaceNormals), as after every scene read.
    void RestoreDeviceObjects();
    // SmoothNormals of every surface of every group.
    void SmoothSurfaceNormals();
    void InvalidateDeviceObjects();
    void ResetDeviceState();
    // The objects of one pass in drawing order.
    std::vector<C3DDrawItem> CollectPass(int32_t pass) const;

    C3DPolylineObject& Grid(GridPlane plane) { return *m_grids[static_cast<std::size_t>(plane)]; }
    const C3DPolylineObject& Grid(GridPlane plane) const { return *m_grids[static_cast<std::size_t>(plane)]; }
    bool ShowsGrid(GridPlane plane) const;

    C3DSceneExtents extents;
    std::array<float, 3> center{0.0f, 0.0f, 0.0f};
    C3DObjectGroupArray groups;
    int32_t alpha = 255;
    // What objects store when the scene is written (1: their vertex data, 0:
    // their geometry), and the result of the last scene-file read.
    int32_t vertexData = 1;
    int32_t loadResult = 0;
    int32_t alphaOnPictures = 0;
    int32_t mirror = 0;
    int32_t maxPass = 0;
    int32_t showGridXY = 1;
    int32_t showGridXZ = 1;
    int32_t showGridYZ = 1;
    int32_t linkPicturesToGrid = 0;
    int32_t zGridUnderParts = 0;
    std::array<double, 3> gridStep{kDefaultGridStep, kDefaultGridStep, kDefaultGridStep};
    std::array<double, 3> gridOffset{0.0, 0.0, 0.0};
    std::array<uint32_t, 3> gridColor{kDefaultGridColor, kDefaultGridColor, kDefaultGridColor};
    int32_t pictureCheckDefault = 1;
    C3DSceneExtents displayExtents;
    std::array<double, 3> fitScale{1.0, 1.0, 1.0};
    std::array<double, 3> fitOffset{0.0, 0.0, 0.0};
    bool fitted = false;
    double axisLength = kMinAxisLength;
    std::string topLeftText;
    std::string bottomLeftText;
    int32_t showBottomLeftText = 1;

private:
    void KeepUsableSteps();

    std::array<std::unique_ptr<C3DPolylineObject>, 3> m_grids;
    std::unique_ptr<IniFilePath> m_store;
};

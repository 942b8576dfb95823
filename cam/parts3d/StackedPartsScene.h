#pragma once
// The stack in a 3D scene: one object group per entry, named "PartId<id>", whose
// first object is a mesh named "Stl" showing the entry's part solid, placed by
// the entry's preview transform. The stacked parts dialog keeps the scene in
// step with the stack through these.

#include <string>

class C3DMeshObject;
class C3DObjectGroup;
class CDati3DView;
class CStackedPartEntry;
class CStackedParts;

// Which STL solid the meshes show ("TipoMostra3D").
enum class StackedStlShown { Original = 0, Final = 1 };

struct StackedSceneOptions {
    StackedStlShown shown = StackedStlShown::Original;
    bool smoothing = true;  // "ApplySmoothing3D"
};

// The box an empty stack shows around the axis.
inline constexpr double kEmptyStackHalfWidth = 100.0;
inline constexpr double kEmptyStackHeight = 100.0;
// The axis marks reach this share of the part's length beyond each end.
inline constexpr double kStackAxisMarkShare = 0.2;

std::string FormatPartPreviewGroupName(int partId);

class CStackedPartsScene {
public:
    CStackedPartsScene(CStackedParts& stack, CDati3DView& scene) : m_stack(stack), m_scene(scene) {}

    // The group of the part, made when missing.
    C3DObjectGroup* GetPartPreviewGroup(int partId);
    // Its first mesh, or null.
    C3DMeshObject* GetPartPreviewMesh(int partId);
    void AddPartPreview(int partId);
    void RemovePartPreview(int partId);
    void UpdatePartPreviewColour(const CStackedPartEntry* entry);
    // Every mesh's placement, then the scene's extents and a refresh.
    void PlacePartsPreview();
    // Every group anew, in list order, then placed.
    void RebuildPartsPreview();

    StackedSceneOptions options;

private:
    CStackedParts& m_stack;
    CDati3DView& m_scene;
};

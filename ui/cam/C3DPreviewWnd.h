#pragma once
// The 3D preview window every 3D dialog embeds: an OpenGL 3.3 view of one
// scene with one shader that lights as the fixed-function pipeline does, a
// camera with plan views, a free view, turning, panning and zooming, an
// orthogonal or perspective projection, wireframe, a full-size mode left with
// Esc, and in the plan views a coordinate read-out with a two-point distance.
//
// The scene prepares the vertex blocks and says what each pass draws; this
// window keeps their device copies, draws the grids, objects, axes and, with
// QPainter, the letters and texts. The matrices follow the left-handed view
// and projection the scene was made for.
//
// A program-wide switch (Disable3DSwitch, the settings' "DISABILITA_3D")
// turns 3D off: host dialogs then make no window and so no GL context. When
// no OpenGL 3.3 context can be made the user is told once and the program
// runs on without 3D, offered to turn the switch on for good.

#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLWidget>

#include <glm/glm.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ui/cam/C3DArcBall.h"

class C3DObjectGroup;
class CDati3DView;
class QOpenGLShaderProgram;
class QOpenGLTexture;
struct C3DMaterial;

// The message of a machine without a usable OpenGL 3.3 context.
inline constexpr int IDS_NO_3D_CONTEXT = 64802;
inline constexpr const char* kNo3DContextText =
    "Warning:\nA problem in the 3D initialization was found: no OpenGL 3.3 context could be made.\n"
    "The 3D previews stay off while the program runs.\n\n"
    "Disable 3D for the next starts too (Cutting menu, \"Disable 3D\")?";
inline constexpr const char* kNoLargeTexturesText = "This graphic card cannot Handle 1024x1024 raster textures";

class C3DPreviewWnd : public QOpenGLWidget, protected QOpenGLFunctions_3_3_Core {
    Q_OBJECT
public:
    enum class ViewMode { Free = 0, Top = 1, Left = 2, Front = 3, Bottom = 4, Right = 5, Rear = 6 };

    // The program-wide "no 3D" switch.
    static bool& Disable3DSwitch();
    // Whether a 3D window may be made: the switch is off and an OpenGL 3.3
    // context can be made (tried once a run; a failure is told once).
    static bool Is3DAvailable();
    // How many times a context was tried this run (tests).
    static int ContextProbes();

    explicit C3DPreviewWnd(CDati3DView* scene, QWidget* parent = nullptr);
    ~C3DPreviewWnd() override;

    // Before the window is first shown.
    void SetMirroredZ(bool on) { m_mirroredZ = on; }
    bool MirroredZ() const { return m_mirroredZ; }

    void ViewTop(bool lock) { ApplyPreset(ViewMode::Top, lock); }
    void ViewLeft(bool lock) { ApplyPreset(ViewMode::Left, lock); }
    void ViewFront(bool lock) { ApplyPreset(ViewMode::Front, lock); }
    void ViewBottom(bool lock) { ApplyPreset(ViewMode::Bottom, lock); }
    void ViewRight(bool lock) { ApplyPreset(ViewMode::Right, lock); }
    void ViewRear(bool lock) { ApplyPreset(ViewMode::Rear, lock); }
    void ViewFree() { ApplyPreset(ViewMode::Free, false); }
    // One of the views above by its mode.
    void ApplyPreset(ViewMode mode, bool lock);
    ViewMode GetViewMode() const { return m_viewMode; }

    void SetHorizontalView(bool on);
    bool GetHorizontalView() const { return m_horizontalView; }
    void SetOrthogonal(bool on) { m_orthogonal = on; }
    bool GetOrthogonal() const { return m_orthogonal; }
    void SetLockRotation(bool on) { m_camera.lockRotation = on; }
    bool GetLockRotation() const { return m_camera.lockRotation; }
    bool IsMeasuring() const { return m_measuring; }

    // The scene's materials and the camera, light and view from the scene's
    // size; then its blocks built again (host dialogs call both once the scene
    // is filled).
    void InitDeviceObjects();
    void RestoreDeviceObjects();
    // One frame now.
    void Redraw();
    // Gives back the device copies of one group's blocks (and the textures of
    // its pictures); the next frame that draws the group loads them again.
    // Nothing happens before the window has its context.
    void ReleaseGroupDeviceBlocks(const C3DObjectGroup& group);
    // How many device copies of the group's vertex blocks the window holds.
    int GroupDeviceBlockCount(const C3DObjectGroup& group) const;
    void UpdateSize(int width, int height);
    // The whole parent is given to the window until Esc.
    void EnterFullSize(bool removeCaption, bool removeThickFrame);
    bool IsFullSize() const { return m_fullSize; }

    const C3DArcBall& Camera() const { return m_camera; }
    // Where a scene point shows with the camera as it is: x and y run from -1
    // to 1 across the window, z is the depth.
    glm::vec3 ToViewCoordinates(const glm::vec3& point) const;
    CDati3DView* Scene() const { return m_scene; }

    bool wireframe = false;
    uint32_t backgroundColor = 0x00FFFFFF;  // 0x00RRGGBB
    uint32_t ambientColor = 0x00FFFFFF;

protected:
    void initializeGL() override;
    void resizeGL(int w, int h) override;
    void paintGL() override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    struct DeviceBlock {
        unsigned vao = 0;
        unsigned vbo = 0;
        uint32_t version = UINT32_MAX;
        const void* data = nullptr;
        int count = 0;
    };
    enum class Layout { Surface, Mesh, Line, Picture };

    void ComputeWorld();
    glm::mat4 WorldMatrix() const;
    glm::mat4 ComputeProjection() const;
    // The world point under a cursor position, at the depth of the origin.
    glm::vec3 Unproject(const QPointF& position) const;
    void WriteCoordinates(const glm::vec3& p);
    void LeaveFullSize();

    DeviceBlock& Upload(const void* key, uint32_t version, const void* data, int count, Layout layout);
    void ReleaseDeviceBlocks();
    // The keys the group's blocks are kept under, as DrawItem uploads them.
    static std::vector<const void*> GroupBlockKeys(const C3DObjectGroup& group);
    void UseMaterial(const C3DMaterial& material, bool lighting, bool specular, bool vertexColor, bool hasNormal);
    void SetWorld(const glm::mat4& world);
    void SetCull(int mode);
    void DrawScene();
    void DrawItem(int kind, void* object, int alpha);
    void DrawLabels();

    CDati3DView* m_scene;
    C3DArcBall m_camera;
    ViewMode m_viewMode = ViewMode::Free;
    bool m_measuring = true;
    glm::dvec3 m_reference{0.0};
    bool m_horizontalView = true;
    bool m_orthogonal = false;
    bool m_mirroredZ = false;
    bool m_fullSize = false;
    bool m_ready = false;
    bool m_sceneBuilt = false;
    glm::mat4 m_world{1.0f}, m_view{1.0f}, m_projection{1.0f};
    glm::vec3 m_eye{0.0f}, m_lookAt{0.0f};
    glm::vec3 m_lightDirection{0.0f};
    glm::mat4 m_sceneWorld{1.0f};
    std::unique_ptr<QOpenGLShaderProgram> m_program;
    QMetaObject::Connection m_contextGoing;
    std::unordered_map<const void*, DeviceBlock> m_blocks;
    std::unordered_map<std::string, std::unique_ptr<QOpenGLTexture>> m_textures;
    // Where the window and the parent were before the full size.
    QRect m_savedGeometry;
    QRect m_savedParentGeometry;
    Qt::WindowFlags m_savedParentFlags;
};

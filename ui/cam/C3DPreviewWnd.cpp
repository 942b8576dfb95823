// The model's headers first: one of their members is named like a Qt keyword macro.
#include "mesh/CDati3DView.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/Reporter.h"

#include "ui/cam/C3DPreviewWnd.h"
#include "core/model/base/ProgramVariant.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMatrix4x4>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLShaderProgram>
#include <QOpenGLTexture>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <utility>

namespace {

// The shader stands in for the fixed-function pipeline: emissive plus ambient
// plus one directional light's diffuse and specular, the diffuse colour (and
// its alpha) from the vertices where they carry one.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aDiffuse;
layout(location = 4) in vec2 aTexture;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform vec3 uEye;
uniform vec3 uLightDirection;
uniform bool uLighting;
uniform bool uSpecular;
uniform bool uVertexColor;
uniform bool uHasNormal;
uniform vec4 uDiffuse;
uniform vec4 uAmbient;
uniform vec4 uSpecularColor;
uniform vec4 uEmissive;
uniform float uPower;
uniform vec4 uAmbientLight;
out vec4 vColor;
out vec2 vTexture;
void main()
{
    vec4 world = uWorld * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    // Vertex colours are stored blue, green, red, alpha.
    vec4 diffuse = uVertexColor ? aDiffuse.zyxw : uDiffuse;
    if (!uLighting) {
        vColor = diffuse;
    } else {
        vec3 c = uEmissive.rgb + uAmbient.rgb * uAmbientLight.rgb;
        if (uHasNormal && dot(aNormal, aNormal) > 0.0) {
            vec3 n = normalize(mat3(uWorld) * aNormal);
            vec3 l = normalize(-uLightDirection);
            float nl = max(dot(n, l), 0.0);
            c += diffuse.rgb * nl;
            if (uSpecular && nl > 0.0) {
                vec3 h = normalize(l + normalize(uEye - world.xyz));
                c += uSpecularColor.rgb * pow(max(dot(n, h), 0.0), uPower);
            }
        }
        vColor = vec4(min(c, vec3(1.0)), diffuse.a);
    }
    vTexture = aTexture;
}
)";

// Lighting is worked out per vertex, so this stage gets a finished colour interpolated across the
// triangle. A texture multiplies red, green and blue but leaves alpha alone, so a picture's
// transparency comes from its vertices and not from the image.
constexpr const char* kFragmentShader = R"(#version 330 core
in vec4 vColor;
in vec2 vTexture;
uniform bool uTextured;
uniform sampler2D uImage;
out vec4 fragment;
void main()
{
    fragment = vColor;
    if (uTextured)
        fragment.rgb *= texture(uImage, vTexture).rgb;
}
)";

// These name the winding that is dropped, not the one that is kept. SetCull turns them into OpenGL
// state.
constexpr int kCullNone = 0;
constexpr int kCullClockwise = 1;
constexpr int kCullCounterClockwise = 2;
constexpr uint32_t kLabelColor = 0xFFFF0000;
constexpr int kLabelHeight = 15;
constexpr float kNear = 2.0f;
constexpr float kFar = 10000.0f;
// The eye stands this many times the scene's largest size away.
constexpr float kEyeDistance = 2.5f;
// Textures need at least this size.
constexpr int kTextureSize = 1024;
// Alpha runs from 0 to 255 here. Values below this one switch blending on, and some objects also
// choose their culling by it.
constexpr int kOpaque = 255;

glm::vec4 Vec(const std::array<float, 4>& c)
{
    return {c[0], c[1], c[2], c[3]};
}

// The bytes from the top are alpha, red, green, blue, each scaled to 0..1. For example 0xFF804000
// gives red 128/255 = 0.502, green 64/255 = 0.251, blue 0 and alpha 1.
glm::vec4 FromArgb(uint32_t argb)
{
    return {((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f, (argb & 0xff) / 255.0f,
            ((argb >> 24) & 0xff) / 255.0f};
}

// QMatrix4x4 takes its values row by row.
QMatrix4x4 ToQt(const glm::mat4& m)
{
    return QMatrix4x4(glm::value_ptr(glm::transpose(m)));
}

// In the row-vector form the translation sits in elements 12 to 14. glm fills column by column, so
// those elements land in column 3, where a column-vector matrix keeps its translation, and no
// transpose is needed.
glm::mat4 FromRowVector(const std::array<float, 16>& m)
{
    // A row-vector matrix read column-major is its column-vector form.
    return glm::make_mat4(m.data());
}

// The value has three states: empty means not probed yet, otherwise it holds the outcome. It is
// shared by the whole process.
std::optional<bool>& ProbeResult()
{
    static std::optional<bool> result;
    return result;
}

// Counts real attempts to create a context, not calls of Is3DAvailable.
int g_probes = 0;

// Both arrays are in x, y, z, w order, while glm's own quaternion constructor takes w first. The
// mirrored set serves windows with m_mirroredZ; it is q with its components reversed, up to an
// overall sign, which leaves the rotation the same. ApplyPreset indexes the table with the
// ViewMode value, so the rows must stay in the order of that enum.
struct Preset {
    float q[4];
    float mirrored[4];
};

// Quaternions (x, y, z, w) of the free view and the six plan views.
constexpr Preset kPresets[7] = {
    {{0.552759f, 0.29441f, -0.381415f, 0.679928f}, {0.679928f, -0.381415f, 0.29441f, 0.552759f}},
    {{0, 0, 0, 1}, {1, 0, 0, 0}},
    {{0.7071068f, 0, 0, 0.7071068f}, {0.7071068f, 0, 0, 0.7071068f}},
    {{0.5f, 0.5f, -0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}},
    {{1, 0, 0, 0}, {0, 0, 0, 1}},
    {{0, 0.7071068f, -0.7071068f, 0}, {0, 0.7071068f, -0.7071068f, 0}},
    {{0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, -0.5f, 0.5f}},
};

}  // namespace

// Returns a reference so that callers can set the switch as well as read it. While it is on,
// Is3DAvailable answers false without probing; switching it off again brings back the stored probe
// result, or a first probe if none was made.
bool& C3DPreviewWnd::Disable3DSwitch()
{
    static bool off = false;
    return off;
}

int C3DPreviewWnd::ContextProbes()
{
    return g_probes;
}

bool C3DPreviewWnd::Is3DAvailable()
{
    if (Disable3DSwitch())
        return false;
    // The probe runs once per process and its outcome is kept, failure included, so the question
    // below is asked at most once.
    if (!ProbeResult()) {
        ++g_probes;
        QOpenGLContext context;
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        context.setFormat(format);
        QOffscreenSurface surface;
        surface.setFormat(format);
        surface.create();
        // The order matters because && stops at the first failure: a driver may create a context
        // older than requested, so the version is compared after create(). Pairs compare major
        // first, so 4.1 passes and 3.2 does not.
        const bool made = context.create() && context.format().version() >= qMakePair(3, 3) && surface.isValid() &&
                          context.makeCurrent(&surface);
        if (made)
            context.doneCurrent();
        // The result is stored before the question is put, so a call that arrives while the dialog
        // is open finds an answer instead of probing again. A yes also sets the switch; a no
        // leaves it off, but the stored false still stands.
        ProbeResult() = made;
        if (!made && GetReporter().AskYesNo(IDS_NO_3D_CONTEXT, kNo3DContextText))
            Disable3DSwitch() = true;
    }
    return *ProbeResult();
}

// The format has to be set here, before the widget creates its context, since a later change would
// not affect that context. The shaders need core profile 3.3.
C3DPreviewWnd::C3DPreviewWnd(CDati3DView* scene, QWidget* parent) : QOpenGLWidget(parent), m_scene(scene)
{
    QSurfaceFormat format;
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    setFormat(format);
    // Without tracking, Qt sends move events only while a button is held, and the coordinate
    // read-out would freeze between drags.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(64, 64);
}

// The order is needed: the handler is disconnected first, so that the base class destroying the
// context later cannot call into a half-destroyed object. Blocks, textures and the program are
// then freed with the context current. If the context went earlier, m_ready is already false and
// that step is skipped. The scene is told to drop its device state but is not deleted here.
C3DPreviewWnd::~C3DPreviewWnd()
{
    disconnect(m_contextGoing);
    if (m_ready && context() != nullptr) {
        makeCurrent();
        ReleaseDeviceBlocks();
        m_program.reset();
        doneCurrent();
    }
    if (m_scene != nullptr)
        m_scene->InvalidateDeviceObjects();
}

// m_ready becomes true only when the functions are resolved and the program has linked. After a
// failure it stays unset, and paintGL stops after clearing the background.
void C3DPreviewWnd::initializeGL()
{
    if (!initializeOpenGLFunctions())
        return;
    m_program = std::make_unique<QOpenGLShaderProgram>();
    if (!m_program->addShaderFromSourceCode(QOpenGLShader::Vertex, kVertexShader) ||
        !m_program->addShaderFromSourceCode(QOpenGLShader::Fragment, kFragmentShader) || !m_program->link()) {
        m_program.reset();
        return;
    }
    m_ready = true;
    // Qt can destroy the context while the widget lives on, for instance when it moves to another
    // top-level window, and then calls initializeGL again. Everything belonging to the old context
    // is freed here. Since m_blocks ends up empty, the next paint uploads the geometry anew, and
    // since m_sceneBuilt stays true, the camera is not set up again.
    m_contextGoing = connect(context(), &QOpenGLContext::aboutToBeDestroyed, this, [this] {
        makeCurrent();
        ReleaseDeviceBlocks();
        m_program.reset();
        m_ready = false;
        doneCurrent();
    });
    // A window whose host has not prepared the scene yet starts in the free view.
    if (!m_sceneBuilt) {
        InitDeviceObjects();
        RestoreDeviceObjects();
        ViewFree();
    }
}

// Sets up camera, light, eye and view from the scene's extents and the mirroring flag. It makes no
// OpenGL calls of its own; buffers are filled while painting.
void C3DPreviewWnd::InitDeviceObjects()
{
    if (m_scene == nullptr)
        return;
    m_scene->InitDeviceObjects();
    m_camera.mirroredZ = m_mirroredZ;
    m_camera.Reset();
    m_camera.SetWindow(width(), height());
    m_camera.horizontalView = m_horizontalView;
    // Normalising gives components of about 0.577 in size. The Z sign follows the mirroring, so
    // that the light keeps its side of the scene when the view flips Z.
    m_lightDirection = glm::normalize(glm::vec3(-3.0f, 3.0f, m_mirroredZ ? 3.0f : -3.0f));
    const C3DSceneExtents& d = m_scene->displayExtents;
    const float largest = std::max({d.SizeX(), d.SizeY(), d.SizeZ()});
    // The eye sits on the positive Z axis and looks at the origin. With sizes 100, 400 and 50 the
    // largest is 400, so it stands at 2.5 * 400 = 1000.
    m_eye = {0.0f, 0.0f, kEyeDistance * largest};
    m_lookAt = {0.0f, 0.0f, 0.0f};
    m_view = glm::lookAtLH(m_eye, m_lookAt, glm::vec3(0.0f, -1.0f, 0.0f));
    // Mirroring Z turns the left-handed scene into a right-handed picture.
    if (m_mirroredZ)
        m_view = m_view * glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f));
    m_world = glm::mat4(1.0f);
}

// Setting m_sceneBuilt tells initializeGL that the host has prepared the scene, so it does not run
// its own set-up over the host's view.
void C3DPreviewWnd::RestoreDeviceObjects()
{
    if (m_scene == nullptr)
        return;
    m_scene->RestoreDeviceObjects();
    m_sceneBuilt = true;
    update();
}

// The projection needs nothing here, because paintGL derives it from the current width and height
// in each frame.
void C3DPreviewWnd::resizeGL(int w, int h)
{
    m_camera.SetWindow(w, h);
}

void C3DPreviewWnd::Redraw()
{
    update();
}

void C3DPreviewWnd::UpdateSize(int w, int h)
{
    // The camera and the matrices stay; only the window's size is new.
    m_camera.SetWindow(w, h);
    update();
}

// The window keeps its own copy because InitDeviceObjects writes it into the camera again. No
// repaint is needed: the camera's matrices come from its quaternion and translation, which this
// leaves alone.
void C3DPreviewWnd::SetHorizontalView(bool on)
{
    m_horizontalView = on;
    m_camera.horizontalView = on;
}

// Puts the camera into a fixed orientation with the scene's centre moved to the origin. The free
// view shifts it along Z by half of maxX as well: with centre z = 30 and maxX = 100 the
// translation's z is -30 + 50 = 20. The lock argument counts for plan views only.
void C3DPreviewWnd::ApplyPreset(ViewMode mode, bool lock)
{
    if (m_scene == nullptr)
        return;
    const Preset& preset = kPresets[static_cast<int>(mode)];
    const float* q = m_mirroredZ ? preset.mirrored : preset.q;
    m_viewMode = mode;
    m_camera.Reset();
    m_camera.SetQuaternion(q[0], q[1], q[2], q[3]);
    const glm::vec3 c(m_scene->center[0], m_scene->center[1], m_scene->center[2]);
    glm::mat4 translation = glm::translate(glm::mat4(1.0f), -c);
    if (mode == ViewMode::Free)
        translation =
            glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, m_scene->displayExtents.maxX / 2.0f)) * translation;
    else
        m_camera.lockRotation = lock;
    m_camera.SetTranslation(translation);
    m_scene->topLeftText.clear();
    // Ending the measurement makes the next mouse move store a new reference point, as the old one
    // belongs to another view's plane.
    m_measuring = false;
    ComputeWorld();
    update();
}

// m_world is the cached copy that ComputeProjection, Unproject and the labels read, so this has to
// run before them whenever the camera may have changed.
void C3DPreviewWnd::ComputeWorld()
{
    if (m_scene == nullptr)
        return;
    m_world = WorldMatrix();
}

// For a column vector the rightmost factor acts first: the point is moved so that the centre is at
// the origin, turned, moved back, then shifted by the camera. Panning therefore does not move the
// pivot. With a plan preset's shift of -c, a centre at x = 10 goes 10, 0, 0 after the turn, 10,
// and ends at 0.
glm::mat4 C3DPreviewWnd::WorldMatrix() const
{
    const glm::vec3 c(m_scene->center[0], m_scene->center[1], m_scene->center[2]);
    // translation(look-at) x translation(-c) x R x translation(c) x T, applied left first.
    return m_camera.TranslationMatrix() * glm::translate(glm::mat4(1.0f), c) * m_camera.RotationMatrix() *
           glm::translate(glm::mat4(1.0f), -c) * glm::translate(glm::mat4(1.0f), m_lookAt);
}

// The result is in normalised device coordinates, where the visible range is -1 to 1 on each axis,
// not in pixels. The division by w matters for the perspective view; in the orthogonal one w is 1.
glm::vec3 C3DPreviewWnd::ToViewCoordinates(const glm::vec3& point) const
{
    const glm::mat4 world = m_scene != nullptr ? WorldMatrix() : m_world;
    const glm::vec4 p = ComputeProjection() * m_view * world * glm::vec4(point, 1.0f);
    return glm::vec3(p) / p.w;
}

// Reads the Z translation of m_world, so ComputeWorld must come first. The near and far planes
// scale with the eye's distance plus that shift, which keeps the scene between them as the camera
// moves along the axis.
glm::mat4 C3DPreviewWnd::ComputeProjection() const
{
    const float w = static_cast<float>(std::max(width(), 1)), h = static_cast<float>(std::max(height(), 1));
    const float d = glm::length(m_eye - m_lookAt);
    const float z = m_world[3][2];
    const float reach = d + std::fabs(z);
    if (m_orthogonal) {
        // The last usable size stays for views that pass the eye.
        static int remembered = -1;
        // This is the distance from the eye to the shifted scene origin. With d = 1000 and z = 200
        // it is 800, or 1200 when mirrored, because the view then flips the sign of Z.
        float s = m_mirroredZ ? d + z : d - z;
        if (s > 0.0f) {
            remembered = static_cast<int>(s);
        } else {
            // With no usable size so far, the mean of the three extents serves: sizes 100, 200 and
            // 300 give 200.
            if (remembered < 0 && m_scene != nullptr) {
                const C3DSceneExtents& e = m_scene->displayExtents;
                remembered = static_cast<int>((e.SizeX() + e.SizeY() + e.SizeZ()) / 3.0f);
            }
            s = static_cast<float>(remembered);
        }
        // The visible height is half of s. The 30 degree perspective view shows 2 * tan(15
        // degrees) = 0.536 of the distance, so both modes show the scene at nearly the same size.
        // With s = 800 in a 600 by 300 window, halfH is 200 and halfW is 400.
        const float halfW = (w / h) * s / 4.0f, halfH = s / 4.0f;
        return glm::orthoLH_NO(-halfW, halfW, -halfH, halfH, 0.001f * reach, 10.0f * reach);
    }
    // The angle is 30 degrees, measured vertically. With a reach of 1200 the planes lie at 120 and
    // 2400. The NO variants give depth from -1 to 1, which is OpenGL's default clip range.
    return glm::perspectiveLH_NO(glm::pi<float>() / 6.0f, w / h, 0.1f * reach, 2.0f * reach);
}

// --- device copies ------------------------------------------------------------------------------

C3DPreviewWnd::DeviceBlock& C3DPreviewWnd::Upload(const void* key, uint32_t version, const void* data, int count,
                                                  Layout layout)
{
    // The key is an address used purely as identity and is not read through. The first use of a
    // key inserts an empty block, recognised by vao being 0. The context must be current.
    DeviceBlock& block = m_blocks[key];
    if (block.vao == 0) {
        glGenVertexArrays(1, &block.vao);
        glGenBuffers(1, &block.vbo);
    }
    // The data pointer is compared along with version and count, so a vector that has moved its
    // storage is uploaded again even if its version is unchanged.
    if (block.version == version && block.data == data && block.count == count)
        return block;
    std::size_t stride = sizeof(C3DLineVertex);
    switch (layout) {
    case Layout::Surface: stride = sizeof(C3DSurfaceVertex); break;
    case Layout::Mesh: stride = sizeof(C3DMeshVertex); break;
    case Layout::Picture: stride = sizeof(C3DPictureVertex); break;
    case Layout::Line: break;
    }
    glBindVertexArray(block.vao);
    glBindBuffer(GL_ARRAY_BUFFER, block.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(stride * static_cast<std::size_t>(count)), data,
                 GL_STATIC_DRAW);
    // With a buffer bound, OpenGL takes the pointer argument as a byte offset into that buffer.
    const auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    const GLsizei s = static_cast<GLsizei>(stride);
    // Enabled attributes are stored in the vertex array, so they are cleared first in case the key
    // was used with another layout. A disabled attribute gives the shader a constant instead of
    // reading past the vertex.
    for (GLuint i = 0; i < 5; ++i)
        glDisableVertexAttribArray(i);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s, at(0));
    // Three position floats take 12 bytes and three normal floats another 12, so the colour starts
    // at byte 24. Its four bytes are normalised to 0..1. The line layout stops after the position,
    // which is why lines take their colour from the material.
    if (layout == Layout::Surface || layout == Layout::Mesh) {
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, at(12));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at(24));
    } else if (layout == Layout::Picture) {
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s, at(12));
        glEnableVertexAttribArray(4);
        glVertexAttribPointer(4, 2, GL_FLOAT, GL_FALSE, s, at(16));
    }
    // Unbinding keeps later attribute calls from altering this block. Callers bind the vertex
    // array again before they draw.
    glBindVertexArray(0);
    block.version = version;
    block.data = data;
    block.count = count;
    return block;
}

// The caller must have the context current. That holds for the textures too, whose destructors
// release OpenGL objects.
void C3DPreviewWnd::ReleaseDeviceBlocks()
{
    for (auto& [key, block] : m_blocks) {
        glDeleteVertexArrays(1, &block.vao);
        glDeleteBuffers(1, &block.vbo);
    }
    m_blocks.clear();
    m_textures.clear();
}

// These must be the same addresses that DrawItem hands to Upload: two for each surface, polyline
// and mesh, and one for each picture. Two surfaces, one mesh and three pictures give 4 + 2 + 3 = 9
// keys. A new kind of block has to be added here too, or its buffers outlive the group.
std::vector<const void*> C3DPreviewWnd::GroupBlockKeys(const C3DObjectGroup& group)
{
    std::vector<const void*> keys;
    for (const auto& s : group.surfaces)
        keys.insert(keys.end(), {&s->faceVertices, &s->lineVertices});
    for (int32_t i = 0; i < group.polylines.GetSize(); ++i) {
        const C3DPolylineObject& o = *group.polylines.GetAt(i);
        keys.insert(keys.end(), {&o.triangleVertexData, &o.lineVertexData});
    }
    for (const auto& m : group.meshes)
        keys.insert(keys.end(), {&m->faceVertices, &m->edgeVertices});
    for (const auto& set : group.pictureSets)
        for (const auto& p : set->pictures)
            keys.push_back(p.get());
    return keys;
}

// Call this while the group's objects still exist: the keys are their addresses, and a new object
// at a reused address could otherwise be matched with an old block. Objects that were never drawn
// have no block and are passed over.
void C3DPreviewWnd::ReleaseGroupDeviceBlocks(const C3DObjectGroup& group)
{
    if (!m_ready || context() == nullptr)
        return;
    makeCurrent();
    for (const void* key : GroupBlockKeys(group)) {
        const auto found = m_blocks.find(key);
        if (found == m_blocks.end())
            continue;
        glDeleteVertexArrays(1, &found->second.vao);
        glDeleteBuffers(1, &found->second.vbo);
        m_blocks.erase(found);
    }
    // Textures are stored by path, so one shared with another group goes as well; DrawItem loads
    // it again when that group is next drawn.
    for (const auto& set : group.pictureSets)
        for (const auto& p : set->pictures)
            m_textures.erase(p->imagePath);
    doneCurrent();
}

// Looks in the map only, so it needs no current context.
int C3DPreviewWnd::GroupDeviceBlockCount(const C3DObjectGroup& group) const
{
    const std::vector<const void*> keys = GroupBlockKeys(group);
    return static_cast<int>(
        std::count_if(keys.begin(), keys.end(), [this](const void* key) { return m_blocks.count(key) > 0; }));
}

// The program must be bound, since uniforms go to the bound program. With vertexColor set, the
// shader ignores uDiffuse altogether, alpha included.
void C3DPreviewWnd::UseMaterial(const C3DMaterial& material, bool lighting, bool specular, bool vertexColor,
                                bool hasNormal)
{
    m_program->setUniformValue("uLighting", lighting);
    m_program->setUniformValue("uSpecular", specular);
    m_program->setUniformValue("uVertexColor", vertexColor);
    m_program->setUniformValue("uHasNormal", hasNormal);
    const auto set = [&](const char* name, const glm::vec4& v) {
        m_program->setUniformValue(name, QVector4D(v.x, v.y, v.z, v.w));
    };
    set("uDiffuse", Vec(material.diffuse));
    set("uAmbient", Vec(material.ambient));
    set("uSpecularColor", Vec(material.specular));
    set("uEmissive", Vec(material.emissive));
    m_program->setUniformValue("uPower", material.power);
    // Every call switches texturing off, so that a picture's setting does not leak into the next
    // object. The picture branch turns it on after this call.
    m_program->setUniformValue("uTextured", false);
}

void C3DPreviewWnd::SetWorld(const glm::mat4& world)
{
    m_program->setUniformValue("uWorld", ToQt(world));
}

// Counter-clockwise triangles count as front faces, so dropping that winding means culling
// GL_FRONT, and dropping clockwise ones means culling GL_BACK.
void C3DPreviewWnd::SetCull(int mode)
{
    if (mode == kCullNone) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(mode == kCullCounterClockwise ? GL_FRONT : GL_BACK);
}

// --- frames -------------------------------------------------------------------------------------

void C3DPreviewWnd::paintGL()
{
    const glm::vec4 bg = FromArgb(backgroundColor);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClearDepth(1.0);
    // glClear leaves the depth buffer untouched while its write mask is off, so the mask is set
    // first.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Tested after the clear, so that a window without scene or program still shows its background
    // colour.
    if (!m_ready || m_scene == nullptr || !m_program)
        return;
    // World first, then projection, which reads it. m_sceneWorld then holds the base that DrawItem
    // multiplies each object's own matrix onto.
    ComputeWorld();
    m_projection = ComputeProjection();
    m_sceneWorld = m_world;
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glPolygonMode(GL_FRONT_AND_BACK, wireframe ? GL_LINE : GL_FILL);
    m_program->bind();
    const glm::mat4 viewProjection = m_projection * m_view;
    m_program->setUniformValue("uViewProjection", ToQt(viewProjection));
    // The eye in the frame the lighting runs in (world).
    const glm::vec4 eye = glm::inverse(m_view) * glm::vec4(0, 0, 0, 1);
    m_program->setUniformValue("uEye", QVector3D(eye.x, eye.y, eye.z));
    m_program->setUniformValue("uLightDirection",
                               QVector3D(m_lightDirection.x, m_lightDirection.y, m_lightDirection.z));
    const glm::vec4 ambient = FromArgb(kSceneAmbient);
    m_program->setUniformValue("uAmbientLight", QVector4D(ambient.r, ambient.g, ambient.b, 1.0f));
    m_program->setUniformValue("uImage", 0);
    DrawScene();
    // QPainter draws through the same context, so the program, vertex array, culling, blending and
    // line mode are put back before the labels; otherwise a wireframe view could affect the text.
    m_program->release();
    glBindVertexArray(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    DrawLabels();
}

// The order decides what covers what: grids first, then the passes in ascending order, then the
// axes. Blended objects mix with whatever was drawn before them.
void C3DPreviewWnd::DrawScene()
{
    CDati3DView& scene = *m_scene;
    // Grid planes: their lines in their colours, mirrored with the scene.
    for (GridPlane plane : {GridPlane::XY, GridPlane::XZ, GridPlane::YZ}) {
        if (!scene.ShowsGrid(plane))
            continue;
        DrawItem(static_cast<int>(C3DDrawItem::Kind::Polyline), &scene.Grid(plane), scene.alpha);
    }
    // maxPass is inclusive: a value of 2 runs passes 0, 1 and 2.
    for (int32_t pass = 0; pass <= scene.maxPass; ++pass)
        for (const C3DDrawItem& item : scene.CollectPass(pass))
            DrawItem(static_cast<int>(item.kind), item.object, item.alpha);
    // The axes, yellow, over everything, in the world the objects left.
    scene.ComputeAxisLength();
    // Only the address of this variable matters: it gives the axes a fixed key, since their vertex
    // vector is a new temporary in each frame.
    static const int axesKey = 0;
    const std::vector<C3DLineVertex> axes = scene.AxesVertices();
    // The key's version follows the length, so the block loads again when it changes.
    const uint32_t version = static_cast<uint32_t>(std::lround(scene.axisLength * 1000.0));
    // Called without data just to get the buffer and its attribute layout. The vertices are
    // written right below in every frame, and the draw count comes from the vector, not from the
    // block.
    DeviceBlock& block = Upload(&axesKey, version, nullptr, 0, Layout::Line);
    glBindBuffer(GL_ARRAY_BUFFER, block.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(axes.size() * sizeof(C3DLineVertex)), axes.data(),
                 GL_DYNAMIC_DRAW);
    // Lines have no normals, so the light adds nothing: the colour is emissive (1, 1, 0) plus
    // ambient (0, 1, 1) times the scene's ambient light, capped at 1. Diffuse supplies just the
    // alpha.
    C3DMaterial axesMaterial;
    axesMaterial.diffuse = axesMaterial.ambient = {0, 1, 1, 1};
    axesMaterial.specular = axesMaterial.emissive = {1, 1, 0, 1};
    UseMaterial(axesMaterial, true, false, false, false);
    SetWorld(m_sceneWorld);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(block.vao);
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(axes.size()));
    glEnable(GL_DEPTH_TEST);
}

// The kind says what object points to, and the casts below rely on it without a check, so the two
// must match. Each branch uploads what has changed, draws it and then, for kinds that can be
// mirrored, draws the copy.
void C3DPreviewWnd::DrawItem(int kind, void* object, int alpha)
{
    const glm::mat4 mirrorX = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));
    const glm::mat4 mirrorY = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f));
    // This only turns blending on; each branch that uses it turns it off again when done.
    const auto blend = [this](int a) {
        if (a < kOpaque) {
            glEnable(GL_BLEND);
            glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            glBlendEquation(GL_FUNC_ADD);
        }
    };
    // An object's line block, unlit, with its mirrored copy when it has one.
    const auto drawLines = [&](const std::vector<C3DLineVertex>& lines, uint32_t version, const C3DMaterial& material,
                               const glm::mat4& own, bool mirrored) {
        DeviceBlock& b = Upload(&lines, version, lines.data(), static_cast<int>(lines.size()), Layout::Line);
        UseMaterial(material, true, false, false, false);
        SetCull(kCullNone);
        glBindVertexArray(b.vao);
        SetWorld(m_sceneWorld * own);
        glDrawArrays(GL_LINES, 0, b.count);
        // The mirror stands to the left of the object's own matrix, so the copy is reflected
        // across the scene's x = 0 plane and not the object's: a point placed at x = 3 appears at
        // -3.
        if (mirrored) {
            SetWorld(m_sceneWorld * mirrorX * own);
            glDrawArrays(GL_LINES, 0, b.count);
        }
    };
    switch (static_cast<C3DDrawItem::Kind>(kind)) {
    case C3DDrawItem::Kind::Surface: {
        auto& s = *static_cast<C3DSurfaceObject*>(object);
        if (!s.visible || !s.HasBlocks())
            return;
        const glm::mat4 own = FromRowVector(TransformMatrix3D(s.transform));
        blend(alpha);
        if (!s.faceVertices.empty()) {
            DeviceBlock& b = Upload(&s.faceVertices, s.version, s.faceVertices.data(),
                                    static_cast<int>(s.faceVertices.size()), Layout::Surface);
            // The diffuse colour comes from the vertices, so selecting a surface changes its
            // ambient, specular and emissive parts.
            UseMaterial(s.selected ? s.selectedMaterial : s.material, true, C3DSurfaceObject::SpecularLit(), true,
                        true);
            const bool cullNone = s.CullMode(alpha) == C3DCull::None;
            SetCull(cullNone ? kCullNone : kCullCounterClockwise);
            // The faces are pushed back slightly in depth, so that lines lying exactly on them do
            // not flicker. Without lines there is nothing to make room for.
            if (!s.lineVertices.empty()) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(s.depthBiasSlope, 1.0f);
            }
            glBindVertexArray(b.vao);
            SetWorld(m_sceneWorld * own);
            glDrawArrays(GL_TRIANGLES, 0, b.count);
            // A reflection reverses the winding of the triangles, so the opposite one has to be
            // culled to keep the same sides visible.
            if (s.mirror) {
                SetCull(cullNone ? kCullNone : kCullClockwise);
                SetWorld(m_sceneWorld * mirrorX * own);
                glDrawArrays(GL_TRIANGLES, 0, b.count);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glDisable(GL_BLEND);
        if (!s.lineVertices.empty())
            drawLines(s.lineVertices, s.version, s.lineMaterial, own, s.mirror);
        break;
    }
    case C3DDrawItem::Kind::Polyline: {
        auto& o = *static_cast<C3DPolylineObject*>(object);
        const bool hasFaces = !o.triangleVertexData.empty(), hasLines = !o.lineVertexData.empty();
        if (!o.visible || (!hasFaces && !hasLines))
            return;
        // A polyline's own alpha wins when it is 0 or more. With -1 and a pass alpha of 128 it is
        // drawn at 128.
        const int a = o.alpha >= 0 ? o.alpha : alpha;
        const glm::mat4 own = FromRowVector(o.TransformMatrix());
        blend(a);
        if (hasFaces) {
            DeviceBlock& b = Upload(&o.triangleVertexData, o.blockVersion, o.triangleVertexData.data(),
                                    static_cast<int>(o.triangleVertexData.size()), Layout::Surface);
            UseMaterial(o.highlighted ? o.highlightMaterial : o.material, true, false, true, true);
            // Opaque faces are drawn from both sides, so the stored winding has an effect on
            // transparent, one-sided polylines only.
            const bool cullNone = o.twoSided || a == kOpaque;
            SetCull(cullNone ? kCullNone : o.cullCounterClockwise ? kCullCounterClockwise : kCullClockwise);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.0f, 0.0f);
            const GLenum mode = o.primitive == Polyline3DPrimitive::TriangleList  ? GL_TRIANGLES
                                : o.primitive == Polyline3DPrimitive::TriangleFan ? GL_TRIANGLE_FAN
                                                                                  : GL_TRIANGLE_STRIP;
            // The choice above falls back to a strip for any value it does not know, so this range
            // test keeps foreign values from being drawn. It depends on the order of the enum.
            const bool drawable = o.primitive >= Polyline3DPrimitive::TriangleList &&
                                  o.primitive <= Polyline3DPrimitive::TriangleStripPerVertexNormals;
            glBindVertexArray(b.vao);
            SetWorld(m_sceneWorld * own);
            if (drawable)
                glDrawArrays(mode, 0, b.count);
            if (o.drawMirrored && drawable) {
                SetCull(cullNone ? kCullNone : o.cullCounterClockwise ? kCullClockwise : kCullCounterClockwise);
                SetWorld(m_sceneWorld * mirrorX * own);
                glDrawArrays(mode, 0, b.count);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        glDisable(GL_BLEND);
        if (hasLines)
            drawLines(o.lineVertexData, o.blockVersion, o.lineMaterial, own, o.drawMirrored);
        break;
    }
    case C3DDrawItem::Kind::Mesh: {
        auto& m = *static_cast<C3DMeshObject*>(object);
        if (!m.visible)
            return;
        // A mesh without blocks gets them at the moment it is drawn, materials first, so that the
        // tests and uploads below find data.
        if (!m.HasBlocks()) {
            m.InitMaterials();
            m.BuildBlocks(alpha);
        }
        const glm::mat4 own = FromRowVector(TransformMatrix3D(m.transform));
        if (!m.faceVertices.empty()) {
            DeviceBlock& b = Upload(&m.faceVertices, m.version, m.faceVertices.data(),
                                    static_cast<int>(m.faceVertices.size()), Layout::Mesh);
            UseMaterial(m.faceMaterial, true, true, true, true);
            const C3DCull cull = m.CullMode(alpha);
            SetCull(cull == C3DCull::None               ? kCullNone
                    : cull == C3DCull::CounterClockwise ? kCullCounterClockwise
                                                        : kCullClockwise);
            if (!m.edgeVertices.empty()) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                glPolygonOffset(1.0f, 1.0f);
            }
            glBindVertexArray(b.vao);
            SetWorld(m_sceneWorld * own);
            glDrawArrays(GL_TRIANGLES, 0, b.count);
            // Meshes are mirrored in Y, unlike surfaces and polylines, which are mirrored in X.
            if (m.mirror) {
                SetWorld(m_sceneWorld * mirrorY * own);
                glDrawArrays(GL_TRIANGLES, 0, b.count);
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        if (!m.edgeVertices.empty()) {
            // Edges on top ignore depth and show through the faces. The test is enabled again
            // after the edges in either case, because the objects that follow rely on it.
            if (m.edgesOnTop)
                glDisable(GL_DEPTH_TEST);
            DeviceBlock& b = Upload(&m.edgeVertices, m.version, m.edgeVertices.data(),
                                    static_cast<int>(m.edgeVertices.size()), Layout::Line);
            UseMaterial(m.edgeMaterial, true, false, false, false);
            SetCull(kCullNone);
            glBindVertexArray(b.vao);
            SetWorld(m_sceneWorld * own);
            glDrawArrays(GL_LINES, 0, b.count);
            if (m.mirror) {
                SetWorld(m_sceneWorld * mirrorY * own);
                glDrawArrays(GL_LINES, 0, b.count);
            }
            glEnable(GL_DEPTH_TEST);
        }
        glDisable(GL_BLEND);
        break;
    }
    case C3DDrawItem::Kind::Pictures: {
        auto& set = *static_cast<C3DPictureSet*>(object);
        if (!set.visible)
            return;
        GLint largest = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
        // exchange returns the old flag while setting it, so the message appears once per run and
        // not in every frame.
        if (largest < kTextureSize) {
            static bool told = false;
            if (!std::exchange(told, true))
                GetReporter().ShowMessage(0, kNoLargeTexturesText, MessageType::Information);
            return;
        }
        for (auto& p : set.pictures) {
            if (p->vertexCount > 0 && p->vertices.empty())
                p->BuildBlock(alpha);
            std::error_code ec;
            // The overload with an error code reports a failed check as false instead of throwing
            // inside a paint. Such a picture is skipped and tried again in the next frame.
            if (p->vertices.empty() || !std::filesystem::exists(p->imagePath, ec))
                continue;
            // The image is read from disk once per path. If it cannot be decoded the entry stays
            // null, so the next frame tries again.
            auto& texture = m_textures[p->imagePath];
            if (!texture) {
                const QImage image(QString::fromStdString(p->imagePath));
                if (image.isNull())
                    continue;
                // The rectangle's texture corners put the image's top row at v = 0.
                texture = std::make_unique<QOpenGLTexture>(image.mirrored());
                texture->setMinificationFilter(QOpenGLTexture::Linear);
                texture->setMagnificationFilter(QOpenGLTexture::Linear);
                texture->setWrapMode(QOpenGLTexture::ClampToEdge);
            }
            DeviceBlock& b =
                Upload(p.get(), p->version, p->vertices.data(), static_cast<int>(p->vertices.size()), Layout::Picture);
            UseMaterial(p->material, true, false, true, false);
            // Must follow UseMaterial, which has just switched texturing off.
            m_program->setUniformValue("uTextured", true);
            blend(alpha);
            SetCull(kCullNone);
            glActiveTexture(GL_TEXTURE0);
            texture->bind();
            SetWorld(m_sceneWorld);
            glBindVertexArray(b.vao);
            glDrawArrays(GL_TRIANGLES, 0, b.count);
            texture->release();
            glDisable(GL_BLEND);
        }
        break;
    }
    }
    // Leaves the plain scene matrix for whatever is drawn next. The early returns above come
    // before any change to it.
    SetWorld(m_sceneWorld);
}

// Uses m_scene without a test, so it may be called only after paintGL has checked it. It also
// needs this frame's m_world and m_projection to place the letters.
void C3DPreviewWnd::DrawLabels()
{
    QPainter painter(this);
    QFont font("Verdana");
    font.setPixelSize(kLabelHeight);
    painter.setFont(font);
    painter.setPen(QColor::fromRgba(kLabelColor));
    const int h = height();
    if (!m_scene->topLeftText.empty())
        painter.drawText(QPoint(10, 10 + painter.fontMetrics().ascent()), QString::fromStdString(m_scene->topLeftText));
    const glm::vec4 viewport(0, 0, width(), h);
    static const char* const kLetters[3] = {"X", "Y", "Z"};
    for (int axis = 0; axis < 3; ++axis) {
        const C3DPoint p = m_scene->AxisLetterPoint(axis);
        const glm::vec3 screen = glm::project(glm::vec3(p.x, p.y, p.z), m_view * m_world, m_projection, viewport);
        // glm measures y from the bottom and QPainter from the top. With h = 400 and a projected y
        // of 100, the text's top is at 295; the ascent is added because drawText expects the
        // baseline.
        const int x = static_cast<int>(screen.x), y = static_cast<int>(h - screen.y - 5);
        painter.drawText(QPoint(x, y + painter.fontMetrics().ascent()), kLetters[axis]);
    }
    if (!m_scene->bottomLeftText.empty() && m_scene->showBottomLeftText)
        painter.drawText(QPoint(50, h - 50 + painter.fontMetrics().ascent()),
                         QString::fromStdString(m_scene->bottomLeftText));
}

// --- mouse and keys -----------------------------------------------------------------------------

glm::vec3 C3DPreviewWnd::Unproject(const QPointF& position) const
{
    const glm::vec4 viewport(0, 0, width(), height());
    const glm::mat4 modelView = m_view * m_world;
    // A cursor has no depth, so that of the model's origin is used, and the point lies on the
    // plane through the origin parallel to the screen. m_world and m_projection must be up to
    // date.
    const glm::vec3 origin = glm::project(glm::vec3(0.0f), modelView, m_projection, viewport);
    return glm::unProject(glm::vec3(position.x(), height() - position.y(), origin.z), modelView, m_projection,
                          viewport);
}

// Writes the cursor's position into the scene's top-left text, which DrawLabels paints. The free
// view has no coordinate plane, so the text is left as it is there.
void C3DPreviewWnd::WriteCoordinates(const glm::vec3& p)
{
    if (m_viewMode == ViewMode::Free || m_scene == nullptr)
        return;
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    // TessaroTools reads out millimetres whatever the program's unit.
    const bool millimetres = IsTessaroTools();
    const auto text = [&](double mm) {
        if (!millimetres)
            return unit.FormatWithUnit(mm, 2, 3);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.2fmm", mm);
        return std::string(buffer);
    };
    // The two coordinates of the plan view's plane and their names.
    int a = 0, b = 1;
    const char* names = "xy";
    switch (m_viewMode) {
    case ViewMode::Left:
    case ViewMode::Right: a = 0, b = 2, names = "xz"; break;
    case ViewMode::Front:
    case ViewMode::Rear: a = 1, b = 2, names = "yz"; break;
    default: break;
    }
    const double u = p[a], v = p[b];
    std::string out = std::string(1, names[0]) + ": " + text(u) + " - " + names[1] + ": " + text(v);
    // Until measuring starts the reference follows the cursor, then it stays put. From a reference
    // of (10, 20) to a cursor at (40, 60), dx is 30, dy is 40 and the distance is 50.
    if (m_measuring) {
        const double du = u - m_reference[a], dv = v - m_reference[b];
        out += " - Dist: " + text(std::hypot(du, dv)) + " d" + names[0] + ": " + text(du) + " - d" + names[1] + ": " +
               text(dv);
    } else {
        m_reference = glm::dvec3(p);
    }
    m_scene->topLeftText = out;
}

// Focus is needed for the Escape key, but it is not taken from a line edit, so that moving the
// mouse across the view does not interrupt typing.
void C3DPreviewWnd::enterEvent(QEnterEvent* event)
{
    if (!qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        setFocus();
    QOpenGLWidget::enterEvent(event);
}

void C3DPreviewWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    C3DArcBall::Button button = C3DArcBall::Button::None;
    if (event->button() == Qt::LeftButton) {
        if (!qobject_cast<QLineEdit*>(QApplication::focusWidget()))
            setFocus();
        button = C3DArcBall::Button::Left;
    } else if (event->button() == Qt::RightButton) {
        button = C3DArcBall::Button::Right;
    } else if (event->button() == Qt::MiddleButton) {
        button = C3DArcBall::Button::Middle;
    }
    if (button != C3DArcBall::Button::None && m_camera.ButtonDown(button, at.x(), at.y()))
        update();
}

void C3DPreviewWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // The first left release fixes the reference point and the next one frees it again. A release
    // that ends a drag counts too.
    if (event->button() == Qt::LeftButton)
        m_measuring = !m_measuring;
    m_camera.ButtonUp(C3DArcBall::Button::None);
    update();
}

void C3DPreviewWnd::mouseMoveEvent(QMouseEvent* event)
{
    // The matrices are refreshed and the position read before the camera moves, so the coordinates
    // match the picture under the cursor. The repaint follows in any case, as the text may have
    // changed even if the camera did not.
    ComputeWorld();
    m_projection = ComputeProjection();
    WriteCoordinates(Unproject(event->position()));
    const QPoint at = event->position().toPoint();
    m_camera.Move(at.x(), at.y());
    update();
}

void C3DPreviewWnd::wheelEvent(QWheelEvent* event)
{
    // Ombrix zooms only with the cursor over the window, TessaroTools wherever it is.
    if (!IsTessaroTools() && !rect().contains(event->position().toPoint()))
        return;
    // Qt reports 120 per notch of an ordinary wheel, which the camera's factor of 0.5 turns into a
    // travel of 60.
    if (m_camera.Wheel(event->angleDelta().y()))
        update();
    event->accept();
}

void C3DPreviewWnd::keyPressEvent(QKeyEvent* event)
{
    // Escape is consumed only in full size. Otherwise it goes to the base class, so that a
    // surrounding dialog can still close on it.
    if (event->key() == Qt::Key_Escape && m_fullSize) {
        LeaveFullSize();
        event->accept();
        return;
    }
    QOpenGLWidget::keyPressEvent(event);
}

// --- full size ----------------------------------------------------------------------------------

void C3DPreviewWnd::EnterFullSize(bool removeCaption, bool)
{
    QWidget* host = parentWidget();
    // A second call must not get past this point, or the full-size geometry would replace the
    // saved one and the window could not return to its place.
    if (host == nullptr || m_fullSize)
        return;
    QWidget* top = window();
    m_savedGeometry = geometry();
    m_savedParentGeometry = top->geometry();
    m_savedParentFlags = top->windowFlags();
    // Changing the flags hides a top-level window, so it has to be shown again. The same holds on
    // the way back.
    if (removeCaption) {
        top->setWindowFlags(m_savedParentFlags | Qt::FramelessWindowHint);
        top->show();
    }
    if (QScreen* screen = top->screen())
        top->setGeometry(screen->geometry());
    // The siblings are hidden so that nothing in the host covers the view. Non-widget children,
    // such as layouts, fail the cast and are passed over.
    for (QObject* child : host->children())
        if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && w != this)
            w->hide();
    // The host's rectangle is in the coordinates this widget's geometry uses. It is read after the
    // top-level window has been given the screen's size.
    setGeometry(host->rect());
    raise();
    m_fullSize = true;
    setFocus();
    update();
}

// Undoes EnterFullSize with the values saved there, so it is meant to run only while m_fullSize is
// set.
void C3DPreviewWnd::LeaveFullSize()
{
    QWidget* host = parentWidget();
    QWidget* top = window();
    // The flags are touched only if they differ, which spares a hide and show when the caption was
    // kept. The geometry comes afterwards, because a change of flags can recreate the native
    // window and lose its place.
    if (top->windowFlags() != m_savedParentFlags) {
        top->setWindowFlags(m_savedParentFlags);
        top->show();
    }
    top->setGeometry(m_savedParentGeometry);
    setGeometry(m_savedGeometry);
    if (host != nullptr)
        for (QObject* child : host->children())
            if (auto* w = qobject_cast<QWidget*>(child); w != nullptr && w != this)
                w->show();
    m_fullSize = false;
    update();
}

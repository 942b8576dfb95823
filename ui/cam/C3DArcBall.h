#pragma once
// The camera of the 3D preview: a rotation and a translation driven by the
// mouse. A left drag turns the scene (as a turntable that keeps the horizon
// level, or as a free arc ball), a right drag pans, a middle drag and the
// wheel move it along the view axis. A locked camera does not turn. Matrices
// are glm's (column vectors); the scene is left-handed as the view matrix is.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

class C3DArcBall {
public:
    enum class Button { None, Left, Right, Middle };

    // Wheel travel per delta unit: 60 a notch of 120.
    static constexpr float kWheelFactor = 0.5f;
    static constexpr float kPanFactor = 1000.0f;
    static constexpr float kDollyFactor = 500.0f;

    void Reset();
    void SetWindow(int width, int height, float radius = 1.0f);
    // (x, y, z, w) as the presets give them.
    void SetQuaternion(float x, float y, float z, float w);
    void SetTranslation(const glm::mat4& translation) { m_translation = translation; }

    // Each returns whether the camera used the event.
    bool ButtonDown(Button button, int x, int y);
    bool ButtonUp(Button button);
    bool Move(int x, int y);
    bool Wheel(int delta);

    const glm::quat& Quaternion() const { return m_now; }
    glm::mat4 RotationMatrix() const { return glm::mat4_cast(m_now); }
    const glm::mat4& TranslationMatrix() const { return m_translation; }

    bool mirroredZ = false;
    bool lockRotation = false;
    bool horizontalView = true;

private:
    glm::vec3 ScreenToVector(float x, float y) const;

    int m_width = 1;
    int m_height = 1;
    float m_radius = 1.0f;
    float m_translationRadius = 1.0f;
    glm::quat m_down{1, 0, 0, 0};
    glm::quat m_now{1, 0, 0, 0};
    glm::vec3 m_downVector{0, 0, 1};
    glm::mat4 m_translation{1.0f};
    Button m_dragging = Button::None;
    int m_lastX = 0;
    int m_lastY = 0;
};

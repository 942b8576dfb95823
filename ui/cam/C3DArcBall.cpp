/*
 * Turns mouse drags and wheel steps into a rotation quaternion and a translation matrix for a 3D
 * view. ButtonDown stores the button and position, Move then rotates, pans or dollies according to
 * that button, and ButtonUp ends the drag. Free rotation is computed from the orientation at the
 * press, while the other drags add up small steps from the last position. SetWindow must supply
 * the size first, since the mouse distances are divided by it.
 */
#include "ui/cam/C3DArcBall.h"

#define GLM_ENABLE_EXPERIMENTAL
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include <cmath>

namespace {

// The turn that carries the unit axis onto the axis moved by the offset.
glm::quat TurnTowards(const glm::vec3& axis, const glm::vec3& offset)
{
    // glm::rotation needs unit vectors, hence the normalize. An offset of 0.2 across the axis
    // turns it by atan(0.2), about 11.3 degrees.
    return glm::rotation(axis, glm::normalize(axis + offset));
}

}  // namespace

void C3DArcBall::Reset()
{
    // The glm constructor takes w first, so this is the identity. The window size, horizontalView
    // and mirroredZ keep their values.
    m_down = m_now = glm::quat(1, 0, 0, 0);
    m_translation = glm::mat4(1.0f);
    m_dragging = Button::None;
    lockRotation = false;
}

void C3DArcBall::SetWindow(int width, int height, float radius)
{
    // Sizes of zero or less become 1, because ScreenToVector and Move divide by them.
    m_width = width > 0 ? width : 1;
    m_height = height > 0 ? height : 1;
    m_radius = radius;
}

void C3DArcBall::SetQuaternion(float x, float y, float z, float w)
{
    // Both quaternions are set, so a free drag that is already under way continues from the new
    // orientation.
    m_now = m_down = glm::quat(w, x, y, z);
}

// Maps a pixel to a unit vector on the ball, with x mirrored. With width 200 and radius 1, at
// mid-height, px = 150 gives x = -0.5 and z = 0.866; px = 300 gives x = -2, outside the ball, and
// is pulled back to the rim at x = -1, z = 0.
glm::vec3 C3DArcBall::ScreenToVector(float px, float py) const
{
    float x = -(px - m_width / 2.0f) / (m_radius * m_width / 2.0f);
    float y = (py - m_height / 2.0f) / (m_radius * m_height / 2.0f);
    float z = 0.0f;
    const float mag = x * x + y * y;
    if (mag > 1.0f) {
        const float scale = 1.0f / std::sqrt(mag);
        x *= scale;
        y *= scale;
    } else {
        z = std::sqrt(1.0f - mag);
    }
    return {x, y, z};
}

bool C3DArcBall::ButtonDown(Button button, int x, int y)
{
    m_lastX = x;
    m_lastY = y;
    m_dragging = button;
    if (button == Button::Left) {
        m_downVector = ScreenToVector(static_cast<float>(x), static_cast<float>(y));
        m_down = m_now;
    }
    return true;
}

bool C3DArcBall::ButtonUp(Button)
{
    m_dragging = Button::None;
    return true;
}

bool C3DArcBall::Move(int x, int y)
{
    switch (m_dragging) {
    case Button::None: return false;
    case Button::Left:
        // A locked rotation still updates the last position below, so a horizontalView drag does
        // not jump once the lock is lifted.
        if (lockRotation)
            break;
        if (horizontalView) {
            const float sign = mirroredZ ? -1.0f : 1.0f;
            const float dy = (m_lastY - y) * m_translationRadius / m_height;
            const float dx = (m_lastX - x) * m_translationRadius / m_width;
            const glm::vec3 forward(0, 0, 1);
            // Up and down about the screen's horizontal axis, after the
            // rotation; left and right about the vertical axis, before it.
            const glm::quat pitch = TurnTowards(forward, {0, sign * -2.0f * dy, 0});
            const glm::quat yaw = TurnTowards(forward, {sign * -2.0f * dx, 0, 0});
            m_now = glm::normalize(pitch * m_now * yaw);
        } else {
            const glm::vec3 current = ScreenToVector(static_cast<float>(x), static_cast<float>(y));
            const glm::vec3 part = glm::cross(m_downVector, current);
            // Dot and cross product used directly as a quaternion turn by twice the angle between
            // the vectors: 30 degrees on the ball rotate the view by 60.
            const glm::quat ball(glm::dot(m_downVector, current), part.x, part.y, part.z);
            // Built on m_down and not on m_now, so moving back to the press point restores the
            // starting orientation.
            m_now = glm::normalize(ball * m_down);
        }
        break;
    case Button::Right:
        m_translation =
            glm::translate(glm::mat4(1.0f), {kPanFactor * (x - m_lastX) * m_translationRadius / m_width,
                                             kPanFactor * (y - m_lastY) * m_translationRadius / m_height, 0.0f}) *
            m_translation;
        break;
    case Button::Middle:
        m_translation = glm::translate(glm::mat4(1.0f),
                                       {0.0f, 0.0f, kDollyFactor * (y - m_lastY) * m_translationRadius / m_height}) *
                        m_translation;
        break;
    }
    m_lastX = x;
    m_lastY = y;
    return true;
}

bool C3DArcBall::Wheel(int delta)
{
    // The wheel needs no pressed button. It travels along z like the middle button, but its
    // direction flips with mirroredZ.
    const float travel = kWheelFactor * static_cast<float>(delta) * (mirroredZ ? -1.0f : 1.0f);
    m_translation = glm::translate(glm::mat4(1.0f), {0.0f, 0.0f, travel}) * m_translation;
    return true;
}

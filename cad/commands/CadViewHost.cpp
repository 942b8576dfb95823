/*
 * Fallback host services: messages go to the reporter, ticks come from a steady clock, and the two
 * mappings read client size and visible window afresh on each call.
 */
#include "cad/commands/CadViewHost.h"

#include "platform/base/InteractionSwitch.h"
#include "platform/base/Reporter.h"

#include <chrono>
#include <cmath>

bool ICadViewHost::IsInteractive() const
{
    return IsInteractionOn();
}

void ICadViewHost::ShowInformation(int id, const std::string& text)
{
    GetReporter().ShowMessage(id, text, MessageType::Information);
}

uint32_t ICadViewHost::TickCount() const
{
    using namespace std::chrono;
    // The cast wraps about every 49.7 days; unsigned differences stay right across it.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ViewPixel ICadViewHost::WorldToDevice(const CPoint2D& world) const
{
    int w = 0, h = 0;
    GetClientSize(w, h);
    const CRect2D v = GetVisibleWindow();
    // Width alone scales both axes: 800 pixels over 400 units gives 2, so 10 units below the top
    // is row 20.
    const double scale = v.Width() != 0.0 ? w / v.Width() : 0.0;
    return ViewPixel{static_cast<int32_t>(std::lround((world.x - v.left) * scale)),
                     static_cast<int32_t>(std::lround((v.top - world.y) * scale))};
}

CPoint2D ICadViewHost::DeviceToWorld(const ViewPixel& device) const
{
    int w = 0, h = 0;
    GetClientSize(w, h);
    const CRect2D v = GetVisibleWindow();
    // With no client width, every pixel maps to the window's top left corner.
    const double unit = w > 0 ? v.Width() / w : 0.0;
    return CPoint2D(v.left + device.x * unit, v.top - device.y * unit);
}

#include "platform/base/InteractionSwitch.h"

namespace {

// Read and written on the user-interface thread only.
bool g_interactionOn = true;

}  // namespace

bool IsInteractionOn()
{
    return g_interactionOn;
}

void SetInteractionOn(bool on)
{
    g_interactionOn = on;
}

InteractionPause::InteractionPause() : m_was(g_interactionOn)
{
    g_interactionOn = false;
}

InteractionPause::~InteractionPause()
{
    g_interactionOn = m_was;
}

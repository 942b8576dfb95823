#pragma once
// Devices in memory whose pixels can be read back (what a memory device context
// on a compatible bitmap gives): the drawing code asks for one here, and the
// program installs the maker at start-up, since the painters that make them
// live in a higher layer.

#include "platform/gdi/RenderDevice.h"

#include <functional>
#include <memory>

using MemoryDeviceMaker = std::function<std::unique_ptr<IRenderDevice>(int32_t width, int32_t height)>;

// Replaces the maker; an empty one removes it.
void SetMemoryDeviceMaker(MemoryDeviceMaker maker);
// A white device of that size, or null when no maker is installed or the size
// cannot be made.
std::unique_ptr<IRenderDevice> CreateMemoryDevice(int32_t width, int32_t height);

/*
 * Keeps one maker for the process behind a lock and uses it to create devices within the size
 * limit.
 */
#include "platform/gdi/MemoryDevice.h"

#include <mutex>

namespace {

std::mutex& MakerLock()
{
    static std::mutex lock;
    return lock;
}

MemoryDeviceMaker& Maker()
{
    static MemoryDeviceMaker maker;
    return maker;
}

}  // namespace

void SetMemoryDeviceMaker(MemoryDeviceMaker maker)
{
    const std::lock_guard guard(MakerLock());
    Maker() = std::move(maker);
}

std::unique_ptr<IRenderDevice> CreateMemoryDevice(int32_t width, int32_t height)
{
    MemoryDeviceMaker maker;
    {
        // The maker is copied here and called without the lock, so it may itself call
        // SetMemoryDeviceMaker without deadlock.
        const std::lock_guard guard(MakerLock());
        maker = Maker();
    }
    if (!maker || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > kMaxBitmapPixels)
        return nullptr;
    return maker(width, height);
}

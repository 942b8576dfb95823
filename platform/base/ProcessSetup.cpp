#include "platform/base/ProcessSetup.h"

#include <malloc.h>

#include "platform/base/FileIO.h"

void KeepFreedMemoryForReuse()
{
    // Fixed values also stop the library's own adjustment of both.
    mallopt(M_MMAP_THRESHOLD, static_cast<int>(kHeapMappedBlockBytes));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(kHeapKeptFreeBytes));
}

void SetUpProcess()
{
    IgnoreFileSizeSignal();
    KeepFreedMemoryForReuse();
}

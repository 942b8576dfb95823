// The PCX decoder on arbitrary bytes: it checks every size against the bytes
// left, so no input makes it read past them or allocate beyond what they give.

#include "ImageFuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CheckDecoded(DecodePcx(std::span<const uint8_t>(data, size)), size);
    return 0;
}

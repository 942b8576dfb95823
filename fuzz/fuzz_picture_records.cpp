// The picture and raster image record readers on arbitrary bytes (the first
// byte chooses which). A record that reads must write back to bytes that read
// again and write the same; one that does not read leaves the record as it was.

#include "RecordFuzzCheck.h"
#include "core/model/entities/CFramedPicture.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    if (data[0] & 1)
        CheckRecordReader<CRasterImageData>(data + 1, size - 1);
    else
        CheckRecordReader<CTextPictureData>(data + 1, size - 1);
    return 0;
}

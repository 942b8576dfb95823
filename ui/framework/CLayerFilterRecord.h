#pragma once
// One row of a layer category's definition: which layers pass. -1 (or empty text)
// means any.

#include <cstdint>
#include <string>

struct CLayerFilterRecord {
    int32_t initialId = 0;
    int32_t finalId = 0;
    std::string layerName;
    int32_t on = -1;
    int32_t add = -1;
    int32_t lock = -1;
    int32_t select = -1;
    int32_t snap = -1;
    int32_t print = -1;
    int32_t colour = -1;
    std::string linePattern;
    int32_t lineweight = -1;  // hundredths of a millimetre
    std::string fileName;
    int32_t fileType = -1;  // 0 current drawing, 1 external reference, 2 multi-file
};

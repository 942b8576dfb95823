#pragma once
// Collections and blocks the model tests share.

#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace model_test {

// A collection holding one entity of each kind the model reads and writes
// itself (1 to 11, 13, 14, 26), with a named layer, text style, line pattern,
// hatch style and block definition in its tables.
void FillKindsCollection(CQVKCurves& c);

// What the system's Python (the one with shapely and ezdxf) prints for the
// script; empty when it cannot run.
std::string RunSystemPython(const std::string& script);

// The collection block of c as an undo or clipboard memory file holds it.
std::vector<uint8_t> BlockBytes(const CQVKCurves& c, bool selectedOnly = false);

std::filesystem::path KindsFixturePath();

// The kinds of FillKindsCollection, and a region, dimensions of five kinds,
// a tolerance frame, a leader, a text picture, a print sheet, an embedded
// raster image, an insert of a block with an attribute and an external
// reference (to a drawing it saves in the test home).
void FillRecordKinds(CQVKCurves& c);

// Appends a region whose outline is the counter-clockwise square of that
// side from (x, y); the new entity.
CCurve* AppendSquareRegion(CQVKCurves& c, double x, double y, double side);

// Appends smart shapes of every symmetry and of the outlines that matter to
// their boxes: upright, turned, skewed and crossed corners; corners round,
// sharp, unequal and larger than the sides allow; shapes tiny and huge; and
// a record of three corners that makes no shape. The number appended.
int AppendSmartShapesOfEveryKind(CQVKCurves& c);

// Raw little-endian pieces for hand-made blocks.
class Bytes {
public:
    Bytes& Raw(const std::string& s)
    {
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& U8(uint8_t v) { return Put(v); }
    Bytes& I16(int16_t v) { return Put(v); }
    Bytes& I32(int32_t v) { return Put(v); }
    Bytes& F32(float v) { return Put(v); }
    Bytes& F64(double v) { return Put(v); }
    Bytes& Str(const std::string& s)
    {
        I32(static_cast<int32_t>(s.size()));
        return Raw(s);
    }
    template <class T>
    Bytes& Put(T v)
    {
        const auto* p = reinterpret_cast<const uint8_t*>(&v);
        data.insert(data.end(), p, p + sizeof v);
        return *this;
    }
    std::vector<uint8_t> data;
};

}  // namespace model_test

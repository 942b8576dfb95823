#include "core/model/entities/CCurveRecords.h"

#include "core/model/base/ModelIO.h"

namespace {
constexpr int kSmartShapeCorners = 4;

void WritePoint(CMemFile& file, const CPoint2D& p)
{
    WriteValue(file, p.x);
    WriteValue(file, p.y);
}

CPoint2D ReadPoint(CMemFile& file)
{
    const double x = ReadValue<double>(file);
    const double y = ReadValue<double>(file);
    return CPoint2D(x, y);
}
}  // namespace

bool CSplineData::Read(CMemFile& file)
{
    if (!points.Load(file))
        return false;
    hasTangents = ReadValue<int32_t>(file);
    closed = ReadValue<int32_t>(file);
    startTangentX = ReadValue<double>(file);
    startTangentY = ReadValue<double>(file);
    endTangentX = ReadValue<double>(file);
    endTangentY = ReadValue<double>(file);
    return !file.Failed();
}

void CSplineData::Write(CMemFile& file) const
{
    points.WriteXY(file);
    WriteValue(file, hasTangents);
    WriteValue(file, closed);
    WriteValue(file, startTangentX);
    WriteValue(file, startTangentY);
    WriteValue(file, endTangentX);
    WriteValue(file, endTangentY);
}

bool CPointData::Read(CMemFile& file)
{
    displayMode = ReadValue<int32_t>(file);
    displayWord = ReadValue<int32_t>(file);
    size = ReadValue<double>(file);
    value4 = ReadValue<double>(file);
    return ReadStringFromMemFile(file, label) && !file.Failed();
}

void CPointData::Write(CMemFile& file) const
{
    WriteValue(file, displayMode);
    WriteValue(file, displayWord);
    WriteValue(file, size);
    WriteValue(file, value4);
    WriteStringToMemFile(file, label);
}

bool CSmartShapeData::Read(CMemFile& file)
{
    shapeWord = ReadValue<int32_t>(file);
    corners.RemoveAll();
    for (int k = 0; k < kSmartShapeCorners; ++k) {
        const CPoint2D p = ReadPoint(file);
        corners.AddPoint(p.x, p.y);
        cornerDx[static_cast<std::size_t>(k)] = ReadValue<double>(file);
        cornerDy[static_cast<std::size_t>(k)] = ReadValue<double>(file);
    }
    return !file.Failed();
}

void CSmartShapeData::Write(CMemFile& file) const
{
    WriteValue(file, shapeWord);
    for (int k = 0; k < kSmartShapeCorners; ++k) {
        const CPoint2D* p = k < corners.GetSize() ? corners.GetAt(k) : nullptr;
        WritePoint(file, p ? *p : CPoint2D());
        WriteValue(file, cornerDx[static_cast<std::size_t>(k)]);
        WriteValue(file, cornerDy[static_cast<std::size_t>(k)]);
    }
}

namespace {
// The placement a text and an attribute both end with.
template <class Record>
bool ReadTextPlacement(CMemFile& file, Record& r)
{
    r.insertPoint = ReadPoint(file);
    r.alignPoint = ReadPoint(file);
    r.angle = ReadValue<double>(file);
    r.width = ReadValue<double>(file);
    r.alignment = ReadValue<int32_t>(file);
    return !file.Failed() && r.style.Read(file, true);
}

template <class Record>
void WriteTextPlacement(CMemFile& file, const Record& r)
{
    WritePoint(file, r.insertPoint);
    WritePoint(file, r.alignPoint);
    WriteValue(file, r.angle);
    WriteValue(file, r.width);
    WriteValue(file, r.alignment);
    r.style.Write(file, true);
}
}  // namespace

bool CTextData::Read(CMemFile& file)
{
    if (!ReadStringFromMemFile(file, content))
        return false;
    return ReadTextPlacement(file, *this);
}

void CTextData::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, content);
    WriteTextPlacement(file, *this);
}

bool CAttributeData::Read(CMemFile& file)
{
    if (!ReadStringFromMemFile(file, tag) || !ReadStringFromMemFile(file, prompt) ||
        !ReadStringFromMemFile(file, value))
        return false;
    confirmed = ReadValue<uint8_t>(file);
    invisible = ReadValue<uint8_t>(file);
    constant = ReadValue<uint8_t>(file);
    modeExtra = ReadValue<uint8_t>(file);
    preset = ReadValue<uint8_t>(file);
    format = ReadValue<int16_t>(file);
    maxLength = ReadValue<int16_t>(file);
    return ReadTextPlacement(file, *this);
}

void CAttributeData::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, tag);
    WriteStringToMemFile(file, prompt);
    WriteStringToMemFile(file, value);
    WriteValue(file, confirmed);
    WriteValue(file, invisible);
    WriteValue(file, constant);
    WriteValue(file, modeExtra);
    WriteValue(file, preset);
    WriteValue(file, format);
    WriteValue(file, maxLength);
    WriteTextPlacement(file, *this);
}

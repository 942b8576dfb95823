#include "core/model/styles/CTextStyle.h"

#include "core/model/ModelIO.h"
#include "core/settings/CUnitOfMeasure.h"

#include <cmath>

namespace {
constexpr const char* kTextStyleVersion = "v1.00";
constexpr double kDefaultTextHeight = 100.0;
}  // namespace

CTextStyle::CTextStyle() : height(static_cast<float>(kDefaultTextHeight / GlobalDrawingScale())) {}

bool CTextStyle::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kTextStyleVersion, version))
        return false;
    ReadStringFromMemFile(file, fontFace);
    fontStyle = ReadValue<uint8_t>(file);
    height = ReadValue<float>(file);
    backwards = ReadValue<uint8_t>(file);
    upsideDown = ReadValue<uint8_t>(file);
    widthFactor = ReadValue<float>(file);
    obliqueAngle = ReadValue<float>(file);
    if (withName)
        ReadStringFromMemFile(file, name);
    return !file.Failed();
}

bool CTextStyle::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kTextStyleVersion);
    WriteStringToMemFile(file, fontFace);
    WriteValue(file, fontStyle);
    WriteValue(file, height);
    WriteValue(file, backwards);
    WriteValue(file, upsideDown);
    WriteValue(file, widthFactor);
    WriteValue(file, obliqueAngle);
    if (withName)
        WriteStringToMemFile(file, name);
    return true;
}

bool CTextStyle::IsEqual(const CTextStyle& other) const
{
    const auto near = [](float a, float b) { return std::fabs(double(a) - double(b)) <= kStyleCompareTolerance; };
    return fontFace == other.fontFace && fontStyle == other.fontStyle && near(height, other.height) &&
           backwards == other.backwards && upsideDown == other.upsideDown && near(widthFactor, other.widthFactor) &&
           near(obliqueAngle, other.obliqueAngle);
}

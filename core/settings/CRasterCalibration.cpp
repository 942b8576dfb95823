#include "core/settings/CRasterCalibration.h"

#include "core/settings/IniBatch.h"
#include "platform/base/Folders.h"

#include <utility>

namespace {

constexpr const char* kFileName = "Calibrazioni.ini";
constexpr const char* kKey = "PixelDimension";

}  // namespace

CRasterCalibration::CRasterCalibration() : m_path(FindFileNoCase(GetDataFolder(), kFileName)) {}

CRasterCalibration::CRasterCalibration(std::filesystem::path file) : m_path(std::move(file)) {}

double CRasterCalibration::GetPixelDimension(const std::string& imagePath, double defaultValue) const
{
    const IniBatch ini(m_path);
    // Only a stored value replaces the computed one, which keeps its full precision.
    if (!ini.HasKey(imagePath, kKey))
        return defaultValue;
    // A size of 0 or less would make the image endless: the computed one stays.
    const double value = ini.ReadDouble(imagePath, kKey, defaultValue);
    return value > 0.0 ? value : defaultValue;
}

bool CRasterCalibration::SetPixelDimension(const std::string& imagePath, double millimetresPerPixel) const
{
    IniBatch ini(m_path);
    return ini.WriteDouble(imagePath, kKey, millimetresPerPixel) && ini.Commit();
}

#pragma once
// The calibrated pixel size of raster image files, kept per image path in the
// data folder's calibration file ("PixelDimension", millimetres per pixel).

#include <filesystem>
#include <string>

class CRasterCalibration {
public:
    // The data folder's calibration file.
    CRasterCalibration();
    // A given file (tests).
    explicit CRasterCalibration(std::filesystem::path file);

    // The stored pixel size of the image, or defaultValue when none is stored.
    double GetPixelDimension(const std::string& imagePath, double defaultValue) const;
    // Stores the pixel size ("%.8lf"); false when the file cannot be written.
    bool SetPixelDimension(const std::string& imagePath, double millimetresPerPixel) const;

    const std::filesystem::path& GetPath() const { return m_path; }

private:
    std::filesystem::path m_path;
};

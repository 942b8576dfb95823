#pragma once
// What the block insertion dialogs ask and the view's insert command uses, kept per
// CAD view between insertions.

#include "core/geometry/CPoint2D.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// The drawing a block comes from, as far as these settings hold it.
class IBlockSourceDrawing {
public:
    virtual ~IBlockSourceDrawing() = default;
};

class CBlockInsertSettings {
public:
    // Loads a drawing file; null when the file could not be read.
    using DrawingLoader = std::function<std::unique_ptr<IBlockSourceDrawing>(const std::filesystem::path&)>;

    struct Previous {
        double scaleX = 1.0, scaleY = 1.0, angle = 0.0;
        double effScaleX = 1.0, effScaleY = 1.0, effAngle = 0.0;
        int pointOnScreen = 1, rotationOnScreen = 0, scaleOnScreen = 0, scaleYOnScreen = 0;
    };

    CBlockInsertSettings() = default;
    virtual ~CBlockInsertSettings() { FreeSourceDrawing(); }
    CBlockInsertSettings(const CBlockInsertSettings&) = delete;
    CBlockInsertSettings& operator=(const CBlockInsertSettings&) = delete;

    // Deletes the source drawing when this object loaded it; clears source and block.
    void FreeSourceDrawing();
    // The loader's result; the drawing loaded becomes the owned source.
    bool LoadSourceDrawing(const std::filesystem::path& path, const DrawingLoader& loader);
    // The current drawing as source: never deleted from here.
    void UseCurrentDrawing(IBlockSourceDrawing* current);
    IBlockSourceDrawing* GetSourceDrawing() const { return m_source; }

    void SavePrevious();
    void RestorePrevious();

    int m_pointOnScreen = 1;
    int m_rotationOnScreen = 0;
    int m_scaleOnScreen = 0;
    int m_uniformScale = 0;
    int m_explode = 0;
    CPoint2D m_insertPoint;
    double m_scaleX = 1.0, m_scaleY = 1.0, m_angle = 0.0;
    CPoint2D m_basePoint;
    double m_effScaleX = 1.0, m_effScaleY = 1.0, m_effAngle = 0.0;
    double m_targetUnitFactor = 1.0;
    int m_usePointOnScreen = 1, m_useRotationOnScreen = 0, m_useScaleOnScreen = 0, m_useScaleYOnScreen = 0;
    Previous m_previous;
    int m_repeat = 0;
    const void* m_block = nullptr;
    int m_sourceNotOwned = 0;
    std::filesystem::path m_sourcePath;
    int m_dialogValue1 = 0;
    int m_dialogValue2 = -1;

private:
    IBlockSourceDrawing* m_source = nullptr;
    std::unique_ptr<IBlockSourceDrawing> m_owned;
};

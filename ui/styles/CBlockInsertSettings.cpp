/*
 * Tracks where an inserted block's drawing comes from and keeps one saved set of scales, angles
 * and on-screen flags. A source is either loaded and owned here or borrowed from the caller;
 * switching goes through FreeSourceDrawing, which also clears the block pointer.
 */
#include "ui/styles/CBlockInsertSettings.h"

void CBlockInsertSettings::FreeSourceDrawing()
{
    m_owned.reset();
    m_source = nullptr;
    m_block = nullptr;
}

bool CBlockInsertSettings::LoadSourceDrawing(const std::filesystem::path& path, const DrawingLoader& loader)
{
    m_sourcePath = path;
    // The old source goes before loading starts, so a failed load leaves no source, while
    // m_sourcePath still names the file tried.
    FreeSourceDrawing();
    m_sourceNotOwned = 0;
    std::unique_ptr<IBlockSourceDrawing> drawing = loader ? loader(path) : nullptr;
    if (!drawing)
        return false;
    m_owned = std::move(drawing);
    m_source = m_owned.get();
    return true;
}

void CBlockInsertSettings::UseCurrentDrawing(IBlockSourceDrawing* current)
{
    FreeSourceDrawing();
    m_sourceNotOwned = 1;
    m_source = current;
    m_sourcePath.clear();
}

void CBlockInsertSettings::SavePrevious()
{
    // The values are matched to the fields of Previous by position, so both orders must change
    // together.
    m_previous = {m_scaleX,
                  m_scaleY,
                  m_angle,
                  m_effScaleX,
                  m_effScaleY,
                  m_effAngle,
                  m_usePointOnScreen,
                  m_useRotationOnScreen,
                  m_useScaleOnScreen,
                  m_useScaleYOnScreen};
}

void CBlockInsertSettings::RestorePrevious()
{
    m_scaleX = m_previous.scaleX;
    m_scaleY = m_previous.scaleY;
    m_angle = m_previous.angle;
    m_effScaleX = m_previous.effScaleX;
    m_effScaleY = m_previous.effScaleY;
    m_effAngle = m_previous.effAngle;
    m_usePointOnScreen = m_previous.pointOnScreen;
    m_useRotationOnScreen = m_previous.rotationOnScreen;
    m_useScaleOnScreen = m_previous.scaleOnScreen;
    m_useScaleYOnScreen = m_previous.scaleYOnScreen;
}

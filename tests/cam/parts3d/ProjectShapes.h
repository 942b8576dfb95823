#pragma once
// Cutting projects that the project, machine and output tests build.

#include "PartShapes.h"

#include "cam/parts3d/CParts3D.h"
#include "platform/base/CMioMemFile.h"

#include <memory>
#include <string>
#include <vector>

namespace parts3d_test {

// A part whose two faces are the same w x h rectangle with its lower left
// corner at the origin.
inline std::unique_ptr<CTaperedPart> RectPart(double w, double h, double width = 100.0)
{
    auto part = std::make_unique<CTaperedPart>();
    MakeRectFace(part->GetStoredSide(0), 0, 0, w, h);
    MakeRectFace(part->GetStoredSide(1), 0, 0, w, h);
    part->m_width = width;
    part->ConvertToMillimetres();
    return part;
}

// The project's file bytes.
inline std::string ProjectBytes(CParts3D& project)
{
    CMioMemFile file;
    file.m_nFileForm = 1;
    project.Write(file);
    const std::vector<uint8_t> bytes = file.Detach();
    return std::string(bytes.begin(), bytes.end());
}

// Two rectangles of 100 x 50 placed in a row without kerf, one path through
// both from the home point.
inline void MakeTwoPartProject(CParts3D& project)
{
    project.AddPart(RectPart(100, 50));
    project.AddPart(RectPart(100, 50));
    project.m_placementType = 0;
    project.m_partToBorder = 10;
    project.m_partToPart = 10;
    project.m_safePlacement = 1;
    project.m_kerf.type = 2;  // none
    project.m_pathType = 0;
    project.m_pathStep = 5.0;
    project.m_home = CPoint2D(0, 0, 1);
}

}  // namespace parts3d_test

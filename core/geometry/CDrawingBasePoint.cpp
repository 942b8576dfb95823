/*
 * Stores a base point and its precision as a versioned block: Write emits the current layout,
 * while Read accepts the older one too and branches on the stored version.
 */
#include "core/geometry/CDrawingBasePoint.h"

#include "core/geometry/GeometryTolerances.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/RecordVersion.h"

std::string& GetVersion101(std::string& text)
{
    text = "v1.01";
    return text;
}

CDrawingBasePoint::CDrawingBasePoint() : m_precision(LengthTolerance) {}

bool CDrawingBasePoint::Write(CMemFile& file) const
{
    std::string version;
    WriteStringToMemFile(file, GetVersion101(version));
    file.WriteDouble(m_point.x);
    file.WriteDouble(m_point.y);
    file.WriteDouble(m_precision);
    return true;
}

bool CDrawingBasePoint::Read(CMemFile& file)
{
    std::string newest;
    std::string version;
    if (!ReadRecordVersion(file, GetVersion101(newest), version))
        return false;
    // A "v1.00" block ends after y, so two doubles are required instead of three.
    const bool hasPrecision = VersionIsNewer(version, "v1.00");
    // All values or none.
    if (!file.CheckCount(hasPrecision ? 3 : 2, sizeof(double)))
        return false;
    file.ReadDouble(m_point.x);
    file.ReadDouble(m_point.y);
    // Set before the optional read, so an old block does not keep this object's previous
    // precision.
    m_precision = LengthTolerance;
    if (hasPrecision)
        file.ReadDouble(m_precision);
    return true;
}

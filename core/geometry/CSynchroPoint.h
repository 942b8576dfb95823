#pragma once
// Synchro points of an entity: places tied to the entity's path by a path
// parameter, so that they follow the path when it is edited and can be ordered
// along it. The tapered-part editor pairs them between the two profiles.

#include "core/geometry/CPoint2D.h"

#include <cstdint>
#include <memory>
#include <vector>

class CMemFile;

// What a synchro point needs of its entity's path.
class ISynchroPointPath {
public:
    virtual ~ISynchroPointPath() = default;
    virtual bool HasPath() const = 0;
    // The path position at (segment, param); false when it cannot be evaluated.
    virtual bool EvalPointAtParam(int32_t segment, double param, double& x, double& y) const = 0;
    // The parameter of the path point nearest to (x, y); on failure segment and
    // param are left as they are.
    virtual void ProjectPoint(double x, double y, int32_t& segment, double& param) const = 0;
};

class CSynchroPoint {
public:
    CSynchroPoint() = default;
    virtual ~CSynchroPoint() = default;

    // Moves the point to its parameter; false (point unchanged) without a path.
    bool EvaluateOn(const ISynchroPointPath& entity);
    // Takes the parameter of the nearest path point; the point stays. Always true.
    bool ProjectOnto(const ISynchroPointPath& entity);

    CPoint2D point;
    int32_t segment = 0;
    double param = 0.0;  // for polylines segment index plus fraction
};

class CSynchroPointArray {
public:
    // Bytes of one point in the record: x, y, segment, param.
    static constexpr std::size_t kPointRecordSize = 8 + 8 + 4 + 8;

    CSynchroPointArray() = default;
    virtual ~CSynchroPointArray() = default;

    CSynchroPointArray(const CSynchroPointArray&) = delete;
    CSynchroPointArray& operator=(const CSynchroPointArray&) = delete;

    int GetSize() const { return static_cast<int>(m_points.size()); }
    CSynchroPoint* GetAt(int index) const;
    void RemoveAll() { m_points.clear(); }

    CSynchroPoint* AddNew();
    void CopyFrom(const CSynchroPointArray& other);
    // Evaluates every point even after a failure; true when all succeeded.
    bool EvaluateAll(const ISynchroPointPath& entity);
    // Projects every point, then orders them along the path. Always true.
    bool ProjectAll(const ISynchroPointPath& entity);
    void SortByParameter();

    // Record: version "v1.00", count, then x, y, segment, param per point.
    // False only without a file.
    bool Write(CMemFile* file) const;
    // False without a file, for a newer version (reported to the user) and for a
    // record cut short; the points are then as they were.
    bool Read(CMemFile* file);

private:
    std::vector<std::unique_ptr<CSynchroPoint>> m_points;
};

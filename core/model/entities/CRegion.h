#pragma once
// Regions (kind 12): a closed outline (the entity's main path, a polyline
// path) minus islands, closed polylines kept in the record's own collection.
// The record carries the fill and hatch settings and an interior reference
// point; the entity operations below make, edit and test regions.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/path/base/PathObj.h"
#include "core/model/entities/CKindRecord.h"
#include "core/model/entities/CPrimitiveList.h"
#include "core/model/entities/RegionIslandList.h"

#include <cstdint>
#include <memory>

class CCurve;
class CMemFile;
class CPointList;
class CQVKCurves;

// Validity byte of the reference point.
namespace RegionCentroidState {
inline constexpr uint8_t NeverComputed = 0;
inline constexpr uint8_t Valid = 1;
inline constexpr uint8_t Stale = 255;
}  // namespace RegionCentroidState

class CRegionData final : public CKindRecord {
public:
    CRegionData();
    ~CRegionData() override;
    CRegionData(const CRegionData&) = delete;
    CRegionData& operator=(const CRegionData&) = delete;

    std::unique_ptr<CKindRecord> Clone() const override;
    // Drops the generated hatch lines.
    void FreeCache() override;
    // The fields, then the island count and the island path blocks. The
    // outline's path block is the entity's and is read and written by it.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;

    // The settings and reference point of the record, without the islands.
    void WriteFields(CMemFile& file) const;
    bool ReadFields(CMemFile& file);
    void WriteIslands(CMemFile& file) const;
    // Refuses a count the bytes left cannot hold before anything is made;
    // outOfRange as for CCurve::ReadPathBlock.
    bool ReadIslands(CMemFile& file, bool* outOfRange = nullptr);

    void Copy(const CRegionData& source);
    int GetIslandCount() const;
    CCurve* GetIsland(int i) const;
    int AddIsland(CCurve& entity, bool check, bool fitArcs, bool forceFit);
    int AddEmptyIsland();
    int RemoveAllIslands();
    int RemoveIslandAt(int i);
    // The islands as a collection, copied out and set from one (defined with
    // the collection code).
    void CopyIslandsTo(CQVKCurves& target) const;
    void SetIslands(const CQVKCurves& source);
    void SortIslandsByArea(bool descending);
    // Exchanges islands i and j and numbers the islands 1 .. n again.
    bool SwapIslands(int i, int j);
    CQVKCurves* GetIslands() const;

    bool IsCentroidValid() const { return referencePoint.flag == RegionCentroidState::Valid; }
    CPoint2D GetCentroid() const { return referencePoint; }
    void SetCentroid(const CPoint2D& point) { referencePoint = point; }

    CPoint2D referencePoint;
    int16_t fillColor = -1;
    uint8_t boundaryVisible = 1;
    uint8_t fillTransparency = 0;
    int16_t hatchStyle = -1;
    double hatchScale = 1.0;
    double hatchAngle = 0.0;
    std::unique_ptr<CPrimitiveList> hatchPrimitives;

private:
    void EnsureIslands();
    std::unique_ptr<CRegionIslandList> islands;
};

// Gives the collection the hatch style of regions (kept in their record) to
// set and map when regions are appended; done with the first region record.

// --- regions as entities ------------------------------------------------------------------------

// The target becomes a polyline copy of the source's boundary: a circle as two
// counter-clockwise half-circle arcs from angle 0, polyline-like kinds with a
// clone of their path, splines, ellipses and smart shapes with their derived
// polyline. Other kinds leave the target empty (kind 0). False then.
bool RegionPolylineFromCurve(CCurve& source, CCurve& target, bool fitArcs, bool forceFit);

CRegionData* GetRegionData(const CCurve& c);
int MakeRegion(CCurve& c, CCurve& source, bool check, bool fitArcs, bool forceFit);
int MakeRegionFromPoints(CCurve& c, const CPointList& points, bool check, bool fitArcs, bool forceFit);
int GetIslandCount(const CCurve& c);
CCurve* GetIsland(const CCurve& c, int i);
int AddIsland(CCurve& c, CCurve& island, bool check, bool fitArcs, bool forceFit);
int AddIslandIfFits(CCurve& c, CCurve& island, bool fitArcs, bool forceFit);
int CanAddIsland(CCurve& c, CCurve& island);
int RemoveIsland(CCurve& c, int i);
int MoveIslandUp(CCurve& c, int i);
int MoveIslandDown(CCurve& c, int i);
int CopyIsland(const CCurve& c, int i, CCurve& target);
int FindIslandContaining(const CCurve& c, const CPoint2D& point);
CPoint2D GetRegionCentroid(CCurve& c);
int SetRegionCentroid(CCurve& c, const CPoint2D& point, bool check);
int IsPointInRegion(CCurve& c, const CPoint2D& point);
int IsValidRegion(CCurve& c);

// Where a region-wide vertex or segment number lies: sub -1 for the outline,
// k for island k; base is the number of the boundary's first vertex.
struct RegionLocation {
    int sub = -1;
    int base = 0;
    CCurve* boundary = nullptr;
};
bool LocateRegionVertex(CCurve& c, int n, RegionLocation& out);
bool LocateRegionSegment(CCurve& c, int n, RegionLocation& out);
int RemoveRegionVertex(CCurve& c, int n, bool validate);
int InsertRegionVertex(CCurve& c, const CPoint2D& point, int boundary, int after, int mode, bool validate);
void OrientRegion(CCurve& c);
void SortIslandsByArea(CCurve& c, bool descending);

// Fill and hatch settings; neutral values for entities that are not regions.
void SetFillColor(CCurve& c, int16_t color);
int16_t GetFillColor(const CCurve& c);
void SetFillTransparency(CCurve& c, uint8_t percent);
uint8_t GetFillTransparency(const CCurve& c);
void SetHatchStyle(CCurve& c, int16_t index);
int16_t GetHatchStyle(const CCurve& c);
void SetHatchScale(CCurve& c, double scale);
double GetHatchScale(const CCurve& c);
void SetHatchAngle(CCurve& c, double angle);
double GetHatchAngle(const CCurve& c);

// The region body in the stored order: fields, the outline's path block,
// the island count and the island path blocks.
void WriteRegionBody(const CCurve& c, CMemFile& file);
// With outOfRange given, a body holding a value beyond the stored range is
// read to its end and leaves the entity as it was, with *outOfRange set.
bool ReadRegionBody(CCurve& c, CMemFile& file, bool* outOfRange = nullptr);

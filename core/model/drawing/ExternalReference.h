#pragma once
// External references (kind 27): another drawing file shown inside this one,
// placed with an insertion point, scales and a rotation, without being copied
// into it. The record keeps the stored path and how it resolves, the
// placement, the layer states the user chose for the referenced layers, and a
// drawing into which the file is loaded again whenever the reference is read,
// copied, transformed or reloaded; the loaded entities are moved into place
// once after each load.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CKindRecord.h"

#include <cstdint>
#include <memory>
#include <string>

class CCadDrawing;
class CCurve;
class CLayerTable;
class CMemFile;
class CQVKCurves;
struct CDrawContext;

namespace XrefPathType {
inline constexpr int16_t Full = 0;
inline constexpr int16_t Relative = 1;
inline constexpr int16_t None = 2;
}  // namespace XrefPathType

namespace XrefType {
inline constexpr int16_t Attachment = 0;
inline constexpr int16_t Overlay = 1;
}  // namespace XrefType

// The placement of a new reference.
struct XrefPlacement {
    CPoint2D insertion;
    double baseOffsetX = 0.0;
    double baseOffsetY = 0.0;
    double sx = 1.0;
    double sy = 1.0;
    double angle = 0.0;
};

class CXrefData final : public CKindRecord {
public:
    CXrefData();
    CXrefData(const std::string& path, int16_t pathType, int16_t referenceType, const XrefPlacement& placement);
    // Shows a drawing already in memory (the placement preview): no path,
    // copies of its entities, loaded.
    CXrefData(const CCadDrawing& loaded, double hostScale, const XrefPlacement& placement);
    ~CXrefData() override;
    CXrefData(const CXrefData&) = delete;
    CXrefData& operator=(const CXrefData&) = delete;

    // The copy holds copies of the loaded entities and stores the resolved
    // path as a full path.
    std::unique_ptr<CKindRecord> Clone() const override;
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool IsStorable() const override;
    bool Draw(CCurve& owner, CDrawContext& dc) override;

    void Assign(const CXrefData& other);
    // Minus the drawing's base point, the unit scale, then the placement.
    CTransform2D GetTransform() const;
    // Composes the transform onto the placement and empties the loaded
    // entities; the caller reloads.
    void ApplyTransform(const CTransform2D& transform);
    CCadDrawing& Drawing() const { return *drawing; }
    CQVKCurves& Curves() const;
    CLayerTable& SavedLayers() const { return *savedLayers; }

    std::string path;
    int16_t pathType = XrefPathType::Full;
    int16_t referenceType = XrefType::Attachment;
    double baseOffsetX = 0.0;
    double baseOffsetY = 0.0;
    double unitScale = 1.0;
    CTransform2D placement;
    uint8_t loaded = 0;
    std::string resolvedPath;
    int64_t fileTime = 0;

private:
    std::unique_ptr<CLayerTable> savedLayers;
    std::unique_ptr<CCadDrawing> drawing;
};

// The path of the active drawing document; references that are not read from
// a referenced drawing resolve relative paths against it.
std::string& CurrentDocumentPath();

// Gives the model the reference kind: its record reader, the collection's
// reference hooks, the transforms, grips and the layer refresh.
void InstallExternalReferenceKind();

CXrefData* GetXrefData(const CCurve& c);
CQVKCurves* GetXrefCurves(const CCurve& c);
// Makes the entity a reference (an existing record stays) and loads it.
void MakeXref(CCurve& c, const std::string& path, int16_t pathType, int16_t referenceType,
              const XrefPlacement& placement, const std::string& basePath);
void MakeXrefFromDrawing(CCurve& c, const CCadDrawing& loaded, double hostScale, const XrefPlacement& placement);
// Loads the file again. basePath is the referenced drawing being read (empty:
// the current document); an overlay inside a referenced drawing is skipped.
// A file that cannot be found and is not browsed for leaves the reference
// empty.
void ReloadXref(CCurve& c, const std::string& basePath);
void UnloadXref(CCurve& c);
void UpdateXrefOutline(CCurve& c);
int DrawXref(CCurve& c, CDrawContext& dc);

// What is drawn or written inside a reference resolves its symbols, line
// patterns, hatch styles, colours, lineweights and units in the referenced
// drawing's own tables, one reference level deeper; the context gets its own
// back when the scope ends.
class CReferenceContextScope {
public:
    CReferenceContextScope(CXrefData& reference, CDrawContext& dc);
    ~CReferenceContextScope();
    CReferenceContextScope(const CReferenceContextScope&) = delete;
    CReferenceContextScope& operator=(const CReferenceContextScope&) = delete;

private:
    CDrawContext& m_dc;
    SymbolLookup m_symbols;
    CLinePatternTable* m_linePatterns;
    CHatchStyleTable* m_hatchStyles;
    CColorPalette* m_palette;
    CLineweightTable* m_lineweights;
    double m_unitFactor, m_unitScale, m_lineweightScale;
};
void SaveXrefLayerStates(CCurve& c);
void ApplyXrefLayerStates(CCurve& c);
CTransform2D GetXrefTransform(const CCurve& c);
CPoint2D GetXrefInsertPoint(const CCurve& c);
double GetXrefAngle(const CCurve& c);

#pragma once
// What differs between entity kinds when the part builder takes entities in:
// how one becomes pieces or parts, and which edges it adds to the planar edge
// graph. One object per kind, beside those of the entity and collection
// layers, registered by the kinds target; unknown kinds get the defaults.

#include <cstdint>
#include <memory>

class CCurve;
class CEdgeGraph;
class CQVKCurves;

class CKindPartsOps {
public:
    virtual ~CKindPartsOps() = default;

    // Converts a normalised copy of the entity into pieces (w2) or parts
    // (out); false for the kinds that are ignored and for regions.
    virtual bool ConvertForParts(CCurve& e, CQVKCurves& w2, CQVKCurves& out, bool forParts) const;
    // Adds the entity's edges to the graph, setting approximated when curves
    // went in as polylines; false when the export must stop.
    virtual bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated) const;
};

// The part operations object of the kind (the defaults for kinds without one).
CKindPartsOps& GetKindPartsOps(int16_t kind);
// Installs the part operations object of a kind and returns the one it
// replaces (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindPartsOps> RegisterKindPartsOps(int16_t kind, std::unique_ptr<CKindPartsOps> ops);

// Adds the entity as straight edges through its kind's object (curves through
// their polyline approximation, which sets approximated); false only when
// Escape stops it.
bool AddToEdgeGraph(CCurve& c, CEdgeGraph& graph, bool& approximated);

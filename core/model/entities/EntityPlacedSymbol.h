#pragma once
// What point entities need of a library symbol: drawn at a device point or
// added to an entity's cached primitives. The symbol itself (a collection of
// entities) sits above the entities and implements this.

#include <cstdint>

struct CDrawContext;
class CPrimitiveList;

class CPlacedSymbol {
public:
    // Drawn size pixels across its larger extent with its origin at the device
    // point (x, y), turned by angle, inside the context's pass.
    virtual void DrawPlaced(CDrawContext& dc, int32_t x, int32_t y, int32_t size, double angle) const = 0;
    // Adds the entities to the list scaled to size drawing units across their
    // larger extent, turned by angle, the origin at (x, y); nothing for a
    // symbol without extent.
    virtual void AddPlacedPrimitives(CPrimitiveList& list, double x, double y, double size, double angle) const = 0;

protected:
    ~CPlacedSymbol() = default;
};

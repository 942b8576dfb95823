#pragma once
// The one interface of an entity's kind record, and the registry through which
// kinds whose records live with their own code make them.
//
// Records carry no length in the entity record format: a kind whose record
// cannot be read cannot be skipped, so reading such an entity is a format error.

#include "core/geometry/CRect2D.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class CMemFile;
class CCurve;
struct CDrawContext;

class CKindRecord {
public:
    virtual ~CKindRecord() = default;
    // Deep copy of the record.
    virtual std::unique_ptr<CKindRecord> Clone() const = 0;
    // Drops the drawing caches the record keeps.
    virtual void FreeCache() {}
    // Reads the record as Write wrote it; false on a format error.
    virtual bool Read(CMemFile& file) = 0;
    virtual void Write(CMemFile& file) const = 0;
    // Whether every value Write stores is one Read takes (the values a reader
    // refuses as beyond the stored range are never written).
    virtual bool IsStorable() const { return true; }
    // Draws the owning entity of a kind whose record carries its drawing;
    // false when the kind draws nothing of its own.
    virtual bool Draw(CCurve& owner, CDrawContext& dc)
    {
        (void)owner;
        (void)dc;
        return false;
    }
    // The box of what the entity shows beside its main path (a text box, an
    // annotation), which its extents take in; laid out first when missing.
    virtual std::optional<CRect2D> ShownExtents(CCurve& self)
    {
        (void)self;
        return std::nullopt;
    }
};

using KindRecordFactory = std::function<std::unique_ptr<CKindRecord>()>;

// Registers the record maker of a kind whose record is not one of the entity
// model's own (regions, pictures, dimensions, inserts, references, print
// areas). A later registration replaces an earlier one, which is returned.
KindRecordFactory RegisterKindRecord(int16_t kind, KindRecordFactory factory);
// A new empty record of the kind, or null when none is registered.
std::unique_ptr<CKindRecord> MakeRegisteredKindRecord(int16_t kind);

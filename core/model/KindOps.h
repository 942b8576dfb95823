#pragma once
// What differs between entity kinds, answered by one object per kind. Every
// operation whose work depends on the kind asks the kind's object instead of
// switching over kind codes, so that a kind's behaviour can be found in one
// place and a new kind adds a class, not a case to every operation. Kinds that
// have no object of their own (and unknown codes read from a file) get the
// defaults of this class, which are what such a kind did before it had one.
//
// The objects are registered through the kind registry of CKindRecord.h.

#include <cstdint>
#include <memory>

class CCurve;

class CKindOps {
public:
    virtual ~CKindOps() = default;

    // --- transforms, grips, pick, snap points and the collection's questions ---------------------

    // --- geometry queries and edits --------------------------------------------------------------
};

// The operations object of the kind (the defaults for kinds without one).
CKindOps& GetKindOps(int16_t kind);
// Installs the operations object of a kind and returns the one it replaces
// (null when the kind had none), so that a test can put it back.
std::unique_ptr<CKindOps> RegisterKindOps(int16_t kind, std::unique_ptr<CKindOps> ops);

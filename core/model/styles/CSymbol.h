#pragma once
// A named drawing of entities in symbol coordinates, (0, 0) being its
// insertion point: drawn by points, line patterns and hatch styles.

#include "core/model/CQVKCurves.h"

#include <string>

class CMemFile;

class CSymbol {
public:
    CSymbol() = default;
    virtual ~CSymbol() = default;
    CSymbol(const CSymbol&) = delete;
    CSymbol& operator=(const CSymbol&) = delete;

    // Deep copy: name, entities and their tables.
    void Copy(const CSymbol& other);
    bool Read(CMemFile& file, bool withName);
    bool Write(CMemFile& file, bool withName) const;

    std::string name = "Still unnamed";
    CQVKCurves curves;
};

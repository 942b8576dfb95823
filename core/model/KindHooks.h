#pragma once
// What the collection asks of the entity kinds whose records live with their
// own code (block inserts, external references, multi-line text layout,
// region hatches, dimensions, print areas). Those kinds install their answers
// here; until a kind has done so its step is skipped, so a collection of the
// model's own kinds works alone.

#include <functional>
#include <string>

class CBlockDef;
class CCurve;
class CQVKCurves;
class CTextStyle;
class CDimensionStyle;
struct CDrawContext;

struct CKindHooks {
    // Name of the block an insert places ("" for other kinds).
    std::function<std::string(const CCurve&)> insertBlockName;
    // The definition an insert places, or null.
    std::function<CBlockDef*(const CCurve&)> insertBlock;
    // Gives an insert a new empty expansion sharing the collection's tables.
    std::function<void(CCurve&, CQVKCurves&)> rebindInsertTables;
    // Empties an insert's expansion and expands it again.
    std::function<void(CCurve&)> expandInsert;
    // Loads a reference's drawing again, relative to the path ("" its own).
    std::function<void(CCurve&, const std::string&)> reloadXref;
    // The collection of a reference's loaded drawing, or null.
    std::function<CQVKCurves*(const CCurve&)> xrefCurves;
    // Rebuilds a multi-line text from the record of a copy of it.
    std::function<void(CCurve& target, const CCurve& source)> makeMultilineText;
    // Hatch style index of a region (-1 none) and its setter.
    std::function<int(const CCurve&)> getHatchStyle;
    std::function<void(CCurve&, int)> setHatchStyle;
    // The text style a dimension or leader carries, or null.
    std::function<const CTextStyle*(const CCurve&)> dimensionTextStyle;
    // Applies a text style to an entity of a kind that carries one and rebuilds it.
    std::function<void(CCurve&, const CTextStyle&)> setTextStyle;
    // Applies a dimension style to a dimension, tolerance or leader and rebuilds it.
    std::function<void(CCurve&, const CDimensionStyle&)> setDimensionStyle;
    // Recomputes the print areas of a collection.
    std::function<void(CQVKCurves&, const CDrawContext*)> updatePrintSheets;
    // Paints a region's fill or hatch before its outline is drawn.
    std::function<void(CCurve&, CDrawContext&)> drawRegionFill;
    // Brings the active print sheet up to date before it is drawn on top.
    std::function<void(CCurve&, CQVKCurves&, CDrawContext&)> refreshPrintSheet;
};

// The installed hooks (all empty until the kinds install theirs).
CKindHooks& GetKindHooks();

// The drawing file being read as a referenced drawing, so that the
// references inside it resolve against its folder; empty otherwise. While a
// scope is open, collections leave the loading of references to the drawing
// reader, which loads them once the whole collection is in: a reference read
// inside a reference then starts its own file, not a deeper block.
const std::string& ReferencedFileBeingRead();
bool ReferenceLoadingDeferred();
class ReferencedFileScope {
public:
    explicit ReferencedFileScope(std::string path);
    ~ReferencedFileScope();
    ReferencedFileScope(const ReferencedFileScope&) = delete;
    ReferencedFileScope& operator=(const ReferencedFileScope&) = delete;

private:
    std::string m_previous;
    bool m_previousDeferred;
};

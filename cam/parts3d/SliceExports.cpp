/*
 * Takes slice results out of the part: tapered parts go to files or into a project, and curves go
 * into a grid that can be saved as a drawing. The two part exports fetch each part by key from a
 * TaperedPartSource and share ItemSuffix, so a file and a project part for the same key end alike.
 */
#include "cam/parts3d/SliceExports.h"

#include "cam/parts3d/CParts3D.h"
#include "cam/parts3d/CTaperedPart.h"

#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/settings/CUnitOfMeasure.h"

#include <cmath>

namespace {

// Copies go on the collection's current layer.

std::string ItemSuffix(SliceItemKey key, int partsInSlice)
{
    // Keys count from 0 and names from 1: slice 2, part 1 of 3 gives "#3-2", and a slice with a
    // single part gives just "#3".
    std::string s = "#" + std::to_string(key.slice + 1);
    if (partsInSlice >= 2)
        s += "-" + std::to_string(key.part + 1);
    return s;
}

}  // namespace

std::filesystem::path TaperedPartFileName(const std::filesystem::path& folder, const std::string& prefix,
                                          SliceItemKey key, int partsInSlice)
{
    return folder / (prefix + ItemSuffix(key, partsInSlice) + CTaperedPart::kFileExtension);
}

std::string TaperedProjectPartName(const std::string& title, SliceItemKey key, int partsInSlice)
{
    return title + ItemSuffix(key, partsInSlice);
}

int WriteTaperedParts(const std::filesystem::path& folder, const std::string& prefix,
                      const std::vector<SliceItemKey>& keys, const TaperedPartSource& source)
{
    int written = 0;
    for (const SliceItemKey& key : keys) {
        // A missing part or a failed write is skipped without stopping the rest; a result below
        // keys.size() tells the caller.
        const CTaperedPart* part = source.part(key);
        if (part && part->WriteFile(TaperedPartFileName(folder, prefix, key, source.partsInSlice(key.slice))))
            ++written;
    }
    return written;
}

void AddTaperedPartsToProject(CParts3D& project, const std::string& title, const std::vector<SliceItemKey>& keys,
                              const TaperedPartSource& source)
{
    for (const SliceItemKey& key : keys) {
        const CTaperedPart* part = source.part(key);
        if (!part)
            continue;
        // The project receives its own copy, so the source keeps its part.
        CTaperedPart* added = project.AddPart(std::make_unique<CTaperedPart>(*part));
        added->m_sourcePath = TaperedProjectPartName(title, key, source.partsInSlice(key.slice));
    }
}

int GridColumns(int n)
{
    // The added 1 keeps the result at 1 or more, which the modulo in LayOutInGrid needs. 5 items
    // give 3 columns, and so do 4.
    return static_cast<int>(std::sqrt(static_cast<double>(n)) + 1.0);
}

void LayOutInGrid(const std::vector<std::vector<CCurve*>>& items, CQVKCurves& out)
{
    out.RemoveAllCurves();
    if (items.empty())
        return;
    CRect2D box(0.0, 0.0, 0.0, 0.0);
    for (const std::vector<CCurve*>& item : items)
        for (CCurve* c : item)
            box.Union(box, c->GetExtents());
    // One box around all items sets the size of every cell, so items keep their place within a
    // cell.
    box.Inflate(kGridCellMargin, kGridCellMargin);
    const int columns = GridColumns(static_cast<int>(items.size()));
    double x = 0.0, y = 0.0;
    for (std::size_t k = 0; k < items.size(); ++k) {
        for (CCurve* c : items[k]) {
            // After a failed insert the last curve is an earlier one, which must not be moved
            // again.
            if (out.InsertCurveCopy(c, nullptr, CQVKCurves::kCurrentLayer) >= 0)
                out.GetAt(out.GetSize() - 1)->MoveCurve(x, y);
        }
        // With 3 columns, items 0 to 2 fill the first row; x then returns to 0 and the next row
        // starts lower.
        if ((static_cast<int>(k) + 1) % columns != 0) {
            x += box.Width();
        } else {
            x = 0.0;
            y -= box.Height();
        }
    }
}

bool SaveSlicesDrawing(const std::string& path, std::unique_ptr<CQVKCurves> collection, bool inch)
{
    if (inch) {
        collection->unitFactor = CUnitOfMeasure::kMMPerInch;
        collection->unitName = "inch";
        collection->unitAbbrev = "in";
        // Lengths become inches: 254 mm turns into 10.
        collection->ScaleAll(CPoint2D(0.0, 0.0), 1.0 / collection->unitFactor);
    }
    collection->RecalcExtents(false);
    // Taken after the scaling, and before the collection is moved into the drawing and can no
    // longer be used here.
    const CRect2D extents = collection->GetExtents(false);
    CCadDrawing drawing;
    drawing.Attach("", std::move(collection));
    drawing.extents = extents;
    return drawing.SaveFile(path, false);
}

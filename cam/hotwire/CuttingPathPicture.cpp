// The picture of a cut: a drawing file that the CAD editor opens, with the parts
// that cannot be changed, the foam block and the path.

#include "cam/hotwire/CCuttingPath.h"
#include "cam/hotwire/HotwireMessages.h"
#include "cam/hotwire/LastOutputFolder.h"
#include "cam/hotwire/MachineFileMessages.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/COpzioni.h"
#include "core/model/collection/CQVKCurves.h"

namespace {

constexpr int16_t kPicturePathColour = 1;

}  // namespace

bool CCuttingPath::BuildPicture(CCadDrawing& drawing, const CQVKCurves& parts) const
{
    drawing.Attach("", nullptr);
    CQVKCurves& curves = *drawing.GetCurves();
    CLayerTable* layers = curves.GetLayerTable();
    if (layers == nullptr)
        return false;
    // Parts and block are there to be seen and measured against, not edited.
    CLayer noEdit(kPictureLockedLayer);
    noEdit.add = 0;
    noEdit.lock = 1;
    noEdit.select = 0;
    noEdit.snap = 0;
    const int locked = layers->AddLayer(noEdit, false);
    if (locked < 0)
        return false;

    // The parts lie where their bubbles were cut from.
    for (int i = 0; i < parts.GetSize(); ++i) {
        const int k = curves.InsertCurveCopy(parts.GetAt(i), nullptr, locked);
        if (k >= 0)
            curves.GetAt(k)->MoveCurve(GetPartsOriginX(), GetPartsOriginY());
    }
    const int block = curves.AppendEmptyCurve();
    CCurve* blockEntity = curves.GetAt(block);
    blockEntity->layer = static_cast<int16_t>(locked);
    if (!MakeFoamBlockEntity(*blockEntity))
        curves.RemoveCurveAt(block);

    // The whole path as one polyline; elements that do not touch are joined
    // straight, as the writers join them.
    const CQVKCurves& path = GetPath();
    CPoint2D first;
    if (path.GetSize() > 0 && path.GetAt(0)->GetEndPoint(0, first)) {
        PathObj* whole = path_poly_new({first.x, first.y});
        for (int i = 0; i < path.GetSize(); ++i)
            CCurve::AppendPathToPath(path.GetAt(i)->GetPath(1), whole);
        CCurve* entity = curves.GetAt(curves.InsertCurveCopy(path.GetAt(0), nullptr, CQVKCurves::kCurrentLayer));
        entity->SetPath(whole, false, CurveKind::Polyline);
        entity->SetColor(kPicturePathColour);
        entity->UpdatePathBox();
        entity->InvalidateCache();
    }
    curves.RecalcExtents(false);
    drawing.extents = curves.GetExtents(false);
    return true;
}

int CCuttingPath::WritePicture(const std::filesystem::path& fileName, const CQVKCurves& parts) const
{
    WaitCursorScope wait;
    CCadDrawing drawing;
    if (!BuildPicture(drawing, parts))
        return 0;
    return drawing.SaveFile(fileName.string(), GetOptions().ZIPPA_CAD_FILE != 0) ? 1 : 0;
}

int CCuttingPath::ExportPicture(const CQVKCurves& parts)
{
    const auto file = ChooseOutputFile(kPictureFileName, ".vk1", MachineFileMessageText(IDS_VK1_FILE_FILTER), "*.vk1");
    return file.empty() ? 0 : WritePicture(file, parts);
}

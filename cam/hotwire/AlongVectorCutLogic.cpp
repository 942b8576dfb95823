/*
 * Turns one profile line into the single path that the wire follows. The source itself stays
 * unchanged: each rebuild copies it into m_vector and reverses, scales and places the copy.
 * CreateCutPath runs the rebuild itself, so the path matches the values of that moment. The
 * application file is written from the engine, so the path has to be created first.
 */
#include "cam/hotwire/AlongVectorCutLogic.h"

#include "cam/hotwire/CutDialogMessages.h"
#include "cam/hotwire/FoamCutShared.h"
#include "cam/hotwire/HotwireMessages.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/EntityArcFit.h"
#include "core/model/entities/EntityDirection.h"
#include "core/settings/COpzioni.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "core/model/collection/CQVKCurves.h"

#include <cmath>
#include <memory>

namespace {

// The section in the order it is written; the scale is written and never
// read back (it starts at 1 at every opening).
constexpr StoredCutValue<AlongVectorCutValues> kAlongVectorKeys[] = {
    {"ApplyKerf", &AlongVectorCutValues::applyKerf}, {"ApplyHome", &AlongVectorCutValues::applyHome},
    {"KerfMM", &AlongVectorCutValues::kerf},         {"XOffsetMM", &AlongVectorCutValues::offsetX},
    {"YOffsetMM", &AlongVectorCutValues::offsetY},   {"XHomeMM", &AlongVectorCutValues::homeX},
    {"YHomeMM", &AlongVectorCutValues::homeY},       {"Scale", &AlongVectorCutValues::scale, false},
    {"Invert", &AlongVectorCutValues::invert},
};

}  // namespace

void CAlongVectorCutLogic::ReadSettings(const IniFilePath& store)
{
    ReadCutSettings<AlongVectorCutValues>(store, kSection, kAlongVectorKeys, values);
    values.scale = 1.0;
}

void CAlongVectorCutLogic::WriteSettings(const IniFilePath& store) const
{
    WriteCutSettings<AlongVectorCutValues>(store, kSection, kAlongVectorKeys, values);
}

void CAlongVectorCutLogic::RebuildPreview()
{
    // With no source the last preview, frame and size text stay as they are.
    if (m_source == nullptr)
        return;
    CQVKCurves& preview = PreviewCurves();
    preview.RemoveAllCurves();
    m_vector.Copy(*m_source);
    const AlongVectorCutValues& v = values;
    if (v.invert)
        ReverseDirection(m_vector);
    if (std::fabs(v.scale - 1.0) > geometry_tol::kLength)
        m_vector.Scale(CPoint2D(0, 0), v.scale);
    // The box is measured after the scaling, so the lower left corner of the scaled line lands on
    // the offset: with left at 30 and offsetX at 10 the line moves by -20.
    const CRect2D placed = m_vector.GetExtents();
    m_vector.MoveCurve(v.offsetX - placed.left, v.offsetY - placed.bottom);
    FitArcs(m_vector, GetOptions().TollUnits);
    m_frame = m_vector.GetExtents();

    preview.InsertCurveCopy(&m_vector, nullptr, CQVKCurves::kCurrentLayer);
    // The axes are added after this loop, so only the profile loses its colour and line style.
    for (int i = 0; i < preview.GetSize(); ++i) {
        CCurve* c = preview.GetAt(i);
        c->SetSelected(false, 1);
        c->SetColor(0);
        c->linePattern = 0;
        c->lineweight = 0;
    }
    foam_cut::AddAxes(preview, m_frame);
    m_blockSizeText = foam_cut::BlockSizeText(m_frame);
}

bool CAlongVectorCutLogic::CreateCutPath(const IniFilePath& store)
{
    // Clamped before the settings are written, so the stored scale and the one RebuildPreview uses
    // agree.
    values.scale = foam_cut::ClampScale(values.scale);
    WriteSettings(store);
    if (m_source == nullptr)
        return false;
    RebuildPreview();
    const AlongVectorCutValues& v = values;

    CCurve cutLine(-1);
    cutLine.Copy(m_vector);
    // A kerf of 2.0 shifts the line by 1.0; one within the tolerance is treated as no kerf.
    if (v.applyKerf && std::fabs(v.kerf) > GetOptions().TollUnits) {
        CQVKCurves offsets;
        m_vector.OffsetIntoCollection(offsets, v.kerf * 0.5, m_vector.GetPath());
        // Only an offset that comes out as one curve can replace the line, since the wire follows
        // a single path; none or several pieces leave the plain copy in cutLine.
        if (offsets.GetSize() == 1)
            cutLine.Copy(*offsets.GetAt(0));
        else
            GetReporter().ShowMessage(cut_dialog_msg::kKerfNotApplied, cut_dialog_msg::kKerfNotAppliedText,
                                      MessageType::Information);
    }

    CCurve path(-1);
    if (v.applyHome) {
        // The home point goes in before and after the cut line: a line from (10,10) to (50,10)
        // with home (0,0) runs (0,0), (10,10), (50,10), (0,0).
        path.BeginPolyline(v.homeX, v.homeY);
        PathObj* joined = path.GetPath(1);
        CCurve::AppendPathToPath(cutLine.GetPath(), joined);
        path.SetPath(joined, false, CurveKind::Polyline);
        path.AddPoint(v.homeX, v.homeY);
        path.UpdatePathBox();
        path.InvalidateCache();
    } else {
        path.Copy(cutLine);
    }
    path.SetColor(kPathColour);
    // The whole line cuts, home legs included: the wire is in the foam from the start.
    path.CutAttributes().role = PathRole::Cut;

    m_engine.SetHomePoint(CPoint2D(v.homeX, v.homeY));
    m_engine.SetSinglePath(path);
    foam_cut::CopyPath(PreviewCurves(), m_engine.GetPath());
    return HasPath();
}

std::filesystem::path CAlongVectorCutLogic::ApplicationTempFile() const
{
    return foam_cut::ApplicationTempFile(values.application);
}

int CAlongVectorCutLogic::WriteApplicationFile(const std::filesystem::path& file, const IniFilePath& store)
{
    return foam_cut::WriteApplicationFile(m_engine, values.application, values.offsetX, values.offsetY, file, store);
}

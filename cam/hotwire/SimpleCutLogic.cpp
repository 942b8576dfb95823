#include "cam/hotwire/SimpleCutLogic.h"

#include "cam/hotwire/HotwireMessages.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"

#include <cmath>
#include <memory>

namespace {

CQVKCurves& CurvesOf(CCadDrawing& drawing)
{
    if (drawing.GetCurves() == nullptr)
        drawing.Attach("", std::make_unique<CQVKCurves>());
    return *drawing.GetCurves();
}

CRect2D ExtentsOf(CQVKCurves& curves)
{
    curves.RecalcExtents(false);
    return curves.GetExtentsRect();
}

bool Differs(double a, double b)
{
    return std::fabs(a - b) > geometry_tol::kLength;
}

void AddMarker(CQVKCurves& preview, const CPoint2D& at, SimpleCutMarker tag)
{
    CCurve* m = preview.AddNewCurve(nullptr);
    m->SetAsPoint(at.x, at.y, 0, 0, CSimpleCutLogic::kMarkerSize, "", 0);
    m->SetSelected(true, 1);
    CCutAttributes& a = m->CutAttributes();
    a.role = static_cast<int32_t>(tag);
    // The preview reads the tag of a picked point from here.
    a.partTag = static_cast<int32_t>(tag);
}

bool Ends(CCurve& c, CPoint2D& start, CPoint2D& end)
{
    return c.GetEndPoint(0, start) && c.GetEndPoint(1, end);
}

}  // namespace

void StyleCutPreviewPart(CCurve& c)
{
    c.SetColor(0);
    c.linePattern = 0;
    c.lineweight = 0;
    if (c.GetKind() == CurveKind::Region) {
        SetHatchStyle(c, -1);
        SetFillTransparency(c, CSimpleCutLogic::kPartFillTransparency);
        SetFillColor(c, 1);
    }
}

void AddCutPathMarkers(CQVKCurves& preview, CCuttingPath& engine)
{
    CQVKCurves& path = engine.GetPath();
    for (int i = 0; i < path.GetSize(); ++i) {
        CCurve* c = path.GetAt(i);
        CPoint2D start, end;
        const int32_t role = c->GetCutAttributes().role;
        if (role == PathRole::LeadIn && Ends(*c, start, end)) {
            AddMarker(preview, start, i == 0 ? SimpleCutMarker::Home : SimpleCutMarker::InlineStart);
            AddMarker(preview, end, SimpleCutMarker::InlineStart);
        } else if (role == PathRole::Descent && Ends(*c, start, end)) {
            AddMarker(preview, end, SimpleCutMarker::Entry);
        }
    }
    const CuttingPathOptions& o = engine.Options();
    if (o.mode > PathMode::Inline && path.GetSize() > 0 && (o.applyHomeIn || o.applyHomeOut))
        AddMarker(preview, engine.GetHomePoint(), SimpleCutMarker::Home);
}

bool ApplyCutPathMarker(CQVKCurves& preview, CCuttingPath& engine, int32_t id, const CPoint2D& from, const CPoint2D& to,
                        int applyTo, bool& homeMoved)
{
    homeMoved = false;
    CCurve* marker = preview.FindCurveById(id);
    if (marker == nullptr)
        return false;
    switch (static_cast<SimpleCutMarker>(marker->GetCutAttributes().role)) {
    case SimpleCutMarker::Home:
    case SimpleCutMarker::InlineStart: {
        const bool home = marker->GetCutAttributes().role == static_cast<int32_t>(SimpleCutMarker::Home);
        const bool moved = engine.MoveInlineStart(from, to, home ? 1 : 0, applyTo);
        homeMoved = moved && home;
        return moved;
    }
    case SimpleCutMarker::Entry: return engine.MoveEntryPoint(from, to, applyTo);
    default: return false;
    }
}

SimpleCutValues ReadSimpleCutValues(const IniFilePath& store)
{
    constexpr const char* kSection = CSimpleCutLogic::kSection;
    SimpleCutValues v;
    v.applyKerf = store.IniReadInt(kSection, "ApplyKerf", 1);
    v.kerf = store.IniReadDouble(kSection, "KerfMM", 2.0);
    v.offsetX = store.IniReadDouble(kSection, "XOffsetMM", 10.0);
    v.offsetY = store.IniReadDouble(kSection, "YOffsetMM", 10.0);
    v.homeX = store.IniReadDouble(kSection, "XHomeMM", 0.0);
    v.homeY = store.IniReadDouble(kSection, "YHomeMM", 0.0);
    v.application = foam_cut::ReadApplication(store);
    v.outerClockwise = store.IniReadInt(kSection, "ESTERNI_ORARI", 0);
    v.islandsClockwise = store.IniReadInt(kSection, "ISOLE_ORARIE", 1);
    v.optimisedDirection = store.IniReadInt(kSection, "VERSO_OTTIMIZZATO", 1);
    v.scale = 1.0;
    v.displacementX = 1.0;
    v.displacementY = 1.0;
    return v;
}

bool StoreSettingsAndRebuild(CCuttingPath& engine, const IniFilePath& store, const std::string& section)
{
    engine.WriteSettings(store, section);
    if (engine.GetMode() != PathMode::TopDown && engine.GetMode() != PathMode::SmartGrid)
        return false;
    engine.BuildFinalPath();
    return true;
}

void StartSimpleCutEngine(CCuttingPath& e, const SimpleCutValues& v)
{
    e.Reset();
    CuttingPathOptions options = e.Options();
    options.outerClockwise = v.outerClockwise;
    options.islandsClockwise = v.islandsClockwise;
    options.optimisedDirection = v.optimisedDirection;
    e.SetOptions(options);
    e.SetKerf(v.kerf);
    e.SetHomePoint(CPoint2D(v.homeX, v.homeY));
    e.SetPartsOffset(v.offsetX, v.offsetY);
}

CSimpleCutLogic::CSimpleCutLogic()
{
    CurvesOf(m_preview);
}

void CSimpleCutLogic::ReadSettings(const IniFilePath& store)
{
    values = ReadSimpleCutValues(store);
}

void CSimpleCutLogic::WriteSettings(const IniFilePath& store) const
{
    const SimpleCutValues& v = values;
    store.IniWriteInt(kSection, "ApplyKerf", v.applyKerf);
    store.IniWriteDouble(kSection, "KerfMM", v.kerf);
    store.IniWriteDouble(kSection, "XOffsetMM", v.offsetX);
    store.IniWriteDouble(kSection, "YOffsetMM", v.offsetY);
    store.IniWriteDouble(kSection, "XHomeMM", v.homeX);
    store.IniWriteDouble(kSection, "YHomeMM", v.homeY);
    store.IniWriteDouble(kSection, "Scale", v.scale);
    store.IniWriteInt(kControllerSection, kControllerKey, v.application);
    store.IniWriteInt(kSection, "ESTERNI_ORARI", v.outerClockwise);
    store.IniWriteInt(kSection, "ISOLE_ORARIE", v.islandsClockwise);
    store.IniWriteInt(kSection, "VERSO_OTTIMIZZATO", v.optimisedDirection);
}

void CSimpleCutLogic::RebuildPreview()
{
    CQVKCurves& preview = CurvesOf(m_preview);
    if (m_source == nullptr || m_source->GetCurves() == nullptr)
        return;
    preview.RemoveAllCurves();
    m_parts.RemoveAllCurves();
    m_parts.AppendCurves(*m_source->GetCurves(), false, nullptr, false);

    // Spacing: each part's centre goes from c to factor × c, the parts keep their size.
    const SimpleCutValues& v = values;
    if (Differs(v.displacementX, 1.0) || Differs(v.displacementY, 1.0)) {
        for (int i = 0; i < m_parts.GetSize(); ++i) {
            CCurve* c = m_parts.GetAt(i);
            const CRect2D e = c->GetExtents();
            const CPoint2D centre = e.Center();
            c->MoveCurve((v.displacementX - 1.0) * centre.x, (v.displacementY - 1.0) * centre.y);
        }
    }
    if (Differs(v.scale, 1.0))
        m_parts.ScaleAll(CPoint2D(0, 0), v.scale);
    const CRect2D before = ExtentsOf(m_parts);
    if (m_parts.GetSize() > 0)
        m_parts.MoveAll(-before.left, -before.bottom);
    m_partsFrame = m_parts.GetSize() > 0 ? ExtentsOf(m_parts) : CRect2D();

    CCurve* block = preview.AddNewCurve(nullptr);
    if (!m_engine.MakeFoamBlockEntity(*block))
        preview.RemoveCurveAt(preview.GetSize() - 1);

    const int first = preview.GetSize();
    preview.AppendCurves(m_parts, false, nullptr, false);
    for (int i = first; i < preview.GetSize(); ++i) {
        CCurve* c = preview.GetAt(i);
        c->MoveCurve(m_engine.GetPartsOriginX(), m_engine.GetPartsOriginY());
        StyleCutPreviewPart(*c);
    }
    foam_cut::AddAxes(preview, m_partsFrame);
    const CRect2D span = foam_cut::CutSpan(m_partsFrame, m_engine, v.applyKerf != 0, v.kerf);
    m_blockSizeText = foam_cut::CutBlockSizeText(span.Width(), span.Height());
}

void CSimpleCutLogic::AddPathToPreview()
{
    foam_cut::CopyPath(CurvesOf(m_preview), m_engine.GetPath());
}

void CSimpleCutLogic::AddEditMarkers()
{
    if (values.editMode)
        AddCutPathMarkers(CurvesOf(m_preview), m_engine);
}

void CSimpleCutLogic::RefreshPreview()
{
    RebuildPreview();
    AddPathToPreview();
    AddEditMarkers();
}

bool CSimpleCutLogic::CreateCutPath(const IniFilePath& store)
{
    values.scale = ClampScale(values.scale);
    WriteSettings(store);
    const SimpleCutValues& v = values;
    CCuttingPath& e = m_engine;
    e.SetMode(v.pathType);
    StartSimpleCutEngine(e, v);
    // The parts as they are shown: spaced, scaled, at the origin.
    RebuildPreview();
    if (m_parts.GetSize() > 0 && e.AddParts(m_parts, v.applyKerf, 1))
        e.CreatePath();
    e.WriteSettings(store, CCuttingPath::kSimpleCutSection);
    RefreshPreview();
    // The engine may fall back to another mode.
    values.pathType = e.GetMode();
    return HasPath();
}

void CSimpleCutLogic::SetPathType(int pathType)
{
    values.pathType = pathType;
    m_engine.SetMode(pathType);
}

bool CSimpleCutLogic::StoreSettingsAndRebuild(const IniFilePath& store)
{
    if (!::StoreSettingsAndRebuild(m_engine, store, CCuttingPath::kSimpleCutSection))
        return false;
    RefreshPreview();
    return true;
}

bool CSimpleCutLogic::MoveMarker(int32_t id, const CPoint2D& from, const CPoint2D& to)
{
    bool homeMoved = false;
    if (CurvesOf(m_preview).FindCurveById(id) == nullptr)
        return false;
    const bool moved = ApplyCutPathMarker(CurvesOf(m_preview), m_engine, id, from, to, values.applyTo, homeMoved);
    if (homeMoved) {
        values.homeX = m_engine.GetHomePoint().x;
        values.homeY = m_engine.GetHomePoint().y;
    }
    RefreshPreview();
    return moved;
}

bool CSimpleCutLogic::Undo()
{
    if (!m_engine.CanUndo() || !m_engine.Undo())
        return false;
    values.homeX = m_engine.GetHomePoint().x;
    values.homeY = m_engine.GetHomePoint().y;
    RefreshPreview();
    return true;
}

bool CSimpleCutLogic::Redo()
{
    if (!m_engine.CanRedo() || !m_engine.Redo())
        return false;
    values.homeX = m_engine.GetHomePoint().x;
    values.homeY = m_engine.GetHomePoint().y;
    RefreshPreview();
    return true;
}

std::filesystem::path CSimpleCutLogic::ApplicationTempFile() const
{
    return foam_cut::ApplicationTempFile(values.application);
}

int CSimpleCutLogic::WriteApplicationFile(const std::filesystem::path& file, const IniFilePath& store)
{
    return foam_cut::WriteApplicationFile(m_engine, values.application, values.offsetX, values.offsetY, file, store);
}

/*
 * A set of dialog values is turned into an engine run and a drawing of its result. The parts are
 * copied from the source, spaced, scaled and put at the origin in m_parts; the engine takes them
 * from there, and the preview shows them moved by the engine's parts origin. Each edit (marker
 * drag, undo, redo, changed settings) goes to the engine first, then the whole preview is drawn
 * again from the engine's state. The home point lives both in the values and in the engine, so it
 * is copied back after an edit that may have moved it.
 */
#include "cam/hotwire/SimpleCutLogic.h"

#include "cam/hotwire/HotwireMessages.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CRegion.h"
#include "core/settings/IniFilePath.h"

#include <cmath>
#include <memory>

namespace {

CRect2D ExtentsOf(CQVKCurves& curves)
{
    // The extents are worked out again first, because the curves may have been moved or scaled
    // since they were last computed.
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
    // The same tag goes into both words: ApplyCutPathMarker reads the role, the preview reads
    // partTag.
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

// The markers are derived from the roles of the path's elements, so they have to be made again
// whenever the path changes. A lead-in gives a marker at each end, a descent only one at its end.
void AddCutPathMarkers(CQVKCurves& preview, CCuttingPath& engine)
{
    CQVKCurves& path = engine.GetPath();
    for (int i = 0; i < path.GetSize(); ++i) {
        CCurve* c = path.GetAt(i);
        CPoint2D start, end;
        const int32_t role = c->GetCutAttributes().role;
        if (role == PathRole::LeadIn && Ends(*c, start, end)) {
            // Only a lead-in that is the very first element starts at the home point; the start of
            // a later one is an ordinary inline start.
            AddMarker(preview, start, i == 0 ? SimpleCutMarker::Home : SimpleCutMarker::InlineStart);
            AddMarker(preview, end, SimpleCutMarker::InlineStart);
        } else if (role == PathRole::Descent && Ends(*c, start, end)) {
            AddMarker(preview, end, SimpleCutMarker::Entry);
        }
    }
    // In the modes above Inline the home marker comes from the engine's own home point, and only
    // when a move from or to home is switched on.
    const CuttingPathOptions& o = engine.Options();
    if (o.mode > PathMode::Inline && path.GetSize() > 0 && (o.applyHomeIn || o.applyHomeOut))
        AddMarker(preview, engine.GetHomePoint(), SimpleCutMarker::Home);
}

// The marker's role decides which engine edit is called. The preview itself is not changed here,
// so the caller has to refresh it.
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
        // Dragging an inline start may succeed too, but then the home point did not move and the
        // caller must keep its home values.
        homeMoved = moved && home;
        return moved;
    }
    case SimpleCutMarker::Entry: return engine.MoveEntryPoint(from, to, applyTo);
    default: return false;
    }
}

namespace {

// The Simple cut's section in the order it is written; the scale is written
// and never read back.
constexpr StoredCutValue<SimpleCutValues> kSimpleCutKeys[] = {
    {"ApplyKerf", &SimpleCutValues::applyKerf},
    {"KerfMM", &SimpleCutValues::kerf},
    {"XOffsetMM", &SimpleCutValues::offsetX},
    {"YOffsetMM", &SimpleCutValues::offsetY},
    {"XHomeMM", &SimpleCutValues::homeX},
    {"YHomeMM", &SimpleCutValues::homeY},
    {"Scale", &SimpleCutValues::scale, false},
    {"ESTERNI_ORARI", &SimpleCutValues::outerClockwise},
    {"ISOLE_ORARIE", &SimpleCutValues::islandsClockwise},
    {"VERSO_OTTIMIZZATO", &SimpleCutValues::optimisedDirection},
};

}  // namespace

SimpleCutValues ReadSimpleCutValues(const IniFilePath& store)
{
    SimpleCutValues v;
    ReadCutSettings<SimpleCutValues>(store, CSimpleCutLogic::kSection, kSimpleCutKeys, v);
    return v;
}

bool StoreSettingsAndRebuild(CCuttingPath& engine, const IniFilePath& store, const std::string& section)
{
    engine.WriteSettings(store, section);
    // The settings are stored in every mode; false only says that there was no final path to
    // rebuild.
    if (engine.GetMode() != PathMode::TopDown && engine.GetMode() != PathMode::SmartGrid)
        return false;
    engine.BuildFinalPath();
    return true;
}

void StartSimpleCutEngine(CCuttingPath& e, const SimpleCutValues& v)
{
    e.Reset();
    // The options are changed in a copy and set as a whole, so the ones not named here, the mode
    // among them, stay as the engine holds them.
    CuttingPathOptions options = e.Options();
    options.outerClockwise = v.outerClockwise;
    options.islandsClockwise = v.islandsClockwise;
    options.optimisedDirection = v.optimisedDirection;
    e.SetOptions(options);
    e.SetKerf(v.kerf);
    e.SetHomePoint(CPoint2D(v.homeX, v.homeY));
    e.SetPartsOffset(v.offsetX, v.offsetY);
}

void CSimpleCutLogic::ReadSettings(const IniFilePath& store)
{
    // The whole struct is replaced, so choices made earlier that have no stored key are lost as
    // well.
    values = ReadSimpleCutValues(store);
}

void CSimpleCutLogic::WriteSettings(const IniFilePath& store) const
{
    WriteCutSettings<SimpleCutValues>(store, kSection, kSimpleCutKeys, values);
}

// Fills m_parts as well as the preview, so CreateCutPath has to call it before it hands the parts
// to the engine. Without a source both are left as they are.
void CSimpleCutLogic::RebuildPreview()
{
    CQVKCurves& preview = PreviewCurves();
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
            // With a factor of 1.5 a part centred at (100, 40) moves by (50, 20) to (150, 60).
            c->MoveCurve((v.displacementX - 1.0) * centre.x, (v.displacementY - 1.0) * centre.y);
        }
    }
    if (Differs(v.scale, 1.0))
        m_parts.ScaleAll(CPoint2D(0, 0), v.scale);
    // Spacing and scaling shift the parts as a group, so their lower left corner is brought back
    // to (0, 0) only after both.
    const CRect2D before = ExtentsOf(m_parts);
    if (m_parts.GetSize() > 0)
        m_parts.MoveAll(-before.left, -before.bottom);
    m_partsFrame = m_parts.GetSize() > 0 ? ExtentsOf(m_parts) : CRect2D();

    // The block is added first and filled in place; when the engine makes none, the empty curve is
    // taken out again.
    CCurve* block = preview.AddNewCurve(nullptr);
    if (!m_engine.MakeFoamBlockEntity(*block))
        preview.RemoveCurveAt(preview.GetSize() - 1);

    // Only the curves from this index on are parts; the block before them must not be moved or
    // restyled.
    const int first = preview.GetSize();
    preview.AppendCurves(m_parts, false, nullptr, false);
    for (int i = first; i < preview.GetSize(); ++i) {
        CCurve* c = preview.GetAt(i);
        // The origin offset goes to the preview's curves only. The parts in m_parts stay at (0,
        // 0), where the engine expects them.
        c->MoveCurve(m_engine.GetPartsOriginX(), m_engine.GetPartsOriginY());
        StyleCutPreviewPart(*c);
    }
    foam_cut::AddAxes(preview, m_partsFrame);
    const CRect2D span = foam_cut::CutSpan(m_partsFrame, m_engine, v.applyKerf != 0, v.kerf);
    m_blockSizeText = foam_cut::CutBlockSizeText(span.Width(), span.Height());
}

void CSimpleCutLogic::AddPathToPreview()
{
    foam_cut::CopyPath(PreviewCurves(), m_engine.GetPath());
}

void CSimpleCutLogic::AddEditMarkers()
{
    if (values.editMode)
        AddCutPathMarkers(PreviewCurves(), m_engine);
}

void CSimpleCutLogic::RefreshPreview()
{
    // This step empties the preview, so the path and the markers can only be added after it.
    RebuildPreview();
    AddPathToPreview();
    AddEditMarkers();
}

bool CSimpleCutLogic::CreateCutPath(const IniFilePath& store)
{
    // The scale is limited before it is stored and used, so the file and the parts get the same
    // value.
    values.scale = ClampScale(values.scale);
    WriteSettings(store);
    const SimpleCutValues& v = values;
    CCuttingPath& e = m_engine;
    e.SetMode(v.pathType);
    // The engine gets its values before the preview is rebuilt, because the foam block and the
    // parts origin drawn there are asked from it.
    StartSimpleCutEngine(e, v);
    // The parts as they are shown: spaced, scaled, at the origin.
    RebuildPreview();
    if (m_parts.GetSize() > 0 && e.AddParts(m_parts, v.applyKerf, 1))
        e.CreatePath();
    e.WriteSettings(store, CCuttingPath::kSimpleCutSection);
    // The first rebuild was made before the path existed; this one draws the block again and adds
    // the path and markers.
    RefreshPreview();
    // The engine may fall back to another mode.
    values.pathType = e.GetMode();
    return HasPath();
}

void CSimpleCutLogic::SetPathType(int pathType)
{
    // Only the choice is recorded; no path is built until CreateCutPath runs.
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
    if (PreviewCurves().FindCurveById(id) == nullptr)
        return false;
    const bool moved = ApplyCutPathMarker(PreviewCurves(), m_engine, id, from, to, values.applyTo, homeMoved);
    if (homeMoved)
        TakeHomePoint();
    // The preview is drawn again after a refused edit too, so that it shows the engine's state and
    // not the dragged position.
    RefreshPreview();
    return moved;
}

void CSimpleCutLogic::TakeHomePoint()
{
    // CreateCutPath gives the engine the home point from the values, so without this copy the next
    // path would start from the old home.
    values.homeX = m_engine.GetHomePoint().x;
    values.homeY = m_engine.GetHomePoint().y;
}

bool CSimpleCutLogic::Undo()
{
    return AfterStep(m_engine.CanUndo() && m_engine.Undo());
}

bool CSimpleCutLogic::Redo()
{
    return AfterStep(m_engine.CanRedo() && m_engine.Redo());
}

bool CSimpleCutLogic::AfterStep(bool stepped)
{
    if (!stepped)
        return false;
    // The step may have undone or repeated a move of the home point, so the values follow the
    // engine here too.
    TakeHomePoint();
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

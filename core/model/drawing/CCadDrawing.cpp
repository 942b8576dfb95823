// The loaded drawing: life, undo recording, erasing, queries and the gate
// between the user-interface thread and the auto-save thread.

#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/ProgramTitleText.h"

#include "core/geometry/CViewRect.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/entities/CRegion.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace {
// The extents the tolerances are sized for while a drawing has none that count.
constexpr double kDefaultToleranceSize = 1000.0;
// Default size of a new drawing without a collection.
constexpr double kDefaultDrawingWidth = 297.0;
constexpr double kDefaultDrawingHeight = 210.0;
// Erase marks are signed 16-bit: the numbers handed out stay below this.
constexpr int16_t kLastEraseStep = 32767;
// Overlap tolerance of GetExtents against a clip box.
constexpr double kWiderThanUnit = 1.0;

std::mutex g_tempFolderMutex;
std::filesystem::path g_tempFolder;
}  // namespace

int32_t SystemClockSeconds()
{
    return static_cast<int32_t>(std::time(nullptr));
}

std::filesystem::path GetTempFolder()
{
    std::lock_guard<std::mutex> g(g_tempFolderMutex);
    if (g_tempFolder.empty())
        g_tempFolder = GetDocumentsFolder() / "Temp";
    std::error_code ec;
    std::filesystem::create_directories(g_tempFolder, ec);
    return g_tempFolder;
}

void SetTempFolder(const std::filesystem::path& folder)
{
    std::lock_guard<std::mutex> g(g_tempFolderMutex);
    g_tempFolder = folder;
}

namespace {

// Set once at the start, before any drawing is saved.
std::string& ProgramTitleText()
{
    static std::string text = GetProgramName().empty() ? std::string("Ombrix") : GetProgramName();
    return text;
}

}  // namespace

const std::string& GetProgramTitleText()
{
    return ProgramTitleText();
}

void SetProgramTitleText(const std::string& text)
{
    ProgramTitleText() = text;
}

CCadDrawing::CCadDrawing() : layerStates(std::make_unique<CLayerTable>()), currentStep(std::make_unique<CUndoStep>())
{
    layerStates->AddLayer(CLayer("0"), false);
    currentStep->isBase = true;
    created = modified = clock();
    lastBackupTime = created;
    createdBy = savedBy = GetProgramTitleText();
    precision.m_precision = LengthTolerance;
}

CCadDrawing::~CCadDrawing()
{
    undoHistory.Clear();
    currentStep.reset();
    curves.reset();
}

void CCadDrawing::Attach(const std::string& path, std::unique_ptr<CQVKCurves> collection)
{
    if (!path.empty())
        filePath = path;
    if (collection) {
        curves = std::move(collection);
        extents = curves->GetExtents(false);
    } else {
        curves = std::make_unique<CQVKCurves>();
        extents = CRect2D();
        extents.right = kDefaultDrawingWidth;
        extents.top = kDefaultDrawingHeight;
    }
    currentStep->startId = curves->nextId;
    PushUndo();
    changesSinceSave = 0;
    changesSinceBackup = 0;
}

namespace {
// Paths compare without regard to case, as file names do where drawings are kept.
std::string FoldedPath(const std::string& path)
{
    std::string out = path;
    for (char& ch : out)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

struct ReferenceGuards {
    std::vector<std::string> loading;
    std::vector<std::string> circular;
};

ReferenceGuards& Guards()
{
    static ReferenceGuards guards;
    return guards;
}

bool Holds(const std::vector<std::string>& list, const std::string& name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}
}  // namespace

void ClearXrefLoadLists()
{
    Guards().loading.clear();
    Guards().circular.clear();
}

int CCadDrawing::LoadFile(const std::string& path, bool clearGuards, bool xrefsRelativeToFile)
{
    if (clearGuards)
        ClearXrefLoadLists();
    ReferenceGuards& guards = Guards();
    const std::string name = FoldedPath(path);
    if (Holds(guards.loading, name)) {
        // Loaded further out already: reading it again would never end.
        if (!Holds(guards.circular, name)) {
            guards.circular.push_back(name);
            ReportMessage(IDS_CIRCULAR_REFERENCE, {path}, MessageType::Information);
        }
        return 0;
    }
    if (Holds(guards.circular, name))
        return 0;
    if (static_cast<int>(guards.loading.size()) >= kMaxReferenceDepth) {
        ReportMessage(IDS_REFERENCE_TOO_DEEP, {path, static_cast<long long>(kMaxReferenceDepth)}, MessageType::Warning);
        return 0;
    }
    guards.loading.push_back(name);
    int result = 0;
    if (xrefsRelativeToFile) {
        result = ReadFile(path, true);
        if (result)
            filePath = path;
        else if (!curves)
            curves = std::make_unique<CQVKCurves>();
        ResizeTolerances();
    } else {
        result = ReadDocumentFile(path);
    }
    // Nested loads have taken their own names out again.
    guards.loading.pop_back();
    return result;
}

int CCadDrawing::LoadFile(const std::string& path)
{
    const int result = LoadFile(path, true, false);
    if (result)
        ApplyLengthTolerance();
    return result;
}

void CCadDrawing::ApplyLengthTolerance() const
{
    SetLengthToleranceFrom(precision.m_precision);
}

int CCadDrawing::ReadDocumentFile(const std::string& path)
{
    // A file that does not read leaves the drawing as it was.
    const int result = ReadFile(path, false);
    if (result) {
        filePath = path;
        // Symbols the drawing brought that the program does not know are offered for keeping.
        if (symbols.GetSize() > 0)
            symbols.ExportNewSymbols(GetProgramSymbolLibrary(), GetSymbolFolder());
        if (!rasterBytes.empty())
            LoadRaster(false);
        // Steps recorded on the collection that was replaced cannot apply.
        undoHistory.Clear();
        ReplaceStep();
        currentStep->isBase = true;
        PushUndo();
        changesSinceSave = 0;
        changesSinceBackup = 0;
    } else if (!curves) {
        curves = std::make_unique<CQVKCurves>();
    }
    ResizeTolerances();
    return result;
}

// --- undo -----------------------------------------------------------------------------------

void CCadDrawing::ReplaceStep()
{
    currentStep = std::make_unique<CUndoStep>();
    currentStep->startId = curves ? curves->nextId : 0;
}

CUndoStep* CCadDrawing::SetUndoAction(UndoAction type)
{
    if (!currentStep)
        ReplaceStep();
    if (type != currentStep->action) {
        currentStep->action = type;
        if (IsErasingAction(type)) {
            if (eraseStepCounter >= kLastEraseStep) {
                // Marks are 16-bit: once the numbers run out, the history is
                // emptied and the erased entities deleted, so numbering can
                // start again without two steps sharing a number.
                undoHistory.Clear();
                if (curves)
                    curves->PurgeErased();
                eraseStepCounter = 0;
            }
            currentStep->eraseStep = ++eraseStepCounter;
        }
    }
    return currentStep.get();
}

void CCadDrawing::PushUndo()
{
    if (!curves)
        curves = std::make_unique<CQVKCurves>();
    currentStep = undoHistory.Push(*curves, std::move(currentStep));
    currentStep->startId = curves->nextId;
    ++changesSinceSave;
    ++changesSinceBackup;
    ResizeTolerances();
}

void CCadDrawing::OffsetDrawingFrames(double dx, double dy)
{
    extents.Offset(dx, dy);
    rasterFrame.Offset(dx, dy);
    rasterFrameCopy.Offset(dx, dy);
    for (const auto& [name, view] : namedViews.Views())
        view->m_rect.Offset(dx, dy);
}

void CCadDrawing::Undo()
{
    if (!curves || !undoHistory.CanUndo())
        return;
    const CUndoStep* step = undoHistory.Newest();
    if (step && step->action == UndoAction::MoveAll)
        OffsetDrawingFrames(-step->value1, -step->value2);
    undoHistory.Undo(*curves);
    // The step may have taken back entities anywhere: the cached box would
    // otherwise reach the saved header until something recalculates it.
    curves->RecalcExtents(false);
    currentStep->startId = curves->nextId;
    --changesSinceSave;
    --changesSinceBackup;
    ValidateStyleRefs();
}

void CCadDrawing::Redo()
{
    if (!curves || !undoHistory.CanRedo())
        return;
    const CUndoStep* step = undoHistory.NextRedo();
    if (step && step->action == UndoAction::MoveAll)
        OffsetDrawingFrames(step->value1, step->value2);
    undoHistory.Redo(*curves);
    curves->RecalcExtents(false);
    currentStep->startId = curves->nextId;
    ++changesSinceSave;
    ++changesSinceBackup;
    ValidateStyleRefs();
}

void CCadDrawing::ResetUndoStep()
{
    ReplaceStep();
}

void CCadDrawing::SetModified()
{
    ++changesSinceSave;
    ++changesSinceBackup;
}

void CCadDrawing::SetUndoDepth(int depth)
{
    undoHistory.Clear();
    undoHistory.SetDepth(depth);
    ReplaceStep();
    currentStep->isBase = true;
    PushUndo();
    changesSinceSave = 0;
    changesSinceBackup = 0;
}

void CCadDrawing::SaveFullCurvesUndo()
{
    if (curves)
        undoHistory.SaveFullCurves(*curves);
}

void CCadDrawing::SaveBlocksUndo()
{
    if (curves)
        undoHistory.SaveBlocks(*curves);
}

void CCadDrawing::ValidateStyleRefs()
{
    if (!curves)
        return;
    const CLinePatternTable* patterns = curves->GetLinePatternTable();
    const CHatchStyleTable* hatches = curves->GetHatchStyleTable();
    for (int i = 0; i < curves->GetSize(); ++i) {
        CCurve* c = curves->GetAt(i);
        if (c->linePattern >= 0) {
            const CLinePattern* p = patterns ? patterns->GetAt(c->linePattern) : nullptr;
            if (!p || p->name.empty())
                c->linePattern = -1;
        }
        const int16_t h = GetHatchStyle(*c);
        if (h >= 0) {
            const CHatchStyle* s = hatches ? hatches->GetAt(h) : nullptr;
            if (!s || s->name.empty())
                SetHatchStyle(*c, -1);
        }
    }
}

int CCadDrawing::DeleteSelected(bool includePrintAreas)
{
    if (!curves)
        return 0;
    CUndoStep* step = SetUndoAction(UndoAction::Erase);
    return curves->EraseSelected(step->eraseStep, &step->reErasedIds, includePrintAreas);
}

void CCadDrawing::DeleteCurveAt(int index)
{
    if (!curves)
        return;
    CUndoStep* step = SetUndoAction(UndoAction::Erase);
    curves->EraseAt(index, step->eraseStep, &step->reErasedIds);
}

void CCadDrawing::DeleteCurveById(int32_t curveId)
{
    if (!curves)
        return;
    const int index = curves->IndexOfId(curveId);
    if (index >= 0)
        DeleteCurveAt(index);
}

void CCadDrawing::EraseBlockAt(int index)
{
    if (!curves || !curves->GetBlockTable())
        return;
    CUndoStep* step = SetUndoAction(UndoAction::EraseBlocks);
    curves->GetBlockTable()->EraseAt(index, step->eraseStep, step->reErasedBlocks);
}

// --- queries --------------------------------------------------------------------------------

CRect2D& CCadDrawing::GetExtents(CRect2D& out)
{
    if (curves && curves->GetSize() > 0) {
        out = curves->GetExtents(false);
        return out;
    }
    if (!fileExtentsRead)
        fileExtentsRead = ReadFileExtents(filePath, fileExtents) ? 1 : 0;
    out = fileExtents;
    return out;
}

void CCadDrawing::GetZoomExtents(CRect2D& inOut)
{
    if (limitsOn) {
        inOut = limits;
        return;
    }
    CRect2D e = curves ? curves->GetExtents(false) : CRect2D();
    if (std::fabs(e.right - e.left) > kWiderThanUnit && std::fabs(e.top - e.bottom) > kWiderThanUnit) {
        inOut = e;
        if (!rasterFile.empty()) {
            inOut.left = std::min(inOut.left, rasterFrame.left);
            inOut.right = std::max(inOut.right, rasterFrame.right);
            inOut.bottom = std::min(inOut.bottom, rasterFrame.bottom);
            inOut.top = std::max(inOut.top, rasterFrame.top);
        }
    } else if (!rasterFile.empty()) {
        inOut = rasterFrame;
    }
}

void CCadDrawing::ResizeTolerances()
{
    const CRect2D e = curves ? curves->GetExtents(false) : CRect2D();
    // A drawing without a precision of its own is sized at the length
    // tolerance, never below its floor: a base of zero would be refused and
    // leave the point tolerance scaled by the new factor alone.
    const double p = precision.m_precision > 0.0 ? precision.m_precision : ModelLengthTolerance();
    if (!path_tol_fit_extents(e.left, e.top, e.right, e.bottom, p))
        path_tol_fit_extents(0.0, kDefaultToleranceSize, kDefaultToleranceSize, 0.0, p);
}

void CCadDrawing::SaveNamedView(const std::string& name, const CRect2D& rect)
{
    SetModified();
    namedViews.Add(name, rect);
}

// --- gate -----------------------------------------------------------------------------------
// One lock covers both counters, so a user operation and the writer can
// never both pass; each side sleeps until the other lets go.

void CCadDrawing::BeginRead()
{
    std::unique_lock<std::mutex> g(m_gateMutex);
    m_gateChanged.wait(g, [this] { return !m_writerActive; });
    ++m_userCount;
}

void CCadDrawing::EndRead()
{
    {
        std::lock_guard<std::mutex> g(m_gateMutex);
        --m_userCount;
    }
    m_gateChanged.notify_all();
}

void CCadDrawing::BeginWrite()
{
    std::unique_lock<std::mutex> g(m_gateMutex);
    m_gateChanged.wait(g, [this] { return m_userCount <= 0 && !m_writerActive; });
    m_writerActive = true;
}

void CCadDrawing::EndWrite()
{
    {
        std::lock_guard<std::mutex> g(m_gateMutex);
        m_writerActive = false;
    }
    m_gateChanged.notify_all();
}

bool CCadDrawing::SaveFileAndTakePath(const std::string& path, bool compressed)
{
    // A user-interface operation like any other: the backup waits for it. A
    // failure's message is shown with the gate held, which only delays the
    // backup.
    const ReadScope inside(*this);
    if (!SaveFile(path, compressed))
        return false;
    filePath = path;
    return true;
}

void CCadDrawing::Draw(CDrawContext& dc)
{
    if (!shown || !curves || curves->GetSize() == 0)
        return;
    if (dc.visibleBox) {
        CRect2D box;
        if (!GetExtents(box).Overlaps(*dc.visibleBox))
            return;
    }
    // The context's settings belong to the caller: they come back after the pass.
    const SymbolLookup savedSymbols = dc.symbolLibrary;
    CLinePatternTable* const savedPatterns = dc.linePatterns;
    CHatchStyleTable* const savedHatches = dc.hatchStyles;
    CColorPalette* const savedPalette = dc.palette;
    CLineweightTable* const savedLineweights = dc.lineweights;
    const double savedA = dc.unitFactor, savedB = dc.unitScale, savedC = dc.lineweightScale;
    CEntityCollector* const savedSnaps = dc.snapCollector;

    dc.symbolLibrary = [this](const std::string& name) -> const CSymbol* { return symbols.FindByName(name); };
    dc.linePatterns = curves->GetLinePatternTable();
    dc.hatchStyles = curves->GetHatchStyleTable();
    dc.palette = &palette;
    dc.lineweights = &lineweights;
    // Pattern scales grow with the global pattern scale; lineweights and
    // patterns turn into drawing units through the unit and the paper scale.
    dc.unitFactor = curves->globalPatternScale;
    dc.unitScale = curves->unitFactor > 0.0 ? curves->unitFactor : 1.0;
    dc.lineweightScale = curves->defaultScale;
    if (!snapEnabled)
        dc.snapCollector = nullptr;

    // Inside a pass the caller opened, the pass stays the caller's.
    const bool began = dc.Begin() != 0;
    curves->DrawAll(dc);
    if (began)
        dc.End();

    dc.symbolLibrary = savedSymbols;
    dc.linePatterns = savedPatterns;
    dc.hatchStyles = savedHatches;
    dc.palette = savedPalette;
    dc.lineweights = savedLineweights;
    dc.unitFactor = savedA;
    dc.unitScale = savedB;
    dc.lineweightScale = savedC;
    dc.snapCollector = savedSnaps;
}

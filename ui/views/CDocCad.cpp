/*
 * Holds a CAD document's current drawing, a list of further drawings, its names and its views, and
 * carries out opening, saving, switching and timed backups. A backup runs on a worker thread that
 * reads m_drawing, so closing, switching and destruction first wait for it. m_autoSaveRunning
 * tells whether the worker is busy, and m_autoSaveMutex guards the thread object. Values shared by
 * all documents, such as a collection waiting for a new document or the count of running scripts,
 * live in GetCadProgramState.
 */
#include "ui/views/CDocCad.h"

#include "cam/hotwire/CCuttingPath.h"

#include "core/model/drawing/CPrintSheet.h"
#include "core/settings/COpzioni.h"
#include "exchange/dxf/DxfImport.h"
#include "exchange/dxf/DxfProgress.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A nice value, where a larger number means a lower priority. Linux applies it to a single thread
// when given a thread id, which is why the worker passes gettid().
constexpr int kLowestPriority = 19;

// Characters at which a title stops being usable as a file name.
constexpr const char* kTitleStops = " #%;/\\";

std::string LowerCase(std::string text)
{
    // The unsigned char parameter matters: tolower is undefined for negative values, which plain
    // char can give for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

}  // namespace

CadProgramState& GetCadProgramState()
{
    static CadProgramState state;
    return state;
}

CDocCad::CDocCad() : m_drawing(std::make_unique<CCadDrawing>()), m_drawingList(std::make_unique<CCadDrawingList>())
{
    BindDrawing();
}

// The callback belongs to the drawing, so this must run again whenever m_drawing is replaced.
void CDocCad::BindDrawing()
{
    m_drawing->findView = [this]() -> ICadDrawingView* { return FindView(); };
}

// Falls back to the view added last when none is in the active frame, and to null when there are
// no views.
CDocCadView* CDocCad::FindView() const
{
    for (CDocCadView* view : m_views)
        if (view->IsInActiveFrame())
            return view;
    return m_views.empty() ? nullptr : m_views.back();
}

CDocCad::~CDocCad()
{
    // The backup worker reads the drawing: it must be done before the drawing goes.
    std::lock_guard lock(m_autoSaveMutex);
    // Even a finished worker must be joined: destroying a std::thread that is still joinable ends
    // the program.
    if (m_autoSaveThread.joinable())
        m_autoSaveThread.join();
}

// --- names ----------------------------------------------------------------------------------

void CDocCad::SetPathName(const std::string& path)
{
    // Replaces the title as well: "parts/door.vk1" gives the title "door.vk1".
    m_pathName = path;
    m_title = FileNameOf(path);
}

// "Plate 3/A" is cut at the space and gives "Plate" plus the extension. A title without a stop
// character is kept whole.
std::string CDocCad::ProposedFileName(const std::string& title)
{
    return title.substr(0, title.find_first_of(kTitleStops)) + kDrawingExtension;
}

std::string CDocCad::NewDocumentTitle()
{
    std::string title = kUntitled;
    // ProposedFileName would cut the title at a space; with underscores the whole title survives.
    std::replace(title.begin(), title.end(), ' ', '_');
    return title;
}

std::string CDocCad::SaveChangesQuestion(const std::string& pathName, const std::string& title)
{
    const std::string name = !pathName.empty() ? pathName : !title.empty() ? title : kUntitled;
    return FormatText("Save changes to %s?", {name});
}

double CDocCad::UnitToleranceOf(const CCadDrawing& drawing)
{
    return std::max(drawing.precision.m_precision, kMinUnitTolerance);
}

// The tolerance option is program-wide, so the document that applied it last determines it.
// CChildFrameCad sets it again when its window becomes active.
void CDocCad::ApplyProgramTolerance()
{
    GetOptions().TollUnits = UnitToleranceOf(*m_drawing);
    m_drawing->ApplyLengthTolerance();
}

// --- life -----------------------------------------------------------------------------------

bool CDocCad::OnNewDocument()
{
    // A waiting collection comes first, then the default sheet size; the dialog is asked only when
    // there is neither.
    CadProgramState& program = GetCadProgramState();
    if (program.pendingCollection) {
        const std::string name = program.pendingFileName;
        SetPathName(name);
        // SetPathName has cut the title down to the file name; this puts the name back as it was
        // handed over.
        m_title = name;
        m_drawing->Attach(name, std::move(program.pendingCollection));
        program.pendingFileName.clear();
    } else if (program.defaultSheetWidth > 0.0) {
        m_title = NewDocumentTitle();
        m_drawing->Attach("", std::make_unique<CQVKCurves>());
        m_drawing->limits = CRect2D(0.0, program.defaultSheetHeight, program.defaultSheetWidth, 0.0);
    } else {
        if (!newDrawingDialog)
            return false;
        m_title = NewDocumentTitle();
        m_drawing->Attach("", std::make_unique<CQVKCurves>());
        if (!newDrawingDialog(*m_drawing))
            return false;
        m_drawing->ApplyLengthTolerance();
    }
    // Every new drawing has a print sheet to print through.
    if (CQVKCurves* curves = m_drawing->GetCurves())
        GetActivePrintSheet(*curves, m_drawing.get());
    m_modified = false;
    m_openResult = 1;
    return true;
}

bool CDocCad::OnOpenDocument(std::string& path)
{
    // A copy, because an import can rename it. currentFileName still takes the name that was asked
    // for.
    std::string opened = path;
    m_openResult = OpenByExtension(opened, 1);
    GetCadProgramState().currentFileName = path;
    if (m_openResult)
        ApplyProgramTolerance();
    // The caller gets the new name only when it differs by more than case, as after a DXF import.
    if (LowerCase(opened) != LowerCase(path))
        path = opened;
    m_modified = false;
    return m_openResult != 0;
}

int CDocCad::OpenByExtension(std::string& path, int /*flag*/)
{
    SetPathName(path);
    // Compared in lower case, so "PLAN.DXF" is imported too. A path without an extension ends in
    // the error message.
    const std::string extension = LowerCase(std::filesystem::path(path).extension().string());
    if (extension == kDrawingExtension) {
        m_openResult = m_drawing->LoadFile(path);
    } else if (extension == kDxfExtension) {
        // Units come from the drawing in hand; a failed import leaves it as it
        // was. The document then names a ".vk1" file: saving never writes the
        // drawing file over the DXF file.
        // Its progress window can stop the load; a stopped load is no open.
        DxfWindowProgress progress(GetStringText(IDS_LOADING_PROGRESS));
        m_openResult = LoadDxfFile(*m_drawing, path, true, &progress);
        SetPathName(path);
    } else {
        GetReporter().ShowMessage(kMsgInvalidFileFormat, "Invalid file format", MessageType::Error);
        m_openResult = 0;
    }
    return m_openResult;
}

// The names and the modified flag change only after the file has been written, so a failed save
// leaves the document under its old name.
bool CDocCad::OnSaveDocument(const std::string& path)
{
    // The auto-save thread reads the drawing and its path: both change only
    // inside the drawing's gate.
    const bool saved = m_drawing->SaveFileAndTakePath(path, GetOptions().ZIPPA_CAD_FILE != 0);
    m_openResult = saved ? 1 : 0;
    if (!saved)
        return false;
    m_modified = false;
    SetPathName(path);
    return true;
}

bool CDocCad::DoSave(const std::string& path, bool replace)
{
    std::string name = path;
    if (name.empty()) {
        // Proposes the present path; a document without one gets a name made from its title, but
        // only if replace is set.
        std::string proposed = m_pathName;
        if (replace && proposed.empty())
            proposed = ProposedFileName(m_title);
        if (!chooseSaveFile)
            return false;
        name = chooseSaveFile(proposed, kSaveFilter);
        if (name.empty())
            return false;
    }
    // A failed save has written nothing over the old file: there is nothing to
    // delete, and a file of that name is the user's.
    if (!OnSaveDocument(name))
        return false;
    if (replace)
        SetPathName(name);
    return true;
}

bool CDocCad::FileSave()
{
    // A document without a path yet is asked for one, as in Save as.
    return DoSave(m_pathName, true);
}

bool CDocCad::FileSaveAs()
{
    // The empty path makes DoSave ask even when the document already has a name.
    return DoSave({}, true);
}

// True means the caller may go on, false that it must stop: on Cancel, and also when the user
// answers Yes but the save fails or no file is chosen.
bool CDocCad::SaveModified()
{
    // The drawing's change counter decides; the flag is only brought up to date from it.
    m_modified = m_drawing->changesSinceSave.load() > 0;
    if (!m_modified)
        return true;
    const std::string text = SaveChangesQuestion(m_pathName, m_title);
    const SaveChangesAnswer answer = askSaveChanges                                  ? askSaveChanges(text)
                                     : GetReporter().AskYesNo(kMsgSaveChanges, text) ? SaveChangesAnswer::Yes
                                                                                     : SaveChangesAnswer::No;
    switch (answer) {
    case SaveChangesAnswer::Cancel: return false;
    case SaveChangesAnswer::Yes: return FileSave();
    case SaveChangesAnswer::No: break;
    }
    return true;
}

// Blocks the calling thread, looking again after every kCloseWaitStep. The document's own flag
// stays set until AutoSave has returned, so both must be clear.
void CDocCad::WaitForAutoSave()
{
    while (m_drawing->backupRunning.load() || m_autoSaveRunning.load())
        std::this_thread::sleep_for(kCloseWaitStep);
}

bool CDocCad::SwitchToFile(int index)
{
    if (!m_drawingList->GetAt(index))
        return false;
    if (m_drawing->changesSinceSave.load() > 0)
        SaveModified();
    // The backup worker reads the current drawing: it goes aside only after it.
    WaitForAutoSave();
    // The flag is clear after the wait, so the join has at most the worker's last instructions to
    // wait for.
    JoinFinishedAutoSave();
    std::unique_ptr<CCadDrawing> drawing = std::move(m_drawing);
    // The drawing that goes to the list is shown by no view of its own.
    drawing->findView = nullptr;
    // The variable goes in holding the old drawing and comes out holding the one chosen. m_drawing
    // is null from the move above until the assignment below, so nothing may use it in between.
    m_drawingList->Exchange(index, drawing);
    m_drawing = std::move(drawing);
    BindDrawing();
    m_drawing->LoadIfNeeded(false);
    m_title = FileNameOf(m_drawing->filePath);
    m_pathName = m_drawing->filePath;
    ApplyProgramTolerance();
    RefreshAllViews();
    return true;
}

// False keeps the window open: CChildFrameCad then ignores its close event. The backup is waited
// for before the script check, so even a refused close may take a moment.
bool CDocCad::OnCloseDocument()
{
    WaitForAutoSave();
    if (IsScriptRunning()) {
        GetReporter().ShowMessage(kMsgScriptRunning,
                                  "I cannot close this script document, a script is running.\n\n"
                                  "Exit the running script and try again.",
                                  MessageType::Information);
        return false;
    }
    JoinFinishedAutoSave();
    return true;
}

// --- backup ---------------------------------------------------------------------------------

void CDocCad::AutoSave()
{
    if (!IsScriptRunning())
        m_drawing->SaveBackup();
}

void CDocCad::JoinFinishedAutoSave()
{
    std::lock_guard lock(m_autoSaveMutex);
    // A worker still busy is left alone, since joining it here would hold up the caller and keep
    // the mutex locked meanwhile.
    if (m_autoSaveThread.joinable() && !m_autoSaveRunning.load())
        m_autoSaveThread.join();
}

bool CDocCad::StartAutoSaveIfDue(bool enabled, int32_t intervalSeconds)
{
    if (!enabled)
        return false;
    const int32_t elapsed = m_drawing->clock() - m_drawing->lastBackupTime.load();
    // The interval must be exceeded: with 300, an elapsed time of 300 starts nothing and 301 does.
    if (elapsed <= intervalSeconds)
        return false;
    std::lock_guard lock(m_autoSaveMutex);
    // One backup at a time: the next starts after this one has set the time.
    if (m_autoSaveRunning.load())
        return false;
    // Assigning to a std::thread that is still joinable ends the program, so the finished worker
    // is joined first.
    if (m_autoSaveThread.joinable())
        m_autoSaveThread.join();
    // Set before the thread exists, so WaitForAutoSave cannot miss a worker that has been created
    // but has not begun to run.
    m_autoSaveRunning = true;
    ++m_autoSavesStarted;
    m_autoSaveThread = std::thread([this] {
        // The backup must not slow the user down: the lowest priority there is.
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kLowestPriority);
        AutoSave();
        // Must stay the last step: once it is clear, a waiting thread may take the drawing away.
        m_autoSaveRunning = false;
    });
    return true;
}

// --- scripts, views -------------------------------------------------------------------------

void CDocCad::SetScriptRunning(bool running)
{
    // Both are counts, so two starts need two stops. Each true must be matched by one false, or
    // the document goes on counting a script as running.
    m_runningScripts += running ? 1 : -1;
    GetCadProgramState().runningScripts += running ? 1 : -1;
}

void CDocCad::AddView(CDocCadView* view)
{
    // Null and repeated views are ignored, so a view is refreshed once per call. The pointers are
    // not owned: a view must be removed before it is destroyed.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end())
        m_views.push_back(view);
}

void CDocCad::RemoveView(CDocCadView* view)
{
    m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
}

void CDocCad::RefreshAllViews()
{
    // RefreshView must not add or remove views, as that would invalidate the loop over m_views.
    for (CDocCadView* view : m_views)
        view->RefreshView(true);
}

CCuttingPath* CDocCad::GetCuttingPath()
{
    // Made on first request; later calls return the same object, which the document owns.
    if (!m_cuttingPath)
        m_cuttingPath = std::make_unique<CCuttingPath>();
    return m_cuttingPath.get();
}

CQVKCurves* CDocCad::GetCuttingParts()
{
    if (!m_cuttingParts)
        m_cuttingParts = std::make_unique<CQVKCurves>();
    return m_cuttingParts.get();
}

#pragma once
// The document of one CAD window: the current drawing and the further
// drawings of its file list, opening by extension, saving with the file
// dialog, the question before closing, and the crash-recovery backup that the
// view's timer starts on a worker thread. No window is needed here: the views
// register themselves and the dialogs are hooks.

#include "ui/views/CMyDocument.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CCadDrawingList.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// What a view offers its document (and, through it, the drawing).
class CDocCadView : public ICadDrawingView {
public:
    ~CDocCadView() override = default;
    virtual void RefreshView(bool force) = 0;
    // Whether the view's frame is the active window of the main frame.
    virtual bool IsInActiveFrame() const { return false; }
};

// Program-wide values that the CAD documents write and other code reads.
struct CadProgramState {
    std::string currentFileName;
    double currentUnitFactor = 1.0;
    // The default sheet of a new drawing in millimetres; 0 asks the new-drawing dialog.
    double defaultSheetWidth = 0.0;
    double defaultSheetHeight = 0.0;
    // A collection handed over for the next new document, with its file name.
    std::unique_ptr<CQVKCurves> pendingCollection;
    std::string pendingFileName;
    std::atomic<int> runningScripts{0};
};
CadProgramState& GetCadProgramState();

enum class SaveChangesAnswer { Yes, No, Cancel };

class CCuttingPath;

// Its base gives it a number, the print area and the tiling settings of printing.
class CDocCad : public CMyDocument {
public:
    static constexpr int kMsgInvalidFileFormat = 62634;
    static constexpr int kMsgScriptRunning = 63135;
    static constexpr int kMsgSaveChanges = 61699;
    static constexpr const char* kDrawingExtension = ".vk1";
    static constexpr const char* kDxfExtension = ".dxf";
    static constexpr const char* kUntitled = "Untitled";
    static constexpr const char* kSaveFilter = "Varnok Cad file VK1 (*.vk1)|*.vk1||";
    // A drawing's stored tolerance below this is raised to it.
    static constexpr double kMinUnitTolerance = 1e-6;
    // How often closing looks whether the backup is still being written.
    static constexpr std::chrono::milliseconds kCloseWaitStep{250};

    CDocCad();
    virtual ~CDocCad();
    CDocCad(const CDocCad&) = delete;
    CDocCad& operator=(const CDocCad&) = delete;

    // --- life -------------------------------------------------------------------------------
    // A new drawing: the handed-over collection, else the default sheet, else
    // the new-drawing hook (none or cancelled: false, nothing created).
    bool OnNewDocument();
    // Opens path by its extension; path receives the name the reader settled on.
    bool OnOpenDocument(std::string& path);
    // 1 on success, 0 after the reader's or the format message.
    virtual int OpenByExtension(std::string& path, int flag);
    // False (and the document still marked modified, its name unchanged) when
    // the file could not be written; the old file is then as it was.
    bool OnSaveDocument(const std::string& path);
    // The Save dialog when path is empty; false when cancelled or the save
    // failed. Nothing is deleted on failure.
    bool DoSave(const std::string& path, bool replace);
    virtual bool FileSave();
    virtual bool FileSaveAs();
    // True when the caller may go on (saved, not wanted, or nothing to save).
    bool SaveModified();
    // Waits while the backup is written; false (with a message) while a
    // script runs in the document, which then stays open.
    bool OnCloseDocument();

    // Makes the drawing at index of the file list the current one; the one
    // that was current takes its place in the list. False when the index
    // holds no drawing (nothing changes then).
    bool SwitchToFile(int index);

    // --- backup -----------------------------------------------------------------------------
    // The backup itself (worker thread); nothing while a script runs.
    void AutoSave();
    // Starts the worker when backups are on and more than interval seconds
    // have passed since the last one, unless one is still running. True when
    // a worker started.
    bool StartAutoSaveIfDue(bool enabled, int32_t intervalSeconds);
    bool IsAutoSaveRunning() const { return m_autoSaveRunning.load(); }
    int AutoSavesStarted() const { return m_autoSavesStarted.load(); }

    // --- scripts, views ---------------------------------------------------------------------
    void SetScriptRunning(bool running);
    bool IsScriptRunning() const { return m_runningScripts.load() > 0; }
    void AddView(CDocCadView* view);
    // The view in the active window, else the last one; null without views.
    CDocCadView* FindView() const;
    void RemoveView(CDocCadView* view);
    int GetViewCount() const { return static_cast<int>(m_views.size()); }
    void RefreshAllViews();

    // --- names ------------------------------------------------------------------------------
    CCadDrawing* GetDrawing() const { return m_drawing.get(); }
    CCadDrawingList* GetDrawingList() const { return m_drawingList.get(); }
    const std::string& GetPathName() const { return m_pathName; }
    const std::string& GetTitle() const { return m_title; }
    void SetPathName(const std::string& path);
    void SetTitle(const std::string& title) { m_title = title; }
    bool IsModified() const { return m_modified; }
    void SetModifiedFlag(bool modified) { m_modified = modified; }
    int GetOpenResult() const { return m_openResult; }

    // The name Save as proposes for a title: cut at the first blank, "#",
    // "%", ";", "/" or backslash, with the drawing extension.
    static std::string ProposedFileName(const std::string& title);
    // The title of a new drawing: "Untitled" with blanks as "_".
    static std::string NewDocumentTitle();
    // The question before a modified document closes, naming it by path, else
    // title, else "Untitled".
    static std::string SaveChangesQuestion(const std::string& pathName, const std::string& title);
    // The unit tolerance a drawing gives the program.
    static double UnitToleranceOf(const CCadDrawing& drawing);

    // --- hooks of the windows ---------------------------------------------------------------
    // The Save dialog: the chosen path, or empty when cancelled.
    std::function<std::string(const std::string& proposed, const std::string& filter)> chooseSaveFile;
    // "Save changes to %1?" with yes, no and cancel.
    std::function<SaveChangesAnswer(const std::string& text)> askSaveChanges;
    // The new-drawing dialog when no default sheet is set: false when cancelled.
    std::function<bool(CCadDrawing& drawing)> newDrawingDialog;

    // --- cutting path -----------------------------------------------------------------------
    // The drawing's cutting path engine, made on first use; it keeps the last
    // path made from the drawing's parts.
    CCuttingPath* GetCuttingPath();
    // The parts that path was made from, in the engine's frame (the picture of the cut).
    CQVKCurves* GetCuttingParts();

private:
    // Gives the current drawing the document's view search.
    void BindDrawing();
    void ApplyProgramTolerance();
    void JoinFinishedAutoSave();
    void WaitForAutoSave();

    int m_openResult = 0;
    std::unique_ptr<CCadDrawing> m_drawing;
    std::unique_ptr<CCadDrawingList> m_drawingList;
    std::atomic<int> m_runningScripts{0};
    std::string m_pathName;
    std::string m_title;
    bool m_modified = false;
    std::vector<CDocCadView*> m_views;
    std::unique_ptr<CCuttingPath> m_cuttingPath;
    std::unique_ptr<CQVKCurves> m_cuttingParts;

    std::mutex m_autoSaveMutex;
    std::thread m_autoSaveThread;
    std::atomic<bool> m_autoSaveRunning{false};
    std::atomic<int> m_autoSavesStarted{0};
};

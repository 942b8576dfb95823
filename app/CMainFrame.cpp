// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenus.h"
#include "ui/views/CadViewDialogs.h"
#include "core/model/drawing/CCadDrawing.h"
#include "cad/commands/CadViewCore.h"
#include "ui/views/CPrinterList.h"
#include "ui/views/CStampaSheet.h"
#include "ui/views/CadViewPrint.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CPrintSheet.h"

#include "app/CMainFrame.h"
#include "cad/commands/CommandDialogs.h"
#include "app/CuttingMenu.h"
#include "app/OutsidePrograms.h"
#include "app/FoamCutPorts.h"
#include "app/RasterPorts.h"
#include "app/RasterWalkPort.h"
#include "app/CommandDialogPorts.h"
#include "app/StyleManagerPorts.h"
#include "app/ExchangePorts.h"
#include "app/SettingsSheetPorts.h"
#include "app/HelpTopics.h"
#include "ui/styles/CDialUnitaMisura.h"
#include "ui/styles/CFormatCombos.h"
#include "ui/views/CDraftingStatusBar.h"
#include "ui/dialogs/CDialCalculator.h"
#include "ui/scripting/CDialAliases.h"
#include "ui/scripting/CDialHotKeys.h"
#include "ui/dialogs/CDialLayersManager.h"
#include "ui/dialogs/CDialCadFileInfo.h"
#include "ui/dialogs/CDialNewCadDrawing.h"
#include "ui/dialogs/CDialPrintJob.h"
#include "ui/framework/CContextDialog.h"
#include "ui/styles/CDialLineweights.h"
#include "ui/styles/CDialSelectColor.h"

#include "app/MainFrameStatusBar.h"

#include "app/MdiTabBar.h"

#include "platform/base/Folders.h"
#include "platform/base/Reporter.h"

#include <QAction>
#include <QComboBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QMessageBox>

namespace {
// Caption and pattern pairs split by bars and closed by a double bar. Qt expects another form, so
// the text goes through DialogFilter before it reaches QFileDialog.
constexpr const char* kOpenFilter = "Drawing files (*.vk1 *.dxf *.dwg)|*.vk1;*.dxf;*.dwg|All files (*.*)|*.*||";
// The status-bar pane of the active drawing window's drafting toggles.
constexpr int kDraftingPaneId = 352;

// The drawing's colour dialog on the view's line colour; OK makes the choice
// the current line colour, or the hatch fill colour (no by layer or by block then).
bool ChooseViewColour(QWidget* parent, CViewCad& view, bool fill)
{
    CCadDrawing* d = view.GetDrawing();
    if (!d)
        return false;
    CDialSelectColor dialog(d->palette, parent);
    CSelectColorLogic& logic = dialog.Logic();
    logic.m_initialCode = view.ScreenContext().currentColor;
    logic.m_showByLayer = logic.m_showByBlock = fill ? 0 : 1;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    (fill ? view.ScreenContext().currentFillColor : view.ScreenContext().currentColor) =
        static_cast<int16_t>(logic.m_chosenCode);
    return true;
}

// Looks at the last extension only and ignores case: "plan.DWG" matches ".dwg", "plan.dwg.bak"
// does not. The extension must be given with its dot, since path::extension returns it that way.
bool HasExtension(const std::string& path, const char* extension)
{
    return QString::fromStdString(std::filesystem::path(path).extension().string())
               .compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
}
}  // namespace

// The MDI area is made in the initialiser list because the set-up below already asks it for the
// active window, and gets null while no drawing is open.
CMainFrame::CMainFrame(const QString& title, QWidget* parent)
    : QMainWindow(parent), m_mdiArea(new CMdiClientBackground(this))
{
    setWindowTitle(title);
    setObjectName("CMainFrame");
    m_mdiArea->setObjectName("MdiArea");
    setCentralWidget(m_mdiArea);
    resize(1280, 800);

    // The choosers are held as callables, and the code that uses them tests them first: an unset
    // chooser and a cancelled dialog both come out as an empty path.
    chooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Open"), QString::fromStdString(GetDocumentsFolder().string()),
                                            DialogFilter(kOpenFilter))
            .toStdString();
    };
    chooseStlFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("3D Preview of an STL file"),
                                            QString::fromStdString(GetDocumentsFolder().string()),
                                            tr("STL files (*.stl);;All files (*)"))
            .toStdString();
    };
    chooseSaveFile = [this](const std::string& proposed, const std::string& filter) {
        // A bare proposed name starts in the documents folder; an absolute one replaces that
        // folder in the join, as the path operator does.
        const QString start = QString::fromStdString((GetDocumentsFolder() / proposed).string());
        return QFileDialog::getSaveFileName(this, tr("Save as"), start, DialogFilter(filter)).toStdString();
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("FileMenu");
    // Captures locals by reference, so it may be called only inside this constructor. What
    // outlives it is run, which is moved into the connection and dropped with this frame, the
    // connection's context object.
    const auto add = [&](const char* name, const QString& text, QKeySequence::StandardKey keys,
                         std::function<void()> run) {
        QAction* action = file->addAction(text);
        action->setObjectName(name);
        // Every key the platform gives the command: Close is Ctrl+W and Ctrl+F4 on Linux.
        action->setShortcuts(keys);
        connect(action, &QAction::triggered, this, std::move(run));
    };
    add("FileNew", tr("&New"), QKeySequence::New, [this] { FileNew(); });
    add("FileOpen", tr("&Open..."), QKeySequence::Open, [this] { FileOpen(); });
    add("FileSave", tr("&Save"), QKeySequence::Save, [this] { FileSave(); });
    add("FileSaveAs", tr("Save &as..."), QKeySequence::SaveAs, [this] { FileSaveAs(); });
    add("FileClose", tr("&Close"), QKeySequence::Close, [this] { FileClose(); });
    CreateShell();
    BuildCadWindowBars();
    // The menu receives callables and not a document, so the active window is looked up at each
    // call and the menu follows a change of window. The document is null when the active window is
    // not a drawing window.
    AddCuttingMenu(
        *this,
        [this]() -> CDocCad* {
            CChildFrameCad* frame = ActiveCadFrame();
            return frame != nullptr ? frame->GetDocument() : nullptr;
        },
        [this] { return chooseStlFile ? chooseStlFile() : std::string(); },
        [this](const std::string& path) { return OpenDocumentFile(path) != nullptr; });
    InstallFoamCutPorts(*this);
    InstallRasterPorts(*this);
    InstallRasterWalkPort();
    // The folder is worked out at each call, so a convertFolder set after construction still
    // counts. Empty means Temp under the documents folder, the same rule as in OpenDwgFile; keep
    // the two alike.
    InstallExchangePorts(*this,
                         [this] { return convertFolder.empty() ? GetDocumentsFolder() / "Temp" : convertFolder; });
}

QMdiArea* CMainFrame::MdiArea() const
{
    return m_mdiArea;
}

// Builds the drawing menus and format combos, then fills the shared port structures with callables
// bound to this frame, through which the views and commands reach their dialogs. Ports that take a
// view and open a dialog call ReturnKeyboard before they return, on Cancel too, because shortcuts
// would otherwise go unheard. A new port of that kind needs the same.
void CMainFrame::BuildCadWindowBars()
{
    m_cadMenus = BuildCadMenus(menuBar(), [this] { return ActiveCadView(); });
    // The combos stand in the customisable format bars, at their commands' places.
    m_cadFormatCombos = new CFormatCombos(this);
    namespace fc = format_combo;
    // The combos are handed over by position, so their order matters; the last place has no combo.
    SetFormatCombos({m_cadFormatCombos->Combo(fc::kLayer), m_cadFormatCombos->Combo(fc::kColour),
                     m_cadFormatCombos->Combo(fc::kLinetype), m_cadFormatCombos->Combo(fc::kLineweight),
                     m_cadFormatCombos->Combo(fc::kHatchColour), m_cadFormatCombos->Combo(fc::kHatchTransparency),
                     m_cadFormatCombos->Combo(fc::kHatchStyle), m_cadFormatCombos->Combo(fc::kTextStyle), nullptr});
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });
    // Called once by hand because no activation signal has come yet: without a drawing the menus
    // must start hidden and the combos disabled. It needs the menus and combos made above.
    OnSubWindowActivated();
    // "Units and Scale...": the collection's unit and scale through the existing dialog.
    GetCadViewDialogs().units = [this](CViewCad& view) {
        CQVKCurves* curves = view.GetDrawing() ? view.GetDrawing()->GetCurves() : nullptr;
        if (!curves)
            return false;
        CDialUnitAndScale dialog(this);
        CUnitAndScaleLogic& logic = dialog.Logic();
        // The dialog works on copies held in its logic. They are written back only after OK, so
        // Cancel leaves the collection's unit and scale untouched.
        logic.m_unitName = curves->unitName;
        logic.m_unitSymbol = curves->unitAbbrev;
        logic.m_unitFactor = curves->unitFactor;
        logic.m_scale = curves->defaultScale;
        const bool ok = dialog.exec() == QDialog::Accepted;
        ReturnKeyboard();
        if (!ok)
            return false;
        curves->unitName = logic.m_unitName;
        curves->unitAbbrev = logic.m_unitSymbol;
        curves->unitFactor = logic.m_unitFactor;
        curves->defaultScale = logic.m_scale;
        return true;
    };
    CadViewDialogs& ports = GetCadViewDialogs();
    ports.cleanScreenOn = [this] { return IsCleanScreen(); };
    GetCommandDialogs().cleanScreen = [this](bool on) { return on ? EnterCleanScreen() : LeaveCleanScreen(); };
    ports.colours = [this](CViewCad& view) {
        const bool ok = ChooseViewColour(this, view, false);
        ReturnKeyboard();
        return ok;
    };
    ports.hatchColours = [this](CViewCad& view) {
        const bool ok = ChooseViewColour(this, view, true);
        ReturnKeyboard();
        return ok;
    };
    // The lineweight manager choosing a weight for new entities.
    ports.lineweights = [this](CViewCad& view) {
        CCadDrawing* d = view.GetDrawing();
        if (!d)
            return false;
        CDialLineweights dialog(d->lineweights, this);
        dialog.Logic().m_palette = &d->palette;
        // The choice is reset before the dialog opens, so that a weight left from an earlier run
        // cannot pass for a new one.
        d->lineweights.m_chosenCode = kLwNone;
        const bool ok = dialog.exec() == QDialog::Accepted;
        ReturnKeyboard();
        // Only codes from zero up become the current weight. OK with a negative code still returns
        // true but leaves the weight as it was.
        if (ok && d->lineweights.m_chosenCode >= 0)
            view.ScreenContext().currentLineweight = d->lineweights.m_chosenCode;
        return ok;
    };
    // Its result leaves on the clipboard; the view pastes it to the command line.
    ports.calculator = [this](CViewCad&) {
        CDialCalculator dialog(this);
        const bool ok = dialog.exec() == QDialog::Accepted;
        ReturnKeyboard();
        return ok;
    };
    // Hot keys and aliases edit the program-wide tables; OK saves, Cancel reloads.
    ports.hotKeys = [this](CViewCad&) {
        CDialHotKeys dialog(this);
        const bool ok = dialog.exec() == QDialog::Accepted;
        ReturnKeyboard();
        return ok;
    };
    ports.aliases = [this](CViewCad&) {
        CDialAliases dialog(this);
        const bool ok = dialog.exec() == QDialog::Accepted;
        ReturnKeyboard();
        return ok;
    };
    // The layers manager (LAYER, Format > Layers...., the layer combo's entry).
    ports.layers = [this](CViewCad& view) {
        const bool ok = CDialLayersManager::Run(view.GetDrawing(), this);
        ReturnKeyboard();
        return ok;
    };
    // The dialogs of the drawing commands (blocks, multi-line text, math polylines).
    InstallCommandDialogPorts(this, [this] { ReturnKeyboard(); });
    // The text, hatch and line style managers of the Format menu and the format bar.
    InstallStyleManagerPorts(this, [this] { ReturnKeyboard(); });
    // The options and snaps sheets, over every open drawing window.
    InstallSettingsSheetPorts(
        this,
        [this] {
            // Gathered afresh at each call, so windows opened later are included; the cast leaves
            // out subwindows that are not drawing windows.
            std::vector<CViewCad*> views;
            for (QMdiSubWindow* w : m_mdiArea->subWindowList())
                if (auto* frame = dynamic_cast<CChildFrameCad*>(w))
                    views.push_back(frame->GetView());
            return views;
        },
        [this] { ReturnKeyboard(); });
    // The PDF file printer asks where to write.
    ports.choosePdfFile = [this](CViewCad&, const std::string& proposed) {
        // A cancelled dialog returns an empty string, which is how the caller learns that no file
        // was chosen.
        const QString file = QFileDialog::getSaveFileName(this, tr("Print to PDF file"),
                                                          QString::fromStdString(proposed), tr("PDF files (*.pdf)"));
        ReturnKeyboard();
        return file.toStdString();
    };
    // Printing: which pages, and the printer settings of a layout.
    ports.printDialog = [this](CViewCad&, const std::string& printer, int pageCount, int& fromPage, int& toPage) {
        CDialPrintRange dialog(printer, pageCount, this);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // The range is written only on OK; after Cancel the caller's fromPage and toPage still
        // hold what they held before.
        if (ok) {
            fromPage = dialog.FromPage();
            toPage = dialog.ToPage();
        }
        ReturnKeyboard();
        return ok;
    };
    // Serves both the print sheet port and Print Setup. It captures nothing and takes its parent
    // as an argument, so each can keep its own copy. The mode is replaced only on OK.
    const auto printerSetting = [](QWidget* parent, PrinterDeviceMode& mode) {
        const CPrinterList list;
        std::vector<PrinterListEntry> printers;
        for (int i = 0; i < list.GetCount(); ++i)
            printers.push_back(list.At(i));
        CDialPrinterSetting dialog(mode, printers, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        mode = dialog.Mode();
        return true;
    };
    GetPrintSheetPorts().printerSetting = printerSetting;
    // Print Setup: the printer of the current layout, one undo step.
    ports.printerSetup = [this, printerSetting](CViewCad& view) {
        CCurve* sheet = EnsureActivePrintSheet(view);
        CCadDrawing* d = view.GetDrawing();
        bool ok = false;
        if (sheet && d) {
            // The dialog edits a copy of the sheet's device mode, so Cancel changes nothing and
            // makes no undo step. Without a sheet or a drawing no dialog opens and the port
            // returns false.
            PrinterDeviceMode mode = GetPrintSheetData(*sheet)->deviceMode;
            if (printerSetting(this, mode)) {
                // The curve is recorded before the new mode is assigned, while it still carries
                // the old settings that undo has to bring back. SaveUndoText then names the
                // finished step, so these three calls must keep their order.
                d->SetUndoAction(UndoAction::Modify)->RecordCurve(sheet, 0);
                GetPrintSheetData(*sheet)->deviceMode = mode;
                view.GetCore().SaveUndoText("Printing layout modified", "Modifying printing layout", 1);
                ok = true;
            }
        }
        ReturnKeyboard();
        return ok;
    };
    ports.fileInfo = [this](CViewCad& view) {
        const CCadDrawing* d = view.GetDrawing();
        // Opens even without a drawing, then with an empty path and a null drawing.
        CDialCadFileInfo dialog(d ? d->filePath : std::string(), d, this);
        const bool ok = dialog.exec() == QDialog::Accepted;
        ReturnKeyboard();
        return ok;
    };
    // The manual's pages, in the program's help language.
    ports.help = [](const std::string& page) { OpenHelpPage(page); };
}

CMainFrame::~CMainFrame()
{
    // The bars and the windows that close with the frame activate nothing any more.
    DisconnectShell();
    // This callable and the next capture the frame, so they are taken out of the shared ports
    // before it goes.
    GetCommandDialogs().cleanScreen = nullptr;
    GetCadViewDialogs().cleanScreenOn = nullptr;
    // The views let go of the combos here, while windows and combos both still exist; Qt deletes
    // the frame's children only after this body has run.
    for (QMdiSubWindow* w : m_mdiArea->subWindowList())
        if (auto* frame = dynamic_cast<CChildFrameCad*>(w))
            frame->GetView()->SetFormatCombos(nullptr);
}

// Brings menus, combos and the status-bar pane into line with the active drawing window. Qt also
// sends the signal when the last window has gone, and the active window may be of another kind;
// the view is then null, the menus hide and the combos are disabled.
void CMainFrame::OnSubWindowActivated()
{
    CViewCad* view = ActiveCadView();
    for (QMenu* menu : m_cadMenus)
        menu->menuAction()->setVisible(view != nullptr);
    for (int id : format_combo::kAll)
        if (QWidget* combo = m_cadFormatCombos->Combo(id))
            combo->setEnabled(view != nullptr);
    // Only the active view fills and hears the combos.
    for (QMdiSubWindow* w : m_mdiArea->subWindowList())
        if (auto* frame = dynamic_cast<CChildFrameCad*>(w); frame && frame->GetView() != view)
            frame->GetView()->SetFormatCombos(nullptr);
    // Comes after the loop that releases the other views, so two views are never attached to the
    // one set of combos at the same time.
    if (view)
        view->SetFormatCombos(m_cadFormatCombos);
    // The drafting toggles of the active drawing window, in the status bar.
    if (m_statusBar) {
        // The drafting bar is built on one particular view, so the pane is taken out at every
        // change and made anew for the next view. Without a view it stays out.
        RemoveStatusPanes();
        if (view && m_statusBar->InsertPane(kDraftingPaneId, 1))
            m_statusBar->AttachPaneControl(new CDraftingStatusBar(*view), kDraftingPaneId, true);
    }
}

CViewCad* CMainFrame::ActiveCadView() const
{
    CChildFrameCad* frame = ActiveCadFrame();
    return frame ? frame->GetView() : nullptr;
}

// Gives a fresh document the dialogs it asks the user with. Callers run it before OnNewDocument or
// OnOpenDocument, so that the callables are in place by then. They capture this frame and must not
// be called once it is gone.
void CMainFrame::PrepareDocument(CDocCad& document)
{
    document.chooseSaveFile = [this](const std::string& proposed, const std::string& filter) {
        const std::string chosen = chooseSaveFile ? chooseSaveFile(proposed, filter) : std::string();
        ReturnKeyboard();
        return chosen;
    };
    document.askSaveChanges = [this](const std::string& text) {
        const auto answer = QMessageBox::question(this, windowTitle(), QString::fromStdString(text),
                                                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        ReturnKeyboard();
        // Escape or closing the box counts as its Cancel button, so only a clear Yes or No leads
        // to anything else.
        return answer == QMessageBox::Yes  ? SaveChangesAnswer::Yes
               : answer == QMessageBox::No ? SaveChangesAnswer::No
                                           : SaveChangesAnswer::Cancel;
    };
    // A new drawing's unit, precision and sheet; Cancel makes no document.
    document.newDrawingDialog = [this](CCadDrawing& drawing) {
        CDialNewCadDrawing dialog(this);
        const bool ok = dialog.exec() == QDialog::Accepted;
        // Applied only on OK, so a cancelled dialog leaves the drawing as it came.
        if (ok)
            dialog.ApplyTo(drawing);
        ReturnKeyboard();
        return ok;
    };
}

// Takes over the document and passes it on to the new window. The MDI area owns that window from
// addSubWindow on, so callers must not delete the pointer they get back. The tabs are updated
// last, once the window is in the area and active.
CChildFrameCad* CMainFrame::ShowDocument(std::unique_ptr<CDocCad> document)
{
    auto* frame = new CChildFrameCad(std::move(document));
    m_mdiArea->addSubWindow(frame);
    frame->ActivateFrame();
    m_mdiArea->setActiveSubWindow(frame);
    m_mdiArea->UpdateTabs();
    return frame;
}

CChildFrameCad* CMainFrame::FileNew()
{
    auto document = std::make_unique<CDocCad>();
    PrepareDocument(*document);
    // On failure or Cancel the unique_ptr deletes the document on return, and no window has been
    // made yet.
    if (!document->OnNewDocument())
        return nullptr;
    return ShowDocument(std::move(document));
}

CChildFrameCad* CMainFrame::FileOpen()
{
    const std::string path = chooseOpenFile ? chooseOpenFile() : std::string();
    ReturnKeyboard();
    if (path.empty())
        return nullptr;
    return OpenDocumentFile(path);
}

CChildFrameCad* CMainFrame::OpenDocumentFile(const std::string& path)
{
    // Only DWG takes the way through the converter; a path with another extension, or none, goes
    // to OnOpenDocument as it is.
    if (HasExtension(path, ".dwg"))
        return OpenDwgFile(path);
    auto document = std::make_unique<CDocCad>();
    PrepareDocument(*document);
    std::string name = path;
    if (!document->OnOpenDocument(name))
        return nullptr;
    return ShowDocument(std::move(document));
}

// Opens a DWG by way of a DXF: converts it, reads the result into a document, then gives that
// document a path beside the source. Returns null when the conversion or the reading fails; a
// failed conversion is also reported in a message box.
CChildFrameCad* CMainFrame::OpenDwgFile(const std::filesystem::path& source)
{
    const std::filesystem::path work = convertFolder.empty() ? GetDocumentsFolder() / "Temp" : convertFolder;
    // The converter's work folders are emptied when it goes: the DXF is read first.
    CDwgDxfConverter converter(work);
    const std::optional<std::filesystem::path> dxf = converter.ConvertToDxf(source, this);
    ReturnKeyboard();
    if (!dxf) {
        QMessageBox box(QMessageBox::Critical, windowTitle(), tr("Impossible to find/run the ODA Converter"),
                        QMessageBox::Ok, this);
        box.setObjectName(QString("Message%1").arg(kMsgNoConverter));
        box.exec();
        ReturnKeyboard();
        return nullptr;
    }
    auto document = std::make_unique<CDocCad>();
    PrepareDocument(*document);
    std::string name = dxf->string();
    if (!document->OnOpenDocument(name))
        return nullptr;
    // Saving writes beside the DWG, never into the work folder.
    std::filesystem::path beside = source;
    // Only the last extension is swapped: "/jobs/plan.dwg" keeps its folder and the name "plan".
    // This must follow the reading, which is done under the path of the converted file. The change
    // is made on a copy because source is const.
    document->SetPathName(beside.replace_extension(CDocCad::kDrawingExtension).string());
    return ShowDocument(std::move(document));
}

void CMainFrame::ReturnKeyboard()
{
    // Nothing promises that the frame is active again once a dialog is gone,
    // and an inactive frame hears none of its shortcuts.
    activateWindow();
    // Activating the frame does not by itself put the focus in the drawing, so the view is given
    // it. With no drawing window the frame is only activated.
    if (CChildFrameCad* frame = ActiveCadFrame())
        frame->GetView()->setFocus(Qt::OtherFocusReason);
}

CChildFrameCad* CMainFrame::ActiveCadFrame() const
{
    // Qt's currentSubWindow still names the window while the focus is outside the MDI area, as
    // when a dialog has just closed; activeSubWindow may be null then. The cast turns both no
    // window and another kind of window into null.
    return dynamic_cast<CChildFrameCad*>(m_mdiArea->currentSubWindow());
}

bool CMainFrame::FileSave()
{
    CChildFrameCad* frame = ActiveCadFrame();
    if (!frame)
        return false;
    // The first Save of a new drawing names it: the title follows.
    const bool saved = frame->GetDocument()->FileSave();
    frame->UpdateTitle();
    return saved;
}

bool CMainFrame::FileSaveAs()
{
    // False means the same to the caller here as a save that failed or was cancelled: nothing was
    // written.
    CChildFrameCad* frame = ActiveCadFrame();
    if (!frame)
        return false;
    const bool saved = frame->GetDocument()->FileSaveAs();
    frame->UpdateTitle();
    return saved;
}

void CMainFrame::FileClose()
{
    // A close request can be refused by the window, so the drawing may still be open afterwards.
    if (CChildFrameCad* frame = ActiveCadFrame())
        frame->close();
}

namespace {
constexpr int kMsgAppScriptRunning = 63136;
}  // namespace

// Can refuse in two places, both before the frame's own state is touched: while a script runs, and
// when a drawing window stays open. Only past both are the bars saved and the event passed on.
void CMainFrame::closeEvent(QCloseEvent* event)
{
    // Tested before any window is closed, so that a running script keeps its drawings.
    if (GetCadProgramState().runningScripts > 0) {
        GetReporter().ShowMessage(kMsgAppScriptRunning,
                                  "I cannot close the application, a script is running.\n\n"
                                  "Exit the running script and try again.",
                                  MessageType::Information);
        event->ignore();
        return;
    }
    m_mdiArea->closeAllSubWindows();
    // closeAllSubWindows returns no result, so a window left in the list is the sign that one
    // refused, for example after Cancel at the save question. Windows that had already closed stay
    // closed even though the program goes on.
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    // Clean screen is left before the bars are saved, so that its temporary state is not stored as
    // the user's layout.
    LeaveCleanScreen();
    SaveBarLayout();
    QMainWindow::closeEvent(event);
}

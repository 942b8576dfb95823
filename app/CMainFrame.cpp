// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "cad/views/CChildFrameCad.h"
#include "cad/views/CDocCad.h"
#include "cad/views/CViewCad.h"
#include "cad/views/CadMenus.h"
#include "cad/views/CadViewDialogs.h"
#include "core/model/drawing/CCadDrawing.h"

#include "app/CMainFrame.h"
#include "app/CuttingMenu.h"
#include "app/FoamCutPorts.h"
#include "ui/styles/CDialUnitaMisura.h"
#include "ui/styles/CFormatCombos.h"

#include "app/MdiTabBar.h"

#include "platform/base/Folders.h"

#include <QAction>
#include <QComboBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QToolBar>
#include <QMessageBox>

namespace {
constexpr const char* kOpenFilter = "Drawing files (*.vk1 *.dxf)|*.vk1;*.dxf|All files (*.*)|*.*||";
}  // namespace

CMainFrame::CMainFrame(const QString& title, QWidget* parent)
    : QMainWindow(parent), m_mdiArea(new CMdiClientBackground(this))
{
    setWindowTitle(title);
    setObjectName("CMainFrame");
    m_mdiArea->setObjectName("MdiArea");
    setCentralWidget(m_mdiArea);
    resize(1280, 800);

    chooseOpenFile = [this] {
        return QFileDialog::getOpenFileName(this, tr("Open"), QString::fromStdString(GetDocumentsFolder().string()),
                                            DialogFilter(kOpenFilter))
            .toStdString();
    };
    chooseSaveFile = [this](const std::string& proposed, const std::string& filter) {
        const QString start = QString::fromStdString((GetDocumentsFolder() / proposed).string());
        return QFileDialog::getSaveFileName(this, tr("Save as"), start, DialogFilter(filter)).toStdString();
    };

    QMenu* file = menuBar()->addMenu(tr("&File"));
    file->setObjectName("FileMenu");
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
    AddCuttingMenu(*this, [this]() -> CDocCad* {
        CChildFrameCad* frame = ActiveCadFrame();
        return frame != nullptr ? frame->GetDocument() : nullptr;
    });
    InstallFoamCutPorts(*this);
}

QMdiArea* CMainFrame::MdiArea() const
{
    return m_mdiArea;
}

void CMainFrame::BuildCadWindowBars()
{
    m_cadMenus = BuildCadMenus(menuBar(), [this] { return ActiveCadView(); });
    // A plain bar with the format combos until the customisable bars can hold
    // them without disturbing the switch between drawing windows.
    // Below the drawing, so that it takes no room from the customisable bars.
    m_plainFormatBar = new QToolBar(tr("Format"), this);
    m_plainFormatBar->setObjectName("FormatBar");
    addToolBar(Qt::BottomToolBarArea, m_plainFormatBar);
    m_cadFormatCombos = new CFormatCombos(m_plainFormatBar);
    for (int id : format_combo::kAll)
        m_plainFormatBar->addWidget(m_cadFormatCombos->Combo(id));
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { OnSubWindowActivated(); });
    OnSubWindowActivated();
    // "Units and Scale...": the collection's unit and scale through the existing dialog.
    GetCadViewDialogs().units = [this](CViewCad& view) {
        CQVKCurves* curves = view.GetDrawing() ? view.GetDrawing()->GetCurves() : nullptr;
        if (!curves)
            return false;
        CDialUnitAndScale dialog(this);
        CUnitAndScaleLogic& logic = dialog.Logic();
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
}

CMainFrame::~CMainFrame()
{
    // The bars and the windows that close with the frame activate nothing any more.
    DisconnectShell();
    for (QMdiSubWindow* w : m_mdiArea->subWindowList())
        if (auto* frame = dynamic_cast<CChildFrameCad*>(w))
            frame->GetView()->SetFormatCombos(nullptr);
}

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
    if (view)
        view->SetFormatCombos(m_cadFormatCombos);
}

QToolBar* CMainFrame::FormatBar() const
{
    return m_plainFormatBar;
}

CViewCad* CMainFrame::ActiveCadView() const
{
    CChildFrameCad* frame = ActiveCadFrame();
    return frame ? frame->GetView() : nullptr;
}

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
        return answer == QMessageBox::Yes  ? SaveChangesAnswer::Yes
               : answer == QMessageBox::No ? SaveChangesAnswer::No
                                           : SaveChangesAnswer::Cancel;
    };
}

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
    auto document = std::make_unique<CDocCad>();
    PrepareDocument(*document);
    std::string name = path;
    if (!document->OnOpenDocument(name))
        return nullptr;
    return ShowDocument(std::move(document));
}

void CMainFrame::ReturnKeyboard()
{
    // Nothing promises that the frame is active again once a dialog is gone,
    // and an inactive frame hears none of its shortcuts.
    activateWindow();
    if (CChildFrameCad* frame = ActiveCadFrame())
        frame->GetView()->setFocus(Qt::OtherFocusReason);
}

CChildFrameCad* CMainFrame::ActiveCadFrame() const
{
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
    CChildFrameCad* frame = ActiveCadFrame();
    if (!frame)
        return false;
    const bool saved = frame->GetDocument()->FileSaveAs();
    frame->UpdateTitle();
    return saved;
}

void CMainFrame::FileClose()
{
    if (CChildFrameCad* frame = ActiveCadFrame())
        frame->close();
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    m_mdiArea->closeAllSubWindows();
    if (!m_mdiArea->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    SaveBarLayout();
    QMainWindow::closeEvent(event);
}

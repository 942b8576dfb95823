// The model's headers come before any Qt header: one of their members is
// named like a Qt keyword macro.
#include "ui/views/CChildFrameCad.h"
#include "ui/views/CDocCad.h"
#include "ui/views/CViewCad.h"
#include "ui/views/CadMenuCommands.h"

#include "app/CMainFrame.h"

#include "app/MainFrameStatusBar.h"
#include "app/MainFrameToolBars.h"
#include "app/MdiTabBar.h"
#include "core/settings/IniBatch.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Encoding.h"
#include "platform/base/Folders.h"
#include "platform/base/RegistryFile.h"

#include <QByteArray>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QTimer>

#include <algorithm>
#include <filesystem>

namespace {

// One row of the table from which CreateToolBars builds the bars; id is also the key for lookups
// and for the remembered visibility.
struct ToolBarLayout {
    int id;
    const char* name;
    std::vector<int> buttons;
};

// The bars in creation order, with the buttons each is built with. Format bars
// hold the combos at the places of their command ids.
const std::vector<ToolBarLayout>& ToolBarLayouts()
{
    // The order matters beyond looks: each bar receives its position, counted from 1, when it is
    // created. Built once, on the first call.
    static const std::vector<ToolBarLayout> layouts = {
        {602, "Ombrix", {CMainFrame::kCmdFileNew, CMainFrame::kCmdFileOpen, CMainFrame::kCmdFileSave}},
        {525, "Ombrix", {CMainFrame::kCmdFileNew, CMainFrame::kCmdFileOpen, CMainFrame::kCmdFileSave}},
        {291, "Dxf", {CMainFrame::kCmdFileNew, CMainFrame::kCmdFileOpen}},
        {278,
         "Cad #1",
         {CMainFrame::kCmdFileNew, CMainFrame::kCmdFileOpen, CMainFrame::kCmdFileSave, 33235, 33233, 33234, 33152,
          33227, 33150, 33688, 34071, 34061, cad_cmd::kZoomWindow, cad_cmd::kZoomIn, cad_cmd::kZoomOut,
          cad_cmd::kExtents}},
        {279, "Raster", {CMainFrame::kCmdFileNew, CMainFrame::kCmdFileOpen}},
        {292, "Script", {CMainFrame::kCmdFileNew, CMainFrame::kCmdFileOpen}},
        {293,
         "Draw",
         {33171, 33172, 33173, 33228, 33229, 33230, 33231, 33177, 33212, 33219, 33221, 33223, 33839, 33841, 33797,
          34007}},
        {294,
         "Modify",
         {33150, 33238, 33239, 33240, 33848, 33857, 33862, 33864, 33866, 33869, 33871, 33873, 33877, 33878, 33881,
          33884, 33885, 33892}},
        {295, "Snap", {33815, 33791, 33804}},
        {325, "Format", {33750, 33743, 33690, 33746, 33751}},
        {326, "Region Format", {33821, 33822, 33827, 33829, 33830, 33831}},
        {367, "Text and Dimension Format", {33834, 33905, 34063, 33840}},
        {540, "Fast", {34238, 34239, 34241, 34242, 34240}},
        {539, "Cutting", {}},
        {469, "Cam #1", {}},
        {465, "Modify Cam", {}},
        {466, "Snap Cam", {}},
        {463, "Format Cam", {}},
        {470, "Cam features", {}},
    };
    return layouts;
}

// The places of the nine format combos: bar and command id, in the frame's order.
constexpr std::array<std::pair<int, int>, 9> kComboPlaces = {{
    {325, 33750},  // layers
    {325, 33743},  // line colour
    {325, 33690},  // line type
    {325, 33746},  // line weight
    {326, 33821},  // hatch fill colour
    {326, 33822},  // hatch fill transparency
    {326, 33827},  // hatch style
    {367, 33834},  // text style
    {367, 33905},  // dimension style
}};

// CreateToolBars gives each bar listed here the names below as its related bars; its toggleBar
// callback later finds a bar by such a name, so the names must match the bar titles.
const std::vector<int> kCadGroup = {278, 293, 294, 295, 325, 326, 367, 540};
const QStringList kCadGroupNames = {
    "Cad #1", "Draw", "Modify", "Snap", "Format", "Region Format", "Text and Dimension Format", "Fast", "Cutting"};
const std::vector<int> kCamGroup = {463, 465, 466, 469, 470};
const QStringList kCamGroupNames = {"Cam #1", "Modify Cam", "Snap Cam", "Format Cam", "Cam features"};
// Bars a drawing window shows (each as remembered).
const std::vector<int> kDrawingBars = {278, 293, 294, 295, 325, 326, 367, 540, 539};
// Bars that can never stay hidden across sessions.
constexpr int kAlwaysBack[] = {602, 279, 292, 291};

// Holds the "Bars" marker, which tells that a layout has been stored, beside the numbered parts of
// the layout itself.
constexpr const char* kLayoutSection = "OmbrixToolBarV1";

// The layout is longer than one value may be: it goes in numbered parts.
constexpr int kStatePartLength = 900;

// Joins the parts 1 to StateParts before decoding the Base64 text. Without a stored count the
// result is empty, which CreateShell takes as no layout.
QByteArray ReadLayoutState(const IniFilePath& registry)
{
    const int parts = registry.IniReadInt(kLayoutSection, "StateParts", 0);
    std::string text;
    for (int i = 1; i <= parts; ++i)
        text += registry.IniReadString(kLayoutSection, "State" + std::to_string(i), "");
    return QByteArray::fromBase64(QByteArray::fromStdString(text));
}

// Base64 turns the binary state into text an ini value can hold. A text of 2000 characters is
// stored as State1 and State2 with 900 each, State3 with 200, and StateParts 3. Parts left from an
// earlier, longer layout stay in the file but are not read, because the count limits the reading.
void WriteLayoutState(const IniFilePath& registry, const QByteArray& state)
{
    const std::string text = state.toBase64().toStdString();
    int parts = 0;
    for (std::size_t at = 0; at < text.size(); at += kStatePartLength)
        registry.IniWriteString(kLayoutSection, "State" + std::to_string(++parts), text.substr(at, kStatePartLength));
    registry.IniWriteInt(kLayoutSection, "StateParts", parts);
}

bool Contains(const std::vector<int>& ids, int id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// The bounds belong to the larger layout: 1024 and 1080 give P1024, 768 and 900 give P768, and 767
// gives P600.
std::string FirstRunLayoutFileName(int screenHeight)
{
    if (screenHeight >= 1024)
        return "P1024.reg";
    return screenHeight < 768 ? "P600.reg" : "P768.reg";
}

// Fills the registry file from a supplied layout as long as no layout is marked as stored there.
// It has to run before CreateShell for that start to use the layout. The result is true only when
// the layout was written; an existing layout, an unreadable file and a failed write all give
// false.
bool ImportFirstRunLayout(const std::filesystem::path& programFolder, int screenHeight)
{
    const std::filesystem::path registryFile = GetRegistryFile();
    if (IniFilePath(registryFile).IniReadInt(kLayoutSection, "Bars", 0) != 0)
        return false;
    const std::filesystem::path layout = programFolder / "Reg" / FirstRunLayoutFileName(screenHeight);
    std::error_code ec;
    std::string text;
    if (!std::filesystem::is_regular_file(layout, ec) || !IniReadFileText(layout, text))
        return false;
    std::filesystem::create_directories(registryFile.parent_path(), ec);
    // One write of the whole layout: a file that cannot be stored leaves the registry as it was.
    IniBatch registry(registryFile);
    // Sections, keys and values are converted from Windows-1252 to UTF-8, so letters beyond ASCII
    // survive the import.
    for (const ini_text::Entry& entry : ini_text::ListValues(text))
        registry.WriteString(Cp1252ToUtf8(entry.section), Cp1252ToUtf8(entry.key), Cp1252ToUtf8(entry.value));
    return registry.Commit();
}

// A bar without a stored value counts as shown, so the default is 1.
int IsToolBarShown(int id)
{
    return IniFilePath().IniReadInt("Toolbars", "ShowToolbar#" + std::to_string(id), 1);
}

void SetToolBarShown(int id, int value)
{
    IniFilePath().IniWriteInt("Toolbars", "ShowToolbar#" + std::to_string(id), value);
}

void CMainFrame::CreateShell()
{
    // The bars' visibility and layout live in the data folder.
    std::error_code ec;
    std::filesystem::create_directories(GetDataFolder(), ec);
    // Must precede the ShowToolBar call below, which follows the remembered value: a 0 left for
    // bar 602 would keep it hidden.
    for (int id : kAlwaysBack)
        SetToolBarShown(id, 1);
    setDockNestingEnabled(true);
    m_statusBar = new CPaneControlStatusBar(this);
    setStatusBar(m_statusBar);
    // The bars have to exist before restoreState, because Qt places existing bars by their object
    // names and does not create them.
    CreateToolBars();

    const IniFilePath registry(GetRegistryFile());
    const QByteArray state = ReadLayoutState(registry);
    // All three must hold: a stored layout is marked, its text decodes to something, and Qt
    // accepts it. Otherwise the default places are used.
    if (registry.IniReadInt(kLayoutSection, "Bars", 0) != 0 && !state.isEmpty() && restoreState(state)) {
        m_noSavedLayout = false;
    } else {
        // Adding a bar again moves it: Draw goes from the top to the left side, Modify to the
        // right.
        addToolBar(Qt::LeftToolBarArea, ToolBar(293));
        addToolBar(Qt::RightToolBarArea, ToolBar(294));
        m_noSavedLayout = true;
    }
    // A restored state also brings back which bars were visible. With no drawing window yet, all
    // are hidden and only bar 602 is shown again, if remembered so.
    HideAllToolBars();
    ShowToolBar(602, -2, true);

    setAcceptDrops(true);
    connect(m_mdiArea, &QMdiArea::subWindowActivated, this, [this] { UpdateBarsForActiveWindow(); });
}

// Cuts the signal connections from the bars and the window area to this frame, so hiding bars or
// closing windows afterwards no longer runs its handlers. The callbacks stored in the bars are not
// signals and stay in place.
void CMainFrame::DisconnectShell()
{
    for (CToolBarEx* bar : m_toolBars)
        disconnect(bar, nullptr, this, nullptr);
    disconnect(m_mdiArea, nullptr, this, nullptr);
}

void CMainFrame::CreateToolBars()
{
    int index = 0;
    for (const ToolBarLayout& layout : ToolBarLayouts()) {
        auto* bar = new CToolBarEx(layout.id, layout.name, ++index, this);
        m_toolBarIds.push_back(layout.id);
        m_toolBars.push_back(bar);
        if (Contains(kCadGroup, layout.id))
            bar->SetRelatedNames(kCadGroupNames);
        else if (Contains(kCamGroup, layout.id))
            bar->SetRelatedNames(kCamGroupNames);
        bar->runCommand = [this](int command) { RunCommand(command); };
        const int id = layout.id;
        // Matches by title and does not stop at the first hit, so bars with the same title are
        // toggled together.
        bar->toggleBar = [this](const QString& name) {
            for (CToolBarEx* other : m_toolBars)
                if (other->windowTitle() == name)
                    ShowToolBar(other->Id(), -1, true);
        };
        bar->customize = [this, id] { CustomizeToolBar(id); };
        bar->BuildButtonTable(layout.buttons);
        bar->RestoreState();
        // A hide by the user (the bar's own close) is remembered; the frame's own are not.
        connect(bar, &QToolBar::visibilityChanged, this, [this, bar](bool visible) {
            if (!visible && !m_hidingBars && bar->isHidden() && isVisible())
                SetToolBarShown(bar->Id(), 0);
        });
        // Each bar in a row of its own at the top; a kept layout rearranges them.
        if (index > 1)
            addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
    }
}

CToolBarEx* CMainFrame::ToolBar(int id) const
{
    for (CToolBarEx* bar : m_toolBars)
        if (bar->Id() == id)
            return bar;
    return nullptr;
}

QString CMainFrame::GetToolBarName(int id) const
{
    const CToolBarEx* bar = ToolBar(id);
    return bar ? bar->windowTitle() : QString();
}

// Mode 1 shows the bar and remembers that, 0 hides it and remembers that, -1 toggles, -2 follows
// the remembered value, and -3 hides without remembering. Mode 2 only remembers the bar as hidden
// and leaves it on screen; any other value shows it without storing anything. An unknown id is
// ignored.
void CMainFrame::ShowToolBar(int id, int mode, bool layout)
{
    CToolBarEx* bar = ToolBar(id);
    if (!bar)
        return;
    bool show = true;
    switch (mode) {
    case 1: SetToolBarShown(id, 1); break;
    case 0:
        SetToolBarShown(id, 0);
        show = false;
        break;
    case -1:
        // A bar remembered as shown but hidden at the moment, as after HideAllToolBars, is shown
        // by a toggle rather than hidden.
        if (IsToolBarShown(id) == 1 && !bar->isHidden()) {
            SetToolBarShown(id, 0);
            show = false;
        } else {
            SetToolBarShown(id, 1);
        }
        break;
    case -2: show = IsToolBarShown(id) != 0; break;
    case -3: show = false; break;
    case 2: SetToolBarShown(id, 0); return;
    default: break;
    }
    // While this is set, the visibilityChanged handler does not take the hide for one by the user
    // and store a 0.
    m_hidingBars = true;
    if (show) {
        m_lastShownToolBar = id;
        bar->show();
    } else {
        bar->hide();
    }
    m_hidingBars = false;
    if (layout)
        updateGeometry();
}

// The remembered values stay as they are, so a later ShowToolBar with mode -2 can bring the same
// bars back.
void CMainFrame::HideAllToolBars()
{
    for (int id : m_toolBarIds)
        ShowToolBar(id, -3, false);
}

// Hides a bar and queues its id for ShowPendingToolBars. A bar already hidden is not queued, so it
// stays hidden when the others return.
void CMainFrame::HideBarTemporarily(int id)
{
    if (id == kStatusBarId) {
        if (m_statusBar && !m_statusBar->isHidden()) {
            m_pendingBars.push_back(id);
            m_statusBar->hide();
        }
        return;
    }
    CToolBarEx* bar = ToolBar(id);
    if (!bar || bar->isHidden())
        return;
    m_pendingBars.push_back(id);
    m_hidingBars = true;
    bar->hide();
    m_hidingBars = false;
}

void CMainFrame::ShowPendingToolBars()
{
    for (int id : m_pendingBars) {
        if (id == kStatusBarId) {
            if (m_statusBar)
                m_statusBar->show();
        } else {
            // Mode 1 also stores the bar as shown, whatever was remembered before.
            ShowToolBar(id, 1, false);
        }
    }
    m_pendingBars.clear();
}

void CMainFrame::ShowMaximizedAgain()
{
    // A change of the caption takes effect when the window is shown again.
    hide();
    showMaximized();
}

// Removes the window frame and the listed bars; LeaveCleanScreen undoes this. Returns false
// without a change when the clean screen is already on.
bool CMainFrame::EnterCleanScreen()
{
    if (m_cleanScreen)
        return false;
    // Ids left in the queue would otherwise be shown on leaving, though this call did not hide
    // them.
    m_pendingBars.clear();
    m_cleanScreen = true;  // from here on a window activated brings no bars back
    // Changing a window flag makes Qt hide the window. The bars can still be checked below, since
    // isHidden tells whether a bar itself was hidden, not whether its parent is visible.
    setWindowFlag(Qt::FramelessWindowHint, true);
    for (int id : kCleanScreenBars)
        HideBarTemporarily(id);
    if (QMdiSubWindow* window = m_mdiArea->activeSubWindow())
        window->showMaximized();
    updateGeometry();
    ShowMaximizedAgain();
    return true;
}

bool CMainFrame::LeaveCleanScreen()
{
    if (!m_cleanScreen)
        return false;
    // Cleared before the window is shown again, so window activations from here on may update the
    // bars.
    m_cleanScreen = false;
    setWindowFlag(Qt::FramelessWindowHint, false);
    ShowPendingToolBars();
    updateGeometry();
    ShowMaximizedAgain();
    return true;
}

void CMainFrame::CustomizeToolBar(int id)
{
    CToolBarEx* bar = ToolBar(id);
    if (!bar)
        return;
    // A bar remembered as hidden is shown first, and is remembered as shown from then on, even if
    // the dialog is cancelled.
    if (IsToolBarShown(id) == 0)
        ShowToolBar(id, 1, true);
    CCustomizeDialog dialog(*bar, this);
    dialog.exec();
}

void CMainFrame::UpdateBarsForActiveWindow()
{
    // No drawing window: bar 602 alone; a drawing window: its bars as remembered.
    if (m_cleanScreen)
        return;  // the clean screen shows no bars until it is left
    if (!m_mdiArea->activeSubWindow()) {
        if (m_lastShownToolBar != 602 || !ToolBar(602)->isHidden()) {
            HideAllToolBars();
            ShowToolBar(602, -2, true);
        }
        return;
    }
    // An active window that is not a drawing leaves the bars untouched.
    if (!ActiveCadFrame())
        return;
    // Hiding everything first also removes bars outside the drawing list, such as 602.
    HideAllToolBars();
    for (int id : kDrawingBars)
        ShowToolBar(id, -2, false);
}

// The order of combos must be that of kComboPlaces: the fifth entry goes to bar 326 at the place
// of command 33821. Null entries are skipped. The bars must have been created, as a combo whose
// bar is not found is not placed.
void CMainFrame::SetFormatCombos(const std::array<QWidget*, 9>& combos)
{
    m_formatCombos = combos;
    for (std::size_t i = 0; i < combos.size(); ++i)
        if (CToolBarEx* bar = ToolBar(kComboPlaces[i].first); bar && combos[i])
            bar->InsertControl(combos[i], kComboPlaces[i].second);
}

QToolBar* CMainFrame::FormatBar() const
{
    return ToolBar(325);
}

CMdiTabBar* CMainFrame::TabBar() const
{
    return m_mdiArea->TabBar();
}

void CMainFrame::RemoveStatusPanes()
{
    // Deleting the pane at index 1 moves the next one into its place, so the index stays 1 until
    // only the first pane is left.
    while (m_statusBar->PaneCount() > 1) {
        StatusPaneRecord record;
        m_statusBar->GetPaneRecord(1, record);
        m_statusBar->DeletePane(record.id);
    }
}

void CMainFrame::RunCommand(int id)
{
    switch (id) {
    case kCmdFileNew: FileNew(); return;
    case kCmdFileOpen: FileOpen(); return;
    case kCmdFileSave: FileSave(); return;
    default: break;
    }
    CChildFrameCad* frame = ActiveCadFrame();
    // The file commands above work without a drawing; everything else needs a known command and an
    // active drawing window.
    if (!FindCadCommand(id) || !frame)
        return;
    // As the menus do: keyword commands and the view's own handlers alike.
    CViewCad* view = frame->GetView();
    view->OnCommand(id);
    // A click on a bar may take the keyboard focus; this gives it back to the drawing.
    view->setFocus(Qt::OtherFocusReason);
}

// Accepts existing files ending in vk1 or dxf in any letter case, so "PLAN.DXF" passes. Anything
// else returns null before the window is touched, while a file that fails to open still brings the
// window to the front.
CChildFrameCad* CMainFrame::OpenHandedOverFile(const std::string& path)
{
    const QFileInfo info(QString::fromStdString(path));
    const QString suffix = info.suffix().toLower();
    if (!info.isFile() || (suffix != "vk1" && suffix != "dxf"))
        return nullptr;
    CChildFrameCad* opened = OpenDocumentFile(info.absoluteFilePath().toStdString());
    // In front of the other programs' windows, as the sender expects.
    if (isMinimized())
        showMaximized();
    raise();
    activateWindow();
    return opened;
}

// Returns how many files were opened. Folders and missing paths are skipped, and one failure does
// not stop the rest.
int CMainFrame::OpenDroppedFiles(const QStringList& paths)
{
    int opened = 0;
    for (const QString& path : paths) {
        if (!QFileInfo(path).isFile())
            continue;
        if (OpenDocumentFile(path.toStdString()))
            ++opened;
    }
    return opened;
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event)
{
    // Without acceptance here Qt would not deliver the drop; whether the URLs are local files is
    // sorted out in dropEvent.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CMainFrame::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    event->acceptProposedAction();
    OpenDroppedFiles(paths);
}

// Stores what CreateShell reads at the next start: the "Bars" marker, the arrangement from Qt, and
// each bar's own state. The marker also keeps ImportFirstRunLayout from overwriting the user's
// layout.
void CMainFrame::SaveBarLayout()
{
    for (int id : kAlwaysBack)
        SetToolBarShown(id, 1);
    const IniFilePath registry(GetRegistryFile());
    registry.IniWriteInt(kLayoutSection, "Bars", 1);
    WriteLayoutState(registry, saveState());
    for (CToolBarEx* bar : m_toolBars)
        bar->SaveState();
}

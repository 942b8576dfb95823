#pragma once
// The program's MDI main window with its File menu over the CAD documents.

#include "platform/qt/DialogFilter.h"

#include <QMainWindow>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QMdiArea;
class QMenu;
class QToolBar;
class CChildFrameCad;
class CDocCad;
class CFormatCombos;
class CViewCad;
class CMdiClientBackground;
class CMdiTabBar;
class CPaneControlStatusBar;
class CToolBarEx;

class CMainFrame : public QMainWindow {
public:
    explicit CMainFrame(const QString& title, QWidget* parent = nullptr);
    // The bars and the MDI client stop talking to the frame before its parts go.
    ~CMainFrame() override;
    QMdiArea* MdiArea() const;

    // --- File menu --------------------------------------------------------------------------
    // A new drawing in a new window; null when none was made.
    CChildFrameCad* FileNew();
    // Asks for a drawing and opens it.
    CChildFrameCad* FileOpen();
    // Opens a drawing file in a new window; null (after the reader's or the
    // format message) when it does not open. A DWG passes the outside converter
    // and names a ".vk1" beside itself, as a DXF does.
    CChildFrameCad* OpenDocumentFile(const std::string& path);
    static constexpr int kMsgNoConverter = 64685;
    // The folder whose work folders the converter uses (the copy's own Temp folder);
    // empty: the documents folder's "Temp".
    std::filesystem::path convertFolder;
    bool FileSave();
    bool FileSaveAs();
    void FileClose();
    // The CAD window the menu works on.
    CChildFrameCad* ActiveCadFrame() const;

    // The drawing window's menus, the "Format" bar and the format combos.
    CViewCad* ActiveCadView() const;
    const std::vector<QMenu*>& CadMenus() const { return m_cadMenus; }
    QToolBar* FormatBar() const;
    CFormatCombos* FormatCombos() const { return m_cadFormatCombos; }

    // The file dialogs (tests answer them): the chosen path, empty when cancelled.
    std::function<std::string()> chooseOpenFile;
    std::function<std::string(const std::string& proposed, const std::string& filter)> chooseSaveFile;
    std::function<std::string()> chooseStlFile;

    // --- tool bars, tabs, status bar, drops and hand-over (MainFrameShell.cpp) ------------
    // The frame's own commands that bars carry.
    static constexpr int kCmdFileNew = 57600;
    static constexpr int kCmdFileOpen = 57601;
    static constexpr int kCmdFileSave = 57603;
    // The bars in creation order.
    const std::vector<int>& ToolBarIds() const { return m_toolBarIds; }
    CToolBarEx* ToolBar(int id) const;
    QString GetToolBarName(int id) const;
    // mode 1 show and remember, 0 hide and remember, -1 toggle, -2 as remembered,
    // -3 hide only, 2 remember hidden only, other values show only.
    void ShowToolBar(int id, int mode, bool layout);
    void HideAllToolBars();
    void HideBarTemporarily(int id);
    void ShowPendingToolBars();
    void CustomizeToolBar(int id);
    // The clean screen: the frame without its caption, its bars and its status
    // bar, the drawing window maximised. Entering twice hides the bars once;
    // leaving shows what entering hid. False when the mode was already so.
    bool EnterCleanScreen();
    bool LeaveCleanScreen();
    bool IsCleanScreen() const { return m_cleanScreen; }
    // The bars the clean screen hides (59393: the status bar).
    static constexpr std::array<int, 9> kCleanScreenBars{278, 293, 325, 326, 367, 294, 295, 539, 59393};
    static constexpr int kStatusBarId = 59393;
    int LastShownToolBar() const { return m_lastShownToolBar; }
    // True when no bar layout was kept: the default docking was used.
    bool NoSavedLayout() const { return m_noSavedLayout; }
    // The nine format combos made by the drawing windows' code, in this order:
    // layers, line colour, line type, line weight (bar 325); hatch fill colour, hatch
    // fill transparency, hatch style (bar 326); text style, dimension style (bar 367).
    void SetFormatCombos(const std::array<QWidget*, 9>& combos);
    QWidget* FormatCombo(int index) const { return m_formatCombos.at(static_cast<std::size_t>(index)); }
    CPaneControlStatusBar* StatusBar() const { return m_statusBar; }
    CMdiTabBar* TabBar() const;
    void RemoveStatusPanes();
    // Runs a bar button's command in the frame or the active drawing window.
    void RunCommand(int id);
    // A file another copy handed over: opened only when it exists and is a drawing
    // (".vk1", ".dxf"); the frame comes to the front. Null otherwise.
    CChildFrameCad* OpenHandedOverFile(const std::string& path);
    // Opens the dropped files that exist; the number opened.
    int OpenDroppedFiles(const QStringList& paths);
    // Keeps the bar layout (registry file) and the visibility rule of the four
    // bars that always come back.
    void SaveBarLayout();

protected:
    // Every drawing window is asked first; one that stays keeps the program open.
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CChildFrameCad* ShowDocument(std::unique_ptr<CDocCad> document);
    CChildFrameCad* OpenDwgFile(const std::filesystem::path& source);
    void PrepareDocument(CDocCad& document);
    // After a dialog: the frame active again, the keyboard in the drawing on screen.
    void ReturnKeyboard();

    // The drawing window's menus show while a drawing window is active; the
    // format combos show that window's values.
    void BuildCadWindowBars();
    void OnSubWindowActivated();
    std::vector<QMenu*> m_cadMenus;
    CFormatCombos* m_cadFormatCombos = nullptr;

    void CreateShell();
    void DisconnectShell();
    void CreateToolBars();
    void UpdateBarsForActiveWindow();

    CMdiClientBackground* m_mdiArea;
    // --- shell state (MainFrameShell.cpp) ---
    std::vector<int> m_toolBarIds;
    std::vector<CToolBarEx*> m_toolBars;
    std::vector<int> m_pendingBars;
    std::array<QWidget*, 9> m_formatCombos{};
    CPaneControlStatusBar* m_statusBar = nullptr;
    int m_lastShownToolBar = 0;
    bool m_noSavedLayout = false;
    bool m_hidingBars = false;  // hides by the frame are not the user's choice
    bool m_cleanScreen = false;
    void ShowMaximizedAgain();
};

// The bar layout shipped for a screen height, in the folder "Reg" of the program
// folder: "P1024.reg" from 1024 pixels up, "P600.reg" below 768, else "P768.reg".
std::string FirstRunLayoutFileName(int screenHeight);
// Before the first frame of a home is made (no bar layout kept yet): the values of
// the shipped layout file for the screen height go into the registry file, where
// the frame's bars find them. False, the registry file as it was, when a layout was
// kept already or the file is missing or unreadable.
bool ImportFirstRunLayout(const std::filesystem::path& programFolder, int screenHeight);

// The remembered visibility of a bar: settings file "Toolbars"/"ShowToolbar#<id>",
// 1 visible (also when missing), 0 hidden.
int IsToolBarShown(int id);
void SetToolBarShown(int id, int value);

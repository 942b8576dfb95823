#pragma once
// The program's MDI main window with its File menu over the CAD documents.

#include <QMainWindow>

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

class CMainFrame : public QMainWindow {
public:
    explicit CMainFrame(const QString& title, QWidget* parent = nullptr);
    ~CMainFrame() override;
    QMdiArea* MdiArea() const { return m_mdiArea; }

    // --- File menu --------------------------------------------------------------------------
    // A new drawing in a new window; null when none was made.
    CChildFrameCad* FileNew();
    // Asks for a drawing and opens it.
    CChildFrameCad* FileOpen();
    // Opens a drawing file in a new window; null (after the reader's or the
    // format message) when it does not open.
    CChildFrameCad* OpenDocumentFile(const std::string& path);
    bool FileSave();
    bool FileSaveAs();
    void FileClose();
    // The CAD window the menu works on.
    CChildFrameCad* ActiveCadFrame() const;

    // The drawing window's menus and the stand-in format bar with its combos.
    CViewCad* ActiveCadView() const;
    const std::vector<QMenu*>& CadMenus() const { return m_cadMenus; }
    QToolBar* FormatBar() const { return m_formatBar; }
    CFormatCombos* FormatCombos() const { return m_formatCombos; }

    // The file dialogs (tests answer them): the chosen path, empty when cancelled.
    std::function<std::string()> chooseOpenFile;
    std::function<std::string(const std::string& proposed, const std::string& filter)> chooseSaveFile;

protected:
    // Every drawing window is asked first; one that stays keeps the program open.
    void closeEvent(QCloseEvent* event) override;

private:
    CChildFrameCad* ShowDocument(std::unique_ptr<CDocCad> document);
    void PrepareDocument(CDocCad& document);
    // After a dialog: the frame active again, the keyboard in the drawing on screen.
    void ReturnKeyboard();

    QMdiArea* m_mdiArea;

    // The drawing window's menus show while a drawing window is active; the
    // format combos show that window's values.
    void BuildCadWindowBars();
    void OnSubWindowActivated();
    std::vector<QMenu*> m_cadMenus;
    QToolBar* m_formatBar = nullptr;
    CFormatCombos* m_formatCombos = nullptr;
};

// A filter of the form "Description (*.ext)|*.ext||" as a file dialog takes it.
QString DialogFilter(const std::string& filter);

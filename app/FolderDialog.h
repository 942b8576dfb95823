#pragma once
// Folder pickers: a modal folder dialog with overridable browse notifications, and a
// small browser object for the one-call cases.

#include <QString>

class QFileDialog;
class QLabel;
class QWidget;

class CFolderDialog {
public:
    // Browse flags, with the values the program has always stored.
    enum BrowseFlags : unsigned {
        kReturnOnlyFsDirs = 0x0001,
        kStatusText = 0x0004,  // show the selected folder's path under the list
        kNewDialogStyle = 0x0040,
    };

    enum Result { kResultNoPath = -1, kResultOk = 1, kResultCancel = 2 };

    explicit CFolderDialog(const QString& title, const QString& initialFolder = QString(), QWidget* parent = nullptr,
                           unsigned flags = 0);
    virtual ~CFolderDialog();

    CFolderDialog(const CFolderDialog&) = delete;
    CFolderDialog& operator=(const CFolderDialog&) = delete;

    // 1 with the chosen folder stored, 2 when the user cancelled, -1 when the choice
    // has no file-system path.
    virtual int DoModal();

    // The chosen folder, without a trailing separator.
    const QString& GetFolderPath() const { return m_folderPath; }

    // Folders outside rootFolder are refused (validation fails); empty: no limit.
    void SetRootFolder(const QString& rootFolder) { m_rootFolder = rootFolder; }

    // The browse window while DoModal runs, otherwise null.
    QFileDialog* GetBrowseWindow() const { return m_browseWindow; }

    // Only meaningful while the browse window is open.
    void SetSelection(const QString& folder);
    void SetStatusText(const QString& text);
    QString GetStatusText() const;

protected:
    // The browse window is ready: selects the initial folder when one was given.
    virtual void OnBrowseInit();
    // Another folder is selected: shows its path as the status text when the flags ask for it.
    virtual void OnBrowseSelChange(const QString& folder);
    // OK was pressed on a name that is not an acceptable folder: beeps. A non-zero
    // result keeps the browser open, zero closes it as cancelled.
    virtual int OnBrowseValidateFailed(const QString& typedName);
    // Kept for derived dialogs; this browser sends no such notification.
    virtual void OnBrowseUnknownInterface();

    unsigned GetFlags() const { return m_flags; }
    const QString& GetInitialFolder() const { return m_initialFolder; }

private:
    friend class FolderBrowseWindow;
    bool IsAcceptable(const QString& folder) const;

    QString m_title;
    QString m_initialFolder;
    QString m_rootFolder;
    QString m_folderPath;
    QWidget* m_parent = nullptr;
    unsigned m_flags = 0;
    QFileDialog* m_browseWindow = nullptr;
    QLabel* m_statusLabel = nullptr;
};

class CFolderBrowser {
public:
    virtual ~CFolderBrowser() = default;

    // The chosen folder below rootFolder (it included), or the empty text on cancel.
    QString Browse(QWidget* owner, const QString& rootFolder, const QString& title);
    // The same, starting with selectFolder selected and showing each selected path.
    QString BrowseWithSelection(QWidget* owner, const QString& rootFolder, const QString& selectFolder,
                                const QString& title);
};

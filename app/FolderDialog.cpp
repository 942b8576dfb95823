/*
 * Lets the user pick a folder in a modal Qt file dialog and can confine the choice to a root
 * folder. CFolderDialog::DoModal builds the browse window, connects its selection signals to the
 * overridable notifications and stores the chosen path. When the user confirms, the window asks
 * its owner whether the name is acceptable, and the owner decides whether a refusal keeps it open.
 * Pointers to the window and its status line are set only while DoModal runs, so selection and
 * status calls have an effect only then. CFolderBrowser wraps all this in single calls that return
 * a path or an empty text.
 */
#include "app/FolderDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>

// The browse window: a folder-only file dialog that asks its owner before it
// accepts a name.
class FolderBrowseWindow : public QFileDialog {
public:
    // The window keeps a reference to its owner, which must outlive it; DoModal ensures this by
    // making the window a local variable.
    FolderBrowseWindow(CFolderDialog& owner, QWidget* parent, const QString& title)
        : QFileDialog(parent, title), m_owner(owner)
    {
        setFileMode(QFileDialog::Directory);
        // The program's own dialog, so that its notifications and checks apply everywhere.
        setOptions(QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
        setAcceptMode(QFileDialog::AcceptOpen);
    }

    // A refused name goes to the owner's OnBrowseValidateFailed: 0 rejects the dialog, so DoModal
    // reports a cancel, and other values leave it open for another choice. An empty selection is
    // not checked here but left to QFileDialog.
    void accept() override
    {
        const QStringList files = selectedFiles();
        const QString chosen = files.isEmpty() ? QString() : files.first();
        if (!chosen.isEmpty() && !m_owner.IsAcceptable(chosen)) {
            if (m_owner.OnBrowseValidateFailed(chosen) == 0)
                reject();
            return;
        }
        QFileDialog::accept();
    }

private:
    CFolderDialog& m_owner;
};

CFolderDialog::CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent, unsigned flags)
    : m_title(title), m_initialFolder(initialFolder), m_parent(parent), m_flags(flags)
{
}

CFolderDialog::~CFolderDialog() = default;

// Accepts existing folders only, and with a root set only the root itself or a folder below it.
bool CFolderDialog::IsAcceptable(const QString& folder) const
{
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return false;
    if (m_rootFolder.isEmpty())
        return true;
    // Both paths are made absolute and cleaned first, so that "." or ".." parts do not disturb the
    // text comparison.
    const QString root = QDir::cleanPath(QFileInfo(m_rootFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(info.absoluteFilePath());
    if (path == root)
        return true;
    // The separator at the end stops a mere common beginning from matching: with the root
    // "/data/foam", the folder "/data/foam2" is refused and "/data/foam/a" passes. A root such as
    // "/" already ends in one and must not get a second.
    const QString prefix = root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/');
    return path.startsWith(prefix);
}

int CFolderDialog::DoModal()
{
    FolderBrowseWindow window(*this, m_parent, m_title);
    // Set before OnBrowseInit, because SetSelection does nothing while this pointer is null.
    m_browseWindow = &window;
    if (!m_rootFolder.isEmpty())
        window.setDirectory(m_rootFolder);
    else
        window.setDirectory(QDir::homePath());
    if ((m_flags & kStatusText) != 0) {
        // The dialog lays itself out on a grid; the status line goes under it.
        m_statusLabel = new QLabel(&window);
        m_statusLabel->setObjectName(QStringLiteral("folderStatusText"));
        // The label takes the first free row and spans all columns, below the rows Qt has filled.
        if (auto* grid = qobject_cast<QGridLayout*>(window.layout()))
            grid->addWidget(m_statusLabel, grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Highlighting an entry and entering a folder arrive as two different signals; both lead to
    // the same notification with a cleaned path.
    QObject::connect(&window, &QFileDialog::currentChanged, &window, [this](const QString& path) {
        if (!path.isEmpty())
            OnBrowseSelChange(QDir::cleanPath(path));
    });
    QObject::connect(&window, &QFileDialog::directoryEntered, &window, [this](const QString& path) {
        if (!path.isEmpty())
            OnBrowseSelChange(QDir::cleanPath(path));
    });
    // Comes after the label and the connections, so that the initial folder already appears in the
    // status line.
    OnBrowseInit();

    const int code = window.exec();
    int result = kResultCancel;
    if (code == QDialog::Accepted) {
        const QStringList files = window.selectedFiles();
        const QString chosen = files.isEmpty() ? QString() : files.first();
        if (chosen.isEmpty()) {
            result = kResultNoPath;
        } else {
            // Written only on success: after a cancel GetFolderPath still gives the folder of an
            // earlier run.
            m_folderPath = QDir::cleanPath(chosen);
            result = kResultOk;
        }
    }
    // Both objects end with this call. Clearing the pointers turns later calls of SetSelection and
    // SetStatusText into no-ops instead of uses of a destroyed window.
    m_statusLabel = nullptr;
    m_browseWindow = nullptr;
    return result;
}

void CFolderDialog::SetSelection(const QString& folder)
{
    if (m_browseWindow == nullptr || folder.isEmpty())
        return;
    m_browseWindow->setDirectory(folder);
    // Selecting by program is a selection change like one by the user.
    OnBrowseSelChange(QDir::cleanPath(folder));
}

void CFolderDialog::SetStatusText(const QString& text)
{
    if (m_statusLabel != nullptr)
        m_statusLabel->setText(text);
}

QString CFolderDialog::GetStatusText() const
{
    return m_statusLabel != nullptr ? m_statusLabel->text() : QString();
}

void CFolderDialog::OnBrowseInit()
{
    // With no initial folder the window stays where DoModal put it, at the root folder or the
    // user's home.
    if (!m_initialFolder.isEmpty())
        SetSelection(m_initialFolder);
}

void CFolderDialog::OnBrowseSelChange(const QString& folder)
{
    if ((m_flags & kStatusText) != 0)
        SetStatusText(folder);
}

int CFolderDialog::OnBrowseValidateFailed(const QString&)
{
    QApplication::beep();
    // Non-zero keeps the window open after the beep; a derived dialog can return 0 to close it.
    return 1;
}

void CFolderDialog::OnBrowseUnknownInterface() {}

QString CFolderBrowser::Browse(QWidget* owner, const QString& rootFolder, const QString& title)
{
    CFolderDialog dialog(title, rootFolder, owner, CFolderDialog::kReturnOnlyFsDirs | CFolderDialog::kNewDialogStyle);
    // The root serves twice, as the folder shown first and as the limit of the choice.
    dialog.SetRootFolder(rootFolder);
    return dialog.DoModal() == CFolderDialog::kResultOk ? dialog.GetFolderPath() : QString();
}

QString CFolderBrowser::BrowseWithSelection(QWidget* owner, const QString& rootFolder, const QString& selectFolder,
                                            const QString& title)
{
    // An empty selectFolder falls back to the root as the folder shown first.
    CFolderDialog dialog(title, selectFolder.isEmpty() ? rootFolder : selectFolder, owner,
                         CFolderDialog::kReturnOnlyFsDirs | CFolderDialog::kNewDialogStyle |
                             CFolderDialog::kStatusText);
    dialog.SetRootFolder(rootFolder);
    return dialog.DoModal() == CFolderDialog::kResultOk ? dialog.GetFolderPath() : QString();
}

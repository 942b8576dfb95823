#pragma once
// "Blocks manager": the drawing's blocks beside those of another drawing file,
// with how often each is referenced, its nested blocks and a picture. Removes
// and renames unused blocks and imports (or updates) blocks from the file;
// each change is made in the drawing at once.

#include "ui/framework/CContextDialog.h"

#include <functional>
#include <memory>
#include <string>

class CadViewCore;
class CBlockPreview;
class CCadDrawing;
class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

class CDialBlocksManager : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 460;

    explicit CDialBlocksManager(CadViewCore& core, QWidget* parent = nullptr);
    ~CDialBlocksManager() override;

    // Whether blocks were imported (inserts then show the new definitions).
    bool Imported() const { return m_imported; }
    // Where the rename asks for the new name; by default the text input dialog.
    // An empty answer cancels.
    std::function<QString(const QString& oldName)> askNewName;

    QTreeWidget* DrawingList() const { return m_drawingList; }
    QTreeWidget* FileList() const { return m_fileList; }
    QPlainTextEdit* DrawingNested() const { return m_drawingNested; }
    QPlainTextEdit* FileNested() const { return m_fileNested; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* RemoveUnusedButton() const { return m_removeUnused; }
    QPushButton* RenameButton() const { return m_rename; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* ImportButton() const { return m_import; }
    QCheckBox* OverwriteCheck() const { return m_overwrite; }
    QCheckBox* OverwriteNestedCheck() const { return m_overwriteNested; }
    QLabel* PathText() const { return m_path; }

public slots:
    void OnRemove();
    void OnRemoveUnused();
    void OnRename();
    void OnBrowse();
    void OnImport();

private:
    void FillDrawingList();
    void FillFileList();
    void UpdateDrawingSide();
    void UpdateFileSide();

    CadViewCore& m_core;
    std::unique_ptr<CCadDrawing> m_file;
    std::string m_filePath;
    bool m_imported = false;
    QTreeWidget* m_drawingList;
    CBlockPreview* m_drawingPreview;
    QPlainTextEdit* m_drawingNested;
    QPushButton* m_remove;
    QPushButton* m_removeUnused;
    QPushButton* m_rename;
    QPushButton* m_browse;
    QLabel* m_path;
    QTreeWidget* m_fileList;
    CBlockPreview* m_filePreview;
    QPlainTextEdit* m_fileNested;
    QPushButton* m_import;
    QCheckBox* m_overwrite;
    QCheckBox* m_overwriteNested;
};

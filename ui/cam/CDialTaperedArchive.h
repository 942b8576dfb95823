#pragma once
// "Browse Tapered Parts" (555): the archive of tapered parts, one ".p3d" file
// per row of its folder with the distance between the part's sides, and a
// preview of the selected part's two sides. From here a part is modified in
// the tapered part dialog, cloned or deleted, and the selected parts go to a
// cutting project. In adding mode (the project's "Add Parts") the dialog only
// collects the selected files for its caller. Every control's object name is
// "ctl" + its number.

#include "ui/framework/CContextDialog.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCadDrawing;
class CChildCadViewer;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class CDialBrowseTaperedParts : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 555;
    static constexpr const char* kHowToPage = "AUG.80.036.htm";

    explicit CDialBrowseTaperedParts(QWidget* parent = nullptr);
    ~CDialBrowseTaperedParts() override;

    // Set by the caller before exec: the button reads "Add the selected Tapered Parts".
    void SetAddingMode(bool on) { m_adding = on; }
    // After OK in adding mode: the chosen files, in list order.
    const std::vector<std::filesystem::path>& SelectedPaths() const { return m_selectedPaths; }

    // Browsing mode: what "Cut the selected Tapered Parts" and "Load a saved
    // cutting project" open (the cutting project wizard, which itself opens
    // this dialog to add parts).
    std::function<void(QWidget* parent, const std::vector<std::filesystem::path>& parts)> cutParts;
    std::function<void(QWidget* parent)> loadProject;

    // The folder chooser of "<- Change folder" (prompt, start); empty when cancelled.
    using FolderChooser = std::function<std::string(const std::string& prompt, const std::string& start)>;
    static FolderChooser SetFolderChooser(FolderChooser chooser);

    void FillPartList();
    std::filesystem::path GetSelectedPath() const;
    void RedrawPreview();
    void UpdateButtons();
    QTreeWidget* List() const { return m_list; }
    CChildCadViewer* Preview() const { return m_preview; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    std::vector<int> SelectedRows() const;
    void OnChangeFolder();
    void OnModify();
    void OnClone();
    void OnDelete();
    void OnLoadProject();

    bool m_adding = false;
    std::filesystem::path m_folder;
    std::vector<std::filesystem::path> m_selectedPaths;
    std::unique_ptr<CCadDrawing> m_drawing;
    CChildCadViewer* m_preview = nullptr;
    QLineEdit* m_folderText = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_load = nullptr;
    QPushButton* m_modify = nullptr;
    QPushButton* m_delete = nullptr;
    QPushButton* m_clone = nullptr;
    QPushButton* m_cut = nullptr;
};

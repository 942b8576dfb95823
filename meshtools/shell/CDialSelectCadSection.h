#pragma once
// "Select a section element from a Cad file": the user picks drawing files, the
// dialog lists their usable profiles and shows them in a preview with the chosen
// one highlighted, and OK hands that profile back as a polyline.
#include "meshtools/app/CSectionLoader.h"
#include "ui/framework/CContextDialog.h"

#include <functional>
#include <memory>
#include <string>

class CTessaroCadViewer;
class QLineEdit;
class QListWidget;
class QPushButton;

class CDialSelectCadSection : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 560;
    static constexpr int kTitleSelectSection = 64742;
    static constexpr int kFileName = 2231;
    static constexpr int kBrowse = 1936;
    static constexpr int kElements = 1191;
    static constexpr int kPreviewFrame = 1018;
    static constexpr int kPreview = 1001;
    static constexpr const char* kFilter = "Varnok file (*.vk1)|*.vk1||";

    CDialSelectCadSection(int titleId, SectionMode mode, QWidget* parent = nullptr);
    ~CDialSelectCadSection() override;

    // Reads a drawing file and appends its profiles to the list; false when it could
    // not be read (its reader told why) and nothing changed.
    bool LoadCadFile(const std::string& path);
    // Browse: a file chosen through the program's file dialog, then loaded.
    void OnBrowse();

    // The profile chosen with OK; null before.
    const CCurve* Result() const { return m_result.get(); }
    std::unique_ptr<CCurve> TakeResult();

    CSectionLoader& Loader() { return m_loader; }
    QListWidget* List() const { return m_list; }
    CTessaroCadViewer* Preview() const { return m_preview; }

    void accept() override;

private:
    void OnSelectionChanged();
    void UpdateOk();

    CSectionLoader m_loader;
    std::unique_ptr<CCurve> m_result;
    QLineEdit* m_file = nullptr;
    QListWidget* m_list = nullptr;
    QPushButton* m_ok = nullptr;
    CTessaroCadViewer* m_preview = nullptr;
};

// The rotation-solid tool's way to a section: the dialog run modally with the
// title of titleId, closed profiles when closed is set. Null when cancelled.
std::unique_ptr<CCurve> ChooseSectionFromDrawing(int titleId, bool closed, QWidget* parent = nullptr);

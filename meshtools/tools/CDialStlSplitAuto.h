#pragma once
// Dialog 582: one solid cut into a grid of pieces, given the largest size
// of a piece per axis or the count per axis. The source is shown in green,
// the pieces in their own colours once divided; they are saved one by one
// or all at once. The settings are kept when the dialog is left.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlSplit.h"

#include <array>
#include <filesystem>

class CEditInt;
class CEditLengthPositive;
class QLabel;
class QLineEdit;

class CDialStlSplitAuto : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 582;
    static constexpr int kPathId = 1003;
    static constexpr int kBrowseId = 1936;
    static constexpr int kInfoId = 2446;
    static constexpr int kSizeId = 1196;
    static constexpr int kDivideId = 2431;
    static constexpr int kSaveAllId = 2442;
    static constexpr int kReloadId = 2072;
    static constexpr int kSaveId = 2295;
    static constexpr int kMaxSizeModeId = 2433;
    static constexpr int kCountModeId = 2434;
    static constexpr std::array<int, 3> kMaxSizeIds = {2435, 2436, 2437};
    static constexpr std::array<int, 3> kCountIds = {2438, 2439, 2440};

    explicit CDialStlSplitAuto(QWidget* parent = nullptr);

    // Reads the file's first solid; false when it cannot be used.
    bool LoadFile(const std::filesystem::path& path);

    CStlSplitAuto& Tool() { return m_tool; }
    QLineEdit* PathEdit() const { return m_path; }
    QLabel* SizeLabel() const { return m_size; }

    void OnBrowse();
    void OnReload();
    void OnDivide();
    void OnSaveAll();
    void OnSave();
    void OnInfo();
    void UpdateButtons();

    // Exit keeps the settings for the next time.
    void reject() override;

protected:
    void OnInitDialog() override;
    void OnSelectionChanged() override;

private:
    void ReadValues();
    void WriteValues();
    void ShowSource();
    void ShowPieces();
    void Recolour();

    CStlSplitAuto m_tool;
    QLineEdit* m_path = nullptr;
    QLabel* m_size = nullptr;
    std::array<CEditLengthPositive*, 3> m_maxSize{};
    std::array<CEditInt*, 3> m_count{};
};

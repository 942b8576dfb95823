#pragma once
// Dialog 583, the Stl Doctor: every part of the files read is listed and
// shown in its own colour; the selected part's measures and edge check, its
// repair, removal and saving; the visible parts joined into one.

#include "meshtools/tools/CDialStlPreview.h"
#include "mesh/tools/CStlDoctor.h"

#include <array>
#include <filesystem>

class QLabel;
class QLineEdit;
class QTimer;

class CDialStlDoctor : public CDialStlPreview {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 583;
    static constexpr int kAddId = 1936;
    static constexpr int kRemoveId = 1580;
    static constexpr int kSaveId = 2182;
    static constexpr int kFixId = 1581;
    static constexpr int kJoinId = 1582;
    static constexpr int kVerdictId = 1196;
    // The fields in the order of StlSolidInfo: the nine box values, volume,
    // area, triangles, points, edges, inverted, unmatched, multiple.
    static constexpr std::array<int, 17> kFieldIds = {2444, 2445, 2446, 2447, 2448, 2449, 2450, 2451, 2452,
                                                      2453, 2454, 2455, 2456, 2457, 2459, 2460, 1146};
    static constexpr int kTimerMs = 500;

    explicit CDialStlDoctor(QWidget* parent = nullptr);

    // Reads the file whole; false when it cannot be used (the dialog is then not shown).
    bool LoadFile(const std::filesystem::path& path);

    CStlDoctor& Doctor() { return m_doctor; }
    QLineEdit* Field(int id) const;
    QLabel* Verdict() const { return m_verdict; }

    void OnAdd();
    void OnRemove();
    void OnSave();
    void OnFix();
    void OnJoin();
    void UpdateButtons();

protected:
    void OnInitDialog() override;
    void OnVisibilityChanged() override;
    void OnSelectionChanged() override;

private:
    void ShowParts();
    void ShowStatistics();
    void Recolour();

    CStlDoctor m_doctor;
    QLabel* m_verdict = nullptr;
    QTimer* m_timer = nullptr;
};

#pragma once
// "Snaps Management": grid, ortho, polar, object, radial and raster snap, one
// page each, over the sheet's own copy of the values. Nothing reaches the view
// or the settings unless the sheet ends with OK and the caller takes them.

#include "ui/framework/CContextPropertySheet.h"
#include "ui/styles/SnapsSheetLogic.h"

#include <array>

class QCheckBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class CEditReal;

class CSnapsSheet : public CContextPropertySheet {
    Q_OBJECT
public:
    static constexpr int kCaptionId = 342;
    enum Page { Grid, Ortho, Polar, Object, Radial, Raster };
    // The object snap kinds in bit order, with their check box ids.
    struct ObjectKind {
        int32_t bit;
        int id;
        const char* text;
    };
    static const std::array<ObjectKind, 15>& ObjectKinds();

    explicit CSnapsSheet(QWidget* parent = nullptr);

    CSnapsSheetValues& Values() { return m_values; }
    // Loads the pages from the values; exec() does it first.
    void LoadPages();
    int exec() override;
    void accept() override;

    CContextPropertyPage* PageWidget(Page p) const { return m_pages[p]; }
    // The control with that id on a page.
    QWidget* Control(Page p, int id) const;
    QCheckBox* ModeBox(SnapMode mode) const;

private:
    void BuildGridPage();
    void BuildOrthoPage();
    void BuildPolarPage();
    void BuildObjectPage();
    void BuildRadialPage();
    void BuildRasterPage();
    // Reads a page into the values; false (with its message) when it may not be left.
    bool LeavePage(int page, bool report);
    void ShowModes();
    void AddExtraAngle(double degrees, bool edit);

    CSnapsSheetValues m_values;
    std::array<QCheckBox*, 7> m_modeBoxes{};  // by SnapMode
    std::array<CContextPropertyPage*, 6> m_pages{};
    int m_current = 0;
    bool m_reverting = false;
    bool m_showingModes = false;
    // Grid.
    CEditReal* m_gridX = nullptr;
    CEditReal* m_gridY = nullptr;
    CEditReal* m_baseX = nullptr;
    CEditReal* m_baseY = nullptr;
    CEditReal* m_gridAngle = nullptr;
    QRadioButton* m_rectangular = nullptr;
    QRadioButton* m_isometric = nullptr;
    QCheckBox* m_gridShown = nullptr;
    // Polar.
    CEditReal* m_increment = nullptr;
    CEditReal* m_start = nullptr;
    QRadioButton* m_absolute = nullptr;
    QRadioButton* m_relative = nullptr;
    QCheckBox* m_moreAngles = nullptr;
    QCheckBox* m_smart45 = nullptr;
    QListWidget* m_angles = nullptr;
    QPushButton* m_remove = nullptr;
    // Object.
    std::array<QCheckBox*, 15> m_kinds{};
    // Radial.
    CEditReal* m_radial = nullptr;
};

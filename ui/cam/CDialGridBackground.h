#pragma once
// Dialog 215, "Grid and background color setting:": the scene's three grid
// planes (shown or not, colour, step and offset of each axis) and the 3D
// window's background colour. Grid colours are taken at once when chosen;
// the rest on Apply or OK, which clamp the steps to 10..500 and store the
// background colour ("3DStl"/"BGColor", 0x00RRGGBB).

#include "ui/framework/CContextDialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

class C3DPreviewWnd;
class CDati3DView;
class CEditLength;
class CEditLengthPositive;
class QCheckBox;
class QPushButton;

class CDialGridBackground : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 215;
    static constexpr int kApplyId = 1026;
    static constexpr double kMinStep = 10.0;
    static constexpr double kMaxStep = 500.0;
    static constexpr const char* kSection = "3DStl";
    static constexpr const char* kBackgroundKey = "BGColor";

    CDialGridBackground(CDati3DView* scene, C3DPreviewWnd* window, QWidget* parent);

    // The colour chooser (a COLORREF in, the chosen one or none out); the
    // system's dialog unless a test installs its own. Returns the previous one.
    using ColourChooser = std::function<std::optional<uint32_t>(QWidget* parent, uint32_t start)>;
    static ColourChooser SetColourChooser(ColourChooser chooser);
    // The colour chooser above, for the other 3D dialogs too.
    static std::optional<uint32_t> ChooseColour(QWidget* parent, uint32_t start);

    // Check boxes, steps and offsets into the scene, the background into the
    // window and the settings; the grids rebuilt and the fields read again.
    void Apply();
    void FillFields();

    QCheckBox* ShowGridCheck(int plane) const { return m_show[static_cast<std::size_t>(plane)]; }
    QPushButton* GridColourButton(int plane) const { return m_colour[static_cast<std::size_t>(plane)]; }
    QPushButton* BackgroundButton() const { return m_background; }
    CEditLengthPositive* StepEdit(int axis) const { return m_steps[static_cast<std::size_t>(axis)]; }
    CEditLength* OffsetEdit(int axis) const { return m_offsets[static_cast<std::size_t>(axis)]; }
    uint32_t EditedBackground() const { return m_backgroundColor; }

private:
    void ChooseGridColour(int plane);
    void ChooseBackground();
    void PaintSwatches();

    CDati3DView* m_scene;
    C3DPreviewWnd* m_window;
    uint32_t m_backgroundColor = 0;  // 0x00BBGGRR while edited
    std::array<QCheckBox*, 3> m_show{};
    std::array<QPushButton*, 3> m_colour{};
    std::array<CEditLengthPositive*, 3> m_steps{};
    std::array<CEditLength*, 3> m_offsets{};
    QPushButton* m_background = nullptr;
};

#pragma once
// "Insert Block": a block of the drawing, or of another drawing file, and how
// it is placed (insertion point, scales, rotation, each typed or given on
// screen, uniform scale, exploded). OK fills the view's insertion record; the
// insertion steps place the block afterwards.

#include "ui/dialogs/InsertPlacementControls.h"
#include "ui/framework/CContextDialog.h"

#include <memory>
#include <string>

class CBlockDef;
class CBlockPreview;
class CCadDrawing;
class CEditReal;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
struct BlockInsertion;

class CDialInsertBlock : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 459;

    explicit CDialInsertBlock(QWidget* parent = nullptr);
    // The current drawing lists its blocks first; the record keeps the values
    // from one opening to the next and frees a file it had loaded.
    void SetSettings(CCadDrawing& drawing, BlockInsertion& settings);
    // Lists the blocks of a drawing file instead; false (with a message naming
    // the file) when it cannot be read, the blocks listed before staying.
    bool UseFile(const std::string& path);

    QComboBox* BlockCombo() const { return m_names; }
    QPushButton* BrowseButton() const { return m_browse; }
    QLabel* PathText() const { return m_path; }
    CBlockPreview* Preview() const { return m_preview; }
    CEditReal* PointXEdit() const { return m_placement->PointXEdit(); }
    CEditReal* PointYEdit() const { return m_placement->PointYEdit(); }
    CEditReal* ScaleXEdit() const { return m_placement->ScaleXEdit(); }
    CEditReal* ScaleYEdit() const { return m_placement->ScaleYEdit(); }
    CEditReal* RotationEdit() const { return m_placement->AngleEdit(); }
    QCheckBox* PointOnScreen() const { return m_placement->PointOnScreen(); }
    QCheckBox* ScaleOnScreen() const { return m_placement->ScaleOnScreen(); }
    QCheckBox* RotationOnScreen() const { return m_placement->RotationOnScreen(); }
    QCheckBox* UniformCheck() const { return m_placement->UniformCheck(); }
    QCheckBox* ExplodeCheck() const { return m_explode; }
    QLabel* UnitText() const { return m_placement->UnitText(); }
    QLabel* UnitFactorText() const { return m_placement->UnitFactorText(); }
    QPushButton* OkButton() const { return m_ok; }
    QCheckBox* RepeatCheck() const { return m_repeat; }  // shown for part libraries
    // The block of the selected name; null when none.
    CBlockDef* ChosenBlock() const;

public slots:
    void accept() override;
    // Chooses another drawing file as the source of the blocks.
    void OnBrowse();

protected:
    void OnInitDialog() override;
    // The source forgotten (an unreadable library): nothing listed, nothing chosen.
    void ClearSource();
    // Chooses the listed block by its place in the list.
    void ChooseListed(int row);
    int ListedCount() const;
    // Parts of a library: inserted repeatedly when asked, their units shown
    // relative to the drawing they go into (targetUnitFactor).
    void MarkPartLibrary(double targetUnitFactor);
    BlockInsertion* Settings() const { return m_settings; }

private:
    void FillList();
    void ReadControls();
    void WriteControls();
    void ShowUnitTexts();
    void UpdateStates();
    void OnNameChanged();
    // The drawing whose blocks are listed.
    CCadDrawing* Source() const;

    CCadDrawing* m_drawing = nullptr;
    BlockInsertion* m_settings = nullptr;
    QComboBox* m_names;
    QPushButton* m_browse;
    QLabel* m_path;
    CBlockPreview* m_preview;
    // Made after the preview, so that the keyboard meets the controls in the order they show.
    std::unique_ptr<CInsertPlacementControls> m_placement;
    QCheckBox* m_explode;
    QCheckBox* m_repeat;
    QPushButton* m_ok;
    bool m_partLibrary = false;
};

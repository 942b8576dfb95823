#pragma once
// "Insert External reference (XRef)": the referenced drawing file, how its
// path is stored, attachment or overlay, and how it is placed (insertion
// point, scales, rotation, each typed or given on screen). The dialog holds
// the referenced drawing while the reference is placed, so that it can be
// dragged without reading the file again.

#include "ui/dialogs/InsertPlacementControls.h"
#include "ui/framework/CContextDialog.h"

#include <memory>
#include <string>

class CCadDrawing;
class CEditReal;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
struct XrefInsertion;

class CDialInsertXRef : public CContextDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 464;
    // A referenced drawing of more entities is dragged as its frame only.
    static constexpr int kMaxDraggedEntities = 5000;
    enum class PathType : int { Full = 0, Relative = 1, None = 2 };

    // currentDocument: the path of the drawing the reference goes into (empty
    // when it was never saved); hostUnitFactor its unit factor.
    CDialInsertXRef(const std::string& currentDocument, double hostUnitFactor, QWidget* parent = nullptr);
    ~CDialInsertXRef() override;

    // Checks and reads the file; false (with a message naming it) when it is
    // the current drawing or cannot be read.
    bool SetReferenceFile(const std::string& path);
    // After OK: the placement the steps work with, and the drawing to drag.
    void FillInsertion(XrefInsertion& settings);

    const std::string& SavedPath() const { return m_savedPath; }
    PathType GetPathType() const { return m_pathType; }
    // The drawing read for the reference; with anything given on screen, OK
    // prepares it for dragging.
    const CCadDrawing* Reference() const { return m_reference.get(); }

    QLabel* FileText() const { return m_fileText; }
    QLabel* SavedPathText() const { return m_savedPathText; }
    QComboBox* PathTypeCombo() const { return m_pathCombo; }
    QRadioButton* OverlayRadio() const { return m_overlay; }
    QCheckBox* PointOnScreen() const { return m_placement->PointOnScreen(); }
    QCheckBox* ScaleOnScreen() const { return m_placement->ScaleOnScreen(); }
    QCheckBox* UniformCheck() const { return m_placement->UniformCheck(); }
    QCheckBox* RotationOnScreen() const { return m_placement->RotationOnScreen(); }
    CEditReal* PointXEdit() const { return m_placement->PointXEdit(); }
    CEditReal* PointYEdit() const { return m_placement->PointYEdit(); }
    CEditReal* ScaleXEdit() const { return m_placement->ScaleXEdit(); }
    CEditReal* ScaleYEdit() const { return m_placement->ScaleYEdit(); }
    CEditReal* AngleEdit() const { return m_placement->AngleEdit(); }
    QLabel* UnitFactorText() const { return m_placement->UnitFactorText(); }
    QPushButton* OkButton() const { return m_ok; }

public slots:
    void accept() override;
    void reject() override;

private:
    void OnPathType();
    void PrepareForDragging();

    std::string m_currentDocument;
    double m_hostUnitFactor;
    std::string m_fileName;
    std::string m_savedPath;
    PathType m_pathType = PathType::Full;
    std::unique_ptr<CCadDrawing> m_reference;
    QLabel* m_fileText;
    QLabel* m_savedPathText;
    QRadioButton* m_attachment;
    QRadioButton* m_overlay;
    QComboBox* m_pathCombo;
    std::unique_ptr<CInsertPlacementControls> m_placement;
    QPushButton* m_ok;
};

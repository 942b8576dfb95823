#pragma once
// The placement part the insert dialogs share: insertion point, scale and
// rotation, each typed or given on screen, the uniform scale, and the unit of
// what is inserted. The controls belong to the dialog; this object makes them,
// reads and writes them, and keeps the edits enabled as the checks allow.

#include "core/geometry/CPoint2D.h"

#include <string>

class CEditReal;
class QCheckBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QWidget;

struct InsertPlacementValues {
    bool pointOnScreen = true;
    bool scaleOnScreen = false;
    bool rotationOnScreen = false;
    bool uniform = false;
    CPoint2D point;
    double scaleX = 1.0;
    double scaleY = 1.0;
    double angle = 0.0;  // radians
};

class CInsertPlacementControls {
public:
    explicit CInsertPlacementControls(QWidget* dialog);
    CInsertPlacementControls(const CInsertPlacementControls&) = delete;
    CInsertPlacementControls& operator=(const CInsertPlacementControls&) = delete;

    // The point, scale and rotation groups side by side; the dialog adds it to
    // its layout, which then owns it.
    QHBoxLayout* TakeGroupsRow();
    // The unit name and factor of what is inserted.
    QGroupBox* UnitBox() const { return m_unitBox; }

    // The angle is shown in degrees and read back in radians.
    InsertPlacementValues Values() const;
    void SetValues(const InsertPlacementValues& values);
    // Typed values are asked only where nothing is given on screen; scale Y
    // also follows scale X when the scale is uniform.
    void UpdateEnables();
    // Empty texts clear the unit.
    void ShowUnit(const std::string& name, const std::string& factorText);

    QCheckBox* PointOnScreen() const { return m_pointOnScreen; }
    QCheckBox* ScaleOnScreen() const { return m_scaleOnScreen; }
    QCheckBox* RotationOnScreen() const { return m_rotationOnScreen; }
    QCheckBox* UniformCheck() const { return m_uniform; }
    CEditReal* PointXEdit() const { return m_pointX; }
    CEditReal* PointYEdit() const { return m_pointY; }
    CEditReal* ScaleXEdit() const { return m_scaleX; }
    CEditReal* ScaleYEdit() const { return m_scaleY; }
    CEditReal* AngleEdit() const { return m_angle; }
    QLabel* UnitText() const { return m_unitName; }
    QLabel* UnitFactorText() const { return m_unitFactor; }

private:
    QHBoxLayout* m_row;
    QGroupBox* m_unitBox;
    QCheckBox* m_pointOnScreen;
    CEditReal* m_pointX;
    CEditReal* m_pointY;
    QCheckBox* m_scaleOnScreen;
    CEditReal* m_scaleX;
    CEditReal* m_scaleY;
    QCheckBox* m_uniform;
    QCheckBox* m_rotationOnScreen;
    CEditReal* m_angle;
    QLabel* m_unitName;
    QLabel* m_unitFactor;
};

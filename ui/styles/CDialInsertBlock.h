#pragma once
// The block insertion dialog in its first, small form: a block of the
// drawing (or of a part library drawing, which may be inserted repeatedly),
// its scales and rotation, and which of them are given on screen. OK fills
// the view's insertion settings.

#include <QDialog>

class CQVKCurves;
class QCheckBox;
class QComboBox;
class QLineEdit;
struct BlockInsertion;

class CDialInsertBlock : public QDialog {
    Q_OBJECT
public:
    // partLibrary: curves are a part library's, whose block is imported on insertion.
    CDialInsertBlock(const CQVKCurves& curves, BlockInsertion& settings, QWidget* parent = nullptr,
                     bool partLibrary = false);

    QComboBox* BlockCombo() const { return m_blocks; }
    QLineEdit* ScaleXEdit() const { return m_scaleX; }
    QLineEdit* ScaleYEdit() const { return m_scaleY; }
    QLineEdit* RotationEdit() const { return m_rotation; }
    QCheckBox* PointOnScreen() const { return m_pointOnScreen; }
    QCheckBox* ScaleOnScreen() const { return m_scaleOnScreen; }
    QCheckBox* RotationOnScreen() const { return m_rotationOnScreen; }
    QCheckBox* UniformCheck() const { return m_uniform; }
    QCheckBox* ExplodeCheck() const { return m_explode; }
    QCheckBox* RepeatCheck() const { return m_repeat; }  // null unless from a part library

public slots:
    void accept() override;

private:
    const CQVKCurves& m_curves;
    BlockInsertion& m_settings;
    QComboBox* m_blocks;
    QLineEdit* m_scaleX;
    QLineEdit* m_scaleY;
    QLineEdit* m_rotation;
    QCheckBox* m_pointOnScreen;
    QCheckBox* m_scaleOnScreen;
    QCheckBox* m_rotationOnScreen;
    QCheckBox* m_uniform;
    QCheckBox* m_explode;
    QCheckBox* m_repeat = nullptr;
    bool m_partLibrary;
};

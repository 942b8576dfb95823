// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/draw/InsertionSettings.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"

#include "ui/styles/CDialInsertBlock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

// Lets the user choose a named block, its scales and its rotation, then passes the choice on
// through a shared settings object. The constructor copies the current settings into the widgets,
// and nothing is written back until OK. On OK the input is checked first: bad input shows a
// warning and leaves both dialog and settings as they were. Angles are radians in the settings and
// degrees in the edit.
QString Number(double v)
{
    // Ten significant digits hide the rounding noise of the radian conversion: 45.00000000000001
    // shows as 45.
    return QString::number(v, 'g', 10);
}

}  // namespace

// Both curves and settings are held by reference, so they must outlive the dialog.
CDialInsertBlock::CDialInsertBlock(const CQVKCurves& curves, BlockInsertion& settings, QWidget* parent,
                                   bool partLibrary)
    : QDialog(parent), m_curves(curves), m_settings(settings), m_partLibrary(partLibrary)
{
    setWindowTitle(partLibrary ? QStringLiteral("Insert Block from a Part Library") : QStringLiteral("Insert Block"));
    m_blocks = new QComboBox(this);
    // Without a block table the list stays empty. Erased and unnamed definitions are skipped, so a
    // row in the combo box need not equal the table index.
    if (const CBlockTable* table = curves.GetBlockTable())
        for (int i = 0; i < table->GetSize(); ++i)
            if (const CBlockDef* def = table->GetAt(i); def && !def->IsErased() && !def->name.empty())
                m_blocks->addItem(QString::fromStdString(def->name));
    const InsertionPlacement& p = settings.placement;
    m_scaleX = new QLineEdit(Number(p.scaleX), this);
    m_scaleY = new QLineEdit(Number(p.scaleY), this);
    m_rotation = new QLineEdit(Number(p.rotation * 180.0 / std::numbers::pi), this);
    m_pointOnScreen = new QCheckBox(QStringLiteral("Insertion point on screen"), this);
    m_pointOnScreen->setChecked(true);
    m_pointOnScreen->setEnabled(false);  // the point is always given on screen here
    m_scaleOnScreen = new QCheckBox(QStringLiteral("Scale on screen"), this);
    m_scaleOnScreen->setChecked(p.pickScale);
    m_rotationOnScreen = new QCheckBox(QStringLiteral("Rotation on screen"), this);
    m_rotationOnScreen->setChecked(p.pickRotation);
    m_uniform = new QCheckBox(QStringLiteral("Uniform Scale"), this);
    m_uniform->setChecked(settings.uniform);
    m_explode = new QCheckBox(QStringLiteral("Explode"), this);
    m_explode->setChecked(settings.explode);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Name:"), m_blocks);
    form->addRow(QStringLiteral("X:"), m_scaleX);
    form->addRow(QStringLiteral("Y:"), m_scaleY);
    form->addRow(QStringLiteral("Rotation:"), m_rotation);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // With no block to insert, OK stays disabled and Cancel is the way out.
    buttons->button(QDialogButtonBox::Ok)->setEnabled(m_blocks->count() > 0);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box : {m_pointOnScreen, m_scaleOnScreen, m_rotationOnScreen, m_uniform, m_explode})
        layout->addWidget(box);
    // For a drawing's own blocks m_repeat stays null, which accept() tests before reading it.
    if (partLibrary) {
        m_repeat = new QCheckBox(QStringLiteral("Repeat insertion"), this);
        m_repeat->setChecked(settings.repeat);
        layout->addWidget(m_repeat);
    }
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialInsertBlock::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDialInsertBlock::accept()
{
    const CBlockTable* table = m_curves.GetBlockTable();
    // The block is looked up by name, since combo rows and table indexes can differ.
    const CBlockDef* block = table ? table->Find(m_blocks->currentText().toStdString()) : nullptr;
    bool okX = false, okY = false, okR = false;
    const double sx = m_scaleX->text().toDouble(&okX);
    const double sy = m_scaleY->text().toDouble(&okY);
    const double degrees = m_rotation->text().toDouble(&okR);
    // A factor of zero would flatten the block.
    if (!block || !okX || !okY || !okR || std::fabs(sx) <= 1e-7 || (!m_uniform->isChecked() && std::fabs(sy) <= 1e-7)) {
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Invalid block, scale or rotation."));
        return;
    }
    BlockInsertion& s = m_settings;
    s.block = block;
    s.ownBlock = !m_partLibrary;
    s.repeat = m_repeat && m_repeat->isChecked();
    s.uniform = m_uniform->isChecked();
    s.explode = m_explode->isChecked();
    s.basePoint = CPoint2D(block->baseX, block->baseY);
    InsertionPlacement& p = s.placement;
    p.scaleX = p.workScaleX = sx;
    // With a uniform scale the Y edit must still hold a number, but its value is ignored: X 2 and
    // Y 0 give 2 for both.
    p.scaleY = p.workScaleY = s.uniform ? sx : sy;
    p.rotation = p.workRotation = degrees * std::numbers::pi / 180.0;
    p.pickInsertion = true;
    p.pickScale = m_scaleOnScreen->isChecked();
    // A separate Y scale is asked for on screen just when the scale is picked and not uniform.
    p.pickYScale = p.pickScale && !s.uniform;
    p.pickRotation = m_rotationOnScreen->isChecked();
    // Each repeated insertion starts from these values again.
    s.SaveCopy();
    QDialog::accept();
}

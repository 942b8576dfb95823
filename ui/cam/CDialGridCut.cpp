// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/GridCutLogic.h"

#include "ui/cam/CDialGridCut.h"
#include "ui/cam/CutDialogFor.h"
#include "core/settings/IniFilePath.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// The header declares this instantiation extern, so files including it do not generate the
// template's code. This is the matching definition, placed where CGridCutLogic's own header is
// included.
template class CCutDialogFor<CGridCutLogic, CBlockCutDialog>;

// Creates the controls and their connections but fills in no values; OnInitDialog does that once
// the caller has supplied the part and its path.
CDialGridCut::CDialGridCut(QWidget* parent) : CCutDialogFor(kTemplateId, tr("Grid cut"), parent)
{
    const CutWindowColumns columns = LayOutBesidePreview(this, Preview());
    QVBoxLayout* side = columns.side;
    QGridLayout* grid = columns.grid;
    int row = 0;
    // Adds one row of label, field and optional unit, then moves on. The row counter is captured
    // by reference, so these calls can be mixed with the full-width widgets that advance it
    // themselves.
    const auto line = [&](const QString& text, QWidget* edit, QWidget* unit) {
        grid->addWidget(new QLabel(text, this), row, 0);
        grid->addWidget(edit, row, 1);
        if (unit)
            grid->addWidget(unit, row, 2);
        ++row;
    };
    grid->addWidget(new QLabel(tr("Foam block :"), this), row++, 0, 1, 3);
    // The header holds this field as a CEditLength pointer although a CEditLengthPositive is
    // created, so ReadControls and FillControls treat both kinds alike.
    m_blockWidth = Named(new CEditLengthPositive(this), 2262);
    line(tr("Width (X) :"), m_blockWidth, UnitLabel(1299));
    m_blockHeight = Named(new CEditLengthPositive(this), 2251);
    line(tr("Height (Y) :"), m_blockHeight, UnitLabel(1300));
    grid->addWidget(new QLabel(tr("Offset of Foam block :"), this), row++, 0, 1, 3);
    m_offsetX = Named(new CEditLength(this), 2246);
    line(tr("X = "), m_offsetX, UnitLabel(1301));
    m_offsetY = Named(new CEditLength(this), 2247);
    line(tr("Y = "), m_offsetY, UnitLabel(1302));
    m_backToHome = Named(new QCheckBox(tr("Back to Block Roof when finished"), this), 1020);
    grid->addWidget(m_backToHome, row++, 0, 1, 3);
    m_columns = Named(new CEditIntPositive(this), 1023);
    line(tr("Number of Columns:"), m_columns, nullptr);
    m_rows = Named(new CEditIntPositive(this), 1022);
    line(tr("Number of Rows:"), m_rows, nullptr);
    m_columnSpace = Named(new CEditLengthPositive(this), 2249);
    line(tr("Min. Columns space:"), m_columnSpace, UnitLabel(1303));
    m_rowSpace = Named(new CEditLengthPositive(this), 2248);
    line(tr("Min. Rows space:"), m_rowSpace, UnitLabel(1304));
    m_safe = Named(new CEditLengthPositive(this), 2254);
    line(tr("Safe distance from block sides:"), m_safe, UnitLabel(1305));
    // This label and the next one stay empty until ShowPathFigures sets their text.
    m_gridWidth = Named(new QLabel(this), 1169);
    line(tr("Minimal block width:"), m_gridWidth, nullptr);
    m_gridHeight = Named(new QLabel(this), 1168);
    line(tr("Minimal block height:"), m_gridHeight, nullptr);
    m_applyFast = Named(new QCheckBox(tr("Apply Fast moving out of Foam Block"), this), 1024);
    grid->addWidget(m_applyFast, row++, 0, 1, 3);
    m_showArrows = Named(new QCheckBox(tr("Show Arrows on Path lines"), this), 1027);
    grid->addWidget(m_showArrows, row++, 0, 1, 3);
    QPushButton* create = NewButton(this, 2250, tr("Create cutting Path"));
    side->addWidget(create);
    BuildFrame(side, {2260, tr("3D Preview of the cutting"), tr("<- Customize 3D Preview")});

    connect(create, &QPushButton::clicked, this, &CDialGridCut::OnCreatePath);
    connect(m_showArrows, &QCheckBox::clicked, this, &CDialGridCut::OnShowArrows);
}

CDialGridCut::~CDialGridCut() = default;

void CDialGridCut::AfterAdvancedSettings()
{
    m_logic->AdjustHomeOut();
}

// The arrow flag and the fields are set from the logic's values first, then the parts are
// normalized, and the path is created last, from the normalized parts.
void CDialGridCut::OnInitDialog()
{
    CCutDialogBase::OnInitDialog();
    Preview()->showPolylinePoints = m_logic->values.showArrows;
    FillControls();
    m_logic->NormalizeParts();
    // Opening grows a block that is too small without asking.
    CreatePath([this] { m_logic->CreateGridPath(GridBlockSizing::Grow, IniFilePath()); });
}

// Moves every control into the logic's values and writes the settings at once, so each call also
// saves what is typed at that moment. Check boxes are kept as 1 or 0. The application is kept as
// its position in the list, so the list's order gives the stored number its meaning.
void CDialGridCut::ReadControls()
{
    GridCutValues& v = m_logic->values;
    v.blockWidth = m_blockWidth->GetValue();
    v.blockHeight = m_blockHeight->GetValue();
    v.offsetX = m_offsetX->GetValue();
    v.offsetY = m_offsetY->GetValue();
    v.backToHome = m_backToHome->isChecked() ? 1 : 0;
    v.columns = m_columns->GetValue();
    v.rows = m_rows->GetValue();
    v.columnSpace = m_columnSpace->GetValue();
    v.rowSpace = m_rowSpace->GetValue();
    v.safe = m_safe->GetValue();
    v.applyFast = m_applyFast->isChecked() ? 1 : 0;
    v.showArrows = m_showArrows->isChecked() ? 1 : 0;
    v.application = ApplicationBox()->currentIndex();
    m_logic->WriteSettings(IniFilePath());
}

// The values are taken by non-const reference because the column space is read back after being
// shown. If the field alters the number on display, the altered one stays in the values and is
// what the path uses.
void CDialGridCut::FillControls()
{
    GridCutValues& v = m_logic->values;
    m_blockWidth->SetValue(v.blockWidth, -1);
    m_blockHeight->SetValue(v.blockHeight, -1);
    m_offsetX->SetValue(v.offsetX, -1);
    m_offsetY->SetValue(v.offsetY, -1);
    m_backToHome->setChecked(v.backToHome != 0);
    m_columns->SetValue(v.columns);
    m_rows->SetValue(v.rows);
    m_columnSpace->SetValue(v.columnSpace, -1);
    // The space as shown is the space used.
    v.columnSpace = m_columnSpace->GetValue();
    m_rowSpace->SetValue(v.rowSpace, -1);
    m_safe->SetValue(v.safe, -1);
    m_applyFast->setChecked(v.applyFast != 0);
    m_showArrows->setChecked(v.showArrows != 0);
    ApplicationBox()->setCurrentIndex(v.application);
}

// Whether the path commands are available depends on the logic having a path, not on what the
// fields contain.
void CDialGridCut::UpdateControls()
{
    EnablePathCommands(m_logic->HasPath());
}

// The logic supplies both minimal sizes as finished text, so no number formatting is done here.
void CDialGridCut::ShowPathFigures()
{
    m_gridWidth->setText(QString::fromStdString(m_logic->GridWidthText()));
    m_gridHeight->setText(QString::fromStdString(m_logic->GridHeightText()));
}

// Differs from the creation at opening in the sizing mode alone: Ask here, Grow there. The lambda
// hands the work to CreatePath, which both share.
void CDialGridCut::OnCreatePath()
{
    CreatePath([this] { m_logic->CreateGridPath(GridBlockSizing::Ask, IniFilePath()); });
}

// Runs on a user's click only, as setChecked in FillControls emits no clicked signal. ReadControls
// takes and saves all fields, not just this box, but the path itself is not created again; the
// preview is redrawn with the new flag.
void CDialGridCut::OnShowArrows()
{
    ReadControls();
    Preview()->showPolylinePoints = m_logic->values.showArrows;
    Preview()->Redraw();
}

// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/FoamCutShared.h"

#include "ui/cam/CDialAlongVectorCut.h"
#include "ui/cam/CutDialogFor.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// The header declares this instantiation extern, so the template's code is produced here once for
// all its users.
template class CCutDialogFor<CAlongVectorCutLogic>;

// The controls are built before the cut menus are, and the values are filled in later by
// OnInitDialog.
CDialAlongVectorCut::CDialAlongVectorCut(QWidget* parent) : CCutDialogFor(kTemplateId, tr("Along vector cut"), parent)
{
    BuildControls();
    BuildCutMenus();
}

CDialAlongVectorCut::~CDialAlongVectorCut() = default;

// Passes the pointer on to the logic. It must be set before the dialog runs, as OnInitDialog
// already builds the preview from the logic.
void CDialAlongVectorCut::SetSource(const CCurve* source)
{
    m_logic->SetSource(source);
}

void CDialAlongVectorCut::BuildControls()
{
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    const CutWindowColumns columns = LayOutBesidePreview(this, m_preview);
    QVBoxLayout* side = columns.side;
    CutControlRows rows(this, columns.grid, 5);
    m_placement.AddKerf(rows, this, unit);
    m_placement.AddOffset(rows, this, unit, 1299);
    m_applyHome = Named(new QCheckBox(tr("Apply home (From and To)"), this), 1142);
    m_placement.AddHome(rows, this, m_applyHome, unit, 1300);
    m_placement.AddScale(rows, this);
    m_invert = Named(new QCheckBox(tr("Invert sense"), this), 2330);
    rows.AddWhole(m_invert);
    m_blockSize = Named(new QLabel(this), 1196);
    rows.AddWhole(m_blockSize);

    // Creates a numbered button and puts it in the side column. AddPathButtons takes the same
    // function, so its buttons follow Create cut Path in that column.
    const auto button = [this, side](int id, const QString& text) {
        QPushButton* b = NewButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    connect(button(2250, tr("Create cut Path")), &QPushButton::clicked, this, &CDialAlongVectorCut::OnCreatePath);
    AddPathButtons(button, [side](QWidget* box) { side->addWidget(box); });
    connect(button(2263, tr("Fit To Screen Picture")), &QPushButton::clicked, this,
            [this] { m_preview->ZoomExtents(); });
    AddHelpAndClose(this, side);

    // Only enabling follows these clicks. The values reach the logic when ReadControls runs.
    connect(m_placement.applyKerf, &QCheckBox::clicked, this, &CDialAlongVectorCut::UpdateControls);
    connect(m_applyHome, &QCheckBox::clicked, this, &CDialAlongVectorCut::UpdateControls);
}

void CDialAlongVectorCut::OnInitDialog()
{
    // The values go into the controls before the preview is rebuilt, and UpdateControls comes last
    // because it depends on the boxes just set and on whether the logic has a path.
    CCutDialogBase::OnInitDialog();
    FillControls();
    m_logic->RebuildPreview();
    ShowPreview(true);
    UpdateControls();
}

void CDialAlongVectorCut::ReadControls()
{
    AlongVectorCutValues& v = m_logic->values;
    m_placement.Read(v);
    v.applyHome = m_applyHome->isChecked() ? 1 : 0;
    v.invert = m_invert->isChecked() ? 1 : 0;
    v.application = ApplicationBox()->currentIndex();
    // Each read also writes the settings to the ini file, so creating a path keeps the entered
    // values for later.
    m_logic->WriteSettings(IniFilePath());
}

void CDialAlongVectorCut::FillControls()
{
    const AlongVectorCutValues& v = m_logic->values;
    m_placement.Fill(v);
    m_applyHome->setChecked(v.applyHome != 0);
    m_invert->setChecked(v.invert != 0);
    ApplicationBox()->setCurrentIndex(v.application);
}

void CDialAlongVectorCut::UpdateControls()
{
    m_placement.EnableKerf();
    m_placement.homeX->setEnabled(m_applyHome->isChecked());
    m_placement.homeY->setEnabled(m_applyHome->isChecked());
    // The path commands are usable only while the logic holds a path, so this has to run again
    // after each attempt to create one.
    EnablePathCommands(m_logic->HasPath());
}

void CDialAlongVectorCut::ShowPreview(bool fit)
{
    m_blockSize->setText(QString::fromStdString(m_logic->BlockSizeText()));
    RedrawPreview(fit);
}

void CDialAlongVectorCut::OnCreatePath()
{
    WaitCursorScope wait;
    // CreateCutPath works from the logic's values, so the controls are read first. The preview and
    // the path commands are refreshed afterwards whether or not a path came out.
    ReadControls();
    m_logic->CreateCutPath(IniFilePath());
    ShowPreview(true);
    UpdateControls();
}

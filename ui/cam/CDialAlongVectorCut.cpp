// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/AlongVectorCutLogic.h"
#include "cam/hotwire/FoamCutShared.h"

#include "ui/cam/CDialAlongVectorCut.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CDialAlongVectorCut::CDialAlongVectorCut(QWidget* parent)
    : CCutDialogBase(kTemplateId, tr("Along vector cut"), parent), m_logic(std::make_unique<CAlongVectorCutLogic>())
{
    m_logic->ReadSettings(IniFilePath());
    BuildControls();
    BuildCutMenus();
    m_preview->drawing = &m_logic->Preview();
}

CDialAlongVectorCut::~CDialAlongVectorCut() = default;

void CDialAlongVectorCut::SetSource(const CCurve* source)
{
    m_logic->SetSource(source);
}

CCuttingPath* CDialAlongVectorCut::OutputEngine()
{
    return &m_logic->Engine();
}

std::pair<double, double> CDialAlongVectorCut::MaterialOrigin() const
{
    return {m_logic->values.offsetX, m_logic->values.offsetY};
}

void CDialAlongVectorCut::BuildControls()
{
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side, 0);
    outer->addWidget(m_preview, 1);
    auto* grid = new QGridLayout;
    side->addLayout(grid);
    int row = 0;
    const auto pair = [&](QWidget* title, CEditLength* x, CEditLength* y, int unitId) {
        grid->addWidget(title, row++, 0, 1, 5);
        grid->addWidget(new QLabel(tr("X = "), this), row, 0);
        grid->addWidget(x, row, 1);
        grid->addWidget(new QLabel(tr("Y = "), this), row, 2);
        grid->addWidget(y, row, 3);
        grid->addWidget(Named(new QLabel(unit, this), unitId), row++, 4);
    };
    m_applyKerf = Named(new QCheckBox(tr("Apply Kerf = "), this), 1141);
    m_kerf = Named(new CEditLength(this), 2245);
    grid->addWidget(m_applyKerf, row, 0, 1, 2);
    grid->addWidget(m_kerf, row, 2, 1, 2);
    grid->addWidget(Named(new QLabel(unit, this), 1643), row++, 4);
    m_offsetX = Named(new CEditLength(this), 2246);
    m_offsetY = Named(new CEditLength(this), 2247);
    pair(new QLabel(tr("Offset of parts to cut :"), this), m_offsetX, m_offsetY, 1299);
    m_applyHome = Named(new QCheckBox(tr("Apply home (From and To)"), this), 1142);
    m_homeX = Named(new CEditLength(this), 2248);
    m_homeY = Named(new CEditLength(this), 2249);
    pair(m_applyHome, m_homeX, m_homeY, 1300);
    m_scale = Named(new CEditRealPositive(this), 2260);
    grid->addWidget(new QLabel(tr("Scaling Factor = "), this), row, 0, 1, 2);
    grid->addWidget(m_scale, row++, 2, 1, 2);
    m_invert = Named(new QCheckBox(tr("Invert sense"), this), 2330);
    grid->addWidget(m_invert, row++, 0, 1, 5);
    m_blockSize = Named(new QLabel(this), 1196);
    grid->addWidget(m_blockSize, row++, 0, 1, 5);

    const auto button = [&](int id, const QString& text) {
        QPushButton* b = NewButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    connect(button(2250, tr("Create cut Path")), &QPushButton::clicked, this, &CDialAlongVectorCut::OnCreatePath);
    AddPathButtons(button, [side](QWidget* box) { side->addWidget(box); });
    connect(button(2263, tr("Fit To Screen Picture")), &QPushButton::clicked, this,
            [this] { m_preview->ZoomExtents(); });
    auto* bottom = new QHBoxLayout;
    side->addLayout(bottom);
    QPushButton* help = NewButton(this, 9, tr("&Help"));
    QPushButton* close = NewButton(this, 2, tr("&Close"));
    bottom->addWidget(help);
    bottom->addWidget(close);
    side->addStretch(1);

    connect(m_applyKerf, &QCheckBox::clicked, this, &CDialAlongVectorCut::UpdateControls);
    connect(m_applyHome, &QCheckBox::clicked, this, &CDialAlongVectorCut::UpdateControls);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
    connect(close, &QPushButton::clicked, this, &CDialAlongVectorCut::reject);
}

void CDialAlongVectorCut::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    PlaceOnWorkArea();
    FillControls();
    m_logic->RebuildPreview();
    ShowPreview(true);
    UpdateControls();
}

void CDialAlongVectorCut::ReadControls()
{
    AlongVectorCutValues& v = m_logic->values;
    v.applyKerf = m_applyKerf->isChecked() ? 1 : 0;
    v.applyHome = m_applyHome->isChecked() ? 1 : 0;
    v.invert = m_invert->isChecked() ? 1 : 0;
    v.kerf = m_kerf->GetValue();
    v.offsetX = m_offsetX->GetValue();
    v.offsetY = m_offsetY->GetValue();
    v.homeX = m_homeX->GetValue();
    v.homeY = m_homeY->GetValue();
    v.scale = foam_cut::ClampScale(m_scale->GetValue());
    m_scale->SetValue(v.scale, 2);
    v.application = ApplicationBox()->currentIndex();
    m_logic->WriteSettings(IniFilePath());
}

void CDialAlongVectorCut::FillControls()
{
    const AlongVectorCutValues& v = m_logic->values;
    m_applyKerf->setChecked(v.applyKerf != 0);
    m_applyHome->setChecked(v.applyHome != 0);
    m_invert->setChecked(v.invert != 0);
    m_kerf->SetValue(v.kerf, -1);
    m_offsetX->SetValue(v.offsetX, -1);
    m_offsetY->SetValue(v.offsetY, -1);
    m_homeX->SetValue(v.homeX, -1);
    m_homeY->SetValue(v.homeY, -1);
    m_scale->SetValue(v.scale, 2);
    ApplicationBox()->setCurrentIndex(v.application);
}

void CDialAlongVectorCut::UpdateControls()
{
    m_kerf->setEnabled(m_applyKerf->isChecked());
    m_homeX->setEnabled(m_applyHome->isChecked());
    m_homeY->setEnabled(m_applyHome->isChecked());
    const bool hasPath = m_logic->HasPath();
    for (int id : {2258, 1917, 1918, 1919})
        EnableItem(id, hasPath);
}

void CDialAlongVectorCut::ShowPreview(bool fit)
{
    m_blockSize->setText(QString::fromStdString(m_logic->BlockSizeText()));
    m_preview->Redraw();
    if (fit)
        m_preview->ZoomExtents();
}

void CDialAlongVectorCut::OnCreatePath()
{
    WaitCursor wait;
    ReadControls();
    m_logic->CreateCutPath(IniFilePath());
    ShowPreview(true);
    UpdateControls();
}

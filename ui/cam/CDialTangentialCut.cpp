// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/FileImporters.h"
#include "cam/hotwire/TangentialCutLogic.h"

#include "ui/cam/CDialTangentialCut.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/LabelsAndSplitter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr double kRadiansPerDegree = 0.017453292519943295;
constexpr double kDegreesPerRadian = 57.29577951308232;

}  // namespace

CDialTangentialCut::CDialTangentialCut(QWidget* parent)
    : CCutDialogBase(kTemplateId, tr("Tangential cut"), parent), m_logic(std::make_unique<CTangentialCutLogic>())
{
    m_logic->ReadSettings(IniFilePath());
    BuildControls();
    m_preview->drawing = &m_logic->Preview();
}

CDialTangentialCut::~CDialTangentialCut() = default;

void CDialTangentialCut::BuildControls()
{
    const QString unit = QString::fromStdString(GetUnitOfMeasure().GetUnitAbbrev());
    const CutWindowColumns columns = LayOutBesidePreview(this, m_preview);
    QVBoxLayout* side = columns.side;
    QGridLayout* grid = columns.grid;
    int row = 0;
    int unitLabel = 1299;
    // One labelled value per row, with the unit after lengths.
    const auto line = [&](const QString& label, QWidget* edit, bool length) {
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        if (length)
            grid->addWidget(Named(new QLabel(unit, this), unitLabel++), row, 2);
        else
            grid->addWidget(new QLabel(QStringLiteral("°"), this), row, 2);
        ++row;
    };
    const auto title = [&](const QString& text) { grid->addWidget(new QLabel(text, this), row++, 0, 1, 3); };
    m_xRadius = Named(new CEditLengthPositive(this), 2250);
    m_yRadius = Named(new CEditLengthPositive(this), 2251);
    m_startAngle = Named(new CEditReal(this), 2252);
    m_endAngle = Named(new CEditReal(this), 2253);
    m_offsetX = Named(new CEditLength(this), 2246);
    m_offsetY = Named(new CEditLength(this), 2247);
    m_zCut = Named(new CEditLength(this), 2254);
    m_zSafe = Named(new CEditLength(this), 2255);
    m_armLeft = Named(new CEditLength(this), 2256);
    m_armRight = Named(new CEditLength(this), 2257);
    line(tr("X Radius = "), m_xRadius, true);
    line(tr("Y Radius = "), m_yRadius, true);
    line(tr("Start angle = "), m_startAngle, false);
    line(tr("End angle = "), m_endAngle, false);
    title(tr("Offset of foam block to cut :"));
    line(tr("X = "), m_offsetX, true);
    line(tr("Y = "), m_offsetY, true);
    title(tr("Z quotes :"));
    line(tr("Cutting ="), m_zCut, true);
    line(tr("Safe ="), m_zSafe, true);
    title(tr("Optional: arm lengths"));
    line(tr("Left ="), m_armLeft, true);
    line(tr("Right ="), m_armRight, true);
    m_size = Named(new QLabel(this), 1196);
    grid->addWidget(m_size, row++, 0, 1, 3);
    m_armStatus = Named(new CColorLinkStatic(this), 1197);
    grid->addWidget(m_armStatus, row++, 0, 1, 3);

    const auto button = [&](int id, const QString& text) {
        QPushButton* b = NewButton(this, id, text);
        side->addWidget(b);
        return b;
    };
    connect(button(1028, tr("Create Elliptical arc Path")), &QPushButton::clicked, this,
            &CDialTangentialCut::OnMakeEllipticalPath);
    connect(button(1029, tr("Load an external Path and apply it...")), &QPushButton::clicked, this,
            &CDialTangentialCut::OnLoadPath);
    QPushButton* update = button(1234, tr("Update Picture"));
    // Enter in an edit updates the picture.
    update->setDefault(true);
    connect(update, &QPushButton::clicked, this, &CDialTangentialCut::OnUpdatePicture);
    m_createGCode = button(1246, tr("Create GCode"));
    connect(m_createGCode, &QPushButton::clicked, this, &CDialTangentialCut::OnCreateGCode);
    connect(button(1247, tr("Customize GCode")), &QPushButton::clicked, this, [this] {
        GCodeTCDialog d(this);
        d.m_settings.ReadSettings();
        d.exec();
    });
    connect(button(2263, tr("Fit To Screen Picture")), &QPushButton::clicked, this,
            [this] { m_preview->ZoomExtents(); });
    AddHelpAndClose(this, side);
}

void CDialTangentialCut::OnInitDialog()
{
    CCutDialogBase::OnInitDialog();
    m_preview->ZoomExtents();
    FillControls();
    // The dialog opens on the arc of the stored settings.
    OnMakeEllipticalPath();
    UpdateControls();
}

void CDialTangentialCut::ReadControls()
{
    TangentialCutValues& v = m_logic->values;
    v.xRadius = m_xRadius->GetValue();
    v.yRadius = m_yRadius->GetValue();
    v.startAngle = m_startAngle->GetValue() * kRadiansPerDegree;
    v.endAngle = m_endAngle->GetValue() * kRadiansPerDegree;
    v.offsetX = m_offsetX->GetValue();
    v.offsetY = m_offsetY->GetValue();
    v.zCut = m_zCut->GetValue();
    v.zSafe = m_zSafe->GetValue();
    v.armLeft = m_armLeft->GetValue();
    v.armRight = m_armRight->GetValue();
    m_logic->WriteSettings(IniFilePath());
}

void CDialTangentialCut::FillControls()
{
    const TangentialCutValues& v = m_logic->values;
    m_xRadius->SetValue(v.xRadius, -1);
    m_yRadius->SetValue(v.yRadius, -1);
    m_startAngle->SetValue(v.startAngle * kDegreesPerRadian, 2);
    m_endAngle->SetValue(v.endAngle * kDegreesPerRadian, 2);
    m_offsetX->SetValue(v.offsetX, -1);
    m_offsetY->SetValue(v.offsetY, -1);
    m_zCut->SetValue(v.zCut, -1);
    m_zSafe->SetValue(v.zSafe, -1);
    m_armLeft->SetValue(v.armLeft, -1);
    m_armRight->SetValue(v.armRight, -1);
}

void CDialTangentialCut::UpdateControls()
{
    m_createGCode->setEnabled(m_logic->HasPath());
}

void CDialTangentialCut::ShowPicture()
{
    m_preview->Redraw();
    m_preview->ZoomExtents();
    m_size->setText(QString::fromStdString(m_logic->SizeText()));
    m_armStatus->SetText(QString::fromStdString(m_logic->ArmStatusText()));
    m_armStatus->SetTextColor(m_logic->GetArmStatus() == ArmStatus::Ok ? QColor(0, 0, 255) : QColor(255, 0, 0));
}

void CDialTangentialCut::OnMakeEllipticalPath()
{
    ReadControls();
    if (m_logic->MakeEllipticalPath())
        OnUpdatePicture();
    UpdateControls();
}

void CDialTangentialCut::OnLoadPath()
{
    CPolylineImporter importer;
    if (importer.ImportFromFile(true, true) != 0 && !importer.ManualFix() && m_logic->SetPath(importer.Result()))
        OnUpdatePicture();
    UpdateControls();
}

void CDialTangentialCut::OnUpdatePicture()
{
    ReadControls();
    m_logic->UpdatePicture();
    ShowPicture();
}

void CDialTangentialCut::OnCreateGCode()
{
    m_logic->ExportGCode();
}

void CDialTangentialCut::keyPressEvent(QKeyEvent* event)
{
    // Escape ends a pick in the preview, never the dialog.
    KeepKeysFromClosing(event);
}

// The model's headers come before Qt's, whose keyword macros they would meet.
#include "cad/commands/draw/InsertionSettings.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "platform/base/Reporter.h"

#include "ui/dialogs/BlockDialogLogic.h"
#include "ui/dialogs/BlockPreview.h"
#include "ui/dialogs/CDialInsertBlock.h"
#include "ui/framework/EditControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <numbers>

namespace {

constexpr double kToRadians = std::numbers::pi / 180.0;
constexpr double kToDegrees = 180.0 / std::numbers::pi;
constexpr int kZeroFactorMessage = 63779;

bool IsInsertFactor(double v)
{
    return std::fabs(v) > geometry_tol::kLength;
}

QCheckBox* NumberedCheck(const QString& text, int id, QWidget* parent)
{
    auto* box = new QCheckBox(text, parent);
    CContextDialog::SetControlId(box, id);
    return box;
}

CEditReal* NumberedEdit(int id, QWidget* parent)
{
    auto* edit = new CEditReal(parent);
    CContextDialog::SetControlId(edit, id);
    return edit;
}

}  // namespace

CDialInsertBlock::CDialInsertBlock(QWidget* parent) : CContextDialog(kTemplateId, parent)
{
    setWindowTitle(QStringLiteral("Insert Block"));
    m_names = new QComboBox(this);
    SetControlId(m_names, 2037);
    m_browse = new QPushButton(QStringLiteral("Browse"), this);
    SetControlId(m_browse, 1200);
    m_path = new QLabel(this);
    SetControlId(m_path, 2039);
    m_preview = new CBlockPreview(this);
    SetControlId(m_preview, 1018);
    m_pointOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1142, this);
    m_pointX = NumberedEdit(2040, this);
    m_pointY = NumberedEdit(2041, this);
    m_scaleOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1143, this);
    m_scaleX = NumberedEdit(2042, this);
    m_scaleY = NumberedEdit(2043, this);
    m_uniform = NumberedCheck(QStringLiteral("Uniform scale"), 1144, this);
    m_rotationOnScreen = NumberedCheck(QStringLiteral("Specify On-screen"), 1145, this);
    m_angle = NumberedEdit(1005, this);
    m_unitName = new QLabel(this);
    SetControlId(m_unitName, 1706);
    m_unitFactor = new QLabel(this);
    SetControlId(m_unitFactor, 2046);
    m_explode = NumberedCheck(QStringLiteral("Explode"), 1141, this);
    m_repeat = NumberedCheck(QStringLiteral("Insert multiple parts"), 1146, this);
    m_repeat->hide();
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Name : "), this), 0, 0);
    top->addWidget(m_names, 0, 1);
    top->addWidget(m_browse, 0, 2);
    top->addWidget(new QLabel(QStringLiteral("Path :"), this), 1, 0);
    top->addWidget(m_path, 1, 1, 1, 2);

    auto* point = new QGroupBox(QStringLiteral("Insertion Point"), this);
    auto* pointLayout = new QGridLayout(point);
    pointLayout->addWidget(m_pointOnScreen, 0, 0, 1, 2);
    pointLayout->addWidget(new QLabel(QStringLiteral("X :"), point), 1, 0);
    pointLayout->addWidget(m_pointX, 1, 1);
    pointLayout->addWidget(new QLabel(QStringLiteral("Y :"), point), 2, 0);
    pointLayout->addWidget(m_pointY, 2, 1);
    auto* scale = new QGroupBox(QStringLiteral("Scale"), this);
    auto* scaleLayout = new QGridLayout(scale);
    scaleLayout->addWidget(m_scaleOnScreen, 0, 0, 1, 2);
    scaleLayout->addWidget(new QLabel(QStringLiteral("X :"), scale), 1, 0);
    scaleLayout->addWidget(m_scaleX, 1, 1);
    scaleLayout->addWidget(new QLabel(QStringLiteral("Y :"), scale), 2, 0);
    scaleLayout->addWidget(m_scaleY, 2, 1);
    scaleLayout->addWidget(m_uniform, 3, 0, 1, 2);
    auto* rotation = new QGroupBox(QStringLiteral("Rotation"), this);
    auto* rotationLayout = new QGridLayout(rotation);
    rotationLayout->addWidget(m_rotationOnScreen, 0, 0, 1, 3);
    rotationLayout->addWidget(new QLabel(QStringLiteral("Angle :"), rotation), 1, 0);
    rotationLayout->addWidget(m_angle, 1, 1);
    rotationLayout->addWidget(new QLabel(QStringLiteral("°"), rotation), 1, 2);
    auto* unit = new QGroupBox(QStringLiteral("Block unit"), this);
    auto* unitLayout = new QGridLayout(unit);
    unitLayout->addWidget(new QLabel(QStringLiteral("Unit :"), unit), 0, 0);
    unitLayout->addWidget(m_unitName, 0, 1);
    unitLayout->addWidget(new QLabel(QStringLiteral("Unit factor :"), unit), 1, 0);
    unitLayout->addWidget(m_unitFactor, 1, 1);

    auto* groups = new QHBoxLayout;
    groups->addWidget(point);
    groups->addWidget(scale);
    groups->addWidget(rotation);
    auto* middle = new QHBoxLayout;
    middle->addWidget(m_preview, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(unit);
    side->addWidget(m_explode);
    side->addWidget(m_repeat);
    side->addStretch();
    middle->addLayout(side);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(groups);
    layout->addLayout(buttons);

    connect(m_names, &QComboBox::currentIndexChanged, this, [this] { OnNameChanged(); });
    connect(m_browse, &QPushButton::clicked, this, &CDialInsertBlock::OnBrowse);
    for (QCheckBox* box : {m_pointOnScreen, m_scaleOnScreen, m_uniform, m_rotationOnScreen})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    connect(m_ok, &QPushButton::clicked, this, &CDialInsertBlock::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

void CDialInsertBlock::SetSettings(CCadDrawing& drawing, BlockInsertion& settings)
{
    m_drawing = &drawing;
    m_settings = &settings;
    settings.Release();
    settings.ownBlock = true;
    // Opening lists the current drawing's blocks at once, as a test or the
    // command may read the controls before the dialog is shown.
    FillList();
    WriteControls();
    ReadControls();
    if (CBlockDef* block = ChosenBlock()) {
        if (block->byte2)
            m_uniform->setChecked(true);
        if (!block->byte1)
            m_explode->setChecked(false);
    }
    UpdateStates();
}

void CDialInsertBlock::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    UpdateStates();
}

CCadDrawing* CDialInsertBlock::Source() const
{
    if (!m_settings)
        return nullptr;
    return m_settings->ownBlock ? m_drawing : m_settings->library.get();
}

CBlockDef* CDialInsertBlock::ChosenBlock() const
{
    const CCadDrawing* source = Source();
    const CQVKCurves* curves = source ? source->GetCurves() : nullptr;
    const CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    if (!table || m_names->currentIndex() < 0)
        return nullptr;
    return table->GetAt(m_names->currentData().toInt());
}

void CDialInsertBlock::FillList()
{
    const QSignalBlocker quiet(m_names);
    m_path->setText(m_settings && !m_settings->ownBlock ? QString::fromStdString(m_settings->libraryFile) : QString());
    m_names->clear();
    const CCadDrawing* source = Source();
    const CQVKCurves* curves = source ? source->GetCurves() : nullptr;
    const CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    for (int index : ListedBlockIndexes(table))
        m_names->addItem(QString::fromStdString(table->GetAt(index)->name), index);
    if (m_names->count() > 0)
        m_names->setCurrentIndex(0);
    m_preview->SetEntities(ChosenBlock() ? ChosenBlock()->entities.get() : nullptr);
    ShowUnitTexts();
}

void CDialInsertBlock::ReadControls()
{
    if (!m_settings)
        return;
    BlockInsertion::Typed& t = m_settings->typed;
    t.pointOnScreen = m_pointOnScreen->isChecked();
    t.scaleOnScreen = m_scaleOnScreen->isChecked();
    t.rotationOnScreen = m_rotationOnScreen->isChecked();
    m_settings->uniform = m_uniform->isChecked();
    m_settings->explode = m_explode->isChecked();
    t.point = CPoint2D(m_pointX->GetValue(), m_pointY->GetValue());
    t.scaleX = m_scaleX->GetValue();
    t.scaleY = m_scaleY->GetValue();
    t.angle = m_angle->GetValue() * kToRadians;
}

void CDialInsertBlock::WriteControls()
{
    if (!m_settings)
        return;
    const BlockInsertion::Typed& t = m_settings->typed;
    m_pointOnScreen->setChecked(t.pointOnScreen);
    m_scaleOnScreen->setChecked(t.scaleOnScreen);
    m_rotationOnScreen->setChecked(t.rotationOnScreen);
    m_uniform->setChecked(m_settings->uniform);
    m_explode->setChecked(m_settings->explode);
    m_pointX->SetValue(t.point.x, 3);
    m_pointY->SetValue(t.point.y, 3);
    m_scaleX->SetValue(t.scaleX, 5);
    m_scaleY->SetValue(t.scaleY, 5);
    m_angle->SetValue(t.angle * kToDegrees, 2);
    ShowUnitTexts();
}

void CDialInsertBlock::ShowUnitTexts()
{
    const CBlockDef* block = ChosenBlock();
    const CCadDrawing* source = Source();
    if (!block || !source || !source->GetCurves()) {
        m_unitName->clear();
        m_unitFactor->clear();
        return;
    }
    m_unitName->setText(QString::fromStdString(block->text1));
    // A part shows its unit relative to the drawing it goes into.
    const double relativeTo = m_partLibrary ? m_settings->targetUnitFactor : source->GetCurves()->unitFactor;
    m_unitFactor->setText(QString::fromStdString(RelativeUnitFactorText(block->scale, relativeTo)));
}

void CDialInsertBlock::ClearSource()
{
    if (!m_settings)
        return;
    m_settings->Release();
    m_settings->ownBlock = false;
    FillList();
    UpdateStates();
}

void CDialInsertBlock::ChooseListed(int row)
{
    m_names->setCurrentIndex(row);
}

int CDialInsertBlock::ListedCount() const
{
    return m_names->count();
}

void CDialInsertBlock::UpdateStates()
{
    const CBlockDef* block = ChosenBlock();
    const bool scaleOnScreen = m_scaleOnScreen->isChecked();
    m_pointX->setEnabled(!m_pointOnScreen->isChecked());
    m_pointY->setEnabled(!m_pointOnScreen->isChecked());
    m_scaleX->setEnabled(!scaleOnScreen);
    m_scaleY->setEnabled(!scaleOnScreen && !m_uniform->isChecked());
    m_angle->setEnabled(!m_rotationOnScreen->isChecked());
    m_uniform->setEnabled(!block || !block->byte2);
    m_explode->setEnabled(!block || block->byte1);
    m_ok->setEnabled(m_names->currentIndex() >= 0);
}

void CDialInsertBlock::OnNameChanged()
{
    ReadControls();
    CBlockDef* block = ChosenBlock();
    m_preview->SetEntities(block ? block->entities.get() : nullptr);
    if (block) {
        ShowUnitTexts();
        if (!block->byte1)
            m_explode->setChecked(false);
        if (block->byte2)
            m_uniform->setChecked(true);
    }
    UpdateStates();
}

void CDialInsertBlock::OnBrowse()
{
    if (!m_settings)
        return;
    const std::string path = GetReporter().ChooseFileToOpen(m_settings->libraryFile, "Varnok file (*.vk1)|*.vk1||");
    if (!path.empty())
        UseFile(path);
}

bool CDialInsertBlock::UseFile(const std::string& path)
{
    if (!m_settings)
        return false;
    if (!m_settings->LoadFromFile(path)) {
        // The blocks listed before stay the source: nothing the user chose is lost.
        ReportUnreadableDrawing(path);
        return false;
    }
    m_settings->ownBlock = false;
    FillList();
    ReadControls();
    UpdateStates();
    return true;
}

void CDialInsertBlock::MarkPartLibrary(double targetUnitFactor)
{
    if (!m_settings)
        return;
    m_partLibrary = true;
    m_settings->targetUnitFactor = targetUnitFactor;
    setWindowTitle(QStringLiteral("Insert Block from Part libraries"));
    m_repeat->show();
    m_repeat->setChecked(m_settings->repeat);
}

void CDialInsertBlock::accept()
{
    if (!m_settings)
        return;
    ReadControls();
    CBlockDef* block = ChosenBlock();
    if (!block)
        return;
    // A factor of zero would flatten the block.
    const BlockInsertion::Typed& t = m_settings->typed;
    if (!t.scaleOnScreen && (!IsInsertFactor(t.scaleX) || (!m_settings->uniform && !IsInsertFactor(t.scaleY)))) {
        GetReporter().ShowMessage(kZeroFactorMessage, "The scale factors must not be zero.", MessageType::Error);
        return;
    }
    if (!m_settings->ownBlock) {
        const CCadDrawing* source = Source();
        double factor = source && source->GetCurves() ? source->GetCurves()->unitFactor : 1.0;
        if (m_partLibrary)
            factor = m_settings->targetUnitFactor;
        block->unitScale = factor != 0.0 ? block->scale / factor : block->scale;
    }
    m_settings->TakeTypedValues(*block);
    m_settings->repeat = m_partLibrary && m_repeat->isChecked();
    if (m_settings->repeat)
        m_settings->SaveCopy();
    QDialog::accept();
}

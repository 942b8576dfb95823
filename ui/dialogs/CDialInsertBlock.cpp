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

namespace {

constexpr int kZeroFactorMessage = 63779;

// Judges the size and not the sign, so -1 passes as a mirroring factor while 0 and anything within
// the length tolerance fail. A NaN fails too, as its comparison is false.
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
    m_placement = std::make_unique<CInsertPlacementControls>(this);
    m_explode = NumberedCheck(QStringLiteral("Explode"), 1141, this);
    m_repeat = NumberedCheck(QStringLiteral("Insert multiple parts"), 1146, this);
    // Stays hidden for ordinary insertions; MarkPartLibrary shows it.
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

    auto* middle = new QHBoxLayout;
    middle->addWidget(m_preview, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(m_placement->UnitBox());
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
    layout->addLayout(m_placement->TakeGroupsRow());
    layout->addLayout(buttons);

    // Also fires when the index is set from code, which is how ChooseListed updates the preview
    // and states. FillList blocks it.
    connect(m_names, &QComboBox::currentIndexChanged, this, [this] { OnNameChanged(); });
    connect(m_browse, &QPushButton::clicked, this, &CDialInsertBlock::OnBrowse);
    for (QCheckBox* box : {PointOnScreen(), ScaleOnScreen(), UniformCheck(), RotationOnScreen()})
        connect(box, &QCheckBox::toggled, this, [this] { UpdateStates(); });
    connect(m_ok, &QPushButton::clicked, this, &CDialInsertBlock::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);
}

// Keeps pointers to both arguments without owning them, so they must outlive the dialog's use.
// Each opening starts with the drawing's own blocks, whatever the source was last time. Most other
// methods do nothing until this has been called.
void CDialInsertBlock::SetSettings(CCadDrawing& drawing, BlockInsertion& settings)
{
    m_drawing = &drawing;
    m_settings = &settings;
    settings.Release();
    settings.ownBlock = true;
    // Opening lists the current drawing's blocks at once, as a test or the
    // command may read the controls before the dialog is shown.
    FillList();
    // Writing before reading shows the caller's settings first and then takes them back as the
    // controls hold them. The other order would overwrite them with the controls' old contents.
    WriteControls();
    ReadControls();
    // The block's flags limit the choices: byte2 forces uniform scaling, and a cleared byte1 rules
    // out exploding. These changes are made in the controls only and reach the settings with the
    // next ReadControls, at the latest on OK.
    if (CBlockDef* block = ChosenBlock()) {
        if (block->byte2)
            UniformCheck()->setChecked(true);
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

// The one place that decides which drawing is listed: the current one for ownBlock, otherwise the
// loaded library. Null without settings or without a library, which callers must expect.
CCadDrawing* CDialInsertBlock::Source() const
{
    if (!m_settings)
        return nullptr;
    return m_settings->ownBlock ? m_drawing : m_settings->library.get();
}

// The row's data holds the block's index in the table, which can differ from the row. If the
// listed indexes were 0, 2 and 5, row 1 would give table entry 2. The block still belongs to its
// table.
CBlockDef* CDialInsertBlock::ChosenBlock() const
{
    const CCadDrawing* source = Source();
    const CQVKCurves* curves = source ? source->GetCurves() : nullptr;
    const CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    if (!table || m_names->currentIndex() < 0)
        return nullptr;
    return table->GetAt(m_names->currentData().toInt());
}

// Lists the blocks of the present source and selects the first. It leaves the enabled states
// alone, so callers follow it with UpdateStates.
void CDialInsertBlock::FillList()
{
    // Without this, clearing and filling would run OnNameChanged, whose ReadControls would
    // overwrite the settings before SetSettings has shown them. The preview and unit texts are
    // therefore refreshed by hand below.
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

// Leaves out the repeat check, which only accept reads.
void CDialInsertBlock::ReadControls()
{
    if (!m_settings)
        return;
    const InsertPlacementValues v = m_placement->Values();
    BlockInsertion::Typed& t = m_settings->typed;
    t.pointOnScreen = v.pointOnScreen;
    t.scaleOnScreen = v.scaleOnScreen;
    t.rotationOnScreen = v.rotationOnScreen;
    m_settings->uniform = v.uniform;
    m_settings->explode = m_explode->isChecked();
    t.point = v.point;
    t.scaleX = v.scaleX;
    t.scaleY = v.scaleY;
    t.angle = v.angle;
}

void CDialInsertBlock::WriteControls()
{
    if (!m_settings)
        return;
    const BlockInsertion::Typed& t = m_settings->typed;
    InsertPlacementValues v;
    v.pointOnScreen = t.pointOnScreen;
    v.scaleOnScreen = t.scaleOnScreen;
    v.rotationOnScreen = t.rotationOnScreen;
    v.uniform = m_settings->uniform;
    v.point = t.point;
    v.scaleX = t.scaleX;
    v.scaleY = t.scaleY;
    v.angle = t.angle;
    m_placement->SetValues(v);
    m_explode->setChecked(m_settings->explode);
    ShowUnitTexts();
}

void CDialInsertBlock::ShowUnitTexts()
{
    const CBlockDef* block = ChosenBlock();
    const CCadDrawing* source = Source();
    if (!block || !source || !source->GetCurves()) {
        m_placement->ShowUnit({}, {});
        return;
    }
    // A part shows its unit relative to the drawing it goes into.
    const double relativeTo = m_partLibrary ? m_settings->targetUnitFactor : source->GetCurves()->unitFactor;
    m_placement->ShowUnit(block->text1, RelativeUnitFactorText(block->scale, relativeTo));
}

// Switches from the drawing's blocks to the settings' library. While there is no library, the list
// is empty and OK is disabled.
void CDialInsertBlock::ClearSource()
{
    if (!m_settings)
        return;
    m_settings->Release();
    m_settings->ownBlock = false;
    FillList();
    UpdateStates();
}

// Takes a row of the list, not a table index. Choosing the row already selected emits no signal
// and so changes nothing.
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
    // Comes first so that the block's own limit on the uniform check has the last word. With no
    // block chosen, neither check is limited.
    m_placement->UpdateEnables();
    UniformCheck()->setEnabled(!block || !block->byte2);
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
        // The flags only force a check one way: moving on to a block that may be exploded enables
        // the check again but leaves it cleared.
        if (!block->byte1)
            m_explode->setChecked(false);
        if (block->byte2)
            UniformCheck()->setChecked(true);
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

// Makes a drawing file the source of the list, and returns whether it could be read. The typed
// placement values are kept.
bool CDialInsertBlock::UseFile(const std::string& path)
{
    if (!m_settings)
        return false;
    if (!m_settings->LoadFromFile(path)) {
        // The blocks listed before stay the source: nothing the user chose is lost.
        ReportUnreadableDrawing(path);
        return false;
    }
    // Must precede FillList, which asks Source for the drawing to list.
    m_settings->ownBlock = false;
    FillList();
    ReadControls();
    UpdateStates();
    return true;
}

// Needs SetSettings first, as it does nothing without settings. The unit texts aren't refreshed
// here; they use the new factor from the next list fill or block choice on.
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

// Reads the controls, checks block and factors, and only then changes the block and the settings.
// Each early return leaves the dialog open.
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
    // Factors to be picked on screen aren't checked. With uniform scaling only X counts: X 2 and Y
    // 0 pass when uniform and are refused otherwise.
    if (!t.scaleOnScreen && (!IsInsertFactor(t.scaleX) || (!m_settings->uniform && !IsInsertFactor(t.scaleY)))) {
        GetReporter().ShowMessage(kZeroFactorMessage, "The scale factors must not be zero.", MessageType::Error);
        return;
    }
    // A block from another file is converted to the target's unit: a scale of 1000 with a factor
    // of 10 gives a unitScale of 100. The factor is the file's own, or the target drawing's for a
    // part library. A factor of zero can't be divided by, so the scale is then used unchanged. The
    // drawing's own blocks keep their unitScale.
    if (!m_settings->ownBlock) {
        const CCadDrawing* source = Source();
        double factor = source && source->GetCurves() ? source->GetCurves()->unitFactor : 1.0;
        if (m_partLibrary)
            factor = m_settings->targetUnitFactor;
        block->unitScale = factor != 0.0 ? block->scale / factor : block->scale;
    }
    // Follows the unitScale step, so the block is handed over with its conversion already set.
    m_settings->TakeTypedValues(*block);
    m_settings->repeat = m_partLibrary && m_repeat->isChecked();
    // Saved last, when the typed values and the repeat flag are already in the settings.
    if (m_settings->repeat)
        m_settings->SaveCopy();
    QDialog::accept();
}

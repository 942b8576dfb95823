// The model's headers first: one of their members is named like a Qt keyword macro.
#include "ui/views/previews/CChildCadViewer.h"
#include "cam/hotwire/CMachineSettings.h"
#include "cam/hotwire/FoamWizard.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"

#include "ui/cam/CWizardFoamCutting.h"
#include "core/settings/CUnitOfMeasure.h"
#include "core/settings/IniFilePath.h"
#include "platform/base/Reporter.h"
#include "ui/cam/CWizardFoamCuttingPage3.h"
#include "ui/cam/CutDialogParts.h"
#include "ui/cam/CutSettingsDialogs.h"
#include "ui/framework/EditControls.h"
#include "platform/base/WaitCursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

CChildCadViewer* MakePreview(QWidget* parent)
{
    // Both pages that use this give their preview the same object name, so a lookup by name has to
    // start from the page, not from the sheet.
    auto* preview = new CChildCadViewer(parent);
    preview->setObjectName("ctl1018");
    preview->setMinimumSize(200, 150);
    return preview;
}

}  // namespace

// --- page 1 -----------------------------------------------------------------------------------

CWizardFoamCuttingPage1::CWizardFoamCuttingPage1(CWizardFoamCuttingSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Advanced Cutting Wizard: selected parts for Cutting")), m_sheet(sheet),
      m_previewDrawing(std::make_unique<CCadDrawing>())
{
    m_previewDrawing->Attach("", nullptr);
    auto* outer = new QHBoxLayout(this);
    auto* side = new QVBoxLayout;
    outer->addLayout(side, 1);
    side->addWidget(new QLabel(tr("Parts list:"), this));
    m_list = NamedCutControl(new QTreeWidget(this), 1000);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, because the edit boxes and the preview show the values of a single part.
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setHeaderLabels({tr("Id"), tr("Num."), tr("Scale"), tr("Angle"), tr("Name")});
    const int widths[] = {40, 40, 50, 50, 200};
    for (int i = 0; i < 5; ++i)
        m_list->setColumnWidth(i, widths[i]);
    side->addWidget(m_list, 1);

    auto* grid = new QGridLayout;
    side->addLayout(grid);
    m_copies = NamedCutControl(new CEditInt(this), 2269);
    m_scale = NamedCutControl(new CEditRealPositive(this), 2260);
    m_angle = NamedCutControl(new CEditReal(this), 1755);
    m_name = NamedCutControl(new QLineEdit(this), 2240);
    const auto button = [this](int id, const QString& text) {
        auto* b = NamedCutControl(new QPushButton(text, this), id);
        // Without this, Enter in one of the edit boxes could press a button of the dialog and
        // change the parts.
        b->setAutoDefault(false);
        return b;
    };
    grid->addWidget(new QLabel(tr("Number of copies of selected Part:"), this), 0, 0);
    grid->addWidget(m_copies, 0, 1);
    auto* copiesAll = button(2268, tr("<- Set Number for all Parts"));
    grid->addWidget(copiesAll, 0, 3);
    grid->addWidget(new QLabel(tr("Scale of selected Part:"), this), 1, 0);
    grid->addWidget(m_scale, 1, 1);
    auto* scaleAll = button(2245, tr("<- Set Scale for all Parts"));
    grid->addWidget(scaleAll, 1, 3);
    grid->addWidget(new QLabel(tr("Rotation angle of selected Part:"), this), 2, 0);
    grid->addWidget(m_angle, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("\u00b0"), this), 2, 2);
    auto* angleAll = button(2246, tr("<- Set Angle for all Parts"));
    grid->addWidget(angleAll, 2, 3);
    grid->addWidget(new QLabel(tr("Name of selected Part:"), this), 3, 0);
    grid->addWidget(m_name, 3, 1, 1, 2);
    auto* modify = button(2241, tr("Modify selected Part settings"));
    grid->addWidget(modify, 4, 0, 1, 4);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 2);
    right->addWidget(new QLabel(tr("Selected part preview:"), this));
    m_preview = MakePreview(this);
    m_preview->drawing = m_previewDrawing.get();
    right->addWidget(m_preview, 1);

    connect(modify, &QPushButton::clicked, this, &CWizardFoamCuttingPage1::OnModifySelected);
    connect(copiesAll, &QPushButton::clicked, this, &CWizardFoamCuttingPage1::OnSetCopiesForAll);
    connect(scaleAll, &QPushButton::clicked, this, &CWizardFoamCuttingPage1::OnSetScaleForAll);
    connect(angleAll, &QPushButton::clicked, this, &CWizardFoamCuttingPage1::OnSetAngleForAll);
    // The list also changes its current item while it is being refilled, and passes null when it
    // is emptied. The flag and the null test keep the boxes and the preview from following those
    // passing states.
    connect(m_list, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (m_initialised && item != nullptr)
            ShowSelectedPart();
    });
}

CWizardFoamCuttingPage1::~CWizardFoamCuttingPage1()
{
    // The preview is a child widget and is destroyed by the base class, after the member
    // m_previewDrawing is gone. Clearing the pointer first keeps it from outliving the drawing.
    m_preview->drawing = nullptr;
}

void CWizardFoamCuttingPage1::OnInitDialog()
{
    CContextPropertyPage::OnInitDialog();
    FillPartsList();
    // Set only after the first fill, which shows its part by a direct call and not through the
    // list's signal.
    m_initialised = true;
}

// The row counts only when the current item is also selected, since Qt keeps the two states apart.
// Otherwise the result is -1, which callers take as "no part".
int CWizardFoamCuttingPage1::SelectedRow() const
{
    QTreeWidgetItem* item = m_list->currentItem();
    return item != nullptr && item->isSelected() ? m_list->indexOfTopLevelItem(item) : -1;
}

// Rebuilds the list from the wizard data and puts the selection back on the same row. It ends by
// reloading the edit boxes from the data, so the setters call it last to show what was really
// stored.
void CWizardFoamCuttingPage1::FillPartsList()
{
    const int remembered = SelectedRow();
    const bool wasReady = m_initialised;
    // Mutes the selection handler during the rebuild. The former value is restored at the end, so
    // a fill made before the page is ready does not switch the handler on.
    m_initialised = false;
    m_list->clear();
    CFoamWizard& data = m_sheet.Data();
    for (int i = 0; i < data.parts.GetSize(); ++i) {
        QStringList texts;
        for (const std::string& t : data.PartRow(i))
            texts << Q(t);
        auto* item = new QTreeWidgetItem(texts);
        // The first four columns hold numbers and are aligned right; the name in column 4 keeps
        // the default alignment.
        for (int column = 0; column < 4; ++column)
            item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
        item->setData(0, Qt::UserRole, i);
        m_list->addTopLevelItem(item);
    }
    if (m_list->topLevelItemCount() > 0) {
        // With nothing selected before, remembered is -1 and becomes 0, so the first part is
        // shown. Row 3 stays row 3.
        QTreeWidgetItem* item = m_list->topLevelItem(std::max(0, remembered));
        m_list->setCurrentItem(item);
        item->setSelected(true);
        m_list->scrollToItem(item);
    }
    m_initialised = wasReady;
    // The handler was muted while the item was selected, so the boxes and the preview are updated
    // by this one direct call.
    ShowSelectedPart();
}

// Loads the selected part into the boxes and rebuilds the preview drawing in place, so the
// preview's pointer to it stays valid. Without a selection the last values stay in the boxes and
// the preview builder is given row -1.
void CWizardFoamCuttingPage1::ShowSelectedPart()
{
    const int row = SelectedRow();
    if (row >= 0) {
        const FoamPartValues v = m_sheet.Data().PartValues(row);
        m_valueCopies = v.copies;
        m_valueScale = v.scale;
        m_valueRotation = v.rotation;
        m_name->setText(Q(v.name));
    }
    ShowPartValues();
    m_sheet.Data().BuildPartPreview(row, *m_previewDrawing);
    m_preview->Redraw();
    m_preview->ZoomExtents();
}

// The rotation is kept in the wizard's own unit and turned into degrees only for the box.
// ReadPartValues() does the reverse.
void CWizardFoamCuttingPage1::ShowPartValues()
{
    m_copies->SetValue(m_valueCopies);
    m_scale->SetValue(m_valueScale, 3);
    m_angle->SetValue(CFoamWizard::DegreesOfRotation(m_valueRotation), 1);
}

// Takes the boxes into the members, passing each number through the wizard's limit or conversion.
// The boxes themselves are not corrected here; they show the stored value once FillPartsList() has
// run.
void CWizardFoamCuttingPage1::ReadPartValues()
{
    m_valueCopies = CFoamWizard::ClampCopies(m_copies->GetValue());
    m_valueScale = CFoamWizard::ClampScale(m_scale->GetValue());
    m_valueRotation = CFoamWizard::RotationOfDegrees(m_angle->GetValue());
}

// Writes all four values to the selected part. With no selection nothing is stored, but the list
// is still refilled.
void CWizardFoamCuttingPage1::OnModifySelected()
{
    ReadPartValues();
    const int row = SelectedRow();
    if (row >= 0) {
        FoamPartValues v;
        v.name = m_name->text().toStdString();
        v.scale = m_valueScale;
        v.rotation = m_valueRotation;
        v.copies = m_valueCopies;
        m_sheet.Data().SetPartValues(row, v);
    }
    FillPartsList();
    // This flag makes OnWizardNext() recompute the smallest block, and makes the nesting page
    // treat its present result as outdated.
    m_sheet.Data().partsChanged = 1;
}

// Reads every box but applies only the number of copies. The refill then reloads the boxes from
// the selected part, so a scale, angle or name typed but not yet applied is replaced by the stored
// one. The scale and angle buttons work the same way.
void CWizardFoamCuttingPage1::OnSetCopiesForAll()
{
    ReadPartValues();
    m_sheet.Data().SetCopiesForAll(m_valueCopies);
    FillPartsList();
}

void CWizardFoamCuttingPage1::OnSetScaleForAll()
{
    ReadPartValues();
    m_sheet.Data().SetScaleForAll(m_valueScale);
    FillPartsList();
}

void CWizardFoamCuttingPage1::OnSetAngleForAll()
{
    ReadPartValues();
    m_sheet.Data().SetRotationForAll(m_valueRotation);
    FillPartsList();
}

void CWizardFoamCuttingPage1::OnSetActive()
{
    m_sheet.SetWizardButtons(false, true, false);
}

bool CWizardFoamCuttingPage1::OnWizardNext()
{
    // Must happen before the nesting page is shown, because that page reads the minimum sizes in
    // its OnSetActive().
    if (m_sheet.Data().partsChanged)
        m_sheet.Data().ComputeMinBlockSize();
    m_preview->InvalidateCache();
    return true;
}

// --- page 2 -----------------------------------------------------------------------------------

CWizardFoamCuttingPage2::CWizardFoamCuttingPage2(CWizardFoamCuttingSheet& sheet)
    : CContextPropertyPage(kTemplateId, tr("Advanced Cutting Wizard: nesting of the Parts in the Foam Block(s)")),
      m_sheet(sheet)
{
    const QString unit = Q(GetUnitOfMeasure().GetUnitAbbrev());
    auto* outer = new QHBoxLayout(this);
    auto* grid = new QGridLayout;
    outer->addLayout(grid, 0);
    m_width = NamedCutControl(new CEditLengthPositive(this), 1753);
    m_height = NamedCutControl(new CEditLengthPositive(this), 1754);
    m_space = NamedCutControl(new CEditLengthPositive(this), 1162);
    m_minWidth = NamedCutControl(new QLabel(this), 1169);
    m_minHeight = NamedCutControl(new QLabel(this), 1168);
    // Counts the grid rows: the last cell placed in a row advances it. Sizes and space take rows 0
    // to 2, the check box row 3 and the buttons rows 4 and 5, so the stretch below lands on the
    // empty row 6 and keeps the controls at the top.
    int row = 0;
    grid->addWidget(new QLabel(tr("Width (X) :"), this), row, 0);
    grid->addWidget(m_width, row, 1);
    grid->addWidget(NamedCutControl(new QLabel(unit, this), 1300), row, 2);
    grid->addWidget(new QLabel(tr("Min. Width ="), this), row, 3);
    grid->addWidget(m_minWidth, row++, 4);
    grid->addWidget(new QLabel(tr("Height (Y) :"), this), row, 0);
    grid->addWidget(m_height, row, 1);
    grid->addWidget(NamedCutControl(new QLabel(unit, this), 1301), row, 2);
    grid->addWidget(new QLabel(tr("Min. Height ="), this), row, 3);
    grid->addWidget(m_minHeight, row++, 4);
    grid->addWidget(new QLabel(tr("Min. space between the Parts : "), this), row, 0);
    grid->addWidget(m_space, row, 1);
    grid->addWidget(NamedCutControl(new QLabel(unit, this), 1299), row++, 2);
    m_labels = NamedCutControl(new QCheckBox(tr("Add Labels"), this), 1141);
    grid->addWidget(m_labels, row++, 0, 1, 3);
    auto* settings = NamedCutControl(new QPushButton(tr("Nesting settings"), this), 1177);
    m_apply = NamedCutControl(new QPushButton(tr("Apply nesting !"), this), 2270);
    for (QPushButton* b : {settings, m_apply}) {
        b->setAutoDefault(false);
        grid->addWidget(b, row++, 0, 1, 5);
    }
    grid->setRowStretch(row, 1);

    auto* right = new QVBoxLayout;
    outer->addLayout(right, 1);
    auto* blockRow = new QHBoxLayout;
    right->addLayout(blockRow);
    blockRow->addWidget(new QLabel(tr("Preview of Foam Block #"), this));
    m_blocks = NamedCutControl(new QComboBox(this), 1161);
    blockRow->addWidget(m_blocks);
    blockRow->addStretch(1);
    m_preview = MakePreview(this);
    right->addWidget(m_preview, 1);

    connect(m_apply, &QPushButton::clicked, this, [this] { OnApplyNesting(); });
    connect(settings, &QPushButton::clicked, this, &CWizardFoamCuttingPage2::OnNestingSettings);
    // textEdited() and clicked() report only what the user does. Filling the controls from code
    // therefore does not mark the nesting as outdated.
    connect(m_width, &QLineEdit::textEdited, this, [this] { Outdated(); });
    connect(m_height, &QLineEdit::textEdited, this, [this] { Outdated(); });
    connect(m_labels, &QCheckBox::clicked, this, [this] { Outdated(); });
    connect(m_space, &QLineEdit::textEdited, this, [this] {
        // The minimum sizes depend on the space between the parts, so they follow each keystroke.
        UpdateMinSizes();
        Outdated();
    });
    connect(m_blocks, &QComboBox::currentIndexChanged, this, [this] { ShowSelectedBlock(); });
}

// The stored settings have to be read first: the space they hold fills its box, which the minimum
// sizes are computed from, and it also goes into the proposed block size.
void CWizardFoamCuttingPage2::OnInitDialog()
{
    CContextPropertyPage::OnInitDialog();
    CFoamWizard& data = m_sheet.Data();
    data.nestingSettings.Read(m_sheet.Store());
    m_labels->setChecked(data.nestingSettings.addLabels != 0);
    m_space->SetValue(data.nestingSettings.minSpace);
    UpdateMinSizes();
    double width = 0, height = 0;
    data.InitialBlockSize(data.nestingSettings.minSpace, width, height);
    m_width->SetValue(width);
    m_height->SetValue(height);
    // The preview stays empty until a nesting has been applied.
    m_preview->drawing = nullptr;
    m_preview->ZoomExtents();
    m_initialised = true;
}

// Uses the space now in the box, not the one in the settings, so the labels match what the user
// has typed.
void CWizardFoamCuttingPage2::UpdateMinSizes()
{
    const CFoamWizard& data = m_sheet.Data();
    const double space = m_space->GetValue();
    const CUnitOfMeasure& unit = GetUnitOfMeasure();
    m_minWidth->setText(Q(unit.FormatWithUnit(data.MinWidthWithSpace(space), 0, 2)));
    m_minHeight->setText(Q(unit.FormatWithUnit(data.MinHeightWithSpace(space), 0, 2)));
}

void CWizardFoamCuttingPage2::ShowSelectedBlock()
{
    // The preview only borrows the block's drawing from the wizard data. The sheet's destructor
    // relies on this and clears the pointer before the data goes.
    m_preview->drawing = m_sheet.Data().blocks.GetAt(m_blocks->currentIndex());
    m_preview->Redraw();
    m_preview->ZoomExtents();
}

// The button is enabled only while the nesting is out of date, so call this after each change of
// upToDate.
void CWizardFoamCuttingPage2::UpdateApplyButton()
{
    m_apply->setEnabled(m_sheet.Data().upToDate == 0);
}

// The mark is kept in the shared wizard data, where OnWizardNext() finds it and asks whether to
// nest again.
void CWizardFoamCuttingPage2::Outdated()
{
    m_sheet.Data().upToDate = 0;
    UpdateApplyButton();
}

// Runs the nesting with the values in the boxes. On any result but Applied it returns early and
// leaves the block list, the preview and the button as they were; the caller decides what the
// result means.
NestingApplyResult CWizardFoamCuttingPage2::OnApplyNesting()
{
    CFoamWizard& data = m_sheet.Data();
    UpdateMinSizes();
    WaitCursorScope wait;
    const NestingApplyResult result = data.ApplyNesting(m_width->GetValue(), m_height->GetValue(), m_space->GetValue(),
                                                        m_labels->isChecked() ? 1 : 0, m_sheet.Store());
    if (result != NestingApplyResult::Applied)
        return result;
    m_preview->drawing = nullptr;
    {
        // Clearing and filling the combo box changes its index and would call ShowSelectedBlock()
        // on a half-filled list. Signals are held back here, and the first block is shown by one
        // call afterwards.
        const QSignalBlocker block(m_blocks);
        m_blocks->clear();
        // Blocks are numbered from 1 for the user, while the combo index stays the index into the
        // blocks: the entry "1" is block 0.
        for (int i = 0; i < data.blocks.GetSize(); ++i)
            m_blocks->addItem(QString::number(i + 1));
        if (m_blocks->count() > 0)
            m_blocks->setCurrentIndex(0);
    }
    ShowSelectedBlock();
    UpdateApplyButton();
    return result;
}

// The dialog works on a copy of the options, so cancelling leaves the settings, the store and the
// present nesting alone.
void CWizardFoamCuttingPage2::OnNestingSettings()
{
    FoamNestingSettings& s = m_sheet.Data().nestingSettings;
    NestingSettingsDialog dialog(this);
    dialog.m_values.Precision = s.precision;
    dialog.m_values.Disposition = s.disposition;
    dialog.m_values.Rotate90 = s.rotation90;
    dialog.m_values.Rotate180 = s.rotation180;
    dialog.m_values.Rotate270 = s.rotation270;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const CNestingSettingsValues& v = dialog.m_values;
    // Compare before the new values are copied over, as afterwards both sides would be equal.
    // Accepting the dialog without a change keeps the present nesting valid.
    if (v.Precision != s.precision || v.Disposition != s.disposition || v.Rotate90 != s.rotation90 ||
        v.Rotate180 != s.rotation180 || v.Rotate270 != s.rotation270)
        Outdated();
    s.precision = v.Precision;
    s.disposition = v.Disposition;
    s.rotation90 = v.Rotate90;
    s.rotation180 = v.Rotate180;
    s.rotation270 = v.Rotate270;
    s.WriteOptions(m_sheet.Store());
}

void CWizardFoamCuttingPage2::OnSetActive()
{
    m_sheet.SetWizardButtons(true, true, false);
    // Changed parts make an earlier nesting stale. This has to come before UpdateApplyButton(),
    // which reads the flag.
    if (m_sheet.Data().partsChanged)
        m_sheet.Data().upToDate = 0;
    // The minimum follows the parts page.
    UpdateMinSizes();
    UpdateApplyButton();
}

// Without any blocks it nests at once, without asking. With outdated blocks it asks first, and a
// "no" leaves the result at Applied, so the wizard goes on with the old blocks. The question does
// not appear while the nesting is up to date.
bool CWizardFoamCuttingPage2::OnWizardNext()
{
    CFoamWizard& data = m_sheet.Data();
    NestingApplyResult result = NestingApplyResult::Applied;
    if (data.blocks.GetSize() == 0)
        result = OnApplyNesting();
    else if (!data.upToDate && GetReporter().AskYesNo(foam_wizard_msg::kNotApplied, foam_wizard_msg::kNotAppliedText))
        result = OnApplyNesting();
    // A refused block keeps the user here to mend it; kept paths go on with their blocks.
    if (result == NestingApplyResult::BlockTooSmall)
        return false;
    m_preview->InvalidateCache();
    return true;
}

// --- the sheet --------------------------------------------------------------------------------

CWizardFoamCuttingSheet::CWizardFoamCuttingSheet(QWidget* parent, const IniFilePath* store)
    : CContextPropertySheet(foam_wizard_msg::kCaption, tr(foam_wizard_msg::kCaptionText), parent, true),
      m_store(std::make_unique<IniFilePath>(store ? *store : IniFilePath())), m_data(std::make_unique<CFoamWizard>())
{
    setObjectName("WizardFoamCutting");
    setSizeGripEnabled(true);
    // The pages keep references to the sheet or to its data and store, so both must exist by now;
    // the initialiser list creates them. The third page gets a callback for the buttons instead of
    // the sheet.
    m_page1 = new CWizardFoamCuttingPage1(*this);
    m_page2 = new CWizardFoamCuttingPage2(*this);
    m_page3 = new CWizardFoamCuttingPage3(
        *m_data, *m_store, [this](bool back, bool next, bool finish) { SetWizardButtons(back, next, finish); });
    AddPage(m_page1);
    AddPage(m_page2);
    AddPage(m_page3);
    // A wizard goes page by page: no tabs to jump with.
    Tabs()->tabBar()->hide();
    connect(Button(kBackId), &QPushButton::clicked, this, &CWizardFoamCuttingSheet::OnBack);
    connect(Button(kNextId), &QPushButton::clicked, this, &CWizardFoamCuttingSheet::OnNext);
    // Also runs the first page's OnSetActive(), which sets the buttons, so the pages must have
    // been added before.
    ShowPage(0);
}

CWizardFoamCuttingSheet::~CWizardFoamCuttingSheet()
{
    // The pages' previews borrow the data's drawings: they go first.
    m_page2->Preview()->drawing = nullptr;
    // Left to Qt, the pages would be deleted by the base class, after m_data and m_store are gone.
    // Deleting a child widget also takes it away from its parent, so it is not deleted twice.
    delete m_page3;
    delete m_page2;
    delete m_page1;
}

bool CWizardFoamCuttingSheet::FillPartList(const CQVKCurves& entities, bool grouping)
{
    return m_data->FillPartList(entities, grouping);
}

void CWizardFoamCuttingSheet::OnInitDialog()
{
    CContextPropertySheet::OnInitDialog();
    if (const QScreen* screen = QApplication::primaryScreen()) {
        // Fills the free screen area but for a margin of 10 on each side: an area of 1920 x 1040
        // at 0,0 gives a sheet of 1900 x 1020 at 10,10.
        const QRect area = screen->availableGeometry();
        setGeometry(area.left() + 10, area.top() + 10, area.width() - 20, area.height() - 20);
    }
}

int CWizardFoamCuttingSheet::CurrentPage() const
{
    return Tabs()->currentIndex();
}

// "Next" and "Finish" replace each other: finish decides which of the two is visible, and the one
// shown can still be disabled only in the case of "Next".
void CWizardFoamCuttingSheet::SetWizardButtons(bool back, bool next, bool finish)
{
    Button(kBackId)->setEnabled(back);
    Button(kNextId)->setEnabled(next);
    Button(kNextId)->setVisible(!finish);
    Button(kFinishId)->setVisible(finish);
    Button(kFinishId)->setEnabled(finish);
}

// Switches the page and then lets it set itself up, including the wizard buttons. The page being
// left is not told, so callers leaving the third page call its OnKillActive() themselves.
void CWizardFoamCuttingSheet::ShowPage(int index)
{
    Tabs()->setCurrentIndex(index);
    switch (index) {
    case 0: m_page1->OnSetActive(); break;
    case 1: m_page2->OnSetActive(); break;
    default: m_page3->OnSetActive(); break;
    }
}

// The third page is closed down before the switch, while it is still the current one. On the first
// page nothing happens.
void CWizardFoamCuttingSheet::OnBack()
{
    const int page = CurrentPage();
    if (page == 2)
        m_page3->OnKillActive();
    if (page > 0)
        ShowPage(page - 1);
}

// A page can refuse to be left by returning false from its OnWizardNext(); the sheet then stays
// where it is.
void CWizardFoamCuttingSheet::OnNext()
{
    switch (CurrentPage()) {
    case 0:
        if (m_page1->OnWizardNext())
            ShowPage(1);
        break;
    case 1:
        if (m_page2->OnWizardNext())
            ShowPage(2);
        break;
    default: break;
    }
}

// Shared by accept() and reject(), so both ways out ask the same question; false keeps the sheet
// open.
bool CWizardFoamCuttingSheet::ConfirmLeave()
{
    return m_data->ConfirmDropEditedPaths();
}

void CWizardFoamCuttingSheet::accept()
{
    // Ask first: if the user decides to stay, the third page must not have been closed down yet.
    if (!ConfirmLeave())
        return;
    m_page3->OnKillActive();
    CContextPropertySheet::accept();
}

// Escape and the window's close button also arrive here through QDialog, so they go through the
// same question as "Cancel".
void CWizardFoamCuttingSheet::reject()
{
    if (!ConfirmLeave())
        return;
    m_page3->OnKillActive();
    CContextPropertySheet::reject();
}

// False means that the part list could not be filled and no sheet was shown. True says only that
// the wizard ran, whether it was finished or cancelled.
bool RunFoamCuttingWizard(QWidget* parent, const CQVKCurves& parts, bool grouping)
{
    CWizardFoamCuttingSheet sheet(parent);
    if (!sheet.FillPartList(parts, grouping))
        return false;
    sheet.exec();
    return true;
}

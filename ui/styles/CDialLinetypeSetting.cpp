// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CLinePattern.h"

#include "ui/styles/CDialLinetypeSetting.h"

#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/styles/CDialSymbols.h"
#include "ui/styles/StyleManagerLogic.h"
#include "ui/styles/StylePreviewImage.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>

#include <cmath>
#include <numbers>

namespace {
// Edits a line pattern directly in the object it was given, so each change shows at once in the
// lists, the length label and the preview. Edits and check boxes write to the selected pen step or
// symbol through the Apply methods, which then refill the list from the pattern. Selecting a row
// goes the other way and loads its values into the edits. Two guard flags keep these directions
// from triggering each other. OK stores the remaining fields and validates the whole before the
// dialog closes.
constexpr double kDegToRad = 0.017453292519943295;
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr int kMaxNameLength = 80;
constexpr int kMaxDescriptionLength = 120;
// A symbol scale or spacing below this counts as zero when OK is pressed.
constexpr double kMinSymbolValue = 1e-7;
// Multiplied by m_drawingScale, this gives the length below which accept() asks for confirmation:
// 10 at a drawing scale of 1.
constexpr double kShortPatternFactor = 10.0;
constexpr int kPreviewWidth = 360;
constexpr int kPreviewHeight = 150;
constexpr int kSymbolPictureSide = 48;
constexpr double kDefaultSpacing = 10.0;

QString Fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}
}  // namespace

// The pattern, the symbol library and the list, if given, are kept by reference or pointer and
// must outlive the dialog. m_originalName takes the name the pattern came with, before a new
// pattern is set up, and accept() hands it to the duplicate name test.
CDialLinetypeSetting::CDialLinetypeSetting(CLinePattern& pattern, bool newPattern, const CLinePatternTable* list,
                                           const CSymbolLibrary& symbols, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_pattern(pattern), m_list(list), m_symbols(symbols),
      m_originalName(pattern.name)
{
    // This must come before the widgets are filled: pattern and m_pattern are the same object, so
    // the edits below then show the new pattern's values.
    if (newPattern)
        MakeNewLinePattern(m_pattern);
    setObjectName("LinetypeSettingDialog");
    setWindowTitle(tr("Linetype setting"));
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(tr("Lynetype name :")), 0, 0);
    m_name = new CEditStyleName(this);
    m_name->setObjectName("Name");
    m_name->setMaxLength(kMaxNameLength);
    m_name->setText(QString::fromStdString(pattern.name));
    layout->addWidget(m_name, 0, 1);
    layout->addWidget(new QLabel(tr("Description :")), 1, 0);
    m_description = new QLineEdit(QString::fromStdString(pattern.description));
    m_description->setObjectName("Description");
    m_description->setMaxLength(kMaxDescriptionLength);
    layout->addWidget(m_description, 1, 1);
    layout->addWidget(new QLabel(tr("Scale factor :")), 2, 0);
    m_scale = new CEditRealPositive(this);
    m_scale->setObjectName("ScaleFactor");
    m_scale->SetValue(pattern.scale, 2);
    layout->addWidget(m_scale, 2, 1);
    m_adjust = new QCheckBox(tr("Adjust pattern length"));
    m_adjust->setChecked(pattern.adjustLength != 0);
    layout->addWidget(m_adjust, 3, 0);
    layout->addWidget(new QLabel(tr("Lineweight ByLineType :")), 4, 0);
    m_lineweight = new CEditRealPositive(this);
    m_lineweight->setObjectName("Lineweight");
    m_lineweight->SetValue(pattern.lineweightByLinetype, 2);
    layout->addWidget(m_lineweight, 4, 1);

    // The boxes and labels are created without a parent. Adding them to a layout that belongs to a
    // widget gives them one, and with it an owner that deletes them.
    auto* elements = new QGroupBox;
    auto* el = new QGridLayout(elements);
    m_solid = new QCheckBox(tr("Solid line"));
    m_solid->setObjectName("Solid");
    m_solid->setChecked(pattern.solid != 0);
    el->addWidget(m_solid, 0, 0);
    m_elements = new QTreeWidget;
    m_elements->setObjectName("Elements");
    m_elements->setRootIsDecorated(false);
    m_elements->setHeaderLabels({tr("PenUp/PenDown"), tr("X (>=0)"), tr("Y (optional)")});
    m_elements->setSelectionMode(QAbstractItemView::SingleSelection);
    el->addWidget(m_elements, 1, 0, 1, 4);
    m_penDown = new QCheckBox(tr("PenDown"));
    m_penDown->setObjectName("PenDown");
    el->addWidget(m_penDown, 2, 0);
    el->addWidget(new QLabel(tr("X :")), 2, 1);
    m_x = new CEditRealPositive(this);
    m_x->setObjectName("X");
    el->addWidget(m_x, 2, 2);
    el->addWidget(new QLabel(tr("Y :")), 3, 1);
    m_y = new CEditReal(this);
    m_y->setObjectName("Y");
    el->addWidget(m_y, 3, 2);
    m_addElement = new QPushButton(tr("Add"));
    m_addElement->setObjectName("AddElement");
    m_removeElement = new QPushButton(tr("Remove"));
    m_removeElement->setObjectName("RemoveElement");
    el->addWidget(m_addElement, 2, 3);
    el->addWidget(m_removeElement, 3, 3);
    m_length = new QLabel;
    m_length->setObjectName("PatternLength");
    el->addWidget(m_length, 4, 0, 1, 4);
    layout->addWidget(elements, 5, 0, 1, 2);

    auto* symbolBox = new QGroupBox;
    auto* sl = new QGridLayout(symbolBox);
    m_symbolList = new QTreeWidget;
    m_symbolList->setObjectName("SymbolElements");
    m_symbolList->setRootIsDecorated(false);
    m_symbolList->setHeaderLabels({tr("Symbol"), tr("Scale"), tr("Delta"), tr("Offset"), tr("Angle"), tr("Align")});
    sl->addWidget(m_symbolList, 0, 0, 1, 4);
    auto* select = new QPushButton(tr("Select ->"));
    select->setObjectName("SelectSymbol");
    sl->addWidget(select, 1, 0);
    m_symbolPicture = new QLabel;
    m_symbolPicture->setFixedSize(kSymbolPictureSide, kSymbolPictureSide);
    sl->addWidget(m_symbolPicture, 1, 1);
    m_symbolName = new QLabel;
    m_symbolName->setObjectName("SymbolName");
    sl->addWidget(m_symbolName, 1, 2, 1, 2);
    // Names an edit and places it to the right of its label, so each call takes up two columns of
    // the given row.
    const auto addEdit = [&](const QString& label, QLineEdit* edit, const char* name, int row, int column) {
        edit->setObjectName(name);
        sl->addWidget(new QLabel(label), row, column);
        sl->addWidget(edit, row, column + 1);
    };
    m_symbolScale = new CEditRealPositive(this);
    m_spacing = new CEditRealPositive(this);
    m_offset = new CEditRealPositive(this);
    m_angle = new CEditReal(this);
    addEdit(tr("Symbol scale:"), m_symbolScale, "SymbolScale", 2, 0);
    addEdit(tr("Delta :"), m_spacing, "SymbolSpacing", 2, 2);
    addEdit(tr("Offset :"), m_offset, "SymbolOffset", 3, 0);
    addEdit(tr("Angle :"), m_angle, "SymbolAngle", 3, 2);
    m_align = new QCheckBox(tr("Align symbol to curve tangent"));
    sl->addWidget(m_align, 4, 0, 1, 2);
    m_addSymbol = new QPushButton(tr("Add"));
    m_addSymbol->setObjectName("AddSymbol");
    m_removeSymbol = new QPushButton(tr("Remove"));
    m_removeSymbol->setObjectName("RemoveSymbol");
    sl->addWidget(m_addSymbol, 4, 2);
    sl->addWidget(m_removeSymbol, 4, 3);
    layout->addWidget(symbolBox, 6, 0, 1, 2);

    layout->addWidget(new QLabel(tr("Preview :")), 7, 0);
    m_preview = new QLabel;
    m_preview->setObjectName("Preview");
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    layout->addWidget(m_preview, 8, 0, 1, 2);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help);
    layout->addWidget(buttons, 9, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { CallHelpContext(kHelpContextBase + kTemplateId); });

    // These are the starting values for a first symbol: scale 1, one every 10 units, no offset, no
    // rotation, aligned to the curve. The Add button copies whatever the edits hold into the new
    // symbol.
    if (m_pattern.symbols.empty()) {
        m_angle->SetValue(0, 2);
        m_offset->SetValue(0, 2);
        m_spacing->SetValue(kDefaultSpacing, 2);
        m_symbolScale->SetValue(1, 2);
        m_align->setChecked(true);
    }
    // The lists are filled before the signals are connected, so the selection handlers do not run
    // on a half built dialog. UpdateLength() also refreshes the pattern's derived values ahead of
    // the first preview.
    FillElementList(false);
    UpdateLength();
    FillSymbolList(false);
    UpdateSymbolButtons();

    // Loads the selected step into the edits. The guard is true when loading is allowed; it is
    // false while code refills the list and the edits must keep what the user typed. It is lowered
    // during the load too, so that ApplyElementControls() would return at once if called from
    // here.
    connect(m_elements, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = SelectedElement();
        if (m_elementGuard && row >= 0 && row < m_pattern.penSteps.GetSize()) {
            m_elementGuard = false;
            const CPoint2D* p = m_pattern.penSteps.GetAt(row);
            m_penDown->setChecked(p->flag != 0);
            m_x->SetValue(p->x, 4);
            m_y->SetValue(p->y, 4);
            m_elementGuard = true;
        }
        UpdateElementControls();
    });
    // textEdited and clicked are sent for user input and not for setText() or setChecked(), so
    // loading a row into the controls does not write it back.
    connect(m_x, &QLineEdit::textEdited, this, [this] { ApplyElementControls(); });
    connect(m_y, &QLineEdit::textEdited, this, [this] { ApplyElementControls(); });
    connect(m_penDown, &QCheckBox::clicked, this, [this] { ApplyElementControls(); });
    connect(m_adjust, &QCheckBox::clicked, this, [this] { ApplyElementControls(); });
    // The controls are enabled or disabled first, then the pattern, list, length and preview are
    // brought up to date.
    connect(m_solid, &QCheckBox::clicked, this, [this] {
        m_pattern.solid = m_solid->isChecked() ? 1 : 0;
        UpdateElementControls();
        ApplyElementControls();
    });
    connect(m_scale, &QLineEdit::textEdited, this, [this] {
        // The typed scale passes through the limit function before it is stored, here as in
        // accept(), so preview and result use the same value.
        m_pattern.scale = style_limits::PatternScale(m_scale->GetValue());
        UpdatePreview();
    });
    connect(m_addElement, &QPushButton::clicked, this, [this] {
        // Steps advance to the right or stay, so the sign of X is dropped: -3 is added as 3. Y
        // keeps its sign.
        m_pattern.penSteps.AddPoint(std::fabs(m_x->GetValue()), m_y->GetValue(), m_penDown->isChecked() ? 1 : 0);
        // FillElementList(false) selects the new last row. With the guard lowered, that selection
        // does not reload the edits, which already hold the values just added.
        m_elementGuard = false;
        FillElementList(false);
        m_elementGuard = true;
        UpdateLength();
        UpdatePreview();
    });
    connect(m_removeElement, &QPushButton::clicked, this, [this] {
        const int row = SelectedElement();
        // Row 0 is the start point and cannot be removed; -1 means that nothing is selected.
        if (row <= 0 || row >= m_pattern.penSteps.GetSize())
            return;
        m_pattern.penSteps.RemoveAt(row);
        // The guard stays up here, unlike after Add: the last row becomes selected and its values
        // are loaded, replacing those of the removed step.
        FillElementList(false);
        UpdateLength();
        UpdatePreview();
    });
    // Loads the selected symbol into the edits, with the angle turned from radians to degrees:
    // 1.5708 shows as 90.0002 at most, and pi / 2 as 90.0000. The name label is set as well, and
    // UpdatePreview() picks the small symbol picture by that name.
    connect(m_symbolList, &QTreeWidget::itemSelectionChanged, this, [this] {
        const int row = SelectedSymbol();
        if (m_symbolGuard && row >= 0 && row < static_cast<int>(m_pattern.symbols.size())) {
            m_symbolGuard = false;
            const CLinePatternSymbol& s = m_pattern.symbols[static_cast<std::size_t>(row)];
            m_align->setChecked(s.alignToTangent != 0);
            m_symbolName->setText(QString::fromStdString(s.symbol ? s.symbol->SymbolName() : std::string()));
            m_symbolScale->SetValue(s.scale, 4);
            m_spacing->SetValue(s.spacing, 4);
            m_offset->SetValue(s.offset, 4);
            m_angle->SetValue(s.angle * kRadToDeg, 4);
            m_symbolGuard = true;
        }
        UpdateSymbolButtons();
        UpdatePreview();
    });
    // The casts give the list one element type, as the edits are of two different classes.
    for (QLineEdit* edit : {static_cast<QLineEdit*>(m_symbolScale), static_cast<QLineEdit*>(m_spacing),
                            static_cast<QLineEdit*>(m_offset), static_cast<QLineEdit*>(m_angle)})
        connect(edit, &QLineEdit::textEdited, this, [this] { ApplySymbolControls(); });
    connect(m_align, &QCheckBox::clicked, this, [this] { ApplySymbolControls(); });
    connect(select, &QPushButton::clicked, this, [this] {
        // The chosen name goes into the label, from which the picture and the Add button take it.
        // The symbol held by the selected row is not replaced.
        CDialSelectSymbol dialog(m_symbols, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_symbolName->setText(QString::fromStdString(dialog.m_chosenName));
        ApplySymbolControls();
        UpdateSymbolButtons();
        UpdatePreview();
    });
    connect(m_addSymbol, &QPushButton::clicked, this, [this] {
        // The new entry is filled in two stages: the symbol is copied from the library here, and
        // the numbers come from the edits in ApplySymbolControls() below. If the library has no
        // symbol of that name, the entry keeps its default one.
        CLinePatternSymbol& s = m_pattern.symbols.emplace_back();
        if (const CSymbol* library = m_symbols.FindByName(m_symbolName->text().toStdString()))
            s.symbol.Style().CopyFrom(*library);
        m_symbolGuard = false;
        // Selects the new last row, which is the row ApplySymbolControls() then writes to. The
        // guard must be up again by that call, or it would return without storing anything.
        FillSymbolList(false);
        m_symbolGuard = true;
        UpdateElementControls();
        ApplySymbolControls();
    });
    connect(m_removeSymbol, &QPushButton::clicked, this, [this] {
        const int row = SelectedSymbol();
        if (row < 0 || row >= static_cast<int>(m_pattern.symbols.size()))
            return;
        // Erasing moves the later symbols down by one, so the list is refilled at once to keep its
        // rows equal to the vector's indexes.
        m_pattern.symbols.erase(m_pattern.symbols.begin() + row);
        FillSymbolList(false);
        UpdateElementControls();
        UpdateLength();
        UpdateSymbolButtons();
        UpdatePreview();
    });
    UpdatePreview();
}

void CDialLinetypeSetting::SetNameEditable(bool editable)
{
    m_name->setEnabled(editable);
}

// Defined here and not in the header, where CEditStyleName is merely declared and the compiler
// cannot know that it is a QLineEdit.
QLineEdit* CDialLinetypeSetting::NameEdit() const
{
    return m_name;
}

// Returns the row, which is also the index into penSteps, or -1. An item can be current without
// being selected, so both are checked. The const_cast is there because indexOfTopLevelItem() takes
// a non-const pointer.
int CDialLinetypeSetting::SelectedElement() const
{
    const QTreeWidgetItem* item = m_elements->currentItem();
    return item && item->isSelected() ? m_elements->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

int CDialLinetypeSetting::SelectedSymbol() const
{
    const QTreeWidgetItem* item = m_symbolList->currentItem();
    return item && item->isSelected() ? m_symbolList->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

// Rebuilds the rows from the pattern, one for each pen step in order. With keepSelection the old
// row is selected again if it still exists, otherwise the last one: with 4 steps left, a
// remembered row 4 gives way to row 3.
void CDialLinetypeSetting::FillElementList(bool keepSelection)
{
    // Read before clear(), which drops the selection.
    const int remembered = SelectedElement();
    {
        // Blocked while the rows are replaced, so that no handler sees a list that does not match
        // the pattern.
        const QSignalBlocker block(m_elements);
        m_elements->clear();
        for (int i = 0; i < m_pattern.penSteps.GetSize(); ++i) {
            const CPoint2D* p = m_pattern.penSteps.GetAt(i);
            auto* item = new QTreeWidgetItem(m_elements,
                                             {p->flag ? tr("PenDown") : tr("PenUp"), Fixed(p->x, 4), Fixed(p->y, 4)});
            item->setData(0, Qt::UserRole, p->flag);
        }
    }
    const int row = keepSelection && remembered >= 0 && remembered < m_elements->topLevelItemCount()
                        ? remembered
                        : m_elements->topLevelItemCount() - 1;
    // Outside the blocked scope on purpose: the selection handler runs and, if the guard is up,
    // loads this row into the edits. An empty list gives row -1 and selects nothing.
    if (row >= 0)
        m_elements->setCurrentItem(m_elements->topLevelItem(row));
    UpdateElementControls();
}

// A solid line has no use for pen steps, so their controls are disabled, though the steps
// themselves are kept. Remove also needs a row after the start point.
void CDialLinetypeSetting::UpdateElementControls()
{
    const bool dashed = !m_solid->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(m_elements), static_cast<QWidget*>(m_addElement),
                       static_cast<QWidget*>(m_penDown), static_cast<QWidget*>(m_x), static_cast<QWidget*>(m_y)})
        w->setEnabled(dashed);
    m_removeElement->setEnabled(dashed && SelectedElement() > 0);
}

// Writes the controls to the pattern and the selected step, then redraws. For example, -2.5 typed
// in X with row 1 selected stores 2.5, and the list shows 2.5000. Without a valid row the general
// fields are still stored.
void CDialLinetypeSetting::ApplyElementControls()
{
    if (!m_elementGuard)
        return;
    m_pattern.name = m_name->text().toStdString();
    m_pattern.solid = m_solid->isChecked() ? 1 : 0;
    m_pattern.adjustLength = m_adjust->isChecked() ? 1 : 0;
    const int row = SelectedElement();
    if (row >= 0 && row < m_pattern.penSteps.GetSize()) {
        CPoint2D* p = m_pattern.penSteps.GetAt(row);
        // The first step is the start point: it never advances.
        p->x = row == 0 ? 0.0 : std::fabs(m_x->GetValue());
        p->y = m_y->GetValue();
        p->flag = m_penDown->isChecked() ? 1 : 0;
    }
    // Refilling selects the row again, which would load the rounded four decimal text into the
    // edit while the user is typing. The lowered guard prevents that.
    m_elementGuard = false;
    FillElementList(true);
    m_elementGuard = true;
    UpdateLength();
    UpdatePreview();
}

// Works like FillElementList(), but its rows follow m_pattern.symbols and the selection is made
// silently.
void CDialLinetypeSetting::FillSymbolList(bool keepSelection)
{
    const int remembered = SelectedSymbol();
    {
        const QSignalBlocker block(m_symbolList);
        m_symbolList->clear();
        for (const CLinePatternSymbol& s : m_pattern.symbols)
            new QTreeWidgetItem(m_symbolList,
                                {QString::fromStdString(s.symbol ? s.symbol->SymbolName() : std::string()),
                                 Fixed(s.scale, 4), Fixed(s.spacing, 4), Fixed(s.offset, 4),
                                 Fixed(s.angle * kRadToDeg, 4), s.alignToTangent ? tr("Yes") : tr("No")});
    }
    const int row = keepSelection && remembered >= 0 && remembered < m_symbolList->topLevelItemCount()
                        ? remembered
                        : m_symbolList->topLevelItemCount() - 1;
    if (row >= 0) {
        // Blocked here as well, so the edits keep their text after a refill. Callers must update
        // the buttons and the preview themselves.
        const QSignalBlocker block(m_symbolList);
        m_symbolList->setCurrentItem(m_symbolList->topLevelItem(row));
    }
}

// Add depends on a symbol name having been chosen, not on a selected row; Remove is the reverse.
void CDialLinetypeSetting::UpdateSymbolButtons()
{
    m_removeSymbol->setEnabled(SelectedSymbol() >= 0);
    m_addSymbol->setEnabled(!m_symbolName->text().isEmpty());
}

// Stores the edits in the selected symbol. The angle is typed in degrees and kept in radians, so
// 90 becomes 1.5708; offset, spacing and scale lose their sign. With no row selected just the
// length, buttons and preview are refreshed.
void CDialLinetypeSetting::ApplySymbolControls()
{
    if (!m_symbolGuard)
        return;
    const int row = SelectedSymbol();
    if (row >= 0 && row < static_cast<int>(m_pattern.symbols.size())) {
        CLinePatternSymbol& s = m_pattern.symbols[static_cast<std::size_t>(row)];
        s.angle = m_angle->GetValue() * kDegToRad;
        s.offset = std::fabs(m_offset->GetValue());
        s.spacing = std::fabs(m_spacing->GetValue());
        s.scale = std::fabs(m_symbolScale->GetValue());
        s.alignToTangent = m_align->isChecked() ? 1 : 0;
        m_symbolGuard = false;
        FillSymbolList(true);
        m_symbolGuard = true;
    }
    UpdateLength();
    UpdateSymbolButtons();
    UpdatePreview();
}

// Has the pattern recompute its derived values before the length is shown. Changes to the steps or
// symbols must pass through here, or patternLength would be out of date in the label.
void CDialLinetypeSetting::UpdateLength()
{
    m_pattern.UpdateDerived();
    m_length->setText(QString::asprintf("Pattern length: %.4f", m_pattern.patternLength));
}

void CDialLinetypeSetting::UpdatePreview()
{
    m_preview->setPixmap(
        QPixmap::fromImage(DrawLinePatternPreview(m_pattern, m_previewScale, kPreviewWidth, kPreviewHeight)));
    // The picture follows the name label, so it can show a symbol chosen for adding that is not in
    // the pattern yet. An unknown name clears it.
    if (const CSymbol* symbol = m_symbols.FindByName(m_symbolName->text().toStdString()))
        m_symbolPicture->setPixmap(
            QPixmap::fromImage(DrawSymbolPreview(symbol, kSymbolPictureSide, kSymbolPictureSide)));
    else
        m_symbolPicture->clear();
}

// Stores the fields first and checks them afterwards, so the pattern already holds the new values
// when a check fails. Each early return leaves the dialog open, since the base accept() is not
// reached.
void CDialLinetypeSetting::accept()
{
    // Trimmed before the checks, so a name of blanks counts as missing.
    m_pattern.name = m_name->text().trimmed().toStdString();
    m_pattern.description = m_description->text().toStdString();
    m_pattern.lineweightByLinetype = m_lineweight->GetValue();
    m_pattern.scale = style_limits::PatternScale(m_scale->GetValue());
    m_pattern.solid = m_solid->isChecked() ? 1 : 0;
    m_pattern.adjustLength = m_adjust->isChecked() ? 1 : 0;
    m_pattern.UpdateDerived();
    if (m_pattern.name.empty()) {
        GetReporter().ShowMessage(0, "Linetype name missing", MessageType::Error);
        m_name->setFocus();
        return;
    }
    // The duplicate test needs a list and is skipped when the caller gave none.
    if (m_list && !IsStyleNameFree(*m_list, m_pattern.name, m_originalName)) {
        GetReporter().ShowMessage(0, "A Linetype with this name already exists.", MessageType::Error);
        m_name->setFocus();
        return;
    }
    // Zero is refused for both values. The edits drop the sign when they are applied, so a typed
    // -2 arrives here as 2 and passes.
    for (const CLinePatternSymbol& s : m_pattern.symbols) {
        if (s.scale < kMinSymbolValue) {
            GetReporter().ShowMessage(0, "A symbol with scale = 0 is included", MessageType::Error);
            return;
        }
        if (s.spacing < kMinSymbolValue) {
            GetReporter().ShowMessage(0, "A symbol with spacing = 0 is included", MessageType::Error);
            return;
        }
    }
    // The conditions run from left to right, so the question appears just for a dashed pattern
    // that has steps and is too short. With a drawing scale of 1, a length of 9.5 asks and 10 does
    // not. Answering no returns to the dialog.
    if (m_pattern.solid == 0 && m_pattern.penSteps.GetSize() > 0 &&
        m_pattern.patternLength < kShortPatternFactor * m_drawingScale &&
        !GetReporter().AskYesNo(0, "The pattern length is null, the line will not be rendered. Do you confirm this "
                                   "setting?"))
        return;
    CContextDialog::accept();
}

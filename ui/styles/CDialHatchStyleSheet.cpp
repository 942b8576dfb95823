// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/collection/CSymbol.h"
#include "core/model/styles/CHatchStyle.h"

#include "ui/styles/CDialHatchStyleSheet.h"

#include "core/settings/CColorPalette.h"
#include "core/settings/CLineweightTable.h"
#include "platform/base/Reporter.h"
#include "ui/framework/EditControls.h"
#include "ui/framework/ShellWidgets.h"
#include "ui/styles/CDialSymbols.h"
#include "ui/styles/StyleCombos.h"
#include "ui/styles/StyleManagerLogic.h"
#include "ui/styles/StylePreviewImage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>

#include <numbers>

namespace {
constexpr int kCaptionId = 356;
// Style angles are kept in radians and shown in degrees: a stored pi / 2 appears as 90.
constexpr double kRadToDeg = 180.0 / std::numbers::pi;
constexpr int kMaxNameLength = 80;
// Stored as the item data of the solid entry, where the other entries hold a pattern index.
// WriteLineControls counts on IsValidIndex refusing it.
constexpr int kSolidLine = -3;
// Written for colours and lineweights that follow the boundary. On reading, the other negative
// values are treated the same way.
constexpr int kByBoundary = -1;
// The value stored when the transparency list has no current entry.
constexpr int kNoTransparencySelected = 100;
constexpr int kPreviewWidth = 420;
constexpr int kPreviewHeight = 300;
constexpr int kSymbolPictureSide = 48;
constexpr int kSampleWidth = 60;
constexpr int kSampleHeight = 12;
constexpr const char* kByBoundaryText = "ByBoundary";

QString Fixed(double v, int decimals)
{
    return QString::number(v, 'f', decimals);
}

void FillWeightCombo(QComboBox* combo)
{
    CLineweightTable table;
    FillLineweightCombo(combo, table, true, kSampleWidth, kSampleHeight, 0, 0, 0);
    // Inserted after the weights are filled in, at the front, so that index 0 selected on the next
    // line is this entry.
    combo->insertItem(0, QStringLiteral("  ") + kByBoundaryText, kByBoundary);
    combo->setCurrentIndex(0);
}

void SelectByData(QComboBox* combo, int value)
{
    // A value the list does not have leaves the current entry as it was, so the control can then
    // show something other than the value asked for.
    const int at = combo->findData(value);
    combo->setCurrentIndex(at >= 0 ? at : combo->currentIndex());
}

std::string ColourName(int code)
{
    return code < 0 ? kByBoundaryText : CColorPalette::GetColorName(code);
}

QString WeightName(int code)
{
    // Lineweights count hundredths of a millimetre: 25 gives "0.25 mm".
    return code < 0 ? QString(kByBoundaryText) : QString::asprintf("%.2f mm", code / 100.0);
}

// Puts the label in the given column and the edit in the next one. The same pointer comes back,
// which is why callers may cast it down to the type they passed in.
CEditReal* AddEdit(QGridLayout* grid, const QString& label, CEditReal* edit, const char* name, int row, int column)
{
    edit->setObjectName(name);
    grid->addWidget(new QLabel(label), row, column);
    grid->addWidget(edit, row, column + 1);
    return edit;
}
}  // namespace

// Builds the five pages, loads them from m_style and connects the signals last, so that filling
// the controls here does not count as editing. Line and symbol changes go into m_style as they are
// made; the general and fill pages are stored when they are left or when the sheet is accepted.
CDialHatchStyleSheet::CDialHatchStyleSheet(CHatchStyle& style, const CHatchStyleTable* list,
                                           const std::vector<std::string>& families, bool global,
                                           const CLinePatternTable& patterns, const CSymbolLibrary& symbols,
                                           QWidget* parent)
    : CContextPropertySheet(kCaptionId, tr("Hatch style settings:"), parent), m_style(style), m_list(list),
      m_patterns(patterns), m_symbols(symbols), m_palette(std::make_unique<CColorPalette>()),
      m_originalName(style.name), m_global(global)
{
    setObjectName("HatchStyleSheet");
    if (QPushButton* apply = Button(kApplyId))
        apply->hide();

    // --- General
    auto* general = new CContextPropertyPage(357, tr("General"));
    auto* g = new QGridLayout(general);
    g->addWidget(new QLabel(tr("Style name :")), 0, 0);
    m_name = new CEditStyleName(general);
    m_name->setObjectName("Name");
    m_name->setMaxLength(kMaxNameLength);
    g->addWidget(m_name, 0, 1);
    g->addWidget(new QLabel(tr("Description :")), 1, 0);
    m_description = new QLineEdit;
    m_description->setObjectName("Description");
    g->addWidget(m_description, 1, 1);
    g->addWidget(new QLabel(tr("Family :")), 2, 0);
    m_family = new QComboBox;
    m_family->setObjectName("Family");
    std::vector<std::string> sorted = families;
    // Sorts a copy, as the caller's list is const. The order is by character code, so "Zinc" comes
    // before "brick".
    std::sort(sorted.begin(), sorted.end());
    for (const std::string& f : sorted)
        m_family->addItem(QString::fromStdString(f));
    // The match ignores case. A family not in the list gives -1, an empty selection, which
    // StoreGeneral answers with a warning.
    m_family->setCurrentIndex(m_family->findText(QString::fromStdString(style.family), Qt::MatchFixedString));
    g->addWidget(m_family, 2, 1);
    m_scale = static_cast<CEditRealPositive*>(
        AddEdit(g, tr("Global scale factor :"), new CEditRealPositive(general), "Scale", 3, 0));
    m_angle = AddEdit(g, tr("Angle :"), new CEditReal(general), "Angle", 4, 0);
    // Name and family can be changed just for a global style; StoreGeneral tests the family's
    // enabled state to know whether to store it.
    m_name->setEnabled(global);
    m_family->setEnabled(global);
    AddPage(general);

    // --- Flood fill
    auto* flood = new CContextPropertyPage(358, tr("Flood Fill"));
    auto* f = new QGridLayout(flood);
    f->addWidget(new QLabel(tr("Color :")), 0, 0);
    m_fillColour = new QComboBox;
    m_fillColour->setObjectName("FillColour");
    FillHatchColorCombo(m_fillColour, *m_palette, false);
    f->addWidget(m_fillColour, 0, 1);
    f->addWidget(new QLabel(tr("Transparency :")), 1, 0);
    m_transparency = new QComboBox;
    m_transparency->setObjectName("Transparency");
    FillPercentCombo(m_transparency);
    f->addWidget(m_transparency, 1, 1);
    m_applyFill = new QCheckBox(tr("Apply flood fill"));
    m_applyFill->setObjectName("ApplyFill");
    f->addWidget(m_applyFill, 2, 0, 1, 2);
    AddPage(flood);

    // --- Line patterns
    auto* linesPage = new CContextPropertyPage(359, tr("Line patterns"));
    auto* l = new QGridLayout(linesPage);
    m_lines = new QTreeWidget;
    m_lines->setObjectName("Lines");
    m_lines->setRootIsDecorated(false);
    m_lines->setHeaderLabels({tr("Color"), tr("Linetype"), tr("Lineweight"), tr("Angle"), tr("Delta X"), tr("Delta Y"),
                              tr("Offset X"), tr("Offset Y")});
    l->addWidget(m_lines, 0, 0, 1, 4);
    l->addWidget(new QLabel(tr("Color :")), 1, 0);
    m_lineColour = new QComboBox;
    m_lineColour->setObjectName("LineColour");
    FillHatchColorCombo(m_lineColour, *m_palette, false);
    m_lineColour->setCurrentIndex(0);
    l->addWidget(m_lineColour, 1, 1);
    l->addWidget(new QLabel(tr("Linetype :")), 2, 0);
    m_lineType = new QComboBox;
    m_lineType->setObjectName("Linetype");
    // Has to stay the first entry: SelectLineRow picks index 0 for an unnamed solid pattern.
    m_lineType->addItem(QStringLiteral("  Solid line"), kSolidLine);
    // Patterns with symbols are left out, so positions in the list and in the table differ. The
    // item data keeps the table index: if pattern 1 of 0 to 2 has symbols, the entries after the
    // solid line hold 0 and 2.
    for (int i = 0; i < patterns.GetSize(); ++i)
        if (patterns.IsValidIndex(i) && patterns.GetAt(i)->symbols.empty())
            m_lineType->addItem(QString::fromStdString("  " + patterns.GetAt(i)->name), i);
    m_lineType->setCurrentIndex(0);
    l->addWidget(m_lineType, 2, 1);
    l->addWidget(new QLabel(tr("Lineweight : ")), 3, 0);
    m_lineWeight = new QComboBox;
    m_lineWeight->setObjectName("LineWeight");
    FillWeightCombo(m_lineWeight);
    l->addWidget(m_lineWeight, 3, 1);
    m_lineAngle = AddEdit(l, tr("Angle :"), new CEditReal(linesPage), "LineAngle", 1, 2);
    // This order of the four edits is also the order of m_lineValues, which SelectLineRow and
    // WriteLineControls index by number: 0 and 1 are the deltas, 2 and 3 the offsets.
    const char* lineNames[4] = {"DeltaX", "DeltaY", "OffsetX", "OffsetY"};
    const QString lineLabels[4] = {tr("Delta X :"), tr("Delta Y :"), tr("Offset X :"), tr("Offset Y :")};
    for (int i = 0; i < 4; ++i)
        m_lineValues[i] = AddEdit(l, lineLabels[i], new CEditReal(linesPage), lineNames[i], 2 + i, 2);
    m_addLine = new QPushButton(tr("Add"));
    m_addLine->setObjectName("AddLine");
    m_removeLine = new QPushButton(tr("Remove"));
    m_removeLine->setObjectName("RemoveLine");
    l->addWidget(m_addLine, 6, 0);
    l->addWidget(m_removeLine, 6, 1);
    AddPage(linesPage);

    // --- Symbol patterns
    auto* symbolsPage = new CContextPropertyPage(360, tr("Symbol patterns"));
    auto* s = new QGridLayout(symbolsPage);
    m_symbolRows = new QTreeWidget;
    m_symbolRows->setObjectName("SymbolRows");
    m_symbolRows->setRootIsDecorated(false);
    m_symbolRows->setHeaderLabels({tr("Symbol"), tr("Color"), tr("Lineweight"), tr("Ang. Simb."), tr("Scale"),
                                   tr("Ang. X"), tr("Delta Ang. Y"), tr("Delta X"), tr("Delta Y"), tr("Offset X"),
                                   tr("Offset Y")});
    s->addWidget(m_symbolRows, 0, 0, 1, 4);
    auto* select = new QPushButton(tr("Select Symbol ->"));
    select->setObjectName("SelectSymbol");
    s->addWidget(select, 1, 0);
    m_symbolPicture = new QLabel;
    m_symbolPicture->setFixedSize(kSymbolPictureSide, kSymbolPictureSide);
    s->addWidget(m_symbolPicture, 1, 1);
    m_symbolName = new QLabel;
    m_symbolName->setObjectName("SymbolName");
    s->addWidget(m_symbolName, 1, 2, 1, 2);
    s->addWidget(new QLabel(tr("Color :")), 2, 0);
    m_symbolColour = new QComboBox;
    FillHatchColorCombo(m_symbolColour, *m_palette, false);
    m_symbolColour->setCurrentIndex(0);
    s->addWidget(m_symbolColour, 2, 1);
    s->addWidget(new QLabel(tr("Lineweight : ")), 3, 0);
    m_symbolWeight = new QComboBox;
    FillWeightCombo(m_symbolWeight);
    s->addWidget(m_symbolWeight, 3, 1);
    m_symbolAngle = AddEdit(s, tr("Symbol Angle :"), new CEditReal(symbolsPage), "SymbolAngle", 4, 0);
    m_symbolScale = static_cast<CEditRealPositive*>(
        AddEdit(s, tr("Symbol scale:"), new CEditRealPositive(symbolsPage), "SymbolScale", 5, 0));
    m_xAngle = AddEdit(s, tr("X Angle:"), new CEditReal(symbolsPage), "XAngle", 6, 0);
    m_rowAngle = AddEdit(s, tr("Delta Y Angle :"), new CEditReal(symbolsPage), "RowAngle", 7, 0);
    // Same order as for the lines, so the labels of that page are used again here.
    const char* symbolNames[4] = {"SymbolDeltaX", "SymbolDeltaY", "SymbolOffsetX", "SymbolOffsetY"};
    for (int i = 0; i < 4; ++i)
        m_symbolValues[i] = AddEdit(s, lineLabels[i], new CEditReal(symbolsPage), symbolNames[i], 4 + i, 2);
    m_addSymbol = new QPushButton(tr("Add"));
    m_addSymbol->setObjectName("AddSymbol");
    m_removeSymbol = new QPushButton(tr("Remove"));
    m_removeSymbol->setObjectName("RemoveSymbol");
    s->addWidget(m_addSymbol, 8, 0);
    s->addWidget(m_removeSymbol, 8, 1);
    AddPage(symbolsPage);

    // --- Preview
    auto* previewPage = new CContextPropertyPage(361, tr("Preview"));
    auto* p = new QGridLayout(previewPage);
    m_preview = new QLabel;
    m_preview->setObjectName("Preview");
    m_preview->setFixedSize(kPreviewWidth, kPreviewHeight);
    p->addWidget(m_preview, 0, 0);
    AddPage(previewPage);

    LoadGeneral();
    LoadFloodFill();
    // An empty list has no row to take values from, so the edits start at fixed ones: Delta Y 10,
    // the rest 0. Add reads these when nothing else is typed.
    if (m_style.lines.empty()) {
        m_lineAngle->SetValue(0, 2);
        const double defaults[4] = {0, 10, 0, 0};
        for (int i = 0; i < 4; ++i)
            m_lineValues[i]->SetValue(defaults[i], 2);
    }
    // The same for symbols: scale 1 and both deltas 20, with angles and offsets at 0.
    if (m_style.symbolPatterns.empty()) {
        m_symbolAngle->SetValue(0, 2);
        m_symbolScale->SetValue(1.0, 2);
        m_xAngle->SetValue(0, 2);
        m_rowAngle->SetValue(0, 2);
        const double defaults[4] = {20, 20, 0, 0};
        for (int i = 0; i < 4; ++i)
            m_symbolValues[i]->SetValue(defaults[i], 2);
    }
    FillLineList(false);
    FillSymbolRows(false);

    connect(Tabs(), &QTabWidget::currentChanged, this, [this](int page) {
        // Leaving a page stores it; a refused name keeps the general page.
        if (m_previousPage == 0 && page != 0 && !StoreGeneral()) {
            // Going back to the first page would send currentChanged again and run this handler a
            // second time. m_previousPage keeps its value 0, since the function returns before the
            // end.
            const QSignalBlocker block(Tabs());
            Tabs()->setCurrentIndex(0);
            return;
        }
        // Pages 2 and 3 need no such step, because their controls write to m_style directly.
        if (m_previousPage == 1)
            StoreFloodFill();
        // Loading again shows what was really stored, such as the trimmed name and the scale after
        // its limits.
        if (page == 0)
            LoadGeneral();
        if (page == 1)
            LoadFloodFill();
        // Drawn on each entry to the page; by then the page just left has been stored, so the
        // picture includes its changes.
        if (page == 4)
            UpdatePreview();
        m_previousPage = page;
    });
    connect(m_lines, &QTreeWidget::itemSelectionChanged, this, [this] { SelectLineRow(); });
    // currentIndexChanged is also sent when code changes the selection, so SelectLineRow switches
    // m_lineGuard off while it loads the combos.
    for (QComboBox* combo : {m_lineColour, m_lineType, m_lineWeight})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { WriteLineControls(false); });
    // textEdited reports the user's typing and not setText, unlike the signal of the combos above.
    for (CEditReal* edit : {m_lineAngle, m_lineValues[0], m_lineValues[1], m_lineValues[2], m_lineValues[3]})
        connect(edit, &QLineEdit::textEdited, this, [this] { WriteLineControls(false); });
    connect(m_addLine, &QPushButton::clicked, this, [this] { WriteLineControls(true); });
    connect(m_removeLine, &QPushButton::clicked, this, [this] {
        const int row = CurrentRow(m_lines);
        if (row < 0 || row >= static_cast<int>(m_style.lines.size()))
            return;
        // The rows of the list stand in the order of m_style.lines, so the row number is the index
        // to erase. FillLineList then rebuilds the list to keep the two in step.
        m_style.lines.erase(m_style.lines.begin() + row);
        FillLineList(false);
    });
    connect(m_symbolRows, &QTreeWidget::itemSelectionChanged, this, [this] { SelectSymbolRow(); });
    for (QComboBox* combo : {m_symbolColour, m_symbolWeight})
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { WriteSymbolControls(false); });
    for (CEditReal* edit : {m_symbolAngle, static_cast<CEditReal*>(m_symbolScale), m_xAngle, m_rowAngle,
                            m_symbolValues[0], m_symbolValues[1], m_symbolValues[2], m_symbolValues[3]})
        connect(edit, &QLineEdit::textEdited, this, [this] { WriteSymbolControls(false); });
    connect(select, &QPushButton::clicked, this, [this] {
        CDialSelectSymbol dialog(m_symbols, this);
        if (dialog.exec() != QDialog::Accepted)
            return;
        m_symbolName->setText(QString::fromStdString(dialog.m_chosenName));
        const int row = CurrentRow(m_symbolRows);
        const CSymbol* library = m_symbols.FindByName(dialog.m_chosenName);
        // With a row selected, the chosen symbol replaces that row's symbol at once. Without one,
        // the choice stays in the name label until Add reads it.
        if (library && row >= 0 && row < static_cast<int>(m_style.symbolPatterns.size())) {
            m_style.symbolPatterns[static_cast<std::size_t>(row)].symbol.Style().CopyFrom(*library);
            FillSymbolRows(true);
        }
        m_symbolPicture->setPixmap(
            QPixmap::fromImage(DrawSymbolPreview(library, kSymbolPictureSide, kSymbolPictureSide)));
        m_addSymbol->setEnabled(!m_symbolName->text().isEmpty());
    });
    connect(m_addSymbol, &QPushButton::clicked, this, [this] { WriteSymbolControls(true); });
    connect(m_removeSymbol, &QPushButton::clicked, this, [this] {
        const int row = CurrentRow(m_symbolRows);
        if (row < 0 || row >= static_cast<int>(m_style.symbolPatterns.size()))
            return;
        // As with the lines, row and index are the same number, and the rebuild that follows
        // selects the last row left.
        m_style.symbolPatterns.erase(m_style.symbolPatterns.begin() + row);
        FillSymbolRows(false);
    });
}

// Defined here, where CColorPalette is a complete type, as the deletion through m_palette needs
// it.
CDialHatchStyleSheet::~CDialHatchStyleSheet() = default;

int CDialHatchStyleSheet::CurrentRow(const QTreeWidget* list) const
{
    const QTreeWidgetItem* item = list->currentItem();
    // The current item of a tree can be unselected; that counts as no row and gives -1, as does an
    // empty list.
    return item && item->isSelected() ? list->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)) : -1;
}

void CDialHatchStyleSheet::LoadGeneral()
{
    // The family is not loaded here: its combo is set once in the constructor and keeps the user's
    // choice between page changes.
    m_name->setText(QString::fromStdString(m_style.name));
    m_description->setText(QString::fromStdString(m_style.description));
    m_scale->SetValue(m_style.scale, 4);
    m_angle->SetValue(m_style.angle * kRadToDeg, 2);
}

bool CDialHatchStyleSheet::StoreGeneral()
{
    // Both refusals come before the first write to m_style, so a name that is empty after
    // trimming, or already taken, leaves the style as it was.
    const std::string name = m_name->text().trimmed().toStdString();
    if (name.empty()) {
        GetReporter().ShowMessage(0, "Style name required", MessageType::Warning);
        m_name->setFocus();
        return false;
    }
    // Skipped when no list was given. The name from the sheet's opening is passed along, as
    // m_style.name may have changed since through an earlier page switch.
    if (m_list && !IsStyleNameFree(*m_list, name, m_originalName)) {
        GetReporter().ShowMessage(0, "An Hatch Style with this name already exists.", MessageType::Error);
        m_name->setFocus();
        return false;
    }
    m_style.name = name;
    m_style.description = m_description->text().toStdString();
    if (m_family->isEnabled()) {
        // A missing family brings a warning and leaves m_style.family alone, but it does not
        // refuse the page: the remaining values are stored.
        if (m_family->currentIndex() < 0) {
            GetReporter().ShowMessage(0, "Select a Family", MessageType::Warning);
            m_family->setFocus();
        } else {
            m_style.family = m_family->currentText().toStdString();
        }
    }
    m_style.scale = style_limits::HatchScale(m_scale->GetValue());
    // The edit holds degrees and passes them on unconverted, while LoadGeneral reads radians from
    // m_style.angle, so HatchAngle has to return radians.
    m_style.angle = style_limits::HatchAngle(m_angle->GetValue());
    return true;
}

void CDialHatchStyleSheet::LoadFloodFill()
{
    // A negative colour selects the first entry directly instead of being looked up by its value.
    if (m_style.fillColour < 0)
        m_fillColour->setCurrentIndex(0);
    else
        SelectByData(m_fillColour, m_style.fillColour);
    SelectByData(m_transparency, m_style.fillTransparency);
    m_applyFill->setChecked(m_style.applyFloodFill != 0);
}

void CDialHatchStyleSheet::StoreFloodFill()
{
    // The item data holds the colour code. With no entry selected the fill falls back to
    // kByBoundary, and the transparency below to 100.
    m_style.fillColour =
        static_cast<int16_t>(m_fillColour->currentIndex() >= 0 ? m_fillColour->currentData().toInt() : kByBoundary);
    m_style.fillTransparency = static_cast<uint8_t>(
        m_transparency->currentIndex() >= 0 ? m_transparency->currentData().toInt() : kNoTransparencySelected);
    m_style.applyFloodFill = m_applyFill->isChecked() ? 1 : 0;
}

void CDialHatchStyleSheet::FillLineList(bool keepSelection)
{
    // Read before the list is cleared, since clearing loses the current item.
    const int remembered = CurrentRow(m_lines);
    {
        // Without the block, selection changes during the rebuild would run SelectLineRow and
        // reload the edits while the user is typing in them.
        const QSignalBlocker block(m_lines);
        m_lines->clear();
        for (const CHatchLine& line : m_style.lines)
            new QTreeWidgetItem(m_lines, {QString::fromStdString(ColourName(line.colour)),
                                          QString::fromStdString(line.linePattern.name), WeightName(line.lineweight),
                                          Fixed(line.angle * kRadToDeg, 2), Fixed(line.deltaX, 2),
                                          Fixed(line.deltaY, 2), Fixed(line.offsetX, 2), Fixed(line.offsetY, 2)});
    }
    const int count = m_lines->topLevelItemCount();
    // With three lines and row 1 remembered, keeping the selection gives 1 and not keeping it
    // gives 2, the last. An empty list gives -1, which also disables Remove.
    const int row = keepSelection && remembered >= 0 && remembered < count ? remembered : count - 1;
    if (row >= 0) {
        const QSignalBlocker block(m_lines);
        m_lines->setCurrentItem(m_lines->topLevelItem(row));
    }
    m_removeLine->setEnabled(row >= 0);
}

void CDialHatchStyleSheet::SelectLineRow()
{
    const int row = CurrentRow(m_lines);
    m_removeLine->setEnabled(row >= 0);
    if (row < 0 || row >= static_cast<int>(m_style.lines.size()))
        return;
    const CHatchLine& line = m_style.lines[static_cast<std::size_t>(row)];
    // The combos report changes made by code as well. Without the guard, the first one set would
    // make WriteLineControls write the values still shown for another row into this line.
    m_lineGuard = false;
    SelectByData(m_lineColour, line.colour < 0 ? kByBoundary : line.colour);
    int type = -1;
    // Entries carry two leading spaces, hence the trimming; case is ignored. If several entries
    // have the name, the last one wins.
    for (int i = 0; i < m_lineType->count(); ++i)
        if (m_lineType->itemText(i).trimmed().compare(QString::fromStdString(line.linePattern.name),
                                                      Qt::CaseInsensitive) == 0)
            type = i;
    // A solid pattern without a name matches no entry text, so it is sent to the solid entry by
    // hand.
    if (line.linePattern.solid != 0 && line.linePattern.name.empty())
        type = 0;
    if (type < 0) {
        // A pattern of its own (an imported dash list) stays as it is.
        m_lineType->setCurrentIndex(-1);
        // The disabled state is also a signal to WriteLineControls, which then leaves the line's
        // pattern untouched and refuses to append.
        m_lineType->setEnabled(false);
        m_addLine->hide();
    } else {
        m_lineType->setCurrentIndex(type);
    }
    SelectByData(m_lineWeight, line.lineweight < 0 ? kByBoundary : line.lineweight);
    m_lineAngle->SetValue(line.angle * kRadToDeg, 2);
    const double values[4] = {line.deltaX, line.deltaY, line.offsetX, line.offsetY};
    for (int i = 0; i < 4; ++i)
        m_lineValues[i]->SetValue(values[i], 4);
    // Switched on again after the last control is loaded, so the next change by the user is
    // written.
    m_lineGuard = true;
}

// Serves both Add (append) and live editing of the selected row. The full set of controls is
// written each time, whichever of them changed.
void CDialHatchStyleSheet::WriteLineControls(bool append)
{
    // Nothing is written while SelectLineRow is loading or while a combo has no entry. The
    // linetype may be without one if it is disabled, as its value is then not read.
    if (!m_lineGuard || m_lineColour->currentIndex() < 0 || m_lineWeight->currentIndex() < 0 ||
        (m_lineType->isEnabled() && m_lineType->currentIndex() < 0))
        return;
    const int row = CurrentRow(m_lines);
    if (!append && (row < 0 || row >= static_cast<int>(m_style.lines.size())))
        return;
    // A disabled linetype offers no pattern that a new line could take.
    if (append && !m_lineType->isEnabled())
        return;
    // The reference stays good to the end of the function, because nothing below adds to or
    // removes from the vector.
    CHatchLine& line = append ? m_style.lines.emplace_back() : m_style.lines[static_cast<std::size_t>(row)];
    line.colour = static_cast<int16_t>(m_lineColour->currentData().toInt());
    line.lineweight = static_cast<int16_t>(m_lineWeight->currentData().toInt());
    if (m_lineType->isEnabled()) {
        const int value = m_lineType->currentData().toInt();
        // kSolidLine is not a table index and so leads to the solid branch. A real pattern is
        // copied, and clearing adjustLength changes the line's copy, not the table.
        if (m_patterns.IsValidIndex(value)) {
            line.linePattern = *m_patterns.GetAt(value);
            line.linePattern.adjustLength = 0;
        } else {
            line.linePattern = CLinePattern("Solid line");
        }
    }
    line.angle = style_limits::HatchAngle(m_lineAngle->GetValue());
    line.deltaX = m_lineValues[0]->GetValue();
    line.deltaY = m_lineValues[1]->GetValue();
    line.offsetX = m_lineValues[2]->GetValue();
    line.offsetY = m_lineValues[3]->GetValue();
    // After Add the new last row is selected; after an edit the same row stays selected.
    FillLineList(!append);
}

void CDialHatchStyleSheet::FillSymbolRows(bool keepSelection)
{
    // Works like FillLineList: remember the row, rebuild with signals blocked, then select the
    // remembered row or the last one.
    const int remembered = CurrentRow(m_symbolRows);
    {
        const QSignalBlocker block(m_symbolRows);
        m_symbolRows->clear();
        // A pattern without a symbol still gets a row, with an empty name, so that row numbers
        // keep matching the indexes in m_style.symbolPatterns.
        for (const CHatchSymbolPattern& s : m_style.symbolPatterns)
            new QTreeWidgetItem(m_symbolRows,
                                {QString::fromStdString(s.symbol ? s.symbol->SymbolName() : std::string()),
                                 QString::fromStdString(ColourName(s.colour)), WeightName(s.lineweight),
                                 Fixed(s.symbolAngle * kRadToDeg, 2), Fixed(s.symbolScale, 2),
                                 Fixed(s.xAngle * kRadToDeg, 2), Fixed(s.deltaYAngle * kRadToDeg, 2),
                                 Fixed(s.deltaX, 2), Fixed(s.deltaY, 2), Fixed(s.offsetX, 2), Fixed(s.offsetY, 2)});
    }
    const int count = m_symbolRows->topLevelItemCount();
    const int row = keepSelection && remembered >= 0 && remembered < count ? remembered : count - 1;
    if (row >= 0) {
        const QSignalBlocker block(m_symbolRows);
        m_symbolRows->setCurrentItem(m_symbolRows->topLevelItem(row));
    }
    m_removeSymbol->setEnabled(row >= 0);
    // Add needs a symbol name in the label, whether it came from the selection dialog or from a
    // selected row.
    m_addSymbol->setEnabled(!m_symbolName->text().isEmpty());
}

void CDialHatchStyleSheet::SelectSymbolRow()
{
    const int row = CurrentRow(m_symbolRows);
    m_removeSymbol->setEnabled(row >= 0);
    if (row < 0 || row >= static_cast<int>(m_style.symbolPatterns.size()))
        return;
    const CHatchSymbolPattern& s = m_style.symbolPatterns[static_cast<std::size_t>(row)];
    // Keeps the combo changes below from writing half-loaded values back into this same pattern
    // through WriteSymbolControls.
    m_symbolGuard = false;
    // The label is more than display: WriteSymbolControls looks the symbol up in the library by
    // this text.
    m_symbolName->setText(QString::fromStdString(s.symbol ? s.symbol->SymbolName() : std::string()));
    SelectByData(m_symbolColour, s.colour < 0 ? kByBoundary : s.colour);
    SelectByData(m_symbolWeight, s.lineweight < 0 ? kByBoundary : s.lineweight);
    m_symbolAngle->SetValue(s.symbolAngle * kRadToDeg, 2);
    m_symbolScale->SetValue(s.symbolScale, 2);
    m_xAngle->SetValue(s.xAngle * kRadToDeg, 2);
    m_rowAngle->SetValue(s.deltaYAngle * kRadToDeg, 2);
    const double values[4] = {s.deltaX, s.deltaY, s.offsetX, s.offsetY};
    for (int i = 0; i < 4; ++i)
        m_symbolValues[i]->SetValue(values[i], 4);
    m_symbolGuard = true;
    m_addSymbol->setEnabled(!m_symbolName->text().isEmpty());
}

void CDialHatchStyleSheet::WriteSymbolControls(bool append)
{
    if (!m_symbolGuard || m_symbolColour->currentIndex() < 0 || m_symbolWeight->currentIndex() < 0)
        return;
    const int row = CurrentRow(m_symbolRows);
    if (!append && (row < 0 || row >= static_cast<int>(m_style.symbolPatterns.size())))
        return;
    // The result matters just for Add. A row whose symbol the library does not know can still have
    // its other values edited.
    const CSymbol* library = m_symbols.FindByName(m_symbolName->text().toStdString());
    // A new family needs a symbol the library has.
    if (append && !library)
        return;
    CHatchSymbolPattern& s =
        append ? m_style.symbolPatterns.emplace_back() : m_style.symbolPatterns[static_cast<std::size_t>(row)];
    // Editing leaves the row's symbol alone; it is replaced in the handler of the Select Symbol
    // button.
    if (append)
        s.symbol.Style().CopyFrom(*library);
    s.colour = static_cast<int16_t>(m_symbolColour->currentData().toInt());
    s.lineweight = static_cast<int16_t>(m_symbolWeight->currentData().toInt());
    s.symbolAngle = style_limits::HatchAngle(m_symbolAngle->GetValue());
    // The scale and the two deltas pass through HatchSymbolMinimum, while the offsets below are
    // stored as typed.
    s.symbolScale = style_limits::HatchSymbolMinimum(m_symbolScale->GetValue());
    s.xAngle = style_limits::HatchAngle(m_xAngle->GetValue());
    s.deltaYAngle = style_limits::HatchRowAngle(m_rowAngle->GetValue());
    s.deltaX = style_limits::HatchSymbolMinimum(m_symbolValues[0]->GetValue());
    s.deltaY = style_limits::HatchSymbolMinimum(m_symbolValues[1]->GetValue());
    s.offsetX = m_symbolValues[2]->GetValue();
    s.offsetY = m_symbolValues[3]->GetValue();
    // The list shows the values after their limits, but the edits are not reloaded, so what the
    // user is typing is not changed under the cursor.
    FillSymbolRows(!append);
}

void CDialHatchStyleSheet::UpdatePreview()
{
    // Draws from m_style and not from the controls, so a page has to be stored before its changes
    // can show.
    m_preview->setPixmap(QPixmap::fromImage(DrawHatchStylePreview(m_style, kPreviewWidth, kPreviewHeight)));
}

void CDialHatchStyleSheet::accept()
{
    // The tab handler has stored the pages left earlier, so just the page on top can still hold
    // unsaved input. A refused name returns before the base accept() and keeps the sheet open.
    const int page = Tabs()->currentIndex();
    if (page == 0 && !StoreGeneral())
        return;
    if (page == 1)
        StoreFloodFill();
    CContextPropertySheet::accept();
}

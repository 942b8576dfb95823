/*
 * Shows command aliases, layer filter rules and layers in three editable lists and writes cell
 * edits back to the data behind them. Each list needs its data pointers and its columns set before
 * it is filled. A cell click reaches BeginCellEdit, which either opens the base class's text
 * editor or changes the record at once; typed text is taken up later by FinishCellEdit. The way
 * from a row back to its data differs: aliases go by the command text, filter rules by a record
 * index kept as row data, layers by name. CellChanged reports accepted changes to the owner.
 */
#include "ui/framework/CLayerListViews.h"

#include "core/model/styles/CLayerNameMap.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/CColorPalette.h"
#include "core/settings/CScriptCommandTable.h"
#include "scripting/CAliasTable.h"
#include "scripting/CCommandCatalogue.h"
#include "ui/framework/FrameworkBeep.h"
#include "ui/framework/FrameworkMessages.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QValidator>

#include <algorithm>
#include <array>
#include <cstdio>

namespace {

// Keeps what is typed in upper case, as the alias editor shows it.
class CUpperCaseValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // Rewrites the input in place and accepts it whatever it is, so it changes case but never
    // blocks a keystroke; typing "li" leaves "LI" in the editor.
    State validate(QString& input, int&) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

QString Q(const std::string& text)
{
    return QString::fromStdString(text);
}

// Takes hundredths of a millimetre: 25 gives "0.25 mm" and 0 gives "0.00 mm". Callers that use a
// negative value for "any" must test for it first, as ShowRecord does.
std::string LineweightText(int32_t hundredths)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2lf mm", hundredths / 100.0);
    return buffer;
}

QString OnOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

constexpr int kLayerNameLimit = 255;
constexpr int kNoCell = -1;

}  // namespace

// --- aliases ------------------------------------------------------------------------

void CAliasListCtrl::SetModel(const CCommandCatalogue* catalogue, const CScriptCommandTable* userCommands,
                              CAliasTable* aliases)
{
    // Only the pointers are kept, so the objects must live as long as the list uses them. A null
    // alias table leaves the list empty; a null catalogue or command table is replaced by an empty
    // one where it is needed.
    m_catalogue = catalogue;
    m_userCommands = userCommands;
    m_aliases = aliases;
}

void CAliasListCtrl::SetupColumns()
{
    SetGridLines(true);
    SetEditable(true);
    SetColumnsFromSpec(QStringLiteral("Command,150;Alias,150;Description,350;"));
}

// A negative category means all categories. The selected row is read before the rows are removed,
// because its number is lost with them, and is applied again only if the new list is long enough.
void CAliasListCtrl::Fill(int category)
{
    const int selected = FindNextRow(ListRowState::Selected, -1);
    RemoveRows(ListRowState::Any);
    if (m_aliases) {
        // Rows takes references, so empty objects serve when a pointer is null. They are declared
        // outside the loop so that they live through all of it.
        const CCommandCatalogue noCatalogue;
        const CScriptCommandTable noCommands;
        for (const AliasRow& r :
             m_aliases->Rows(category < 0 ? CAliasTable::kAllCategories : category,
                             m_catalogue ? *m_catalogue : noCatalogue, m_userCommands ? *m_userCommands : noCommands)) {
            const int row = InsertRow(RowCount(), Q(r.command));
            SetCellText(row, kAlias, Q(r.alias));
            SetCellText(row, kDescription, Q(r.description));
        }
    }
    if (selected >= 0 && selected < RowCount())
        ApplyRowStateFlags(selected, ListRowState::Selected | ListRowState::Focused);
    SortByColumn(kCommand, true);
}

// Only the alias column can be edited. Every edit gets a new validator, which FinishCellEdit
// removes again.
bool CAliasListCtrl::BeginCellEdit(int row, int column)
{
    if (column != kAlias || !StartTextEdit(row, column))
        return false;
    GetEditControl()->setValidator(new CUpperCaseValidator(GetEditControl()));
    return true;
}

// Returns true only when the alias table accepted the text. A cancelled edit, an unchanged alias
// and a refused one all leave the cell as it was.
bool CAliasListCtrl::FinishCellEdit(bool commit)
{
    if (!IsEditingCell())
        return false;
    const int row = EditRow();
    const int column = EditColumn();
    // The text, the cell position and the command are copied first, because EndEdit forgets the
    // edited cell.
    const std::string typed = GetEditControl()->text().toStdString();
    const std::string command = CellText(row, kCommand).toStdString();
    // The line edit does not delete a validator it is given, so it is detached and deleted here;
    // otherwise each edit would leave another one behind as a child of the editor.
    const QValidator* validator = GetEditControl()->validator();
    GetEditControl()->setValidator(nullptr);
    delete validator;
    EndEdit();
    if (!commit || !m_aliases)
        return false;
    const CCommandCatalogue noCatalogue;
    std::string other;
    // The table decides whether the alias is allowed. For an alias already in use it also fills in
    // the name that the message shows.
    switch (m_aliases->EditAlias(command, typed, m_catalogue ? *m_catalogue : noCatalogue, &other)) {
    case AliasEdit::Unchanged: return false;
    case AliasEdit::IsCommandName:
        ShowFrameworkMessage(FrameworkMessage::AliasIsCommand, MessageType::Error);
        return false;
    case AliasEdit::UsedByOther:
        ShowFrameworkMessage(FrameworkMessage::AliasOfOtherCommand, MessageType::Error, other);
        return false;
    case AliasEdit::Accepted: break;
    }
    // The cell is filled from the table and not from the typed text, so it shows the alias exactly
    // as it was stored.
    CEditableListCtrl::SetCellText(row, column, Q(m_aliases->AliasOf(command)));
    emit CellChanged(row, column);
    return true;
}

// --- layer filter records ---------------------------------------------------------------

void CLayerFilterListCtrl::SetModel(std::vector<CLayerFilterRecord>* records, ILayerListChoosers* choosers)
{
    // The list edits the caller's vector directly, and its rows hold indices into it. After
    // records are added, removed or reordered, Fill must run again, or rows would lead to the
    // wrong records.
    m_records = records;
    m_choosers = choosers;
}

void CLayerFilterListCtrl::SetChoices(std::vector<std::string> fileNames, std::vector<std::string> linePatterns)
{
    m_fileNames = std::move(fileNames);
    m_linePatterns = std::move(linePatterns);
}

void CLayerFilterListCtrl::SetupColumns()
{
    SetGridLines(true);
    SetEditable(true);
    // The order here must agree with the column constants. The six columns from On to Print must
    // also stay together, since StateOf and ShowState work with the distance from kOn.
    SetColumnsFromSpec(
        QStringLiteral(" ,30;Inizial Id,55;Final Id,50;Layer Name,150;On,30;Add,40;Lock,40;Select,50;"
                       "Snap,40;Print,50;Color,90;Linetype,90;Lineweight,90;File type,70;File name,200"));
}

// Goes by the index stored in the row and not by the row's position, so a header sort does not
// break the link. The result points into the vector and is valid only until the vector is resized;
// null means no such record.
CLayerFilterRecord* CLayerFilterListCtrl::RecordOfRow(int row)
{
    if (!m_records || row < 0 || row >= RowCount())
        return nullptr;
    const int index = GetRowData(row);
    return index >= 0 && index < static_cast<int>(m_records->size()) ? &(*m_records)[index] : nullptr;
}

// The array order must match the columns from kOn to kPrint: column kOn + 2 gives the lock state.
// Null for other columns is also how BeginCellEdit learns that a cell is not a state cell.
int32_t* CLayerFilterListCtrl::StateOf(CLayerFilterRecord& record, int column)
{
    int32_t* states[] = {&record.on, &record.add, &record.lock, &record.select, &record.snap, &record.print};
    return column >= kOn && column <= kPrint ? states[column - kOn] : nullptr;
}

void CLayerFilterListCtrl::ShowRecord(int row, const CLayerFilterRecord& r)
{
    // An Id below 1 sets no limit and is shown as an empty cell.
    const auto id = [](int32_t v) { return v >= 1 ? QString::number(v) : QString(); };
    CEditableListCtrl::SetCellText(row, kInitialId, id(r.initialId));
    CEditableListCtrl::SetCellText(row, kFinalId, id(r.finalId));
    CEditableListCtrl::SetCellText(row, kName, Q(r.layerName));
    // StateOf needs a record it may change, while this one is const, so a copy is used just for
    // reading.
    CLayerFilterRecord copy = r;
    for (int c = kOn; c <= kPrint; ++c)
        ShowState(row, c, *StateOf(copy, c));
    ShowColour(row, r.colour);
    CEditableListCtrl::SetCellText(row, kLinePattern, Q(r.linePattern));
    // Zero is a real lineweight and shows "0.00 mm"; only negative values leave the cell empty.
    CEditableListCtrl::SetCellText(row, kLineweight, r.lineweight >= 0 ? Q(LineweightText(r.lineweight)) : QString());
    CEditableListCtrl::SetCellText(row, kFileType, Q(FilterFileTypeText(r.fileType)));
    CEditableListCtrl::SetCellText(row, kFileName, Q(r.fileName));
}

void CLayerFilterListCtrl::ShowState(int row, int column, int32_t value)
{
    CEditableListCtrl::SetCellText(row, column, Q(FilterStateText(value)));
    // The picture is chosen by the column's distance from kOn, so the LayerStatePicture values
    // must run in the same order as the columns.
    SetCellImage(row, column, m_layout.StateImage(static_cast<LayerStatePicture>(column - kOn), value));
}

void CLayerFilterListCtrl::ShowColour(int row, int32_t colour)
{
    CEditableListCtrl::SetCellText(row, kColour, colour >= 0 ? Q(CColorPalette::GetColorName(colour)) : QString());
    SetCellImage(row, kColour, m_layout.SwatchImage(colour));
}

void CLayerFilterListCtrl::Fill()
{
    const int selected = FindNextRow(ListRowState::Selected, -1);
    RemoveRows(ListRowState::Any);
    // The layout must be ready before rows are added, because the mark, state and swatch cells all
    // ask it for their image index.
    m_layout = FilterListImageLayout(m_palette != nullptr);
    SetSmallImageList(BuildListImages(m_layout, m_palette));
    setIconSize(QSize(kListPictureWidth, kListPictureHeight));
    SetGridLines(true);
    SetEditable(true);
    if (!m_records)
        return;
    for (int i = 0; i < static_cast<int>(m_records->size()); ++i) {
        InsertRow(i, QString::number(i + 1), m_layout.MarkImage(ListRowMark::Filter));
        // The visible number starts at 1 and the stored index at 0: the first row shows "1" and
        // carries 0. RecordOfRow relies on the stored one.
        SetRowData(i, i);
        ShowRecord(i, (*m_records)[i]);
    }
    if (selected >= 0 && selected < RowCount())
        ApplyRowStateFlags(selected, ListRowState::Selected | ListRowState::Focused);
}

void CLayerFilterListCtrl::Refill(int row)
{
    Fill();
    if (row >= 0 && row < RowCount()) {
        // Fill has already selected the formerly selected row again; clearing that leaves the
        // given row as the only selection.
        clearSelection();
        ApplyRowStateFlags(row, ListRowState::Selected | ListRowState::Focused);
        scrollToItem(Row(row));
    }
}

// Text cells open the editor, and the other editable cells change the record at once. False means
// that nothing was changed or opened, for instance after a cancelled chooser.
bool CLayerFilterListCtrl::BeginCellEdit(int row, int column)
{
    CLayerFilterRecord* record = RecordOfRow(row);
    if (!record)
        return false;
    // Returns without sending CellChanged, since nothing has changed yet; FinishCellEdit sends it.
    if (column == kInitialId || column == kFinalId || column == kName)
        return StartTextEdit(row, column);
    if (int32_t* state = StateOf(*record, column)) {
        *state = NextFilterState(*state);
        ShowState(row, column, *state);
    } else if (column == kColour) {
        // A click switches between "any" and a chosen colour. An empty cell asks for one; a filled
        // cell goes back to -1 without asking, so replacing a colour takes two clicks.
        if (record->colour < 0) {
            if (!m_choosers)
                return false;
            const auto colour = m_choosers->ChooseColour(std::nullopt);
            if (!colour)
                return false;
            record->colour = *colour;
            Refill(row);
        } else {
            record->colour = -1;
            ShowColour(row, record->colour);
        }
    } else if (column == kLinePattern || column == kFileName) {
        if (!m_choosers)
            return false;
        // Builds the cell's screen rectangle for the chooser: height from the row, left edge and
        // width from the header section. A row at top 40 with height 17 gives top 37 and height
        // 22; a section at 300 with width 90 makes it (300, 37, 90, 22) before the move to screen
        // coordinates.
        const QRect cell = visualItemRect(Row(row)).adjusted(-2, -3, 2, 2);
        QRect rect(header()->sectionViewportPosition(column), cell.top(), header()->sectionSize(column), cell.height());
        rect.moveTopLeft(viewport()->mapToGlobal(rect.topLeft()));
        // A reference into the record, so the assignment below stores the choice directly.
        std::string& text = column == kLinePattern ? record->linePattern : record->fileName;
        const auto chosen = m_choosers->ChooseText(column == kLinePattern ? m_linePatterns : m_fileNames, text, rect);
        if (!chosen)
            return false;
        text = *chosen;
        CEditableListCtrl::SetCellText(row, column, Q(text));
    } else if (column == kLineweight) {
        // Works like the colour cell: empty asks, filled clears. The chooser starts at 0 because
        // the record has no weight to offer, and a negative answer counts as a cancel.
        if (record->lineweight < 0) {
            if (!m_choosers)
                return false;
            const auto weight = m_choosers->ChooseLineweight(0);
            if (!weight || *weight < 0)
                return false;
            record->lineweight = *weight;
            Refill(row);
        } else {
            record->lineweight = -1;
            CEditableListCtrl::SetCellText(row, column, QString());
        }
    } else if (column == kFileType) {
        record->fileType = NextFilterFileType(record->fileType);
        CEditableListCtrl::SetCellText(row, column, Q(FilterFileTypeText(record->fileType)));
    } else {
        return false;
    }
    emit CellChanged(kNoCell, kNoCell);
    return true;
}

// Only the two Id columns and the name column open the editor here, so whatever is not an Id is
// stored as the layer name.
bool CLayerFilterListCtrl::FinishCellEdit(bool commit)
{
    if (!IsEditingCell())
        return false;
    const int row = EditRow();
    const int column = EditColumn();
    const std::string typed = GetEditControl()->text().toStdString();
    EndEdit();
    CLayerFilterRecord* record = RecordOfRow(row);
    if (!commit || !record)
        return false;
    QString shown;
    if (column == kInitialId || column == kFinalId) {
        // Text that is not a number gives 0, which shows as an empty cell, so clearing the cell
        // removes the limit. " 12 " gives 12.
        const int32_t value = QString::fromStdString(typed).trimmed().toInt();
        (column == kInitialId ? record->initialId : record->finalId) = value;
        shown = value >= 1 ? QString::number(value) : QString();
    } else {
        record->layerName = typed;
        shown = Q(typed);
    }
    // The displayed texts are compared, not the stored values: typing "012" over "12" stores 12
    // again and reports no change.
    if (shown == CellText(row, column))
        return false;
    CEditableListCtrl::SetCellText(row, column, shown);
    emit CellChanged(row, column);
    return true;
}

// --- layers -------------------------------------------------------------------------------

bool CLayerListCtrl::IsExternal(const CLayer& layer)
{
    // A layer that carries a file name comes from a referenced file. This one test decides which
    // cells may be edited and how the row is marked.
    return !CLayerNameMap::FileNameOf(layer).empty();
}

void CLayerListCtrl::SetTables(CLayerTable* shown, CLayerTable* own)
{
    // Both pointers may name the same table; the editing code checks for that. Without an own
    // table the drawing's own layers cannot be edited, because LayerOfRow then finds no record for
    // them.
    m_shown = shown;
    m_own = own;
}

void CLayerListCtrl::SetupColumns()
{
    SetGridLines(true);
    SetEditable(true);
    SetColumnsFromSpec(QStringLiteral("Type - Id,70;Name,90;On,30;Add,40;Lock,40;Select,50;Snap,40;Print,50;"
                                      "Color,90;Linetype,90;Lineweight,90;Num.El.,50;File,100"));
}

void CLayerListCtrl::ShowStates(int row, const CLayer& layer)
{
    // Select and Snap show the result of IsSelectable and IsSnappable, whereas a click in
    // BeginCellEdit switches the plain select and snap fields.
    const std::array<bool, 6> shown = {layer.on != 0,        layer.add != 0,      layer.lock != 0,
                                       layer.IsSelectable(), layer.IsSnappable(), layer.print != 0};
    // A referenced file's layer cannot be drawn on or selected, and is locked.
    std::array<bool, 6> pictured = shown;
    if (IsExternal(layer)) {
        pictured[kAdd - kOn] = false;
        pictured[kLock - kOn] = true;
        pictured[kSelect - kOn] = false;
    }
    for (int c = kOn; c <= kPrint; ++c) {
        // Text and picture can differ for a referenced layer: with lock at 0 the text reads "Off"
        // while the picture shows it locked.
        CEditableListCtrl::SetCellText(row, c, OnOff(shown[c - kOn]));
        SetCellImage(row, c, m_layout.StateImage(static_cast<LayerStatePicture>(c - kOn), pictured[c - kOn]));
    }
}

void CLayerListCtrl::BuildImages()
{
    m_layout = LayerListImageLayoutOf(m_palette != nullptr);
    SetSmallImageList(BuildListImages(m_layout, m_palette));
    setIconSize(QSize(kListPictureWidth, kListPictureHeight));
}

// Selected layers are remembered by name, since row numbers can change when the table does. Names
// that are no longer present are dropped silently.
void CLayerListCtrl::Fill(bool keepSelection)
{
    std::vector<QString> keep;
    if (keepSelection) {
        for (int r = FindNextRow(ListRowState::Selected, -1); r >= 0; r = FindNextRow(ListRowState::Selected, r))
            keep.push_back(CellText(r, kName));
    }
    RemoveRows(ListRowState::Any);
    BuildImages();
    SetGridLines(true);
    SetEditable(true);
    if (!m_shown)
        return;
    // The current layer comes from the own table and is matched by name, because the shown table
    // may be a different one.
    const std::string current = m_own && m_own->GetCurrent() ? m_own->GetCurrent()->name : std::string();
    for (int i = 0; i < m_shown->GetSize(); ++i) {
        const CLayer* layer = m_shown->GetLayer(i);
        // Skipped entries make row numbers fall behind table indices, so the row returned by
        // InsertRow is used from here on.
        if (!layer || layer->name.empty())
            continue;
        // The row shows and carries the layer's Id, by which the dialogs find its record.
        const int row = InsertRow(RowCount(), QString::number(layer->id));
        SetRowData(row, layer->id);
        CEditableListCtrl::SetCellText(row, kName, Q(layer->name));
        ShowStates(row, *layer);
        CEditableListCtrl::SetCellText(row, kColour, Q(CColorPalette::GetColorName(layer->colour)));
        SetCellImage(row, kColour, m_layout.SwatchImage(layer->colour));
        QString pattern;
        // A negative pattern is the solid line. Otherwise the name is shown, or the number if
        // there is no name: pattern 3 without a name shows "3".
        if (layer->linePattern < 0)
            pattern = QStringLiteral("Solid line");
        else
            pattern = Q(layer->linePatternName.empty() ? std::to_string(layer->linePattern) : layer->linePatternName);
        CEditableListCtrl::SetCellText(row, kLinePattern, pattern);
        CEditableListCtrl::SetCellText(row, kLineweight, Q(LineweightText(layer->lineweight)));
        CEditableListCtrl::SetCellText(row, kElements, layer->useCount);
        CEditableListCtrl::SetCellText(row, kFile, Q(CLayerNameMap::FileNameOf(*layer)));
        ListRowMark mark = layer->name == current ? ListRowMark::Current : ListRowMark::Blank;
        // Tested after the current mark, so a referenced layer never appears as current even if
        // its name matches. Reading the first letter relies on empty names having been skipped
        // above.
        if (IsExternal(*layer))
            mark = layer->name.front() == 'X' ? ListRowMark::XRef : ListRowMark::MFile;
        SetCellImage(row, kNumber, m_layout.MarkImage(mark));
    }
    for (int r = 0; r < RowCount(); ++r) {
        if (std::find(keep.begin(), keep.end(), CellText(r, kName)) != keep.end())
            ApplyRowStateFlags(r, ListRowState::Selected | ListRowState::Focused);
    }
    // The rows are back in table order, so an earlier header sort no longer describes them.
    ClearSortState();
}

// Exact match with case, first hit only; -1 when there is none.
int CLayerListCtrl::FindRowByName(const QString& name) const
{
    for (int r = 0; r < RowCount(); ++r) {
        if (CellText(r, kName) == name)
            return r;
    }
    return -1;
}

// Looks the layer up by the row's name. For a layer of the drawing it succeeds only if the own
// table has it too, so callers then have both records; for a referenced layer ownLayer stays null.
CLayer* CLayerListCtrl::LayerOfRow(int row, CLayer** ownLayer)
{
    *ownLayer = nullptr;
    if (!m_shown || row < 0 || row >= RowCount())
        return nullptr;
    const std::string name = CellText(row, kName).toStdString();
    CLayer* layer = m_shown->FindLayer(name);
    if (!layer)
        return nullptr;
    if (!IsExternal(*layer)) {
        *ownLayer = m_own ? m_own->FindLayer(name) : nullptr;
        if (!*ownLayer)
            return nullptr;
    }
    return layer;
}

void CLayerListCtrl::RefillAt(int row)
{
    // The name is read before the refill, because afterwards the layer may stand in another row,
    // for example when the list had been sorted.
    const QString name = CellText(row, kName);
    Fill(true);
    const int again = FindRowByName(name);
    if (again >= 0) {
        ApplyRowStateFlags(again, ListRowState::Selected | ListRowState::Focused);
        scrollToItem(Row(again));
    }
}

// Referenced layers accept only On, Snap and Print; their other editable cells beep. Colour,
// linetype and lineweight refill the list and return themselves, while the mark and state cells go
// on to the shared ending.
bool CLayerListCtrl::BeginCellEdit(int row, int column)
{
    CLayer* own = nullptr;
    CLayer* layer = LayerOfRow(row, &own);
    if (!layer)
        return false;
    const bool external = IsExternal(*layer);
    // The beep is for cells that may not be edited. A cancelled chooser returns false without a
    // sound.
    const auto refuse = [] {
        FrameworkBeep();
        return false;
    };
    // Both records change together; for the drawing's own table the shown one may be it.
    const auto both = [&](auto&& change) {
        change(*layer);
        if (own && own != layer)
            change(*own);
    };
    switch (column) {
    case kNumber:
        if (external)
            return refuse();
        // Only one layer of the drawing is current; the referenced files' rows keep their labels.
        for (int r = 0; r < RowCount(); ++r) {
            // The current mark exists in the list only as an image, so the old one is found by
            // comparing image indices.
            if (GetCellImage(r, kNumber) == m_layout.MarkImage(ListRowMark::Current))
                SetCellImage(r, kNumber, m_layout.MarkImage(ListRowMark::Blank));
        }
        SetCellImage(row, kNumber, m_layout.MarkImage(ListRowMark::Current));
        // Making a layer current also turns it on.
        both([](CLayer& l) { l.SetOn(1); });
        // The index is looked up in each table separately, since the same layer can have a
        // different position in each. A table without the layer keeps its current one.
        for (CLayerTable* table : {m_shown, m_own}) {
            bool found = false;
            const int index = table ? table->FindIndex(layer->name, found) : -1;
            if (found)
                table->SetCurrentLayer(index);
        }
        break;
    case kName:
        if (external)
            return refuse();
        if (!StartTextEdit(row, column))
            return false;
        // Set after StartTextEdit has opened the editor. The rename is completed in
        // FinishCellEdit, so no change is reported here.
        GetEditControl()->setMaxLength(kLayerNameLimit);
        return true;
    case kOn:
    case kSnap:
    case kPrint: {
        int32_t value = 0;
        if (column == kOn) {
            // The new value is worked out once from the shown layer and then given to both
            // records, so they agree afterwards even if they differed before.
            value = layer->on ? 0 : 1;
            both([value](CLayer& l) { l.SetOn(value); });
        } else if (column == kSnap) {
            value = layer->snap ? 0 : 1;
            both([value](CLayer& l) { l.SetSnap(value); });
        } else {
            value = layer->print ? 0 : 1;
            both([value](CLayer& l) { l.SetPrint(value); });
        }
        if (external) {
            // For a referenced layer the state is also written to each name map that is set, under
            // file and layer name, and then passed to the callback if there is one.
            for (CLayerNameMap* map : m_nameMaps) {
                if (!map)
                    continue;
                const std::string& file = CLayerNameMap::FileNameOf(*layer);
                if (column == kOn)
                    map->SetVisibleByName(file, layer->name, value != 0);
                else if (column == kSnap)
                    map->SetSnapByName(file, layer->name, value != 0);
                else
                    map->SetPrintByName(file, layer->name, value != 0);
            }
            if (m_externalState)
                m_externalState(*layer, column, value);
        }
        break;
    }
    case kAdd:
    case kLock:
    case kSelect:
        if (external)
            return refuse();
        // The captured value is computed before either record changes. Switching inside the lambda
        // would flip each record by its own state and could leave the two different.
        if (column == kAdd)
            both([v = layer->add ? 0 : 1](CLayer& l) { l.SetAdd(v); });
        else if (column == kLock)
            both([v = layer->lock ? 0 : 1](CLayer& l) { l.SetLock(v); });
        else
            both([v = layer->select ? 0 : 1](CLayer& l) { l.SetSelect(v); });
        break;
    case kColour: {
        if (external || !m_choosers)
            return refuse();
        const auto colour = m_choosers->ChooseColour(layer->colour);
        if (!colour)
            return false;
        both([c = *colour](CLayer& l) { l.colour = c; });
        RefillAt(row);
        emit CellChanged(kNoCell, kNoCell);
        return true;
    }
    case kLinePattern: {
        if (external || !m_patternEditable || !m_choosers)
            return refuse();
        const auto pattern = m_choosers->ChooseLinePattern(layer->linePattern);
        // Negative answers count as a cancel, except -3, which is stored and, like other negative
        // patterns, listed as "Solid line".
        if (!pattern || (*pattern < 0 && *pattern != -3))
            return false;
        both([p = *pattern](CLayer& l) { l.linePattern = static_cast<int16_t>(p); });
        RefillAt(row);
        emit CellChanged(kNoCell, kNoCell);
        return true;
    }
    case kLineweight: {
        if (external || !m_lineweightEditable || !m_choosers)
            return refuse();
        const auto weight = m_choosers->ChooseLineweight(layer->lineweight);
        // Zero is accepted as a weight; only a missing or negative answer leaves the layer
        // unchanged.
        if (!weight || *weight < 0)
            return false;
        both([w = *weight](CLayer& l) { l.lineweight = static_cast<int16_t>(w); });
        RefillAt(row);
        emit CellChanged(kNoCell, kNoCell);
        return true;
    }
    // The element count and file columns are for display only and are ignored without a beep.
    default: return false;
    }
    // The whole state group is redrawn, not just the clicked cell, because selecting a current
    // layer also changes its On state.
    ShowStates(row, *layer);
    emit CellChanged(kNoCell, kNoCell);
    return true;
}

// Completes a rename, the only text edit this list starts. The name is checked while the editor is
// open, but the editor closes in every case, so a refused name is discarded and the old one stays
// in the cell.
bool CLayerListCtrl::FinishCellEdit(bool commit)
{
    if (!IsEditingCell())
        return false;
    const int row = EditRow();
    const int column = EditColumn();
    const QString typed = GetEditControl()->text().trimmed();
    const QString old = CellText(row, column);
    bool changed = commit && typed != old;
    std::string name;
    if (changed) {
        if (typed.isEmpty()) {
            ShowFrameworkMessage(FrameworkMessage::LayerNameRequired, MessageType::Error);
            changed = false;
        } else {
            // The name is normalised before the check, so the form that will be stored is the one
            // compared. The entries in names follow the row order, and row tells which of them
            // belongs to the layer being renamed.
            name = NormaliseLayerName(typed.toStdString());
            std::vector<std::string> names;
            for (int r = 0; r < RowCount(); ++r)
                names.push_back(CellText(r, kName).toStdString());
            if (NameTakenIgnoringCase(names, name, row)) {
                ShowFrameworkMessage(FrameworkMessage::LayerNameExists, MessageType::Error);
                changed = false;
            }
        }
    }
    EndEdit();
    // Normalising can turn the typed text back into the old name; that counts as no change.
    if (!changed || Q(name) == old)
        return false;
    CEditableListCtrl::SetCellText(row, column, Q(name));
    // Sent before the tables are renamed, so a handler that looks there still finds the layer
    // under its old name.
    emit CellChanged(row, column);
    const std::string oldName = old.toStdString();
    if (CLayer* layer = m_shown ? m_shown->FindLayer(oldName) : nullptr) {
        layer->name = name;
        // The name was changed directly in the record, so the table's index must be rebuilt to
        // match it.
        m_shown->RebuildIndex();
    }
    // With one shared table the rename is already done, and a search for the old name would be
    // pointless.
    if (m_own && m_own != m_shown) {
        if (CLayer* layer = m_own->FindLayer(oldName)) {
            layer->name = name;
            m_own->RebuildIndex();
        }
    }
    return true;
}

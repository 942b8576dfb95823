/*
 * Builds a fixed set of combo boxes inside a bar and serves them by id to code that fills them,
 * selects in them and reads them. User picks and list closings go out through onPicked and
 * onClosed, while changes made by the program are kept silent by signal blockers. The bar owns the
 * boxes, so each access goes through Combo(), and a box that is already gone turns the call into a
 * no-op or an empty answer.
 */
#include "ui/styles/CFormatCombos.h"

#include "ui/styles/StyleCombos.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QSignalBlocker>

#include <utility>

namespace {

constexpr int kSampleWidth = 64;
constexpr int kSampleHeight = 20;

struct ComboLook {
    int id;
    const char* name;
    int width;
};
constexpr ComboLook kLooks[] = {
    {format_combo::kLayer, "LayerCombo", 160},
    {format_combo::kColour, "ColourCombo", 130},
    {format_combo::kLinetype, "LinetypeCombo", 130},
    {format_combo::kLineweight, "LineweightCombo", 130},
    {format_combo::kHatchColour, "HatchColourCombo", 120},
    {format_combo::kHatchTransparency, "HatchTransparencyCombo", 70},
    {format_combo::kHatchStyle, "HatchStyleCombo", 120},
    {format_combo::kTextStyle, "TextStyleCombo", 120},
};

// Closing the list hands the keyboard back. Only a list that was open: the box
// also hides its list whenever it is hidden or disabled, and a bar hidden while
// another drawing window becomes active must not pull the keyboard (and so the
// activation) back to the window the combos were showing.
class FormatComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> closed;

protected:
    void showPopup() override
    {
        // Set before the base call so that a close arriving while the list is being shown still
        // counts as one of an open list.
        m_listOpen = true;
        QComboBox::showPopup();
    }
    void hidePopup() override
    {
        QComboBox::hidePopup();
        // Clearing the flag while reading it gives one callback per opening, even if the callback
        // itself leads to another hidePopup().
        if (!std::exchange(m_listOpen, false))
            return;
        if (closed)
            closed();
    }

private:
    bool m_listOpen = false;
};

}  // namespace

CFormatCombos::CFormatCombos(QWidget* parent) : QObject(parent)
{
    for (const ComboLook& look : kLooks) {
        auto* box = new FormatComboBox(parent);
        box->setObjectName(look.name);
        box->setMinimumWidth(look.width);
        box->setFocusPolicy(Qt::ClickFocus);
        box->closed = [this] {
            if (onClosed)
                onClosed();
        };
        const int id = look.id;
        // activated comes from the user's choice only, not from setCurrentIndex(), and it also
        // comes when the current row is picked again. Row, value and text are read from the box at
        // that moment.
        connect(box, &QComboBox::activated, this, [this, box, id](int row) {
            if (m_filling || row < 0 || !onPicked)
                return;
            onPicked(id, box->itemData(row).toInt(), box->itemText(row).toStdString());
        });
        m_combos[id] = box;
    }
}

CFormatCombos::~CFormatCombos()
{
    // The boxes may outlive this object inside their bar.
    for (auto& [id, box] : m_combos) {
        if (!box)
            continue;
        // The callback captures this and is no Qt connection, so nothing else would remove it. The
        // cast holds because the constructor puts only FormatComboBox objects into the map.
        static_cast<FormatComboBox*>(box.data())->closed = nullptr;
        disconnect(box, nullptr, this, nullptr);
    }
}

QComboBox* CFormatCombos::Combo(int combo) const
{
    // Gives null both for an unknown id and for a box its bar has deleted, since the QPointer
    // clears itself.
    const auto it = m_combos.find(combo);
    return it == m_combos.end() ? nullptr : it->second;
}

void CFormatCombos::SetItems(int combo, const std::vector<FormatComboItem>& items)
{
    QComboBox* box = Combo(combo);
    if (!box)
        return;
    // Qt makes the first item added to an empty box current, which would otherwise be signalled as
    // a change. The selection has to be set after filling, as clear() loses the old one.
    const QSignalBlocker block(box);
    box->clear();
    for (const FormatComboItem& item : items)
        box->addItem(QString::fromStdString(item.text), item.value);
}

void CFormatCombos::FillColours(int combo, const CColorPalette& palette, int layerColour)
{
    QComboBox* box = Combo(combo);
    if (!box)
        return;
    const QSignalBlocker block(box);
    // The hatch colour list does not use layerColour; the other colour lists pass it on.
    if (combo == format_combo::kHatchColour)
        FillHatchColorCombo(box, palette, false);
    else
        FillColorCombo(box, palette, layerColour, false);
}

void CFormatCombos::FillLineweights(const CLineweightTable& table, int byLayer, int byLinetype, int byColour)
{
    QComboBox* box = Combo(format_combo::kLineweight);
    if (!box)
        return;
    const QSignalBlocker block(box);
    FillLineweightCombo(box, table, false, kSampleWidth, kSampleHeight, byLayer, byLinetype, byColour);
}

void CFormatCombos::SelectValue(int combo, int value)
{
    QComboBox* box = Combo(combo);
    if (!box)
        return;
    const QSignalBlocker block(box);
    // kMixed shows an empty box, for a selection whose objects differ. A value that is not in the
    // list leaves the current row as it was.
    if (value == format_combo::kMixed) {
        box->setCurrentIndex(-1);
        return;
    }
    const int row = box->findData(value);
    if (row >= 0)
        box->setCurrentIndex(row);
}

void CFormatCombos::SelectText(int combo, const std::string& text)
{
    QComboBox* box = Combo(combo);
    if (!box)
        return;
    const QSignalBlocker block(box);
    // "?" plays the part here that kMixed plays in SelectValue(). Other texts must match an item
    // exactly, including case.
    if (text == "?") {
        box->setCurrentIndex(-1);
        return;
    }
    const int row = box->findText(QString::fromStdString(text));
    if (row >= 0)
        box->setCurrentIndex(row);
}

int CFormatCombos::SelectedValue(int combo) const
{
    QComboBox* box = Combo(combo);
    // A missing box and an empty selection both answer kMixed, so the result can be handed back to
    // SelectValue() to restore the same state.
    return box && box->currentIndex() >= 0 ? box->currentData().toInt() : format_combo::kMixed;
}

std::string CFormatCombos::SelectedText(int combo) const
{
    QComboBox* box = Combo(combo);
    return box && box->currentIndex() >= 0 ? box->currentText().toStdString() : std::string();
}

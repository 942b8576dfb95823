#pragma once
// The program's owner-drawn combo box: each item may carry an icon from the box's
// images, a text colour and an integer value, and the box may split its width into
// columns with light grey lines (100 columns of 50 pixels until told otherwise).
// CComboBoxLayer lists a drawing's layers with their state strips; a click on a state
// of the selected layer in the closed box switches it at once.

#include "ui/framework/ComboLayout.h"

#include <QComboBox>
#include <QPixmap>

#include <cstdint>
#include <optional>
#include <vector>

class CLayerTable;

// The ground an item is drawn on, and the text colour of items without a colour of
// their own (black on the list's base in the box itself).
struct ComboItemInk {
    QColor background;
    QColor text;
};

struct ComboItemRecord {
    QColor colour = QColor(0, 0, 0);  // black until set
    bool ownColour = false;
    int image = -1;  // -1: none
    int32_t value = 0;
};

class CComboBoxSuper : public QComboBox {
    Q_OBJECT
public:
    static constexpr int kDefaultColumns = 100;
    static constexpr int kDefaultColumnWidth = 50;
    static constexpr int kItemHeight = 20;

    explicit CComboBoxSuper(QWidget* parent = nullptr);

    // Nothing outside the list; an item's record otherwise (defaults until set).
    std::optional<ComboItemRecord> GetItemRecord(int index) const;
    void SetItemImage(int index, int image);
    void SetItemColor(int index, const QColor& colour);
    void SetItemValue(int index, int32_t value);
    // 0 outside the list.
    int32_t GetItemValue(int index) const;
    void SetColumnCount(int count);
    void SetColumnWidth(int column, int width);
    const std::vector<int>& ColumnWidths() const { return m_columnWidths; }
    std::vector<QPixmap>& Images() { return m_images; }

    // Where item index draws within rect.
    ComboItemLayout LayoutOf(int index, const QRect& rect) const;
    void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected) const;
    // Drawn elsewhere (a value column): on that ground, plain text in that colour.
    void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected, const ComboItemInk& ink) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> m_columnWidths;
    std::vector<QPixmap> m_images;
};

// What the layer list needs of the CAD view whose drawing it shows.
class ILayerComboView {
public:
    virtual ~ILayerComboView() = default;
    virtual CLayerTable& Layers() = 0;
    // The colour chooser for a layer, then the colour and style lists again.
    virtual void EditLayerColour(int layerIndex) = 0;
    // Fills the list again (and selects the current layer).
    virtual void FillLayerCombo() = 0;
    // The strip of a layer's states, without the current-layer mark.
    virtual QPixmap DrawStateStrip(int layerIndex) = 0;
    // After a state switched: the selection drops what can no longer be selected, the
    // drawing counts one change and the view repaints.
    virtual void LayerStatesChanged() = 0;
};

class CComboBoxLayer : public CComboBoxSuper {
    Q_OBJECT
public:
    using CComboBoxSuper::CComboBoxSuper;
    void SetView(ILayerComboView* view) { m_view = view; }
    ILayerComboView* View() const { return m_view; }
    // Selects the item of the drawing's current layer; no match: the selection stays.
    void SelectCurrentLayer();

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    ILayerComboView* m_view = nullptr;
};

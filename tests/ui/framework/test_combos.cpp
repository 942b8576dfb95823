// The owner-drawn combo: item records, where its parts draw, and the layer list's
// state strip clicked through the real widget.

#include "ui/framework/CComboBoxSuper.h"
#include "ui/framework/ComboLayout.h"

#include "core/model/styles/CLayerTable.h"

#include <QAbstractItemView>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class FakeLayerView final : public ILayerComboView {
public:
    explicit FakeLayerView(CComboBoxLayer& box) : m_box(box) {}
    CLayerTable& Layers() override { return table; }
    void EditLayerColour(int layer) override { colourEdits.push_back(layer); }
    void FillLayerCombo() override
    {
        ++fills;
        m_box.clear();
        m_box.Images().clear();
        for (int i = 0; i < table.GetSize(); ++i) {
            m_box.addItem("  " + QString::fromStdString(table.GetLayer(i)->name));
            m_box.SetItemValue(i, i);
            m_box.SetItemImage(i, i);
            m_box.Images().push_back(DrawStateStrip(i));
        }
        m_box.SelectCurrentLayer();
    }
    QPixmap DrawStateStrip(int) override
    {
        ++strips;
        QPixmap strip(kLayerStripWidth, 20);
        strip.fill(Qt::white);
        return strip;
    }
    void LayerStatesChanged() override { ++modifications; }

    CLayerTable table;
    std::vector<int> colourEdits;
    int fills = 0;
    int strips = 0;
    int modifications = 0;

private:
    CComboBoxLayer& m_box;
};

}  // namespace

TEST(ComboLayout, ColumnsIconAndIndent)
{
    // Two columns of 50 in a 200 pixel item: a grey line after the first.
    const ComboItemLayout two = LayoutComboItem({0, 0, 200, 20}, 0, 0, 0, {50, 50});
    ASSERT_EQ(two.columns.size(), 2u);
    EXPECT_EQ(two.columns[0].left, 2);
    EXPECT_EQ(two.columns[0].right, 51);
    EXPECT_EQ(two.columns[1].right, 199);
    EXPECT_EQ(two.separators, (std::vector<int>{51}));
    EXPECT_FALSE(two.icon);

    // An icon lower than the item is centred; the text moves right by the first image.
    const ComboItemLayout icon = LayoutComboItem({0, 0, 200, 20}, 16, 10, 160, {100});
    ASSERT_TRUE(icon.icon);
    EXPECT_EQ(icon.icon->top, 5);
    EXPECT_EQ(icon.icon->left, 1);
    EXPECT_EQ(icon.columns[0].left, 161);
    EXPECT_TRUE(icon.separators.empty());

    EXPECT_EQ(LayerStripCellAt(0), LayerStripCell::On);
    EXPECT_EQ(LayerStripCellAt(139), LayerStripCell::Colour);
    EXPECT_EQ(LayerStripCellAt(159), LayerStripCell::Current);
    EXPECT_FALSE(LayerStripCellAt(160));
}

TEST(ComboBoxSuper, RecordsDefaultsAndColumns)
{
    CComboBoxSuper box;
    box.addItem("plain");
    EXPECT_EQ(box.GetItemValue(0), 0);
    ASSERT_TRUE(box.GetItemRecord(0));
    EXPECT_EQ(box.GetItemRecord(0)->image, -1);
    EXPECT_FALSE(box.GetItemRecord(3));
    EXPECT_EQ(box.GetItemValue(-1), 0);
    box.SetItemValue(5, 9);  // outside: nothing
    box.SetItemValue(0, 9);
    EXPECT_EQ(box.GetItemValue(0), 9);

    EXPECT_EQ(box.ColumnWidths().size(), 100u);
    EXPECT_EQ(box.LayoutOf(0, QRect(0, 0, 200, 20)).separators.size(), 99u);
    box.SetColumnCount(1);
    box.SetColumnWidth(0, 100);
    box.SetColumnWidth(4, 100);  // no such column
    EXPECT_TRUE(box.LayoutOf(0, QRect(0, 0, 200, 20)).separators.empty());

    // An item without an image in a box with images has no indent.
    box.Images().push_back(QPixmap(16, 16));
    box.addItem("with image");
    box.SetItemImage(1, 0);
    EXPECT_TRUE(box.LayoutOf(1, QRect(0, 0, 200, 20)).icon);
    EXPECT_EQ(box.LayoutOf(0, QRect(0, 0, 200, 20)).columns[0].left, 1);

    // Drawing an item of its own colour paints in that colour.
    box.SetItemColor(0, QColor(255, 0, 0));
    QImage image(200, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    box.DrawItem(painter, 0, QRect(0, 0, 200, 20), false);
    box.DrawItem(painter, 7, QRect(0, 0, 200, 20), false);  // outside: nothing
    painter.end();
    bool red = false;
    for (int x = 0; x < 200 && !red; ++x)
        for (int y = 0; y < 20 && !red; ++y)
            red = QColor(image.pixel(x, y)).red() > 200 && QColor(image.pixel(x, y)).green() < 100;
    EXPECT_TRUE(red);
}

TEST(ComboBoxLayer, ClicksOnTheStripSwitchTheSelectedLayer)
{
    CComboBoxLayer box;
    FakeLayerView view(box);
    view.table.AddLayer(CLayer("Walls"), false);
    box.SetColumnCount(1);
    box.SetView(&view);
    view.FillLayerCombo();
    box.setCurrentIndex(1);
    box.resize(400, 24);
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box));

    CLayer* walls = view.table.GetLayer(1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));  // On
    EXPECT_EQ(walls->on, 0);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_EQ(walls->on, 1);
    EXPECT_EQ(view.modifications, 2);
    EXPECT_FALSE(box.view()->isVisible());  // the list never dropped down

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(45, 10));  // Lock
    EXPECT_EQ(walls->lock, 1);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(125, 10));  // colour
    EXPECT_EQ(view.colourEdits, (std::vector<int>{1}));
    const int fills = view.fills;
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(150, 10));  // make current
    EXPECT_EQ(view.table.GetCurrentLayer(), 1);
    EXPECT_EQ(view.fills, fills + 1);
    EXPECT_EQ(view.modifications, 4);  // making a layer current changes no state

    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(300, 10));  // beyond the strip: the list drops down
    EXPECT_TRUE(box.view()->isVisible());
    box.hidePopup();
}

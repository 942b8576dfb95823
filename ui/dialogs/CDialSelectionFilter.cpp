/*
 * Turns a bit mask of selectable entity kinds into check boxes and back. One table gives each row
 * its label, control id and bits, and its order is shared by the check arrays, the box array and
 * the grid, so a row index means the same everywhere. The constructor checks the boxes from the
 * given mask, the two bulk buttons change only the boxes, and OK builds a new mask from them
 * before the dialog closes.
 */
#include "ui/dialogs/CDialSelectionFilter.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

const std::array<SelectionFilterRow, kSelectionFilterRows>& SelectionFilterRows()
{
    // Built once on the first call and then shared. All rows together cover 0x3ffffff, and no bit
    // belongs to two rows.
    static const std::array<SelectionFilterRow, kSelectionFilterRows> rows{{
        {"Line", 1141, 0x1},
        {"Construction line", 1142, 0x2},
        {"Ray", 1143, 0x4},
        {"Arc", 1144, 0x8},
        {"Circle", 1145, 0x10},
        {"Polyline", 1146, 0x20},
        {"Spline", 1147, 0x40},
        {"Ellipse", 1148, 0x80},
        {"Elliptical arc", 1149, 0x100},
        {"Point", 1150, 0x200},
        {"Smart Shape", 1151, 0x400},
        {"Region", 1152, 0x800},
        {"Text", 1021, 0x7000},
        {"Raster image", 1933, 0x8000},
        {"Dimension", 1934, 0x7f0000},
        {"Insert Block", 1935, 0x800000},
        {"Attribute", 1936, 0x1000000},
        {"External Reference (XRef)", 1937, 0x2000000},
    }};
    return rows;
}

// One set bit is enough to check a group: 0x1000 alone checks the Text row, whose bits are 0x7000.
std::array<bool, kSelectionFilterRows> SelectionFilterChecks(int32_t mask)
{
    std::array<bool, kSelectionFilterRows> checks{};
    for (std::size_t i = 0; i < kSelectionFilterRows; ++i)
        checks[i] = (mask & SelectionFilterRows()[i].bits) != 0;
    return checks;
}

// Starts from the print area bit and adds whole groups, so a partly set group comes back full:
// 0x1000 read as checks and written again gives 0x4007000.
int32_t SelectionFilterMask(const std::array<bool, kSelectionFilterRows>& checks)
{
    int32_t mask = kPrintAreaFilterBits;
    for (std::size_t i = 0; i < kSelectionFilterRows; ++i)
        if (checks[i])
            mask |= SelectionFilterRows()[i].bits;
    return mask;
}

CDialSelectionFilter::CDialSelectionFilter(int32_t mask, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_mask(mask)
{
    setObjectName("SelectionFilterDialog");
    setWindowTitle(QStringLiteral("Selectable objects filtering :"));
    const std::array<bool, kSelectionFilterRows> checks = SelectionFilterChecks(mask);
    auto* grid = new QGridLayout;
    constexpr std::size_t kPerColumn = 9;
    for (std::size_t i = 0; i < kSelectionFilterRows; ++i) {
        m_boxes[i] = new QCheckBox(QString::fromUtf8(SelectionFilterRows()[i].text), this);
        m_boxes[i]->setChecked(checks[i]);
        SetControlId(m_boxes[i], SelectionFilterRows()[i].controlId);
        // Fills downwards, then across: row 8 is the last of the first column, row 9 (Point) the
        // top of the second.
        grid->addWidget(m_boxes[i], static_cast<int>(i % kPerColumn), static_cast<int>(i / kPerColumn));
    }
    auto* enableAll = new QPushButton(QStringLiteral("&Enable All"), this);
    SetControlId(enableAll, kEnableAllId);
    connect(enableAll, &QPushButton::clicked, this, [this] { SetAll(true); });
    auto* disableAll = new QPushButton(QStringLiteral("&Disable All"), this);
    SetControlId(disableAll, kDisableAllId);
    connect(disableAll, &QPushButton::clicked, this, [this] { SetAll(false); });
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setDefault(true);
    SetControlId(ok, 1);
    // The boxes are read only here, so until OK, and after Cancel, Mask() still gives the mask
    // passed in.
    connect(ok, &QPushButton::clicked, this, [this] {
        std::array<bool, kSelectionFilterRows> now{};
        for (std::size_t i = 0; i < kSelectionFilterRows; ++i)
            now[i] = m_boxes[i]->isChecked();
        m_mask = SelectionFilterMask(now);
        accept();
    });
    auto* cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, 2);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(enableAll);
    buttons->addWidget(disableAll);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* all = new QVBoxLayout(this);
    all->addLayout(grid);
    all->addLayout(buttons);
}

// With every box off, OK still yields 0x4000000, the print area bit.
void CDialSelectionFilter::SetAll(bool on)
{
    for (QCheckBox* b : m_boxes)
        b->setChecked(on);
}

/*
 * Shows the name, size, geometry and edge check of one STL solid in read-only fields. The
 * constructor only builds the controls and gives them ids; OnInitDialog then computes the values
 * once and writes them to the fields it finds by those ids. The table kFieldIds joins the two
 * steps, so its order must fit both the layout and the list of texts. The values are not computed
 * again while the dialog is open.
 */
#include "mesh/CStlSolid.h"
#include "mesh/tools/StlSolidInfo.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/WaitCursor.h"

#include "meshtools/tools/CDialStlInfo.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kVerdictPointSize = 14;

// Gives the field its id at once, because Field can find it only by that. The parent widget owns
// it.
QLineEdit* ReadOnlyField(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setReadOnly(true);
    CContextDialog::SetControlId(edit, id);
    return edit;
}

}  // namespace

CDialStlInfo::CDialStlInfo(CStlSolid& solid, QWidget* parent) : CContextDialog(kTemplateId, parent), m_solid(solid)
{
    setWindowTitle(QStringLiteral("Info about Stl solid"));
    auto* layout = new QVBoxLayout(this);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(QStringLiteral("Solid name:"), this));
    nameRow->addWidget(ReadOnlyField(this, kNameId), 1);
    layout->addLayout(nameRow);

    auto* sizeBox = new QGroupBox(QStringLiteral(" Solid size: "), this);
    auto* sizeGrid = new QGridLayout(sizeBox);
    const char* const axes[] = {"X", "Y", "Z"};
    const char* const rows[] = {"Min.:", "Max.:", "Size:"};
    for (int c = 0; c < 3; ++c)
        sizeGrid->addWidget(new QLabel(QString::fromLatin1(axes[c]), sizeBox), 0, c + 1, Qt::AlignCenter);
    for (int r = 0; r < 3; ++r) {
        sizeGrid->addWidget(new QLabel(QString::fromLatin1(rows[r]), sizeBox), r + 1, 0);
        // The ids run axis by axis while the grid runs row by row, hence c * 3 + r. For the Y
        // size, c = 1 and r = 2 give index 5, placed in row 3, column 2; row 0 and column 0 hold
        // the headings.
        for (int c = 0; c < 3; ++c)
            sizeGrid->addWidget(ReadOnlyField(sizeBox, kFieldIds[static_cast<std::size_t>(c * 3 + r)]), r + 1, c + 1);
    }
    layout->addWidget(sizeBox);

    // Makes a titled box with one label and field per row, counted from 0. The ids passed in must
    // be the ones kFieldIds holds for the same values, or OnInitDialog would not find the fields.
    const auto fieldRows = [this](const char* title, std::initializer_list<std::pair<const char*, int>> fields) {
        auto* box = new QGroupBox(QString::fromLatin1(title), this);
        auto* grid = new QGridLayout(box);
        int row = 0;
        for (const auto& [label, id] : fields) {
            grid->addWidget(new QLabel(QString::fromLatin1(label), box), row, 0);
            grid->addWidget(ReadOnlyField(box, id), row, 1);
            ++row;
        }
        return box;
    };
    layout->addWidget(fieldRows(" Geometry: ", {{"Volume:", 2453},
                                                {"Area:", 2454},
                                                {"Triangles:", 2455},
                                                {"Points:", 2456},
                                                {"Edges:", 2457}}));
    QGroupBox* edges = fieldRows(" Edges validation: ", {{"Inverted:", 2459}, {"Unmatched:", 2460}, {"Multiple:", 1146}});
    m_verdict = new QLabel(QStringLiteral("Info"), edges);
    SetControlId(m_verdict, kVerdictId);
    QFont font = m_verdict->font();
    font.setPointSize(kVerdictPointSize);
    font.setBold(true);
    m_verdict->setFont(font);
    // The three edge fields take rows 0 to 2, so the verdict goes into row 3 across both columns;
    // another field above would need this row moved. The cast holds because fieldRows gives each
    // box a QGridLayout.
    static_cast<QGridLayout*>(edges->layout())->addWidget(m_verdict, 3, 0, 1, 2);
    layout->addWidget(edges);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    SetControlId(close, 2);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(close);
    layout->addLayout(buttons);
}

// Null for an id that no line edit carries.
QLineEdit* CDialStlInfo::Field(int id) const
{
    return qobject_cast<QLineEdit*>(Item(id));
}

void CDialStlInfo::OnInitDialog()
{
    CContextDialog::OnInitDialog();
    StlSolidInfo info;
    {
        // The inner block limits the wait cursor to the computation; info is declared outside so
        // that it outlasts the block.
        WaitCursorScope wait;
        info = ComputeSolidInfo(m_solid, GetUnitOfMeasure());
    }
    // Nine box values, three to an axis, then volume to multiple edges. The loop pairs this list
    // with kFieldIds by index, so a value added to one needs its place in the other.
    const std::string* texts[] = {&info.box[0],    &info.box[1],    &info.box[2], &info.box[3], &info.box[4],
                                  &info.box[5],    &info.box[6],    &info.box[7], &info.box[8], &info.volume,
                                  &info.area,      &info.triangles, &info.points, &info.edges,  &info.inverted,
                                  &info.unmatched, &info.multiple};
    for (std::size_t i = 0; i < kFieldIds.size(); ++i)
        Field(kFieldIds[i])->setText(QString::fromStdString(*texts[i]));
    // The name comes from the solid itself and has its own id outside the paired list.
    Field(kNameId)->setText(QString::fromStdString(m_solid.name));
    m_verdict->setText(QString::fromStdString(info.verdictText));
    QPalette palette = m_verdict->palette();
    // WindowText is the role a label draws its text with, so only the verdict takes the colour.
    palette.setColor(QPalette::WindowText,
                     QColor(info.verdictColour.red, info.verdictColour.green, info.verdictColour.blue));
    m_verdict->setPalette(palette);
}

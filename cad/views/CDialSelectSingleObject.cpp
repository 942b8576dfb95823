// The model headers come before any Qt header: one of their members is named
// like a Qt keyword macro.
#include "cad/commands/CadViewCore.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/EntityContain.h"
#include "core/model/styles/CLayerTable.h"

#include "cad/views/CDialSelectSingleObject.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

// The rows go into the list in the order given, so the index ChosenRow returns is also an index
// into this vector.
CDialSelectSingleObject::CDialSelectSingleObject(const std::vector<std::string>& rows, QWidget* parent)
    : QDialog(parent)
{
    setObjectName("CDialSelectSingleObject");
    setWindowTitle("Select single object :");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("The clicked point can select multiple objects...", this));
    layout->addWidget(new QLabel("Please select in the list the object you are going to select :", this));
    m_list = new QListWidget(this);
    for (const std::string& row : rows)
        m_list->addItem(QString::fromStdString(row));
    // With the first row current, pressing OK at once yields 0. An empty list has no current row,
    // so ChosenRow gives -1 even after OK.
    if (!rows.empty())
        m_list->setCurrentRow(0);
    layout->addWidget(m_list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
}

int CDialSelectSingleObject::ChosenRow() const
{
    return m_list->currentRow();
}

// The result is a position in ids, not an id: with ids {12, 7}, taking the second row returns 1,
// and the caller looks up ids[1] to get 7.
int ChooseSingleObjectDialog(QWidget* parent, ICadViewHost& host, const std::vector<int32_t>& ids)
{
    std::vector<std::string> rows;
    CCadDrawing* drawing = host.GetDrawing();
    // Without a drawing the curves stay null and each row falls back to the bare id.
    CQVKCurves* curves = drawing ? drawing->GetCurves() : nullptr;
    for (int32_t id : ids) {
        std::string row = std::to_string(id);
        if (const CCurve* c = curves ? curves->FindCurveById(id) : nullptr) {
            row = GetKindName(c->GetKind()) + " " + row;
            if (const CLayer* layer = curves->GetCurveLayer(c))
                row += " (" + layer->name + ")";
        }
        // An id that finds no curve still gets its row. Skipping it would shift the later rows
        // against ids and return the wrong position.
        rows.push_back(row);
    }
    CDialSelectSingleObject dialog(rows, parent);
    if (dialog.exec() != QDialog::Accepted)
        return -1;
    return dialog.ChosenRow();
}

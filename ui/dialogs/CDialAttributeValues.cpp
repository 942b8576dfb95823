// The model's headers come before Qt's, whose keyword macros they would meet.
#include "core/model/entities/CCurveRecords.h"

#include "ui/dialogs/CDialAttributeValues.h"

#include <QDateEdit>
#include <QRegularExpression>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The stored format is a plain integer, and only 0 to 3 can be cast to the enum. A value such as
// -1 or 4 is treated as text. ShowPage and StorePage both decide through this function, so a row
// is read back from the same field that displayed it.
AttributeFormat FormatOf(const CAttributeData& a)
{
    return a.format >= 0 && a.format <= 3 ? static_cast<AttributeFormat>(a.format) : AttributeFormat::Text;
}

}  // namespace

// The grid is built once and its widgets are reused for every page. Each row holds a text field
// and a date field side by side, and ShowPage shows at most one of them according to the
// attribute's format.
CDialAttributeValues::CDialAttributeValues(const std::string& blockName, CQVKCurves& attributes, QWidget* parent)
    : CContextDialog(kTemplateId, parent), m_logic(attributes)
{
    setWindowTitle(QStringLiteral("Input attribute values"));
    auto* name = new QLabel(QString::fromStdString(blockName), this);
    SetControlId(name, 2037);
    auto* rows = new QGridLayout;
    for (int i = 0; i < CAttributeValuesLogic::kRowsPerPage; ++i) {
        const auto r = static_cast<std::size_t>(i);
        m_prompts[r] = new QLabel(this);
        // Control numbers advance by three a row: row 0 has 2063, 2064 and 2065 for prompt, text
        // and date, and row 1 starts at 2066.
        SetControlId(m_prompts[r], 2063 + 3 * i);
        m_edits[r] = new QLineEdit(this);
        SetControlId(m_edits[r], 2064 + 3 * i);
        m_dates[r] = new QDateEdit(this);
        m_dates[r]->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        m_dates[r]->setCalendarPopup(true);
        m_dates[r]->setDate(QDate::currentDate());
        SetControlId(m_dates[r], 2065 + 3 * i);
        rows->addWidget(m_prompts[r], i, 0);
        rows->addWidget(m_edits[r], i, 1);
        rows->addWidget(m_dates[r], i, 2);
    }
    m_previous = new QPushButton(QStringLiteral("<- Previous page"), this);
    SetControlId(m_previous, 2062);
    m_next = new QPushButton(QStringLiteral("Next page ->"), this);
    SetControlId(m_next, 1008);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setDefault(true);
    auto* help = new QPushButton(QStringLiteral("&Help"), this);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Block Name : "), this));
    top->addWidget(name, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_previous);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(help);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(rows);
    layout->addLayout(buttons);

    connect(m_previous, &QPushButton::clicked, this, [this] { Turn(-1); });
    connect(m_next, &QPushButton::clicked, this, [this] { Turn(1); });
    connect(m_ok, &QPushButton::clicked, this, &CDialAttributeValues::accept);
    connect(help, &QPushButton::clicked, this, &CContextDialog::OnHelp);

    // With one page or none there is nothing to turn, so both buttons stay hidden. ShowPage later
    // changes only whether they are enabled.
    const bool paged = m_logic.PageCount() >= 2;
    m_previous->setVisible(paged);
    m_next->setVisible(paged);
    ShowPage();
}

// Loads the rows of m_page into the widgets and overwrites whatever they held, so typed values
// must be stored first, as Turn does.
void CDialAttributeValues::ShowPage()
{
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page < m_logic.PageCount() - 1);
    const std::vector<CAttributeData*> rows = m_logic.PageRows(m_page);
    for (std::size_t r = 0; r < m_prompts.size(); ++r) {
        // The last page may have fewer rows than the grid. The surplus widgets are hidden, and
        // StorePage stops at the same row count.
        if (r >= rows.size()) {
            m_prompts[r]->hide();
            m_edits[r]->hide();
            m_dates[r]->hide();
            continue;
        }
        const CAttributeData& a = *rows[r];
        const bool readOnly = CAttributeValuesLogic::IsReadOnly(a);
        m_prompts[r]->setText(QString::fromStdString(CAttributeValuesLogic::PromptText(a.prompt)));
        m_prompts[r]->show();
        const AttributeFormat format = FormatOf(a);
        if (format == AttributeFormat::Date) {
            m_edits[r]->hide();
            const auto date = CAttributeValuesLogic::ParseDate(a.value);
            // A value that is no date shows today's date.
            m_dates[r]->setDate(date ? QDate(date->year, date->month, date->day) : QDate::currentDate());
            m_dates[r]->setReadOnly(readOnly);
            m_dates[r]->show();
            continue;
        }
        m_dates[r]->hide();
        QLineEdit* edit = m_edits[r];
        // The limit is set before the text because setText cuts to the limit in force, which may
        // come from another page's attribute.
        edit->setMaxLength(a.maxLength > 0 ? a.maxLength : 32767);
        const std::string allowed = CAttributeValuesLogic::AllowedCharacters(format);
        // A line edit does not delete a validator it is replacing, so they would pile up with each
        // page turn. Deleting it also leaves a format without a character list unrestricted.
        delete edit->validator();
        // The characters are escaped so that ones with a meaning inside brackets, such as "]" or
        // "-", are matched literally. The star lets the field be empty.
        if (!allowed.empty())
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[%1]*").arg(
                                                    QRegularExpression::escape(QString::fromStdString(allowed)))),
                                                edit));
        edit->setText(QString::fromStdString(a.value));
        edit->setReadOnly(readOnly);
        edit->show();
    }
}

void CDialAttributeValues::StorePage()
{
    const std::vector<CAttributeData*> rows = m_logic.PageRows(m_page);
    for (std::size_t r = 0; r < rows.size() && r < m_edits.size(); ++r) {
        CAttributeData& a = *rows[r];
        // Skipping these rows also keeps a constant date that could not be parsed from being
        // replaced by the date shown in its place.
        if (CAttributeValuesLogic::IsReadOnly(a))
            continue;
        const AttributeFormat format = FormatOf(a);
        if (format == AttributeFormat::Date) {
            const QDate d = m_dates[r]->date();
            a.value = CAttributeValuesLogic::FormatDate(d.year(), d.month(), d.day());
        } else {
            a.value = CAttributeValuesLogic::StoredValue(format, m_edits[r]->text().toStdString());
        }
    }
}

void CDialAttributeValues::Turn(int by)
{
    // Storing comes before the page changes, since StorePage uses m_page to find the attributes
    // the widgets belong to.
    StorePage();
    // With three pages, turning on from page 2 gives 3, which is clamped back to 2. The inner max
    // keeps the upper bound at 0 when there are no pages, because clamp needs a range that is not
    // reversed.
    m_page = std::clamp(m_page + by, 0, std::max(m_logic.PageCount() - 1, 0));
    ShowPage();
}

// Only the page on screen still has to be stored, as Turn has stored each page the user left.
void CDialAttributeValues::accept()
{
    StorePage();
    m_logic.MarkAllEntered();
    QDialog::accept();
}

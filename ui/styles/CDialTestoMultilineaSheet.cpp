#include "ui/styles/CDialTestoMultilineaSheet.h"

#include "cad/commands/CommandDialogs.h"
#include "core/model/styles/CTextStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace {

// By alignment code, as TEXT names the placement modes.
constexpr const char* kAlignments[] = {"Align", "Fit", "Left", "Center", "Middle", "Right", "Expand", "TL",
                                       "TC",    "TR",  "ML",   "MC",     "MR",     "BL",    "BC",     "BR"};

}  // namespace

CDialTestoMultilineaSheet::CDialTestoMultilineaSheet(const CTextStyleTable* styles, const std::string& currentStyle,
                                                     MultilineTextJob& job, QWidget* parent)
    : QDialog(parent), m_job(job)
{
    setWindowTitle(QStringLiteral("Multiline Text"));
    m_text = new QPlainTextEdit(this);
    m_style = new QComboBox(this);
    for (int i = 0; styles && i < styles->GetSize(); ++i)
        if (const CTextStyle* s = styles->GetAt(i); s && !s->name.empty())
            m_style->addItem(QString::fromStdString(s->name));
    m_style->setCurrentText(QString::fromStdString(currentStyle));
    m_alignment = new QComboBox(this);
    for (const char* word : kAlignments)
        m_alignment->addItem(QString::fromUtf8(word));
    m_alignment->setCurrentIndex(job.alignment);
    m_manual = new QCheckBox(QStringLiteral("Place every row manually"), this);
    m_manual->setChecked(job.manualPlacement);
    m_horizontal = new QCheckBox(QStringLiteral("Force text to horizontal"), this);
    m_horizontal->setChecked(job.forceHorizontal);
    m_interlinear = new QDoubleSpinBox(this);
    m_interlinear->setRange(0.5, 10.0);
    m_interlinear->setSingleStep(0.1);
    m_interlinear->setValue(job.interlinear);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Style:"), m_style);
    form->addRow(QStringLiteral("Alignment:"), m_alignment);
    form->addRow(QStringLiteral("Interlinear factor:"), m_interlinear);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(form);
    layout->addWidget(m_manual);
    layout->addWidget(m_horizontal);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDialTestoMultilineaSheet::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDialTestoMultilineaSheet::accept()
{
    MultilineTextJob& job = m_job;
    job.rows.clear();
    for (const QString& line : m_text->toPlainText().split(QLatin1Char('\n')))
        job.rows.push_back(line.toStdString());
    job.styleName = m_style->currentText().toStdString();
    job.alignment = m_alignment->currentIndex();
    job.manualPlacement = m_manual->isChecked();
    job.forceHorizontal = m_horizontal->isChecked();
    job.interlinear = m_interlinear->value();
    QDialog::accept();
}

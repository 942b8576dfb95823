// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/CDialCadFileInfo.h"

#include "platform/base/StringTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kTemplateId = 537;
constexpr std::array<const char*, 12> kMonths = {"January", "February", "March",     "April",   "May",      "June",
                                                 "July",    "August",   "September", "October", "November", "December"};

}  // namespace

std::string FileInfoTimeText(int32_t seconds)
{
    const std::time_t t = seconds;
    std::tm local{};
    if (!localtime_r(&t, &local))
        return {};
    // The date as the program writes dates ("%B %d, %Y "), then " - %H:%M:%S".
    char text[64];
    std::snprintf(text, sizeof text, "%s %02d, %d  - %02d:%02d:%02d", kMonths[static_cast<std::size_t>(local.tm_mon)],
                  local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
    return text;
}

std::string FileInfoCreatedLine(const CCadDrawing& drawing)
{
    return FormatText("Created on %s by %s",
                      {MessageArg{FileInfoTimeText(drawing.created)}, MessageArg{drawing.createdBy}});
}

std::string FileInfoModifiedLine(const CCadDrawing& drawing)
{
    return FormatText("Last modified on %s by %s",
                      {MessageArg{FileInfoTimeText(drawing.modified)}, MessageArg{drawing.savedBy}});
}

CDialCadFileInfo::CDialCadFileInfo(const std::string& fileName, const CCadDrawing* drawing, QWidget* parent)
    : CContextDialog(kTemplateId, parent)
{
    setObjectName("CadFileInfo");
    setWindowTitle(tr("Cad file information:"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    m_fileName = new QLineEdit(QString::fromStdString(fileName), this);
    m_fileName->setObjectName("FileInfoName");
    m_fileName->setReadOnly(true);
    form->addRow(tr("File name:"), m_fileName);
    layout->addLayout(form);
    m_created = new QLabel(this);
    m_created->setObjectName("FileInfoCreated");
    m_modified = new QLabel(this);
    m_modified->setObjectName("FileInfoModified");
    layout->addWidget(m_created);
    layout->addWidget(m_modified);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName("FileInfoClose");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    if (drawing) {
        m_created->setText(QString::fromStdString(FileInfoCreatedLine(*drawing)));
        m_modified->setText(QString::fromStdString(FileInfoModifiedLine(*drawing)));
    }
}

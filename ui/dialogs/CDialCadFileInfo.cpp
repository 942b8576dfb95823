// The model's headers first: one of their members is named like a Qt keyword macro.
#include "core/model/drawing/CCadDrawing.h"

#include "ui/dialogs/CDialCadFileInfo.h"

#include "core/settings/ShellUtils.h"
#include "platform/base/StringTable.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

namespace {

constexpr int kTemplateId = 537;

}  // namespace

// Converts through the local time zone, so the same count reads differently on machines in
// different zones. A count the system can't convert gives an empty string. Zero isn't treated as
// "no time": it prints as the start of 1970, shifted by the zone.
std::string FileInfoTimeText(int32_t seconds)
{
    const std::time_t t = seconds;
    std::tm local{};
    // localtime_r fills the caller's own struct, where plain localtime would share one static
    // buffer between callers.
    if (!localtime_r(&t, &local))
        return {};
    // The date as the program's language writes dates, then " - %H:%M:%S".
    // The classic locale keeps the month names English whatever the program's locale.
    const std::string format = LanguageDateFormat() + " - %H:%M:%S";
    std::ostringstream text;
    // Must come before the output, because put_time takes its month names from the locale the
    // stream has when it writes.
    text.imbue(std::locale::classic());
    text << std::put_time(&local, format.c_str());
    return text.str();
}

std::string FileInfoCreatedLine(const CCadDrawing& drawing)
{
    // The arguments fill the two %s in order, time first. If the time can't be converted, the line
    // is still built, with an empty time.
    return FormatText("Created on %s by %s",
                      {MessageArg{FileInfoTimeText(drawing.created)}, MessageArg{drawing.createdBy}});
}

std::string FileInfoModifiedLine(const CCadDrawing& drawing)
{
    return FormatText("Last modified on %s by %s",
                      {MessageArg{FileInfoTimeText(drawing.modified)}, MessageArg{drawing.savedBy}});
}

// The drawing is read only during construction and its pointer isn't kept. A null drawing is
// allowed: the file name still shows and both labels stay empty.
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
    // The accept role makes the button box emit accepted, which the connection below turns into
    // the end of the dialog.
    QPushButton* close = buttons->addButton(tr("Close"), QDialogButtonBox::AcceptRole);
    close->setObjectName("FileInfoClose");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    if (drawing) {
        m_created->setText(QString::fromStdString(FileInfoCreatedLine(*drawing)));
        m_modified->setText(QString::fromStdString(FileInfoModifiedLine(*drawing)));
    }
}

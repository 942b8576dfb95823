#include "platform/qt/QtProcessStarter.h"

#include <QProcess>
#include <QStringList>

bool QtProcessStarter::StartDetached(const std::filesystem::path& program, const std::vector<std::string>& arguments)
{
    QStringList list;
    for (const std::string& argument : arguments)
        list << QString::fromStdString(argument);
    return QProcess::startDetached(QString::fromStdString(program.string()), list);
}

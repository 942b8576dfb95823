#include "platform/qt/DialogFilter.h"

#include <QStringList>

QString DialogFilter(const std::string& filter)
{
    // Descriptions and patterns alternate; the descriptions name their patterns.
    QStringList parts = QString::fromStdString(filter).split('|');
    QStringList descriptions;
    for (int i = 0; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            descriptions << parts[i];
    return descriptions.join(";;");
}

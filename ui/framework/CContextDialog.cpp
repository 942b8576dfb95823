#include "ui/framework/CContextDialog.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <utility>

namespace {

CContextDialog::HelpHandler& Handler()
{
    static CContextDialog::HelpHandler handler;
    return handler;
}

}  // namespace

CContextDialog::CContextDialog(QWidget* parent) : QDialog(parent) {}

CContextDialog::HelpHandler CContextDialog::SetHelpHandler(HelpHandler handler)
{
    return std::exchange(Handler(), std::move(handler));
}

QString CContextDialog::HelpFolder()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("HtmlHelp"));
}

void CContextDialog::OnHelp()
{
    if (m_helpPage.isEmpty())
        return;
    if (Handler())
        Handler()(m_helpPage);
    else
        QDesktopServices::openUrl(QUrl::fromLocalFile(m_helpPage));
}

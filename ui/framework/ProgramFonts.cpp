/*
 * Adds the program's font files to Qt's application font database and takes them out again.
 * Install looks the names up without regard to case and keeps the id of each font that loads;
 * Remove hands those ids back. The installed flag ties the two together, so a second Install or a
 * Remove without an Install does nothing.
 */
#include "ui/framework/ProgramFonts.h"

#include "platform/base/Folders.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

#include <system_error>

namespace {

bool HaveGuiApplication()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
}

}  // namespace

CProgramFonts::CProgramFonts(std::filesystem::path programFolder) : m_programFolder(std::move(programFolder)) {}

CProgramFonts::~CProgramFonts()
{
    Remove();
}

void CProgramFonts::Install()
{
    // Without a GUI application the flag stays clear, so a later call can still install.
    if (m_installed || !HaveGuiApplication())
        return;
    std::filesystem::path folder = m_programFolder;
    if (folder.empty())
        folder = QCoreApplication::applicationDirPath().toStdString();
    // Installed copies may differ in case from the names the program asks for.
    const std::filesystem::path fontsFolder = FindFileNoCase(folder, "Fonts");
    for (const char* name : kFontFiles) {
        const std::filesystem::path file = FindFileNoCase(fontsFolder, name);
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec))
            continue;
        const int id = QFontDatabase::addApplicationFont(QString::fromStdString(file.string()));
        // Qt answers -1 for a file it cannot load as a font; such an id must not reach Remove.
        if (id >= 0)
            m_fontIds.push_back(id);
    }
    // Set even when no file was found, so the folder is not searched again until Remove clears the
    // flag.
    m_installed = true;
}

void CProgramFonts::Remove()
{
    if (!m_installed)
        return;
    // After the application object is gone the fonts go with the process.
    if (HaveGuiApplication()) {
        for (int id : m_fontIds)
            QFontDatabase::removeApplicationFont(id);
    }
    m_fontIds.clear();
    m_installed = false;
}

CProgramFonts& GetProgramFonts()
{
    static CProgramFonts fonts;
    return fonts;
}

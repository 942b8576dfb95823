/*
 * Builds the language menu, the translation lookup and the stored choice around one fixed table,
 * which holds each language's code, display name and file suffix. A code read from the registry
 * file is looked up in that table, and its suffix gives the name of the translation file to load.
 * The menu hands a chosen code to the caller's callback; nothing here stores it or reloads texts
 * on that path.
 */
#include "app/UiLanguage.h"

#include "core/settings/IniFilePath.h"
#include "core/settings/ShellUtils.h"
#include "platform/base/RegistryFile.h"

#include <QAction>
#include <QMenu>
#include <QTranslator>

#include <system_error>

namespace {

constexpr const char* kSection = "Impostazioni";
constexpr const char* kKey = "CodLingua";

}  // namespace

const std::array<UiLanguage, 6>& UiLanguages()
{
    // The static table lives until the program ends, so pointers into it from FindUiLanguage stay
    // valid.
    static const std::array<UiLanguage, 6> languages = {{
        {0, 32888, "Italiano", "_it", kDateFormatDayFirst},
        {1, 32889, "English", "", kDateFormatMonthFirst},
        {2, 34274, "Deutsch", "_de", kDateFormatDayFirst},
        {3, 34275, "Francais", "_fr", kDateFormatDayFirst},
        {4, 34276, "Espanol", "_es", kDateFormatDayFirst},
        {5, 34277, "Portugu\xC3\xAAs", "_pt", kDateFormatDayFirst},
    }};
    return languages;
}

const UiLanguage* FindUiLanguage(int code)
{
    for (const UiLanguage& language : UiLanguages())
        if (language.code == code)
            return &language;
    return nullptr;
}

int ReadStoredLanguage()
{
    const int code = IniFilePath(GetRegistryFile()).IniReadInt(kSection, kKey, -1);
    // Only negative values fold into -1. A stored 9 comes back as 9, so the caller still has to
    // look it up.
    return code < 0 ? -1 : code;
}

bool StoreLanguage(int code)
{
    const std::filesystem::path file = GetRegistryFile();
    std::error_code ec;
    // An error here is not reported by itself; the result of the write below is what the caller
    // gets.
    std::filesystem::create_directories(file.parent_path(), ec);
    return IniFilePath(file).IniWriteInt(kSection, kKey, code);
}

std::string TranslationFileName(int code)
{
    const UiLanguage* language = FindUiLanguage(code);
    if (!language || language->code == kLanguageEnglish)
        return {};
    return std::string("Ombrix") + language->suffix + ".qm";
}

std::unique_ptr<QTranslator> LoadTranslation(const std::filesystem::path& folder, int code)
{
    const std::string name = TranslationFileName(code);
    if (name.empty())
        return nullptr;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QString::fromStdString((folder / name).string())))
        return nullptr;
    return translator;
}

void AddLanguageItems(QMenu& menu, int current, const std::function<void(int code)>& choose)
{
    for (const UiLanguage& language : UiLanguages()) {
        QAction* item = menu.addAction(QString::fromUtf8(language.name));
        item->setObjectName(QString("Language%1").arg(language.code));
        item->setCheckable(true);
        item->setChecked(language.code == current);
        item->setEnabled(language.code != current);
        const int code = language.code;
        // The callback and the code are captured by value because the item fires after this
        // function has returned.
        QObject::connect(item, &QAction::triggered, &menu, [choose, code] { choose(code); });
    }
}

#pragma once
// The languages of the user interface: code (kept in the registry file as
// "Impostazioni"/"CodLingua"), menu command, name, the suffix of the language's
// files and its date format. A language other than English comes from a Qt
// translation file beside the program ("Ombrix_it.qm" ...); without it the program
// stays in English. The language never changes in a running copy: choosing
// another one stores it and starts the program again.

#include <QString>

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class QMenu;
class QTranslator;

struct UiLanguage {
    int code;
    int commandId;
    const char* name;
    const char* suffix;
    const char* dateFormat;
};

inline constexpr int kLanguageItalian = 0;
inline constexpr int kLanguageEnglish = 1;

// The six languages, by code.
const std::array<UiLanguage, 6>& UiLanguages();
// Null for a code that names no language.
const UiLanguage* FindUiLanguage(int code);

// The stored code; -1 when none (or a negative one) is stored.
int ReadStoredLanguage();
bool StoreLanguage(int code);

// "Ombrix_it.qm" ...; empty for English and for codes that name no language.
std::string TranslationFileName(int code);
// The language's translation from folder; null for English and when the file is
// missing or no translation file.
std::unique_ptr<QTranslator> LoadTranslation(const std::filesystem::path& folder, int code);

// One checkable item per language ("Language0" ... "Language5"); the current one is
// checked and disabled, so that it cannot be chosen again.
void AddLanguageItems(QMenu& menu, int current, const std::function<void(int code)>& choose);

/*
 * Keeps the user commands in parallel vectors, with maps from function and from menu text to the
 * command name, and rebuilds all of it from the command files in Load. Adding and removing change
 * files in the folder and then call Load, so the files are the lasting state and an index obtained
 * earlier may no longer fit. Moving a menu place reorders the list in memory and writes the new
 * numbers to the files without a reload. The macro folder has to be set before Load, because
 * stored script paths are resolved against it.
 */
#include "core/settings/CScriptCommandTable.h"

#include "core/settings/FileException.h"
#include "core/settings/FileUtils.h"
#include "core/settings/IniFilePath.h"
#include "core/settings/TextFile.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kSection = "Settings";

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string Upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    // An empty prefix matches every text, which is why both callers test for an empty macro folder
    // first.
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

}  // namespace

// --- command table --------------------------------------------------------------------

CScriptCommandTable& GetScriptCommandTable()
{
    static CScriptCommandTable table;
    return table;
}

fs::path CScriptCommandTable::CommandFile(const std::string& name) const
{
    return m_folder / (name + kExtension);
}

fs::path CScriptCommandTable::AbsoluteScript(const std::string& stored) const
{
    std::string s = stored;
    // generic_string() writes the macro folder with '/', so the stored path needs the same
    // separator before the prefixes are compared.
    std::replace(s.begin(), s.end(), '\\', '/');
    const std::string macro = m_macroFolder.generic_string();
    if (!macro.empty() && StartsWithNoCase(s, macro))
        return fs::path(s);
    // A rooted right-hand side would make operator/ drop the macro folder's directories, so
    // "/a/b.vbs" is cut to "a/b.vbs" first.
    while (!s.empty() && s.front() == '/')
        s.erase(0, 1);
    return m_macroFolder / s;
}

std::string CScriptCommandTable::RelativeScript(const std::string& scriptFile) const
{
    std::string macro = m_macroFolder.generic_string();
    // The closing slash makes the prefix end at a whole folder name: with "C:/Macro", the path
    // "C:/Macro2/a.vbs" does not count as inside, and "C:/Macro/a.vbs" becomes "a.vbs" without a
    // slash in front.
    if (!macro.empty() && macro.back() != '/')
        macro.push_back('/');
    if (!macro.empty() && StartsWithNoCase(scriptFile, macro))
        return scriptFile.substr(macro.size());
    return scriptFile;
}

void CScriptCommandTable::Load(const fs::path& folder)
{
    m_folder = folder;
    m_names.clear();
    m_scriptFiles.clear();
    m_functions.clear();
    m_languages.clear();
    m_menuNames.clear();
    m_functionMap.clear();
    m_menuMap.clear();
    // The list keeps exactly kMenuPlaces entries between calls, with an empty string for a free
    // place; GetMenuSlot checks a place against that constant only.
    m_menuPlaces.assign(kMenuPlaces, std::string());
    m_highestPlace = -1;

    std::vector<std::string> files;
    ListFiles(files, folder / (std::string("*") + kExtension), true);
    for (const std::string& fileName : files) {
        if (fileName.size() < 4)
            continue;
        // Names are kept in upper case whatever the case of the file name; Find raises its
        // argument in the same way. The four characters cut off are the extension.
        const std::string name = Upper(fileName.substr(0, fileName.size() - 4));
        const IniFilePath ini(folder / fileName);
        const std::string stored = ini.IniReadString(kSection, "ScriptFileName", "");
        const std::string function = ini.IniReadString(kSection, "Function", "");
        const int language = ini.IniReadInt(kSection, "ScriptLanguage", 0);
        const std::string menuName = ini.IniReadString(kSection, "MenuName", "");
        const int place = ini.IniReadInt(kSection, "MenuNamePos", kNoMenuPlace);

        const fs::path script = AbsoluteScript(stored);
        std::error_code ec;
        if (stored.empty() || !fs::is_regular_file(script, ec))
            continue;
        const std::unique_ptr<CScriptFile> source = MakeScriptFile();
        source->Load(script, language);
        if (source->FindFunction(function) < 0)
            continue;

        m_names.push_back(name);
        m_scriptFiles.push_back(script.generic_string());
        m_functions.push_back(function);
        m_languages.push_back(language);
        m_menuNames.push_back(menuName);
        // A row without a name stays in the vectors but gets no map entry and no menu place, since
        // an empty string there means a free place.
        if (name.empty())
            continue;
        // When two files bind the same function, the one read later takes the key; the same holds
        // for equal menu names below.
        m_functionMap[MakeKey(script.generic_string(), function, language)] = name;
        if (menuName.empty())
            continue;
        m_menuMap[menuName] = name;
        // A file without a MenuNamePos entry reads as kNoMenuPlace (999), which falls out here:
        // the command exists but has no menu place.
        if (place < 0 || place >= kMenuPlaces)
            continue;
        int used = place;
        if (m_menuPlaces[place].empty()) {
            m_menuPlaces[place] = name;
        } else {
            // The command already there keeps its place and the newcomer goes right behind it: a
            // second command for place 3 lands on 4, and what stood on 4 moves to 5.
            used = place + 1;
            m_menuPlaces.insert(m_menuPlaces.begin() + used, name);
            m_menuPlaces.resize(kMenuPlaces);
            // A newcomer that finds place 39 taken goes to 40 and is cut off again by the resize,
            // so it must not raise m_highestPlace.
            if (used >= kMenuPlaces)
                continue;
        }
        m_highestPlace = std::max(m_highestPlace, used);
    }
}

std::string CScriptCommandTable::GetName(int index) const
{
    if (index < 0 || index >= GetCount())
        return {};
    return m_names[index];
}

int CScriptCommandTable::Find(const std::string& name, std::string* scriptFile, std::string* function, int* language,
                              std::string* menuName) const
{
    const std::string key = Upper(name);
    for (int i = 0; i < GetCount(); ++i)
        if (m_names[i] == key) {
            GetCommandInfo(i, nullptr, scriptFile, function, language, menuName);
            return i;
        }
    return -1;
}

bool CScriptCommandTable::GetCommandInfo(int index, std::string* name, std::string* scriptFile, std::string* function,
                                         int* language, std::string* menuName) const
{
    if (index < 0 || index >= GetCount())
        return false;
    if (name)
        *name = m_names[index];
    if (scriptFile)
        *scriptFile = m_scriptFiles[index];
    if (function)
        *function = m_functions[index];
    if (language)
        *language = m_languages[index];
    if (menuName)
        *menuName = m_menuNames[index];
    return true;
}

std::string CScriptCommandTable::MakeKey(const std::string& scriptFile, const std::string& function, int language)
{
    std::string key = Lower(scriptFile) + "#" + (language == 0 ? Lower(function) : function);
    // One character of a pair is erased and the search starts again, so longer runs shrink to a
    // single separator too: "///" to "//" to "/".
    for (const char* twice : {"\\\\", "//"})
        for (std::size_t p; (p = key.find(twice)) != std::string::npos;)
            key.erase(p, 1);
    return key;
}

std::string CScriptCommandTable::FindByFunction(const std::string& scriptFile, const std::string& function,
                                                int language) const
{
    const auto it = m_functionMap.find(MakeKey(scriptFile, function, language));
    return it == m_functionMap.end() ? std::string() : it->second;
}

std::string CScriptCommandTable::LookupText(const std::string& menuName) const
{
    const auto it = m_menuMap.find(menuName);
    return it == m_menuMap.end() ? std::string() : it->second;
}

int CScriptCommandTable::AddCommand(const std::string& name, const std::string& scriptFile, const std::string& function,
                                    int language, const std::string& menuName)
{
    // Without a loaded folder the file would land in the working folder.
    if (m_folder.empty() || name.empty())
        return -1;
    const fs::path file = CommandFile(name);
    // The new file comes first: when it cannot be made, the commands already there stay.
    FileErrorCause cause = FileErrorCause::none;
    if (!WriteTextFile(file, "[Settings]\n", &cause)) {
        ReportFileException(file.string(), cause);
        return -1;
    }
    // A command of the same name in another case, and the one bound to the same function, go.
    std::error_code ec;
    std::vector<std::string> files;
    ListFiles(files, m_folder / (std::string("*") + kExtension), true);
    for (const std::string& f : files)
        if (f != file.filename().string() && f.size() >= 4 && Upper(f.substr(0, f.size() - 4)) == Upper(name))
            fs::remove(m_folder / f, ec);
    // The function map still dates from the last Load and knows nothing of the file just written,
    // so this finds the command that was bound before.
    const std::string bound = FindByFunction(scriptFile, function, language);
    if (!bound.empty() && bound != Upper(name))
        for (const std::string& f : files)
            if (f.size() >= 4 && Upper(f.substr(0, f.size() - 4)) == bound)
                fs::remove(m_folder / f, ec);
    // The new file names no script yet, so this load leaves it out and m_highestPlace covers the
    // remaining commands only. The new one is then written one place higher: 5 after 4, or 0 when
    // no place is used (-1). After 39 it gets 40, which Load treats as no place.
    Load(m_folder);
    const IniFilePath ini(file);
    ini.IniWriteString(kSection, "ScriptFileName", RelativeScript(scriptFile));
    ini.IniWriteString(kSection, "Function", function);
    ini.IniWriteInt(kSection, "ScriptLanguage", language);
    ini.IniWriteString(kSection, "MenuName", menuName);
    ini.IniWriteInt(kSection, "MenuNamePos", m_highestPlace + 1);
    Load(m_folder);
    return GetCount() - 1;
}

bool CScriptCommandTable::RemoveAt(int index)
{
    // GetName returns an empty string for an index out of range, so the one test below covers that
    // case as well.
    const std::string name = GetName(index);
    if (name.empty())
        return false;
    std::error_code ec;
    // The file may be named in another case than the command.
    std::vector<std::string> files;
    ListFiles(files, m_folder / (std::string("*") + kExtension), true);
    for (const std::string& f : files)
        if (f.size() >= 4 && Upper(f.substr(0, f.size() - 4)) == name)
            fs::remove(m_folder / f, ec);
    Load(m_folder);
    return true;
}

bool CScriptCommandTable::RemoveCommand(const std::string& name)
{
    const int index = Find(name);
    return index >= 0 && RemoveAt(index);
}

bool CScriptCommandTable::GetMenuSlot(int place, std::string* name, std::string* menuName) const
{
    if (place < 0 || place >= kMenuPlaces)
        return false;
    if (name)
        *name = m_menuPlaces[place];
    if (menuName) {
        // Find leaves the text untouched when it finds nothing; clearing it first keeps the
        // caller's old text from passing as the answer.
        menuName->clear();
        Find(m_menuPlaces[place], nullptr, nullptr, nullptr, menuName);
    }
    return true;
}

void CScriptCommandTable::MoveMenuSlot(int place, int distance)
{
    if (place < 0 || place > m_highestPlace)
        return;
    // The target is held between 0 and the highest used place, so moving place 2 by -5 ends at 0.
    // The entry is taken out before it is put in again, which makes target its final index: A, B,
    // C with place 0 moved by 1 becomes B, A, C.
    const int target = std::max(0, std::min(place + distance, m_highestPlace));
    const std::string name = m_menuPlaces[place];
    m_menuPlaces.erase(m_menuPlaces.begin() + place);
    m_menuPlaces.insert(m_menuPlaces.begin() + target, name);
    m_menuPlaces.resize(kMenuPlaces);
    // The entries between the old and the new place have shifted as well, so each filled place is
    // written, not just the moved one. Free places have no file to write to.
    for (int i = 0; i <= m_highestPlace; ++i)
        if (!m_menuPlaces[i].empty())
            WriteMenuPosition(m_menuPlaces[i], i);
}

// Changes the command's file only; the table in memory takes up the new number at the next Load.
// False also means that no file of that name was found.
bool CScriptCommandTable::WriteMenuPosition(const std::string& name, int place) const
{
    std::vector<std::string> files;
    ListFiles(files, m_folder / (std::string("*") + kExtension), true);
    for (const std::string& f : files)
        if (f.size() >= 4 && Upper(f.substr(0, f.size() - 4)) == Upper(name))
            return IniFilePath(m_folder / f).IniWriteInt(kSection, "MenuNamePos", place);
    return false;
}

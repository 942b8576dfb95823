/*
 * Builds the table of commands on first use and answers lookups by keyword, menu id or starter
 * prompt id. The entries stand in one vector in order of registration, and both maps hold
 * positions in it instead of pointers, so they stay valid while it grows. Commands() hands the
 * finished table out as const, so callers only read it.
 */
#include "cad/commands/CommandRegistry.h"

#include "cad/commands/draw/DrawCommands.h"
#include "cad/commands/edit/EditCommands.h"
#include "cad/commands/inquiry/InquiryCommands.h"
#include "cad/commands/modify/ModifyCommands.h"
#include "cad/commands/region/RegionCommands.h"
#include "cad/commands/select/SelectCommands.h"
#include "cad/commands/settings/SettingsCommands.h"
#include "cad/commands/view/ViewCommands.h"

void CommandRegistry::Add(const KeywordStarter& row, CommandFactory make)
{
    if (m_index.count(row.keyword))
        return;
    m_index.emplace(row.keyword, m_entries.size());
    // The position is taken before push_back, when size() is still the index of the new entry. If
    // two rows share a menu id, emplace keeps the first.
    if (row.menu.id != 0)
        m_menuIndex.emplace(row.menu.id, m_entries.size());
    m_entries.push_back(CommandEntry{row, std::move(make)});
}

void CommandRegistry::Add(const char* keyword, CommandFactory make)
{
    Add(KeywordStarter{.keyword = keyword}, std::move(make));
}

const CommandEntry* CommandRegistry::Find(const std::string& keyword) const
{
    auto it = m_index.find(keyword);
    return it == m_index.end() ? nullptr : &m_entries[it->second];
}

const CommandEntry* CommandRegistry::FindMenu(int32_t id) const
{
    auto it = m_menuIndex.find(id);
    return it == m_menuIndex.end() ? nullptr : &m_entries[it->second];
}

int CommandRegistry::StarterPromptId(const CommandEntry& entry) const
{
    // The entry must be the registry's own element, not a copy, since its address gives the
    // position: the third entry has id 65002.
    return kStarterPromptIdBase + static_cast<int>(&entry - m_entries.data());
}

const char* CommandRegistry::StarterPromptText(int id) const
{
    const int index = id - kStarterPromptIdBase;
    return index >= 0 && index < static_cast<int>(m_entries.size())
               ? m_entries[static_cast<std::size_t>(index)].row.prompt
               : nullptr;
}

const CommandRegistry& Commands()
{
    // The order of these calls fixes the starter prompt ids and decides which family keeps a
    // keyword that two of them register.
    static const CommandRegistry registry = [] {
        CommandRegistry r;
        RegisterDrawCommands(r);
        RegisterModifyCommands(r);
        RegisterRegionCommands(r);
        RegisterEditCommands(r);
        RegisterSelectCommands(r);
        RegisterSettingsCommands(r);
        RegisterViewCommands(r);
        RegisterInquiryCommands(r);
        return r;
    }();
    return registry;
}

const CommandEntry* FindCommand(const std::string& keyword)
{
    return Commands().Find(keyword);
}

std::vector<std::string> RegisteredKeywords()
{
    std::vector<std::string> keywords;
    for (const CommandEntry& entry : Commands().Entries())
        keywords.emplace_back(entry.row.keyword);
    return keywords;
}

const char* MenuWords(const CommandEntry& entry)
{
    return entry.row.menu.words ? entry.row.menu.words : entry.row.keyword;
}

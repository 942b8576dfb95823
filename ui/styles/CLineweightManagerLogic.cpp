/*
 * Turns rows of the lineweight list into codes of the shared m_table and carries out the list's
 * commands on it. Rows are counted after filtering, so methods that take a row look its code up
 * again through GetRowCodes. Changes go straight into the table; Cancel can only undo them through
 * the snapshot that Open takes first.
 */
#include "ui/styles/CLineweightManagerLogic.h"

#include <cmath>
#include <cstdlib>

// Negative codes are left out unless m_showSpecial is set, so a row is not a table index. With
// codes -1, 0 and 25 and the flag off, 25 is at table index 2 but in row 1.
std::vector<int> CLineweightManagerLogic::GetRowCodes() const
{
    std::vector<int> codes;
    for (int i = 0; i < m_table.GetCount(); ++i)
        if (m_table.m_showSpecial || m_table.GetCode(i) >= 0)
            codes.push_back(m_table.GetCode(i));
    return codes;
}

// Must filter exactly as GetRowCodes does, so that text i belongs to code i.
std::vector<std::string> CLineweightManagerLogic::GetRowTexts() const
{
    std::vector<std::string> texts;
    for (int i = 0; i < m_table.GetCount(); ++i)
        if (m_table.m_showSpecial || m_table.GetCode(i) >= 0)
            texts.push_back("  " + m_table.GetCodeName(i));
    return texts;
}

// Gives -1 for a code that is not listed, which includes a negative code while those are hidden.
int CLineweightManagerLogic::RowOfCode(int code) const
{
    const auto codes = GetRowCodes();
    for (std::size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code)
            return static_cast<int>(i);
    return -1;
}

// Refuses row 0, rows out of range, codes of 0 or below, and the current default. CanRemove
// follows the same rule.
bool CLineweightManagerLogic::CanModify(int row) const
{
    const auto codes = GetRowCodes();
    if (row <= 0 || row >= static_cast<int>(codes.size()))
        return false;
    return codes[row] > 0 && codes[row] != m_table.m_defaultCode;
}

// Differs from CanModify in accepting code 0, provided it is not in row 0.
bool CLineweightManagerLogic::CanSetDefault(int row) const
{
    const auto codes = GetRowCodes();
    if (row <= 0 || row >= static_cast<int>(codes.size()))
        return false;
    return codes[row] >= 0 && codes[row] != m_table.m_defaultCode;
}

// Unit 1 asks in inches with three decimals, any other unit in millimetres with two. The absolute
// value keeps a negative entry from becoming one of the negative codes that the list filters out.
bool CLineweightManagerLogic::NewLineweight()
{
    if (!m_prompt)
        return false;
    const bool inch = m_table.m_unit == 1;
    const auto v = m_prompt("Specify Lineweight...", inch ? "in" : "mm", inch ? 3 : 2, 0.0);
    if (!v)
        return false;
    return m_table.InsertCode(std::abs(m_table.LengthToCode(*v)));
}

bool CLineweightManagerLogic::ModifyLineweight(int row)
{
    if (!CanModify(row) || !m_prompt)
        return false;
    // CanModify has already checked the range, so indexing by row is valid here.
    const int old = GetRowCodes()[row];
    const bool inch = m_table.m_unit == 1;
    const auto v = m_prompt("Specify Lineweight...", inch ? "in" : "mm", inch ? 3 : 2, m_table.CodeToLength(old));
    if (!v)
        return false;
    // Removal waits until a value has arrived, so a cancelled prompt leaves the table untouched.
    // The code is looked up because the row may differ from the table index.
    m_table.RemoveAt(m_table.FindCode(old));
    m_table.InsertCode(std::abs(m_table.LengthToCode(*v)));
    return true;
}

bool CLineweightManagerLogic::RemoveLineweight(int row)
{
    if (!CanRemove(row))
        return false;
    return m_table.RemoveAt(m_table.FindCode(GetRowCodes()[row]));
}

bool CLineweightManagerLogic::SetAsDefault(int row)
{
    if (!CanSetDefault(row))
        return false;
    // The names are rebuilt after the default or the unit changes, so that GetRowTexts returns
    // current ones.
    m_table.m_defaultCode = static_cast<int16_t>(GetRowCodes()[row]);
    m_table.BuildCodeNames();
    return true;
}

void CLineweightManagerLogic::SetUnit(int unit)
{
    m_table.m_unit = unit;
    m_table.BuildCodeNames();
}

// Colour indexes outside 0 to 255 are skipped, and the others in the list are still set.
void CLineweightManagerLogic::ApplyToColors(const std::vector<int>& colors, int code)
{
    for (int c : colors)
        if (c >= 0 && c <= 255)
            m_table.SetColorLineweight(c, code);
}

// Returns false when there is no chooser, when no path is chosen, or when the table reports
// failure.
bool CLineweightManagerLogic::Save()
{
    const auto path = m_chooseFile ? m_chooseFile(true) : std::nullopt;
    return path && m_table.SaveLineweightsFile(*path);
}

bool CLineweightManagerLogic::Load()
{
    const auto path = m_chooseFile ? m_chooseFile(false) : std::nullopt;
    return path && m_table.LoadLineweightsFile(*path);
}

// A row out of range, such as -1 for no selection, records kLwNone as the chosen code.
void CLineweightManagerLogic::Ok(int row)
{
    const auto codes = GetRowCodes();
    m_table.m_chosenCode =
        static_cast<int16_t>((row >= 0 && row < static_cast<int>(codes.size())) ? codes[row] : kLwNone);
}

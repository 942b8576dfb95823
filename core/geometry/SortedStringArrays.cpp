/*
 * Keeps strings in vectors ordered by CompareNames, so that one bisection, FindIn, serves lookup,
 * insertion and removal. A search answers either the match or the place where the text belongs,
 * and the adding methods insert at that place, which keeps the order without a sort. The order
 * holds only under the case setting the object was built with. The counting table keeps its counts
 * in a second vector that runs parallel to the strings.
 */
#include "core/geometry/SortedStringArrays.h"

#include "core/geometry/SortedArrays.h"

#include <algorithm>
#include <cstdlib>

namespace {

unsigned char FoldCase(unsigned char c)
{
    // Bytes outside A to Z, including those above 127, pass unchanged whatever the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

int FindIn(const std::vector<std::string>& strings, std::string_view text, bool caseInsensitive, bool& found)
{
    return SortedArraySearch(
        static_cast<int>(strings.size()),
        [&](int i) { return CompareNames(text, strings[static_cast<std::size_t>(i)], caseInsensitive); }, found);
}

// The (at most two) characters after the '_' read as a decimal number as atoi
// does; 0 when they are not one.
long SuffixNumber(const std::string& digits)
{
    // Reading stops at the first character that is no digit, so "7a" gives 7 and "ab" gives 0.
    return std::strtol(digits.c_str(), nullptr, 10);
}

}  // namespace

int CompareNames(std::string_view a, std::string_view b, bool caseInsensitive)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char ca = static_cast<unsigned char>(a[i]);
        unsigned char cb = static_cast<unsigned char>(b[i]);
        if (caseInsensitive) {
            ca = FoldCase(ca);
            cb = FoldCase(cb);
        }
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // One text is a prefix of the other here, and the shorter sorts first: "N" before "N_1".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// ---- sorted strings ------------------------------------------------------------------

int CSortedStringArray::Find(std::string_view text, bool& found) const
{
    return FindIn(m_strings, text, m_caseInsensitive != 0, found);
}

int CSortedStringArray::AddUnique(std::string_view text)
{
    bool found = false;
    const int at = Find(text, found);
    if (found)
        return -1;
    // Without regard to case the first spelling stays: after "Wall", adding "WALL" answers -1 and
    // stores nothing.
    m_strings.insert(m_strings.begin() + at, std::string(text));
    return at;
}

bool CSortedStringArray::Contains(std::string_view text) const
{
    bool found = false;
    Find(text, found);
    return found;
}

bool CSortedStringArray::Remove(std::string_view text)
{
    bool found = false;
    const int at = Find(text, found);
    if (found)
        m_strings.erase(m_strings.begin() + at);
    return found;
}

std::string CSortedStringArray::MakeUniqueName(std::string_view text) const
{
    // Each step raises the suffix number or lengthens the name, so no name comes
    // twice and the walk ends within size + 1 steps.
    std::string name(text);
    for (std::size_t step = 0; step <= m_strings.size() && Contains(name); ++step) {
        const std::size_t p = name.rfind('_');
        // The difference counts the '_' too, so below 4 means at most two characters follow it.
        // N_99 (4 - 1 = 3) becomes N_100, while N_100 (5 - 1 = 4) gets a new suffix, N_100_1.
        if (p != std::string::npos && name.size() - p < 4) {
            const std::string base = name.substr(0, p);
            const long n = SuffixNumber(name.substr(p + 1));
            // Leading zeros are lost (N_07 gives N_8), and N_ or N_0 goes on as N_1.
            name = n > 0 ? base + "_" + std::to_string(n + 1) : base + "_1";
        } else {
            name += "_1";
        }
    }
    return name;
}

// ---- counted strings --------------------------------------------------------------------

int CStringCountTable::Find(std::string_view text, bool& found, uint32_t& count) const
{
    const int at = FindIn(m_strings, text, m_caseInsensitive != 0, found);
    // An insertion position may equal the size, so the count is read only for a match.
    count = found ? m_counts[static_cast<std::size_t>(at)] : 0;
    return at;
}

int CStringCountTable::Add(std::string_view text)
{
    bool found = false;
    uint32_t count = 0;
    const int at = Find(text, found, count);
    if (found) {
        ++m_counts[static_cast<std::size_t>(at)];
        return -1;
    }
    m_strings.insert(m_strings.begin() + at, std::string(text));
    // Both vectors take the entry at the same index; otherwise every later string would show
    // another one's count.
    m_counts.insert(m_counts.begin() + at, 1);
    return at;
}

std::string CStringCountTable::GetAt(int index, uint32_t& count) const
{
    if (index < 0 || index >= GetSize()) {
        count = 0;
        return {};
    }
    count = m_counts[static_cast<std::size_t>(index)];
    return m_strings[static_cast<std::size_t>(index)];
}

void CStringCountTable::RemoveAll()
{
    m_strings.clear();
    m_counts.clear();
}

#pragma once
// Sorted string arrays with a bisection search, compared with or without regard
// to case: names of layers, blocks and styles, file lists. One of them makes new
// names unique; the other counts how often each string was added.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// strcmp, or with the switch on the C run time's case-insensitive comparison
// (ASCII letters folded to lower case). Bytes compare unsigned.
int CompareNames(std::string_view a, std::string_view b, bool caseInsensitive);

class CSortedStringArray {
public:
    explicit CSortedStringArray(int caseInsensitive = 0) : m_caseInsensitive(caseInsensitive) {}
    virtual ~CSortedStringArray() = default;

    int Find(std::string_view text, bool& found) const;
    // -1 when present; otherwise the text is inserted and its position returned.
    int AddUnique(std::string_view text);
    bool Contains(std::string_view text) const;
    bool Remove(std::string_view text);
    // text itself when absent; otherwise text with a numeric suffix ("%s_%i")
    // added or increased until the name is absent: N, N_1 ... N_99, N_100, N_100_1.
    std::string MakeUniqueName(std::string_view text) const;

    int GetSize() const { return static_cast<int>(m_strings.size()); }
    const std::string& GetAt(int index) const { return m_strings.at(static_cast<std::size_t>(index)); }
    const std::vector<std::string>& Strings() const { return m_strings; }
    void RemoveAll() { m_strings.clear(); }
    int IsCaseInsensitive() const { return m_caseInsensitive; }

private:
    std::vector<std::string> m_strings;
    int m_caseInsensitive = 0;
};

class CStringCountTable {
public:
    explicit CStringCountTable(int caseInsensitive = 0) : m_caseInsensitive(caseInsensitive) {}
    virtual ~CStringCountTable() = default;

    // Index and count of the text, or its insertion position (count 0).
    int Find(std::string_view text, bool& found, uint32_t& count) const;
    // A present text counts one more and gives -1; a new one is inserted with
    // count 1 and its position returned.
    int Add(std::string_view text);
    // The string at the index and its count; empty and 0 out of range.
    std::string GetAt(int index, uint32_t& count) const;
    int GetSize() const { return static_cast<int>(m_strings.size()); }
    void RemoveAll();

private:
    std::vector<std::string> m_strings;
    std::vector<uint32_t> m_counts;
    int m_caseInsensitive = 0;
};

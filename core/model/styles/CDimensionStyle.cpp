/*
 * Reads, writes and compares dimension styles by sending small visitors over one field list,
 * VisitStored, so that the three cannot disagree about the order. A record is the version, the
 * visited fields and, if asked for, the name. Comparison collects pointers to the fields of both
 * styles and then compares them pair by pair. The table functions load and save folders of style
 * files and fill lists whose items carry the table index.
 */
#include "core/model/styles/CDimensionStyle.h"

#include "core/model/base/ModelIO.h"
#include "core/model/styles/StyleFiles.h"
#include "core/settings/CUnitOfMeasure.h"
#include "platform/base/RecordVersion.h"

#include <cmath>
#include <type_traits>
#include <variant>
#include <vector>

namespace {
constexpr const char* kDimStyleVersion = CDimensionStyle::kVersion;
// Negative, so that it cannot be taken for a table index.
constexpr int kMoreEntryValue = -4;

using FieldRef = std::variant<const std::string*, const CLinePattern*, const CTextStyle*, const int16_t*,
                              const uint8_t*, const float*, const double*>;

// Collects the stored fields in their stored order, for a field-by-field comparison.
struct FieldCollector {
    // Pointers into the visited style: valid only as long as that style lives.
    std::vector<FieldRef> fields;
    template <class T>
    void operator()(T& field)
    {
        // The pointer's type selects the variant's alternative, so a stored field of a new type
        // needs an entry in FieldRef first.
        fields.emplace_back(static_cast<const T*>(&field));
    }
};

// The exact overloads win over the template, which only catches pairs of different types. Both
// styles are visited in the same order, so such pairs do not arise in IsEqual; the template is
// there because std::visit must cover every combination.
struct FieldsEqual {
    template <class A, class B>
    bool operator()(const A*, const B*) const
    {
        return false;
    }
    bool operator()(const std::string* a, const std::string* b) const { return *a == *b; }
    bool operator()(const CLinePattern* a, const CLinePattern* b) const { return a->name == b->name; }
    bool operator()(const CTextStyle* a, const CTextStyle* b) const { return a->IsEqual(*b); }
    bool operator()(const int16_t* a, const int16_t* b) const { return *a == *b; }
    bool operator()(const uint8_t* a, const uint8_t* b) const { return *a == *b; }
    bool operator()(const float* a, const float* b) const
    {
        // A NaN makes the comparison false, so a style holding one is not even equal to itself.
        return std::fabs(double(*a) - double(*b)) < kStyleCompareTolerance;
    }
    bool operator()(const double* a, const double* b) const { return std::fabs(*a - *b) < kStyleCompareTolerance; }
};

// After the first failure the remaining fields are passed over and keep the values they had.
struct FieldReader {
    CMemFile& file;
    bool ok = true;
    template <class T>
    void operator()(T& field)
    {
        if (!ok)
            return;
        // Strings and nested records bring their own readers; everything else is read as a plain
        // value of the field's own type.
        if constexpr (std::is_same_v<T, std::string>)
            ok = ReadStringFromMemFile(file, field);
        else if constexpr (std::is_same_v<T, CLinePattern> || std::is_same_v<T, CTextStyle>)
            ok = field.Read(file, true);
        else {
            field = ReadValue<T>(file);
            ok = !file.Failed();
        }
    }
};

// Must choose the same form for each type as FieldReader, or records can no longer be read back.
struct FieldWriter {
    CMemFile& file;
    template <class T>
    void operator()(const T& field)
    {
        if constexpr (std::is_same_v<T, std::string>)
            WriteStringToMemFile(file, field);
        else if constexpr (std::is_same_v<T, CLinePattern> || std::is_same_v<T, CTextStyle>)
            field.Write(file, true);
        else
            WriteValue(file, field);
    }
};
}  // namespace

CDimensionStyle::CDimensionStyle()
{
    // The default lengths are divided by the drawing scale in force when the style is made: at a
    // scale of 10 the text height becomes 0.5. A later change of scale does not touch existing
    // styles.
    const double s = GlobalDrawingScale();
    baselineSpacing = static_cast<float>(5.0 / s);
    extendBeyondDimLines = static_cast<float>(2.0 / s);
    extLineOffset = static_cast<float>(1.0 / s);
    arrowSize = static_cast<float>(2.0 / s);
    centerMarkSize = static_cast<float>(2.0 / s);
    textHeight = static_cast<float>(5.0 / s);
    textOffset = static_cast<float>(2.0 / s);
    textStyle.name = "Standard";
}

// A false result may leave the style partly overwritten, so callers should read into one they can
// discard. The name, when present, comes after all other fields.
bool CDimensionStyle::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kDimStyleVersion, version))
        return false;
    // A nested record that is refused leaves the stream out of step: the whole
    // record fails.
    FieldReader reader{file};
    VisitStored(reader);
    if (reader.ok && withName)
        reader(name);
    return reader.ok;
}

bool CDimensionStyle::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kDimStyleVersion);
    FieldWriter writer{file};
    // VisitStored is not const because the reader shares it; FieldWriter takes its fields as const
    // and changes nothing.
    const_cast<CDimensionStyle*>(this)->VisitStored(writer);
    if (withName)
        writer(name);
    return true;
}

bool CDimensionStyle::IsEqual(const CDimensionStyle& other) const
{
    // Both lists come from the same visit order, so they have equal length and matching types at
    // each index.
    FieldCollector mine, theirs;
    const_cast<CDimensionStyle*>(this)->VisitStored(mine);
    const_cast<CDimensionStyle&>(other).VisitStored(theirs);
    // The first stored field is the description, which does not count.
    for (std::size_t i = 1; i < mine.fields.size(); ++i)
        if (!std::visit(FieldsEqual{}, mine.fields[i], theirs.fields[i]))
            return false;
    return true;
}

bool CDimensionStyle::LoadFromFile(const std::filesystem::path& path)
{
    return LoadStyleRecordFile(*this, path, kVersion);
}

bool CDimensionStyle::SaveToFile(const std::filesystem::path& path) const
{
    return SaveStyleRecordFile(*this, path);
}

bool CDimensionStyleTable::LoadFolder(const std::filesystem::path& folder)
{
    if (!LoadStyleFolder<CDimensionStyleTable, CDimensionStyle>(*this, folder, CDimensionStyle::kFileExtension))
        return false;
    // Runs only after a successful load; a folder that fails to load returns before it.
    EnsureStandard();
    return true;
}

bool CDimensionStyleTable::SaveFolder(const std::filesystem::path& folder) const
{
    return SaveStyleFolder(*this, folder, CDimensionStyle::kFileExtension);
}

bool CDimensionStyleTable::FillListCtrl(CStyleList& list, bool keepSelection) const
{
    // Taken before Clear, so that the selection can be restored once the new items are in.
    const int remembered = list.selected;
    list.Clear();
    for (int i = 0; i < GetSize(); ++i)
        if (IsValidIndex(i))
            list.items.push_back({GetAt(i)->name, GetAt(i)->description, i, -1});
    list.SelectListItem(remembered, keepSelection);
    return true;
}

void CDimensionStyleTable::FillCombo(CStyleList& combo) const
{
    // The choice is remembered by its text and not by its position, as positions shift when styles
    // come or go.
    const std::optional<std::string> remembered = combo.RememberComboText();
    combo.Clear();
    for (int i = 0; i < GetSize(); ++i)
        if (IsValidIndex(i))
            combo.items.push_back({GetAt(i)->name, std::string(), i, -1});
    combo.items.push_back({"more Dimension Stiles.....", std::string(), kMoreEntryValue, -1});
    combo.SelectComboText(remembered);
}

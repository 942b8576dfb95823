/*
 * Decides which layers belong to a category and stores the list of categories as a versioned
 * binary block. A layer matches a category when at least one of its rules passes, and a rule
 * passes only when all the conditions set in it hold. Write and BlockReader handle the same fields
 * in the same order, so a change to one needs the same change in the other. Read parses a whole
 * block before it appends to the list; LoadFile also demands that the block fills the file
 * exactly.
 */
#include "core/model/styles/CLayerCategory.h"

#include "core/model/styles/CLayerNameMap.h"
#include "core/model/styles/CLayerTable.h"
#include "core/settings/ShellUtils.h"

#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <cctype>

namespace {

constexpr const char* kVersion = "v1.00";
// The smallest stored category (the earlier form: two empty texts) and rule, for the
// sanity check of counts.
constexpr std::size_t kMinCategoryBytes = 4 + 4;
// 60 bytes: version text 4, two ids 8, layer name 4, seven integers from on to colour 28, then
// line pattern, lineweight, file name and file type at 4 each. An empty text counts as 4.
constexpr std::size_t kMinRuleBytes = 4 + 4 * 2 + 4 + 7 * 4 + 4 + 4 + 4 + 4;

// Compares byte by byte, so texts of different length never match. The casts matter because
// tolower is undefined for negative char values.
bool EqualIgnoringCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// "v1.00" and the like; drawings saved before categories had rules wrote a name there.
bool LooksLikeVersion(const std::string& text)
{
    // The length and each position are fixed: "v1.25" passes, "v10.0" does not, as its third
    // character is no point.
    return text.size() == 5 && text[0] == 'v' && std::isdigit(static_cast<unsigned char>(text[1])) && text[2] == '.' &&
           std::isdigit(static_cast<unsigned char>(text[3])) && std::isdigit(static_cast<unsigned char>(text[4]));
}

// Reads one block front to back; each method returns false at the first failure and leaves the
// file position where it stopped. It keeps only references, so the file and the path must outlive
// it.
class BlockReader {
public:
    BlockReader(CMemFile& file, const std::string& path) : m_file(file), m_path(path) {}

    // The version text of a record; false (said once) when it is newer than ours.
    bool Version()
    {
        std::string version;
        if (!ReadStringFromMemFile(m_file, version))
            return false;
        return Accept(version);
    }
    // Separate from Version because Read has already consumed a category's first text in order to
    // tell the two forms apart.
    bool Accept(const std::string& version)
    {
        if (!VersionIsNewer(version, kVersion))
            return true;
        ReportMessage(IDS_INVALID_FORMAT_VERSION, {m_path}, MessageType::Error);
        return false;
    }
    bool Int(int32_t& value) { return m_file.ReadInt32(value); }
    bool Text(std::string& value) { return ReadStringFromMemFile(m_file, value); }
    bool Count(int32_t& count, std::size_t least) { return Int(count) && m_file.CheckCount(count, least); }

    bool Rule(CLayerFilterRule& r)
    {
        if (!Version())
            return false;
        // The && chain reads strictly left to right, which makes this the stored order of the
        // fields.
        return Int(r.initialId) && Int(r.finalId) && Text(r.layerName) && Int(r.on) && Int(r.add) && Int(r.lock) &&
               Int(r.select) && Int(r.snap) && Int(r.print) && Int(r.colour) && Text(r.linePattern) &&
               Int(r.lineweight) && Text(r.fileName) && Int(r.fileType);
    }

    bool Category(CLayerCategory& c, const std::string& version)
    {
        if (!Accept(version))
            return false;
        int32_t count = 0;
        // A category carries two version texts: the one passed in, and another here in front of
        // its rule list.
        if (!Text(c.name) || !Int(c.autoSelect) || !Version() || !Count(count, kMinRuleBytes))
            return false;
        // Must stay behind the Count check, as a damaged count would otherwise size the vector.
        c.rules.resize(static_cast<std::size_t>(count));
        for (CLayerFilterRule& r : c.rules)
            if (!Rule(r))
                return false;
        return true;
    }

private:
    CMemFile& m_file;
    const std::string& m_path;
};

}  // namespace

// A condition that is not set lets every layer through: ids of 0 or below, negative numbers and
// empty texts. Both id limits are inclusive, so initialId 10 with finalId 0 accepts 10 and
// everything above.
bool CLayerFilterRule::Passes(const CLayer& layer, int32_t sourceType) const
{
    if (initialId > 0 && layer.id < initialId)
        return false;
    if (finalId > 0 && layer.id > finalId)
        return false;
    // The two arrays are compared by position and must keep the same order. A rule value of 0 is a
    // real condition: it demands a state of 0.
    const int32_t rule[] = {on, add, lock, select, snap, print};
    const int32_t state[] = {layer.on, layer.add, layer.lock, layer.select, layer.snap, layer.print};
    for (std::size_t i = 0; i < std::size(rule); ++i)
        if (rule[i] >= 0 && rule[i] != state[i])
            return false;
    if (colour >= 0 && colour != layer.colour)
        return false;
    if (lineweight >= 0 && lineweight != static_cast<int32_t>(layer.lineweight))
        return false;
    if (!layerName.empty() && !MatchWildcard(layer.name, layerName, true))
        return false;
    if (!linePattern.empty() && !MatchWildcard(layer.linePatternName, linePattern, true))
        return false;
    if (!fileName.empty()) {
        // This reserved text is not a wildcard pattern; it tests where the layer comes from
        // instead of its file name.
        if (EqualIgnoringCase(fileName, CLayerCategoryList::kCurrentDrawingText)) {
            if (sourceType != layer_source::kCurrentDrawing)
                return false;
        } else if (!MatchWildcard(CLayerNameMap::FileNameOf(layer), fileName, true)) {
            return false;
        }
    }
    return fileType < 0 || fileType == sourceType;
}

// A category without rules matches nothing, and neither does a null layer.
bool CLayerCategory::Match(const CLayer* layer, int32_t sourceType) const
{
    if (!layer)
        return false;
    for (const CLayerFilterRule& rule : rules)
        if (rule.Passes(*layer, sourceType))
            return true;
    return false;
}

CLayerFilterRule& CLayerCategory::AddNewRule()
{
    return rules.emplace_back();
}

CLayerCategory* CLayerCategoryList::GetAt(int index)
{
    return index >= 0 && index < GetCount() ? m_categories[static_cast<std::size_t>(index)].get() : nullptr;
}

const CLayerCategory* CLayerCategoryList::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_categories[static_cast<std::size_t>(index)].get() : nullptr;
}

// Each category is its own heap object, so the reference stays valid while the list grows, until
// that category is removed.
CLayerCategory& CLayerCategoryList::AddNew()
{
    auto category = std::make_unique<CLayerCategory>();
    category->name = MakeNewName();
    return *m_categories.emplace_back(std::move(category));
}

// The number comes from the count, so it can collide after a removal: with "Category 2" and
// "Category 3" left, the first try is "Category 3", which is taken, and the result is "Category
// 3~".
std::string CLayerCategoryList::MakeNewName() const
{
    std::string name = "Category " + std::to_string(GetCount() + 1);
    const auto taken = [this](const std::string& n) {
        for (const auto& c : m_categories)
            if (EqualIgnoringCase(c->name, n))
                return true;
        return false;
    };
    while (taken(name))
        name += '~';
    return name;
}

// Names may repeat, since Read appends without comparing them; the first in list order wins.
CLayerCategory* CLayerCategoryList::FindByName(const std::string& name)
{
    for (const auto& c : m_categories)
        if (EqualIgnoringCase(c->name, name))
            return c.get();
    return nullptr;
}

// Destroys the category, so pointers to it from GetAt or FindByName dangle afterwards. An index
// out of range is ignored.
void CLayerCategoryList::RemoveAt(int index)
{
    if (index >= 0 && index < GetCount())
        m_categories.erase(m_categories.begin() + index);
}

void CLayerCategoryList::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kVersion);
    file.WriteInt32(GetCount());
    for (const auto& c : m_categories) {
        WriteStringToMemFile(file, kVersion);
        WriteStringToMemFile(file, c->name);
        file.WriteInt32(c->autoSelect);
        WriteStringToMemFile(file, kVersion);
        file.WriteInt32(static_cast<int32_t>(c->rules.size()));
        for (const CLayerFilterRule& r : c->rules) {
            WriteStringToMemFile(file, kVersion);
            file.WriteInt32(r.initialId);
            file.WriteInt32(r.finalId);
            WriteStringToMemFile(file, r.layerName);
            for (int32_t v : {r.on, r.add, r.lock, r.select, r.snap, r.print, r.colour})
                file.WriteInt32(v);
            WriteStringToMemFile(file, r.linePattern);
            file.WriteInt32(r.lineweight);
            WriteStringToMemFile(file, r.fileName);
            file.WriteInt32(r.fileType);
        }
    }
}

// Appends to the categories already present. They are gathered in a local vector first, so a
// failure halfway leaves the list as it was.
bool CLayerCategoryList::Read(CMemFile& file, const std::string& path)
{
    BlockReader in(file, path);
    int32_t count = 0;
    if (!in.Version() || !in.Count(count, kMinCategoryBytes))
        return false;
    std::vector<std::unique_ptr<CLayerCategory>> read;
    for (int32_t i = 0; i < count; ++i) {
        std::string head;
        if (!in.Text(head))
            return false;
        auto category = std::make_unique<CLayerCategory>();
        // Only the first text decides the form for the whole block. With count 2 and the texts
        // "Walls", "W*", "Doors", "D*", the first is no version, so the inner loop builds both
        // categories and the break ends the outer one.
        if (i == 0 && !LooksLikeVersion(head)) {
            // The earlier form: a name and one layer-name pattern per category.
            for (int32_t k = 0; k < count; ++k) {
                auto old = std::make_unique<CLayerCategory>();
                std::string pattern;
                // For k = 0 the name is already in head; reading it again would shift every later
                // text by one.
                if ((k > 0 && !in.Text(head)) || !in.Text(pattern))
                    return false;
                old->name = head;
                old->AddNewRule().layerName = pattern;
                read.push_back(std::move(old));
            }
            break;
        }
        if (!in.Category(*category, head))
            return false;
        read.push_back(std::move(category));
    }
    for (auto& c : read)
        m_categories.push_back(std::move(c));
    return true;
}

// The block is built completely in memory before the file is written.
bool CLayerCategoryList::SaveFile(const std::filesystem::path& path) const
{
    CMioMemFile buffer;
    buffer.m_nFileForm = 1;
    Write(buffer);
    const std::vector<uint8_t> bytes = buffer.Detach();
    std::string error;
    if (!WriteFileAtomic(path, bytes.data(), bytes.size(), &error)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {path.string(), error}, MessageType::Error);
        return false;
    }
    return true;
}

bool CLayerCategoryList::LoadFile(const std::filesystem::path& path)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(path, bytes, &error)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), error}, MessageType::Error);
        return false;
    }
    CMioMemFile buffer(std::move(bytes), 0);
    buffer.m_nFileForm = 1;
    // Read into a separate list because Read appends before the leftover bytes can be checked;
    // this list changes only once the whole file is accepted.
    CLayerCategoryList loaded;
    // Shows whether Read has already reported a reason, such as a newer version, so that the
    // general message below does not follow it.
    const uint64_t before = ReportedMessageCount();
    // A file of another kind may read as a short list: a categories file ends with its list.
    if (!loaded.Read(buffer, path.string()) || buffer.Failed() || buffer.BytesLeft() != 0) {
        if (ReportedMessageCount() == before)
            ReportMessage(IDS_FILE_OPEN_FAILED, {path.string(), "it is damaged or not a categories file"},
                          MessageType::Error);
        return false;
    }
    for (auto& c : loaded.m_categories)
        m_categories.push_back(std::move(c));
    return true;
}

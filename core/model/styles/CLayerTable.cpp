/*
 * Keeps layers in numbered slots, finds them by name or id, and stores, loads and merges whole
 * tables. Slots are the stable address of a layer: removal only empties the name, and copying,
 * writing and reading carry empty slots along so that the numbers still match. The name index maps
 * StyleNameKey of each name to its slot and leaves unnamed slots out, so code that changes a name
 * directly must call RebuildIndex afterwards. Loading builds a separate table first, while merging
 * works in place and keeps copies for going back.
 */
#include "core/model/styles/CLayerTable.h"

#include "core/model/base/IdSearch.h"
#include "core/model/base/ModelIO.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/StyleTable.h"
#include "platform/base/CMioMemFile.h"
#include "platform/base/FileIO.h"
#include "platform/base/RecordVersion.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

namespace {
constexpr const char* kLayerVersion = "v1.01";
constexpr const char* kLayerTableVersion = "v1.00";
// Every layer record holds at least its version string.
constexpr std::size_t kMinLayerBytes = 4;

// The merge question and the combo box's last entry. They join the string
// table when the layer manager lands; until then the question goes out
// under this id.
constexpr int kLayersLoadingQuestionId = 0;
// The first number is the added layers, the second the updated ones; MergeLoadedLayers passes them
// in this order.
constexpr const char* kLayersLoadingQuestion =
    "Layers loading:\n- %i new Layers added\n- %i existing Layers updated\n\nDo you confirm this action?";
constexpr const char* kLayerManagerEntry = "Layer manager....";
constexpr const char* kComboIndent = "  ";

// Pictures of the state switches: column, "off" picture, "on" picture.
struct StateColumn {
    int x;
    int off;
    int on;
};
// The rows must stay in the order of the states array in MakeStateBitmap, which is matched to them
// by position.
constexpr StateColumn kStateColumns[] = {
    {0, 381, 380},    // on
    {20, 386, 389},   // add
    {40, 385, 388},   // lock
    {60, 383, 378},   // selectable
    {80, 382, 377},   // snappable
    {100, 384, 379},  // print
};
// The swatch follows the last state picture (100 + 20), and the mark at 140 ends at 160, the width
// of a combo picture.
constexpr int kSwatchX = 120;
constexpr int kCurrentMarkX = 140;
constexpr int kCurrentMarkPicture = 402;
}  // namespace

// Clearing select leaves the layer visible. Switching the layer off later does not clear select
// either, so the choice comes back when the layer is switched on again.
void CLayer::SetSelect(int32_t v)
{
    select = v;
    if (v)
        on = 1;
}

void CLayer::SetSnap(int32_t v)
{
    snap = v;
    if (v)
        on = 1;
}

// The order and widths here are the stored format and must match ReadFromMemFile: linePattern and
// lineweight take 16 bits, the other numbers 32. Neither text2 nor useCount is stored.
bool CLayer::WriteToMemFile(CMemFile& file) const
{
    WriteStringToMemFile(file, kLayerVersion);
    WriteStringToMemFile(file, name);
    WriteValue(file, on);
    WriteValue(file, add);
    WriteValue(file, lock);
    WriteValue(file, select);
    WriteValue(file, snap);
    WriteValue(file, print);
    WriteValue(file, colour);
    WriteValue(file, linePattern);
    WriteValue(file, lineweight);
    WriteValue(file, id);
    WriteStringToMemFile(file, text1);
    WriteStringToMemFile(file, linePatternName);
    return true;
}

// On false the fields may be partly overwritten, so the record should be dropped.
bool CLayer::ReadFromMemFile(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kLayerVersion, version))
        return false;
    ReadStringFromMemFile(file, name);
    on = ReadValue<int32_t>(file);
    add = ReadValue<int32_t>(file);
    lock = ReadValue<int32_t>(file);
    select = ReadValue<int32_t>(file);
    snap = ReadValue<int32_t>(file);
    print = ReadValue<int32_t>(file);
    colour = ReadValue<int32_t>(file);
    linePattern = ReadValue<int16_t>(file);
    lineweight = ReadValue<int16_t>(file);
    id = ReadValue<int32_t>(file);
    ReadStringFromMemFile(file, text1);
    // A v1.00 record ends after text1; reading one more string would eat into the record that
    // follows.
    if (VersionIsNewer(version, "v1.00"))
        ReadStringFromMemFile(file, linePatternName);
    return !file.Failed();
}

CLayerStateBitmap CLayer::MakeStateBitmap(int width, int height, bool isCurrent) const
{
    CLayerStateBitmap out;
    out.width = width;
    out.height = height;
    // Selectable and snappable are shown as they take effect: with on at 0 both show their "off"
    // picture even when select and snap are 1.
    const bool states[] = {on != 0, add != 0, lock != 0, IsSelectable(), IsSnappable(), print != 0};
    for (std::size_t i = 0; i < std::size(kStateColumns); ++i)
        out.states.push_back({kStateColumns[i].x, states[i] ? kStateColumns[i].on : kStateColumns[i].off});
    out.swatchX = kSwatchX;
    out.swatchColour = colour;
    out.hasCurrentMark = isCurrent;
    if (isCurrent)
        out.currentMark = {kCurrentMarkX, kCurrentMarkPicture};
    return out;
}

CLayerTable::CLayerTable()
{
    AddLayer(CLayer("0"), false);
    m_current = 0;
}

// Does not return null. All negative indexes share one default record, so a change made through it
// shows for every later caller.
CLayer* CLayerTable::GetLayer(int index)
{
    if (index < 0)
        return &m_defaultLayer;
    if (index < GetSize())
        return m_layers[static_cast<std::size_t>(index)].get();
    // RemoveAll can leave no layers at all, and front() needs one.
    if (m_layers.empty())
        AddLayer(CLayer("0"), false);
    return m_layers.front().get();
}

// The index is -1 when nothing is found. An empty name is not found, because unnamed slots are not
// in the name index.
int CLayerTable::FindIndex(const std::string& layerName, bool& found) const
{
    const auto it = m_nameIndex.find(StyleNameKey(layerName));
    found = it != m_nameIndex.end();
    return found ? it->second : -1;
}

CLayer* CLayerTable::FindLayer(const std::string& layerName)
{
    bool found = false;
    const int index = FindIndex(layerName, found);
    return found ? m_layers[static_cast<std::size_t>(index)].get() : nullptr;
}

bool CLayerTable::IsNamed(int index) const
{
    return index >= 0 && index < GetSize() && !m_layers[static_cast<std::size_t>(index)]->name.empty();
}

// Unnamed layers are not checked for duplicates; they take a slot without entering the name index,
// which lets CopyFrom reproduce removed slots. Without keepId the copy gets the last slot's id
// plus one, so 8 after 7.
int CLayerTable::AddLayer(const CLayer& src, bool keepId)
{
    bool found = false;
    if (!src.name.empty()) {
        FindIndex(src.name, found);
        if (found)
            return -1;
    }
    auto copy = std::make_unique<CLayer>(src);
    if (!keepId)
        copy->id = GetLastLayerId() + 1;
    const int index = GetSize();
    if (!copy->name.empty())
        m_nameIndex[StyleNameKey(copy->name)] = index;
    m_layers.push_back(std::move(copy));
    return index;
}

// Takes ownership in every case: a layer refused for its name is destroyed when the call returns
// -1. A named layer is renumbered, an unnamed one keeps its id. The pointer must not be null.
int CLayerTable::AppendLayer(std::unique_ptr<CLayer> owned)
{
    const int index = GetSize();
    if (owned->name.empty()) {
        m_layers.push_back(std::move(owned));
        return index;
    }
    bool found = false;
    FindIndex(owned->name, found);
    if (found)
        return -1;
    owned->id = GetLastLayerId() + 1;
    m_nameIndex[StyleNameKey(owned->name)] = index;
    m_layers.push_back(std::move(owned));
    return index;
}

// The number is put after the original name each time, so with "Walls" and "Walls_1" taken the
// result is "Walls_2", not "Walls_1_2". An empty name stays empty.
void CLayerTable::MakeUniqueName(CLayer& layer) const
{
    const std::string base = layer.name;
    for (int n = 1; m_nameIndex.count(StyleNameKey(layer.name)); ++n)
        layer.name = base + "_" + std::to_string(n);
}

// Leaves m_current as it was, so the caller has to set it; until then GetCurrent returns null.
void CLayerTable::RemoveAll()
{
    m_layers.clear();
    m_nameIndex.clear();
}

bool CLayerTable::ClearLayerName(int index)
{
    if (index == m_current || index < 0 || index >= GetSize())
        return false;
    CLayer& layer = *m_layers[static_cast<std::size_t>(index)];
    // The index entry must go before the name is cleared, because its key is made from the name.
    m_nameIndex.erase(StyleNameKey(layer.name));
    layer.name.clear();
    return true;
}

// If two slots hold the same name, the later one wins.
void CLayerTable::RebuildIndex()
{
    m_nameIndex.clear();
    for (int i = 0; i < GetSize(); ++i)
        if (!m_layers[static_cast<std::size_t>(i)]->name.empty())
            m_nameIndex[StyleNameKey(m_layers[static_cast<std::size_t>(i)]->name)] = i;
}

// A removed slot or an index out of range is ignored, and the current layer stays.
void CLayerTable::SetCurrentLayer(int index)
{
    if (IsNamed(index))
        m_current = index;
}

CLayer* CLayerTable::GetCurrent()
{
    return m_current >= 0 && m_current < GetSize() ? m_layers[static_cast<std::size_t>(m_current)].get() : nullptr;
}

int CLayerTable::FindLayerIdPosition(int32_t layerId, bool* found) const
{
    return FindIdPositionIn(m_layers, layerId, found);
}

int CLayerTable::IndexOfLayerId(int32_t layerId) const
{
    return IndexOfIdIn(m_layers, layerId);
}

CLayer* CLayerTable::FindLayerById(int32_t layerId)
{
    const int index = IndexOfLayerId(layerId);
    return index >= 0 ? m_layers[static_cast<std::size_t>(index)].get() : nullptr;
}

// This is the id in the last slot, not the highest one, so new ids are unique only while ids rise
// from slot to slot.
int32_t CLayerTable::GetLastLayerId() const
{
    return m_layers.empty() ? 0 : m_layers.back()->id;
}

void CLayerTable::CopyFrom(const CLayerTable& other)
{
    // Without this check RemoveAll would empty the source as well.
    if (this == &other)
        return;
    RemoveAll();
    // Removed slots are copied too and ids are given afresh from 1. As the slots line up, the
    // current index of the other table can be taken over unchanged.
    for (const auto& layer : other.m_layers)
        AddLayer(*layer, false);
    m_current = other.m_current;
}

bool CLayerTable::WriteToMemFile(CMemFile& file) const
{
    WriteStringToMemFile(file, kLayerTableVersion);
    WriteValue(file, m_current);
    WriteValue(file, static_cast<int32_t>(m_layers.size()));
    for (const auto& layer : m_layers)
        layer->WriteToMemFile(file);
    return true;
}

// The table is emptied first and filled record by record, so a failed read leaves it empty or
// partly filled. LoadLayersFile therefore reads into a table of its own.
bool CLayerTable::ReadFromMemFile(CMemFile& file)
{
    RemoveAll();
    std::string version;
    if (!ReadRecordVersion(file, kLayerTableVersion, version))
        return false;
    m_current = ReadValue<int32_t>(file);
    const int32_t count = ReadValue<int32_t>(file);
    // The count is checked before the loop, so that a damaged one is refused before any record is
    // read.
    if (file.Failed() || !file.CheckCount(count, kMinLayerBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        auto layer = std::make_unique<CLayer>();
        // A record that does not read leaves the stream out of step.
        if (!layer->ReadFromMemFile(file))
            return false;
        // Must come before AppendLayer, which would refuse a repeated name and shift all later
        // slots down by one.
        MakeUniqueName(*layer);
        AppendLayer(std::move(layer));
    }
    return true;
}

bool CLayerTable::SaveLayersFile(const std::filesystem::path& file) const
{
    CMioMemFile buffer;
    // LoadLayersFile sets the same form before it reads; the two must agree.
    buffer.m_nFileForm = 1;
    WriteToMemFile(buffer);
    const std::vector<uint8_t> bytes = buffer.Detach();
    std::string error;
    if (!WriteFileAtomic(file, bytes.data(), bytes.size(), &error)) {
        ReportMessage(IDS_FILE_SAVE_FAILED, {file.string(), error}, MessageType::Error);
        return false;
    }
    return true;
}

bool CLayerTable::LoadLayersFile(const std::filesystem::path& file)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadWholeFile(file, bytes, &error)) {
        ReportMessage(IDS_FILE_OPEN_FAILED, {file.string(), error}, MessageType::Error);
        return false;
    }
    CMioMemFile buffer(std::move(bytes), 0);
    buffer.m_nFileForm = 1;
    // A file that does not read leaves the table as it was.
    CLayerTable loaded;
    if (!loaded.ReadFromMemFile(buffer))
        return false;
    // The old layers are freed here, so pointers taken from GetLayer or filed in a CLayerNameMap
    // are no longer valid.
    m_layers = std::move(loaded.m_layers);
    m_nameIndex = std::move(loaded.m_nameIndex);
    m_current = loaded.m_current;
    return true;
}

// Ties each layer to a pattern of the given table. A stored name outranks the stored index, as the
// same pattern may sit elsewhere here: index 5 named "Dash" becomes 2 if "Dash" is at 2. An
// unknown name, or an unnamed index past the end, falls back to -3. Negative indexes are left
// alone.
void CLayerTable::ResolveLinePatterns(CLinePatternTable* patterns)
{
    for (auto& layer : m_layers) {
        if (layer->linePattern >= 0 && patterns) {
            if (!layer->linePatternName.empty()) {
                bool found = false;
                const int index = patterns->Lookup(layer->linePatternName, found);
                layer->linePattern = found ? static_cast<int16_t>(index) : int16_t{-3};
            } else if (layer->linePattern >= patterns->GetSize()) {
                layer->linePattern = -3;
            }
        }
        // Comes last because the step above still needs the stored name; it then brings the name
        // in line with the final index.
        layer->linePatternName = patterns ? patterns->GetPatternName(layer->linePattern) : std::string();
    }
}

bool CLayerTable::MergeLoadedLayers(const CLayerTable& loaded, CLinePatternTable* patterns)
{
    RebuildIndex();
    // The table as it was, for the user's "no".
    std::vector<std::unique_ptr<CLayer>> kept;
    // Full copies are needed because the loop below overwrites the layers in place.
    kept.reserve(m_layers.size());
    for (const auto& layer : m_layers)
        kept.push_back(std::make_unique<CLayer>(*layer));
    const int32_t keptCurrent = m_current;

    int added = 0;
    int updated = 0;
    for (int i = 0; i < loaded.GetSize(); ++i) {
        const CLayer& l = *loaded.m_layers[static_cast<std::size_t>(i)];
        // A removed slot of the file brings nothing.
        if (l.name.empty())
            continue;
        bool found = false;
        const int index = FindIndex(l.name, found);
        // Writing into the existing record keeps its slot, so entities that refer to it by index
        // take on the loaded style.
        if (found) {
            *m_layers[static_cast<std::size_t>(index)] = l;
            ++updated;
            continue;
        }
        ++added;
        // Only the slot with the same number as in the file is tried: a new layer from slot 4 goes
        // to slot 4 if that is unnamed here, otherwise to the end.
        if (i < GetSize() && !IsNamed(i)) {
            *m_layers[static_cast<std::size_t>(i)] = l;
            m_nameIndex[StyleNameKey(l.name)] = i;
        } else {
            AddLayer(l, false);
        }
    }
    // The question comes after the merge because the two counts are only known then.
    const bool confirmed = GetReporter().AskYesNo(
        kLayersLoadingQuestionId,
        FormatText(kLayersLoadingQuestion, {static_cast<long long>(added), static_cast<long long>(updated)}));
    if (confirmed) {
        ResolveLinePatterns(patterns);
    } else {
        // After a "no" the layers are the copies, so pointers taken before the call are stale.
        m_layers = std::move(kept);
        m_current = keptCurrent;
    }
    // Needed after a "no" above all, since the index still lists the added layers, whose slots may
    // be gone.
    RebuildIndex();
    return confirmed;
}

CLayerComboContents CLayerTable::FillLayerCombo() const
{
    CLayerComboContents out;
    for (int i = 0; i < GetSize(); ++i) {
        const CLayer& layer = *m_layers[static_cast<std::size_t>(i)];
        if (layer.name.empty())
            continue;
        out.images.push_back(
            layer.MakeStateBitmap(CLayerComboContents::kImageWidth, CLayerComboContents::kImageHeight, i == m_current));
        // The value is the slot, not the row: with slot 1 removed, slots 0 and 2 fill rows 0 and 1
        // with values 0 and 2. The picture is the one just added.
        out.items.push_back({kComboIndent + layer.name, i, static_cast<int>(out.images.size()) - 1});
    }
    out.items.push_back({std::string(kComboIndent) + kLayerManagerEntry, -1, -1});
    return out;
}

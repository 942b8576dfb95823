#include "core/model/styles/CHatchStyle.h"

#include "core/geometry/RecordVersion.h"
#include "core/model/ModelIO.h"
#include "core/model/styles/CSymbol.h"

namespace {
constexpr const char* kHatchVersion = "v1.00";
// Every element record holds at least its version string.
constexpr std::size_t kMinElementBytes = 4;

// An array block: version, count, the elements. False when an element does not
// read: the stream is then out of step.
template <class Element>
bool ReadArray(CMemFile& file, std::vector<Element>& out)
{
    out.clear();
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version))
        return false;
    const int32_t count = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(count, kMinElementBytes))
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (!out.emplace_back().Read(file))
            return false;
    return true;
}

template <class Element>
void WriteArray(CMemFile& file, const std::vector<Element>& elements)
{
    WriteStringToMemFile(file, kHatchVersion);
    WriteValue(file, static_cast<int32_t>(elements.size()));
    for (const auto& e : elements)
        e.Write(file);
}
}  // namespace

bool CHatchLine::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version) || !linePattern.Read(file, true))
        return false;
    colour = ReadValue<int16_t>(file);
    lineweight = ReadValue<int16_t>(file);
    angle = ReadValue<double>(file);
    deltaX = ReadValue<double>(file);
    deltaY = ReadValue<double>(file);
    offsetX = ReadValue<double>(file);
    offsetY = ReadValue<double>(file);
    return !file.Failed();
}

bool CHatchLine::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kHatchVersion);
    linePattern.Write(file, true);
    WriteValue(file, colour);
    WriteValue(file, lineweight);
    WriteValue(file, angle);
    WriteValue(file, deltaX);
    WriteValue(file, deltaY);
    WriteValue(file, offsetX);
    WriteValue(file, offsetY);
    return true;
}

CHatchSymbolPattern::CHatchSymbolPattern() : symbol(std::make_unique<CSymbol>()) {}

CHatchSymbolPattern::CHatchSymbolPattern(const CHatchSymbolPattern& other) : symbol(std::make_unique<CSymbol>())
{
    *this = other;
}

CHatchSymbolPattern& CHatchSymbolPattern::operator=(const CHatchSymbolPattern& other)
{
    if (this == &other)
        return *this;
    symbol->Copy(*other.symbol);
    colour = other.colour;
    lineweight = other.lineweight;
    symbolScale = other.symbolScale;
    symbolAngle = other.symbolAngle;
    xAngle = other.xAngle;
    deltaYAngle = other.deltaYAngle;
    deltaX = other.deltaX;
    deltaY = other.deltaY;
    offsetX = other.offsetX;
    offsetY = other.offsetY;
    return *this;
}

CHatchSymbolPattern::~CHatchSymbolPattern() = default;

bool CHatchSymbolPattern::Read(CMemFile& file)
{
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version) || !symbol->Read(file, true))
        return false;
    colour = ReadValue<int16_t>(file);
    lineweight = ReadValue<int16_t>(file);
    // The angle comes before the scale in the stored form.
    symbolAngle = ReadValue<double>(file);
    symbolScale = ReadValue<double>(file);
    xAngle = ReadValue<double>(file);
    deltaYAngle = ReadValue<double>(file);
    deltaX = ReadValue<double>(file);
    deltaY = ReadValue<double>(file);
    offsetX = ReadValue<double>(file);
    offsetY = ReadValue<double>(file);
    return !file.Failed();
}

bool CHatchSymbolPattern::Write(CMemFile& file) const
{
    WriteStringToMemFile(file, kHatchVersion);
    symbol->Write(file, true);
    WriteValue(file, colour);
    WriteValue(file, lineweight);
    WriteValue(file, symbolAngle);
    WriteValue(file, symbolScale);
    WriteValue(file, xAngle);
    WriteValue(file, deltaYAngle);
    WriteValue(file, deltaX);
    WriteValue(file, deltaY);
    WriteValue(file, offsetX);
    WriteValue(file, offsetY);
    return true;
}

bool CHatchStyle::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kHatchVersion, version))
        return false;
    if (withName)
        ReadStringFromMemFile(file, name);
    ReadStringFromMemFile(file, description);
    ReadStringFromMemFile(file, family);
    scale = ReadValue<double>(file);
    angle = ReadValue<double>(file);
    applyFloodFill = ReadValue<int32_t>(file);
    fillColour = ReadValue<int16_t>(file);
    fillTransparency = ReadValue<uint8_t>(file);
    if (file.Failed())
        return false;
    return ReadArray(file, lines) && ReadArray(file, symbolPatterns);
}

bool CHatchStyle::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kHatchVersion);
    if (withName)
        WriteStringToMemFile(file, name);
    WriteStringToMemFile(file, description);
    WriteStringToMemFile(file, family);
    WriteValue(file, scale);
    WriteValue(file, angle);
    WriteValue(file, applyFloodFill);
    WriteValue(file, fillColour);
    WriteValue(file, fillTransparency);
    WriteArray(file, lines);
    WriteArray(file, symbolPatterns);
    return true;
}

void CHatchStyleTable::ClearName(int index)
{
    if (CHatchStyle* h = GetAt(index)) {
        m_index.erase(StyleNameKey(h->name));
        h->name.clear();
    }
}

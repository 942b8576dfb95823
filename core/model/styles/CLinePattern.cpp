#include "core/model/styles/CLinePattern.h"

#include "core/model/ModelIO.h"
#include "core/model/styles/CSymbol.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr const char* kPatternVersion = "v1.00";
// A step carrying a sideways offset below this is on the curve.
constexpr double kOffsetTolerance = 1e-7;
// x, y and the pen byte.
constexpr std::size_t kPenStepBytes = 17;
// An element holds at least its version string and its symbol's.
constexpr std::size_t kMinSymbolElementBytes = 8;
}  // namespace

CLinePatternSymbol::CLinePatternSymbol() : symbol(std::make_unique<CSymbol>()) {}

CLinePatternSymbol::CLinePatternSymbol(const CLinePatternSymbol& other)
    : symbol(std::make_unique<CSymbol>()), scale(other.scale), offset(other.offset), spacing(other.spacing),
      angle(other.angle), alignToTangent(other.alignToTangent)
{
    symbol->Copy(*other.symbol);
}

CLinePatternSymbol& CLinePatternSymbol::operator=(const CLinePatternSymbol& other)
{
    if (this != &other) {
        symbol->Copy(*other.symbol);
        scale = other.scale;
        offset = other.offset;
        spacing = other.spacing;
        angle = other.angle;
        alignToTangent = other.alignToTangent;
    }
    return *this;
}

CLinePatternSymbol::~CLinePatternSymbol() = default;

void CLinePattern::Copy(const CLinePattern& other)
{
    name = other.name;
    description = other.description;
    scale = other.scale;
    lineweightByLinetype = other.lineweightByLinetype;
    solid = other.solid;
    penSteps.CopyFrom(other.penSteps);
    patternLength = other.patternLength;
    hasOffsets = other.hasOffsets;
    symbols = other.symbols;
    adjustLength = other.adjustLength;
}

void CLinePattern::UpdateDerived()
{
    patternLength = 0.0;
    hasOffsets = 0;
    if (solid == 0 && !penSteps.IsEmpty()) {
        for (const auto& p : penSteps) {
            patternLength += p->x;
            if (std::fabs(p->y) > kOffsetTolerance)
                hasOffsets = 1;
        }
        return;
    }
    if (!symbols.empty())
        patternLength = symbols.front().spacing;
}

void CLinePattern::SetFromDefinition(const std::string& text)
{
    solid = 0;
    penSteps.RemoveAll();
    penSteps.AddPoint(0.0, 0.0, 0);
    const std::string all = text + ",";
    std::size_t from = 0;
    for (std::size_t comma = all.find(',', from); comma != std::string::npos; comma = all.find(',', from)) {
        const double v = std::atof(all.substr(from, comma - from).c_str());
        if (v >= 0.0)
            penSteps.AddPoint(v, 0.0, 1);
        else
            penSteps.AddPoint(-v, 0.0, 0);
        from = comma + 1;
    }
    UpdateDerived();
}

bool CLinePattern::Read(CMemFile& file, bool withName)
{
    std::string version;
    if (!ReadRecordVersion(file, kPatternVersion, version))
        return false;
    penSteps.RemoveAll();
    symbols.clear();
    ReadStringFromMemFile(file, description);
    adjustLength = ReadValue<int32_t>(file);
    solid = ReadValue<int32_t>(file);
    scale = ReadValue<double>(file);
    lineweightByLinetype = ReadValue<double>(file);
    const int32_t steps = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(steps, kPenStepBytes))
        return false;
    for (int32_t i = 0; i < steps; ++i) {
        const double x = ReadValue<double>(file);
        const double y = ReadValue<double>(file);
        const uint8_t pen = ReadValue<uint8_t>(file);
        penSteps.AddPoint(x, y, pen);
    }
    std::string listVersion;
    ReadStringFromMemFile(file, listVersion);
    const int32_t count = ReadValue<int32_t>(file);
    if (file.Failed() || !file.CheckCount(count, kMinSymbolElementBytes))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        CLinePatternSymbol& element = symbols.emplace_back();
        std::string elementVersion;
        ReadStringFromMemFile(file, elementVersion);
        if (file.Failed() || !element.symbol->Read(file, true))
            return false;
        element.scale = ReadValue<double>(file);
        element.offset = ReadValue<double>(file);
        element.spacing = ReadValue<double>(file);
        element.angle = ReadValue<double>(file);
        element.alignToTangent = ReadValue<int32_t>(file);
    }
    if (withName)
        ReadStringFromMemFile(file, name);
    if (file.Failed())
        return false;
    UpdateDerived();
    return true;
}

bool CLinePattern::Write(CMemFile& file, bool withName) const
{
    WriteStringToMemFile(file, kPatternVersion);
    WriteStringToMemFile(file, description);
    WriteValue(file, adjustLength);
    WriteValue(file, solid);
    WriteValue(file, scale);
    WriteValue(file, lineweightByLinetype);
    WriteValue(file, static_cast<int32_t>(penSteps.GetSize()));
    for (const auto& p : penSteps) {
        WriteValue(file, p->x);
        WriteValue(file, p->y);
        WriteValue(file, p->flag);
    }
    WriteStringToMemFile(file, kPatternVersion);
    WriteValue(file, static_cast<int32_t>(symbols.size()));
    for (const auto& element : symbols) {
        WriteStringToMemFile(file, kPatternVersion);
        element.symbol->Write(file, true);
        WriteValue(file, element.scale);
        WriteValue(file, element.offset);
        WriteValue(file, element.spacing);
        WriteValue(file, element.angle);
        WriteValue(file, element.alignToTangent);
    }
    if (withName)
        WriteStringToMemFile(file, name);
    return true;
}

std::string CLinePatternTable::GetPatternName(int code) const
{
    switch (code) {
    case -3: return "Solid line";
    case -2: return "ByBlock";
    case -1: return "ByLayer";
    default: return IsValidIndex(code) ? GetAt(code)->name : std::string();
    }
}

void CLinePatternTable::ClearName(int index)
{
    if (CLinePattern* p = GetAt(index)) {
        m_index.erase(StyleNameKey(p->name));
        p->name.clear();
    }
}

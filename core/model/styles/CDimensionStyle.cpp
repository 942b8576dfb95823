#include "core/model/styles/CDimensionStyle.h"

#include "core/geometry/RecordVersion.h"
#include "core/model/ModelIO.h"
#include "core/settings/CUnitOfMeasure.h"

#include <type_traits>

namespace {
constexpr const char* kDimStyleVersion = "v1.00";

struct FieldReader {
    CMemFile& file;
    bool ok = true;
    template <class T>
    void operator()(T& field)
    {
        if (!ok)
            return;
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
    const_cast<CDimensionStyle*>(this)->VisitStored(writer);
    if (withName)
        writer(name);
    return true;
}

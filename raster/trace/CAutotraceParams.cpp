/*
 * Reads and writes the tracing settings through one table that pairs each stored name with a
 * member of the record. Load and Store both walk that table, so a new value needs a row there and
 * no further code in either. Load starts from the defaults; Store gathers its writes in a batch
 * and reports whether the commit succeeded.
 */
#include "raster/trace/CAutotraceParams.h"

#include "core/settings/IniBatch.h"

const std::vector<CAutotraceParams::Key>& CAutotraceParams::Keys()
{
    using P = CAutotraceParams;
    // Exactly one of the two member pointers is set in each row. Load and Store take the double
    // one whenever the integer one is null, so a row with neither would go through a null member
    // pointer.
    static const std::vector<Key> keys = {
        {"Save", &P::Save, nullptr},
        {"UseArcs", &P::UseArcs, nullptr},
        {"UseCircles", &P::UseCircles, nullptr},
        {"UseEllipses", &P::UseEllipses, nullptr},
        {"UseSplines", &P::UseSplines, nullptr},
        {"UseSmartPol", &P::UseSmartPol, nullptr},
        {"EliminaCorti", &P::EliminaCorti, nullptr},
        {"UseArcsTollFactor", nullptr, &P::UseArcsTollFactor},
        {"UseCirclesTollFactor", nullptr, &P::UseCirclesTollFactor},
        {"UseEllipsesTollFactor", nullptr, &P::UseEllipsesTollFactor},
        {"UseSplinesTollFactor", nullptr, &P::UseSplinesTollFactor},
        {"UseSmartPolTollFactor", nullptr, &P::UseSmartPolTollFactor},
        {"EliminaCortiLenPix", nullptr, &P::EliminaCortiLenPix},
        {"LenMinSega1", nullptr, &P::LenMinSega1},
        {"LenMinSega2", nullptr, &P::LenMinSega2},
        {"ApprossimaLineePol", &P::ApprossimaLineePol, nullptr},
        {"ApprossimaArchiPol", &P::ApprossimaArchiPol, nullptr},
        {"ApprossimaLineePolTollFactor", nullptr, &P::ApprossimaLineePolTollFactor},
        {"ApprossimaArchiPolTollFactor", nullptr, &P::ApprossimaArchiPolTollFactor},
        {"SplineMinStep", nullptr, &P::SplineMinStep},
        {"SplineMaxSegLen", nullptr, &P::SplineMaxSegLen},
        {"SplineMaxLen", nullptr, &P::SplineMaxLen},
        {"SplineMinLenSegArea", nullptr, &P::SplineMinLenSegArea},
        {"SmartPolEnableSpline", &P::SmartPolEnableSpline, nullptr},
        {"SmartPolEnableSplineTang", &P::SmartPolEnableSplineTang, nullptr},
    };
    return keys;
}

void CAutotraceParams::Load(const std::filesystem::path& file)
{
    SetDefaults();
    const IniBatch ini(file);
    for (const Key& k : Keys()) {
        // The current value is passed as the fallback, so a key absent from the file keeps its
        // default: without UseArcsTollFactor the factor stays 1.0.
        if (k.intMember)
            this->*k.intMember = ini.ReadInt(kSection, k.name, this->*k.intMember);
        else
            this->*k.doubleMember = ini.ReadDouble(kSection, k.name, this->*k.doubleMember);
    }
}

bool CAutotraceParams::Store(const std::filesystem::path& file)
{
    IniBatch ini(file);
    // Refreshed from the file, so that the record agrees with a key the loop leaves alone.
    Save = ini.ReadInt(kSection, "Save", Save);
    for (const Key& k : Keys()) {
        if (k.name == "Save")
            continue;
        if (k.intMember)
            ini.WriteInt(kSection, k.name, this->*k.intMember);
        else
            ini.WriteDouble(kSection, k.name, this->*k.doubleMember);
    }
    return ini.Commit();
}

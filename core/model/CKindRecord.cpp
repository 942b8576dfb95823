#include "core/model/CKindRecord.h"

#include "core/model/CDimLinear.h"
#include "core/model/CDimOrdinate.h"
#include "core/model/CDimRadial.h"
#include "core/model/CDimAngular.h"
#include "core/model/CDimArcLength.h"
#include "core/model/CDimLeader.h"
#include "core/model/CDimTolerance.h"
#include "core/model/CFramedPicture.h"
#include "core/model/DrawingKinds.h"
#include "core/model/CRegion.h"

#include <map>

namespace {
std::map<int16_t, KindRecordFactory>& Registry()
{
    // Kinds whose records live in this library are known from the start, so
    // that every reader of entity records sees them without a set-up call.
    static std::map<int16_t, KindRecordFactory> registry{
        {int16_t{12}, [] { return std::make_unique<CRegionData>(); }},
        {int16_t{15}, [] { return std::make_unique<CTextPictureData>(); }},
        {int16_t{16}, [] { return std::make_unique<CRasterImageData>(); }},
        {int16_t{17}, [] { return std::make_unique<CLinearDimData>(); }},
        {int16_t{19}, [] { return std::make_unique<COrdinateDimData>(); }},
        {int16_t{21}, [] { return std::make_unique<CRadialDimData>(); }},
        {int16_t{18}, [] { return std::make_unique<CArcLengthDimData>(); }},
        {int16_t{20}, [] { return std::make_unique<CAngularDimData>(); }},
        {int16_t{22}, [] { return std::make_unique<CToleranceData>(); }},
        {int16_t{23}, [] { return std::make_unique<CLeaderData>(); }},
    };
    return registry;
}

// The kinds that install themselves (inserts, references, print sheets) are
// there from start-up, whether or not the program calls the installation: a
// drawing holding them always reads. Naming the installation here also links
// their code into every program that reads records.
const bool g_drawingKindsInstalled = (InstallDrawingKinds(), true);

}  // namespace

KindRecordFactory RegisterKindRecord(int16_t kind, KindRecordFactory factory)
{
    KindRecordFactory previous = std::move(Registry()[kind]);
    Registry()[kind] = std::move(factory);
    return previous;
}

std::unique_ptr<CKindRecord> MakeRegisteredKindRecord(int16_t kind)
{
    const auto it = Registry().find(kind);
    if (it == Registry().end() || !it->second)
        return nullptr;
    return it->second();
}

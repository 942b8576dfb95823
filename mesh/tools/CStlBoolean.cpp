/*
 * Combines a base mesh with a placed tool mesh and keeps the outcome for reuse. Compute transforms
 * a copy of the tool, runs the chosen operation and stores the transform and operation as the key
 * that ResultIsCurrent later compares. SaveResults and UseResultAsBase both call Compute first, so
 * they follow the latest placing. LoadTool and UseResultAsBase drop the result together with its
 * key and restart the placing.
 */
#include "mesh/tools/CStlBoolean.h"

#include "mesh/ops/CStlMeshOperation.h"
#include "mesh/tools/CStlSettings.h"
#include "mesh/tools/StlToolTexts.h"

#include "platform/base/StringTable.h"
#include "platform/base/WaitCursor.h"

#include <cmath>

namespace {

// Two transforms that differ by no more than this in any number place the tool alike.
constexpr double kSameTransform = 1e-9;

// Compares the 12 numbers one by one; a single one that is off by 2e-9 is enough to make the
// transforms differ.
bool SameTransform(const CTransform3D& a, const CTransform3D& b)
{
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            if (std::abs(a.m[r][c] - b.m[r][c]) > kSameTransform)
                return false;
    return true;
}

}  // namespace

bool CStlBoolean::LoadBaseFile(const std::filesystem::path& path)
{
    baseName = path.string();
    base.solids.clear();
    return CStlSettings().LoadStlFile(base, path, true);
}

bool CStlBoolean::LoadTool(const std::filesystem::path& path)
{
    toolPath = path.string();
    tool.solids.clear();
    if (!CStlSettings().LoadStlFile(tool, path, true))
        return false;
    // Reached only once the new tool is loaded, so a failed load does not restart the placing.
    result.solids.clear();
    m_resultKey.reset();
    Start();
    return true;
}

bool CStlBoolean::LoadToolFromChooser()
{
    const std::string chosen = ChooseStlFileToOpen();
    if (chosen.empty())
        return false;
    return LoadTool(chosen);
}

bool CStlBoolean::ResultIsCurrent() const
{
    // An empty result does not count as current, so an operation that gave nothing is run again on
    // the next call.
    return !result.solids.empty() && m_resultKey && m_resultKey->operation == operation &&
           SameTransform(m_resultKey->transform, transform);
}

bool CStlBoolean::Compute()
{
    if (tool.solids.empty())
        return false;
    if (ResultIsCurrent())
        return true;
    WaitCursorScope wait;
    result.solids.clear();
    CStlFile placed;
    placed = tool;
    // The transform goes to the copy. The tool keeps its loaded coordinates, and the next run
    // starts from these instead of adding one placing to another.
    for (auto& solid : placed.solids)
        solid->Transform(transform);
    if (base.solids.size() == 1 && placed.solids.size() == 1) {
        CStlMeshOperation op;
        CStlSolid& a = *base.solids[0];
        CStlSolid& b = *placed.solids[0];
        switch (operation) {
        case StlBooleanOperation::Union: op.Union(a, b, result.solids, false); break;
        case StlBooleanOperation::Difference: op.Difference(a, b, result.solids, false); break;
        case StlBooleanOperation::Intersection: op.Intersection(a, b, result.solids, false); break;
        }
    }
    // The key is stored whatever the operation gave, and the method returns true even without a
    // resulting solid; callers have to look at result.solids.
    m_resultKey = ResultKey{transform, operation};
    ++m_computeCount;
    const std::string name = stl_tools::Text(stl_tools::IDS_STL_RESULT);
    if (result.solids.size() == 1) {
        result.solids[0]->name = name;
    } else {
        // Several solids are numbered from 1, so two of them end in _1 and _2, while a single one
        // has the plain name.
        for (std::size_t i = 0; i < result.solids.size(); ++i)
            result.solids[i]->name = FormatText("%s_%i", {name, static_cast<long long>(i + 1)});
    }
    return true;
}

bool CStlBoolean::SaveResults()
{
    Compute();
    return CStlSettings().SaveStlFileAs(result, "");
}

StlUseResult CStlBoolean::UseResultAsBase()
{
    Compute();
    if (result.solids.empty()) {
        stl_tools::Show(stl_tools::IDS_STL_RESULT_NULL, {}, MessageType::Information);
        return StlUseResult::NoResult;
    }
    if (result.solids.size() > 1) {
        stl_tools::Show(stl_tools::IDS_STL_RESULT_NOT_UNIQUE, {static_cast<long long>(result.solids.size())},
                        MessageType::Information);
        return StlUseResult::SeveralResults;
    }
    baseName = stl_tools::Text(stl_tools::IDS_STL_PREVIOUS_RESULT);
    toolPath.clear();
    base.solids.clear();
    // The result has to be copied before it is cleared below. The tool is already part of the new
    // base, so it goes and the placing restarts.
    base = result;
    base.solids[0]->name = baseName;
    tool.solids.clear();
    result.solids.clear();
    m_resultKey.reset();
    Start();
    return StlUseResult::Used;
}

CStlSolid* CStlBoolean::SolidAt(int32_t index)
{
    if (index == 0)
        return base.solids.empty() ? nullptr : base.solids[0].get();
    if (index == 1)
        return tool.solids.empty() ? nullptr : tool.solids[0].get();
    // For an index below 2 the subtraction wraps to a huge number; the index >= 2 test in the
    // return rejects it.
    const std::size_t k = static_cast<std::size_t>(index - 2);
    return index >= 2 && k < result.solids.size() ? result.solids[k].get() : nullptr;
}

std::unique_ptr<CStlSolid> CStlBoolean::PlacedCopy(int32_t index)
{
    CStlSolid* solid = SolidAt(index);
    if (solid == nullptr)
        return nullptr;
    auto copy = std::make_unique<CStlSolid>();
    copy->triangles.CopyFrom(solid->triangles);
    copy->name = solid->name;
    copy->Reset();
    // Only the tool needs the transform, because the results were computed from a tool already
    // placed.
    if (index == 1)
        copy->Transform(transform);
    return copy;
}

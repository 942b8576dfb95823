#pragma once
// The Boolean tool without its window: a base solid, a tool solid placed by a
// transform with undo, and the union, difference or intersection of the two.
// The result is kept with the transform and the operation it was made with,
// and is reused only while both are the same.

#include "mesh/CStlFile.h"
#include "mesh/tools/CStlPlacement.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

enum class StlBooleanOperation { Union = 0, Difference = 1, Intersection = 2 };

// What "Use the New Solid as Base" did.
enum class StlUseResult { Used, NoResult, SeveralResults };

class CStlBoolean : public CStlPlacement {
public:
    // Reads the base (its first solid only); false when it cannot be used.
    bool LoadBaseFile(const std::filesystem::path& path);
    // The tool's placing starts at the identity.
    CStlBoolean() { Start(); }
    // Reads a new tool; on success earlier results go and the placing starts
    // again from the identity. On failure the tool is empty and the
    // placing is as it was.
    bool LoadTool(const std::filesystem::path& path);
    // The open chooser, then LoadTool; false when cancelled or not loaded.
    bool LoadToolFromChooser();

    // The results need exactly one tool solid.
    bool CanCompute() const { return tool.solids.size() == 1; }
    // Computes the results unless those held were made with this transform
    // and this operation. False when there is no tool solid.
    bool Compute();
    // How many times the results were computed (reuse does not count).
    int ComputeCount() const { return m_computeCount; }
    // Computes, then asks for a name and writes the results.
    bool SaveResults();
    // Computes; a single result becomes the new base and the tool goes.
    StlUseResult UseResultAsBase();

    // The solids in the preview's order: 0 the base, 1 the tool, then the
    // results; null for a missing one.
    CStlSolid* SolidAt(int32_t index);
    int32_t SolidCount() const { return 2 + static_cast<int32_t>(result.solids.size()); }
    // A copy of that solid as placed (the tool transformed), for the information dialog.
    std::unique_ptr<CStlSolid> PlacedCopy(int32_t index);

    StlBooleanOperation operation = StlBooleanOperation::Union;
    CStlFile base;
    CStlFile tool;
    CStlFile result;
    std::string baseName;
    std::string toolPath;

private:
    struct ResultKey {
        CTransform3D transform;
        StlBooleanOperation operation;
    };
    bool ResultIsCurrent() const;

    std::optional<ResultKey> m_resultKey;
    int m_computeCount = 0;
};

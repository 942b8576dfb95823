/*
 * Refuses to split a print sheet: the request is answered with false, and neither the entity nor
 * the target collection is touched.
 */
#include "core/model/kinds/printsheet/PrintSheetKind.h"

#include "core/geometry/CPageTiling.h"
#include "core/geometry/GeometryTolerances.h"
#include "core/geometry/SortedStringArrays.h"
#include "core/geometry/path/base/PathTolerance.h"
#include "core/geometry/path/curve/PathBuild.h"
#include "core/geometry/path/curve/PathEval.h"
#include "core/model/base/ModelIO.h"
#include "core/model/base/ModelTolerance.h"
#include "core/model/base/ProgramVariant.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/CollectionKindAnswers.h"
#include "core/model/collection/EntitySplit.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "core/model/entities/CRegion.h"
#include "core/model/entities/EntityGeometryOps.h"
#include "core/model/entities/EntityKindAnswers.h"
#include "core/model/entities/EntityProjection.h"
#include "core/model/entities/SmartGuides.h"
#include "platform/base/Reporter.h"
#include "platform/base/StringTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <optional>

// None of the arguments is read, so the answer is the same for an empty list of positions and
// whatever the select flag says.
bool CPrintSheetCollectionOps::SplitAtPositions(CCurve&, CQVKCurves&, const std::vector<PathParam>&, bool) const
{
    return false;
}

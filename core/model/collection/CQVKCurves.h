#pragma once
// The container of a drawing's entities, or of a block definition's, an
// insert's expansion or a scratch list: owns the entities and (unless it
// borrows them) the six tables they refer to; hands out entity ids; keeps the
// extents, the units and the erase marks of the undo history.

#include "core/geometry/CRect2D.h"
#include "core/geometry/CSnapCandidateList.h"
#include "core/geometry/SortedStringArrays.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/EntityCollector.h"

#include <atomic>
#include <filesystem>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CMemFile;
class CLayer;
class CLayerTable;
class CLinePattern;
class CLinePatternTable;
class CHatchStyle;
class CHatchStyleTable;
class CTextStyle;
class CTextStyleTable;
class CDimensionStyle;
class CDimensionStyleTable;
class CBlockTable;
class CBlockDef;
class CSymbol;
class CSelectedGripArray;
class CEdgeGraph;
class CGeosGeometryArray;
struct GEOSGeom_t;
struct PathList;
class CPointList;
struct SnapSearchContext;

// A selection window: inside (the whole box within) or crossing, toggling
// or setting the selection with the given mode.
struct CSelectionWindow {
    CRect2D rect;
    bool inside = true;
    bool toggle = false;
    int mode = 1;
};

// Names with a count each, kept sorted: the blocks a collection inserts.
using CNameCountList = CStringCountTable;

// What an undo step offers the collection: keeping an entity as it is before
// the collection changes it. sizeHint tells the step how many may follow.
class ICurveUndoRecorder {
public:
    virtual ~ICurveUndoRecorder() = default;
    virtual void RecordCurve(const CCurve& entity, int sizeHint) = 0;
};

// Looks a symbol up in a symbol library by name; null when there is none.
using SymbolFinder = std::function<const CSymbol*(const std::string& name)>;

struct CDrawContext;
class CBitImage;
struct CViewMapping;

class CQVKCurves : public CEntityCollector {
public:
    CQVKCurves();
    virtual ~CQVKCurves();
    CQVKCurves(const CQVKCurves&) = delete;
    CQVKCurves& operator=(const CQVKCurves&) = delete;

    // An empty collection that uses the tables of other without owning them.
    static std::unique_ptr<CQVKCurves> CreateSharingTables(CQVKCurves* other);
    // A collection without tables that holds entities it does not own.
    static std::unique_ptr<CQVKCurves> CreateLimited(int limit);

    void CopyFrom(const CQVKCurves& other);
    // Entities with their ids, layers, line patterns, hatch styles and blocks.
    void CopyAllFrom(const CQVKCurves& other);
    // Entities on copies of the other's layers and line patterns, without
    // the derived paths their copies build again on demand.
    void CopyWithLayersFrom(const CQVKCurves& other);

    // --- entities -----------------------------------------------------------------------------
    int GetSize() const { return static_cast<int>(m_curves.size()); }
    CCurve* GetAt(int index) const
    {
        return index >= 0 && index < GetSize() ? m_curves[static_cast<std::size_t>(index)] : nullptr;
    }
    CCurve* AddNewCurve(const CDrawContext* context);
    int AppendEmptyCurve();
    int AddCurveWithStyle(int16_t layer, int16_t colour, int16_t linePattern, int16_t lineweight, double patternScale,
                          const PathObj* path);
    // Layer codes of the insertions: the collection's current layer, or the
    // layer the copy names; any other code is the layer itself.
    static constexpr int kCurrentLayer = -998;
    static constexpr int kKeepLayer = -999;
    int InsertCurveCopy(const CCurve* src, const CDrawContext* context, int layerCode);
    int AppendCurveKeepId(const CCurve* src);
    CCurve* InsertNewCurveAt(int index);
    void InsertCurveCopyAt(int index, const CCurve* src);
    int AppendCurves(const CQVKCurves& src, bool selectedOnly, const CDrawContext* context, bool respectLayerAdd);
    int AddCurveLimited(CCurve* entity, bool copy) override;
    int AddCurvesLimited(const std::vector<CCurve*>* entities, bool copy);

    int FindIdPosition(int32_t id, bool* found) const;
    int IndexOfId(int32_t id) const;
    CCurve* FindCurveById(int32_t id) const;
    // Dimension anchors among the live dimensionable entities that pass the
    // pick filter: the entities and anchor indexes that carry the two points
    // (one entity carrying both serves both ends); 0 when none.
    void FindDimensionAnchors(const CPoint2D& point1, const CPoint2D& point2, int32_t& id1, int32_t& id2,
                              int32_t& index1, int32_t& index2) const;
    // The first such entity carrying the point as an ordinate anchor.
    void FindOrdinateAnchor(const CPoint2D& point, int32_t& id, int32_t& index) const;
    // The first such entity accepting a radial dimension with an arc or circle
    // of that centre and radius, and the arc's segment index (0 for arcs and
    // circles).
    void FindRadialDimCircle(const CPoint2D& centre, double radius, int32_t& id, int32_t& index) const;
    CCurve* GetFirstSelected() const;
    CCurve* GetLastSelected() const;
    int CountLive() const;
    int CountSelected() const;
    int CountSelectedOfKind(int16_t kind) const;
    // Start direction of the last entity that has one; 0 when none has.
    double GetLastStartDirection() const;

    std::string GetVersion() const { return m_version; }
    void SetCurrentVersion() { m_version = kCurrentVersion; }

    void RemoveAllCurves();
    void RemoveCurveAt(int index);
    void RemoveCurveById(int32_t id);
    void RemoveLastCurve();
    int RemoveSelected(bool includePrintAreas);

    int EraseSelected(int16_t step, std::list<int32_t>* reErased, bool includePrintAreas);
    void EraseAt(int index, int16_t step, std::list<int32_t>* reErased);
    void EraseById(int32_t id, int16_t step, std::list<int32_t>* reErased);
    int RestoreErased(int16_t step, const std::list<int32_t>* reErased);
    int PurgeErased();

    // --- drawing ----------------------------------------------------------------------------
    // Every live entity in order, on this collection's layers; then the active
    // print sheet on top when print layouts are shown.
    void DrawAll(CDrawContext& dc);
    void DrawAllRotated(CDrawContext& dc, double angle);
    // Scaled about the origin, turned by (c, s), moved to the position.
    void DrawTransformed(CDrawContext& dc, const CPoint2D& position, double scale, double c, double s);
    void DrawCurrentPrintSheet(CDrawContext& dc);
    // Smaller placement scales add nothing.
    static constexpr double kMinPlacementScale = 1e-7;
    void AddAllToPrimitiveList(CPrimitiveList& list, double dx, double dy, double scale, double c, double s,
                               const CPoint2D& rotationCentre);

    // The cached extents are filled lazily, also by reads on the auto-save
    // thread: these three change them under the collection's own lock.
    CRect2D GetExtents(bool withPrintAreas);
    void RecalcExtents(bool selectedOnly);
    void AddToExtents(CCurve* entity);
    CRect2D GetRangeExtents(int first, int last);
    CRect2D GetExtentsFrom(int index);

    // Rebuilds what entities derive from others: caches, multi-line text
    // layouts, insert expansions, reloaded references.
    void RegenDependentCurves();
    // Gives every entity whose text style differs from the table's style of
    // that name the table's style; step (may be null) records them first.
    int ApplyTextStyles(ICurveUndoRecorder* step);
    void SetAllGeometryChanged(bool on);
    // Copies of the library symbols that point entities show, one per name,
    // sorted by name.
    void CollectPointSymbols(const SymbolFinder& library, std::vector<std::unique_ptr<CSymbol>>& out) const;
    // Selecting: every live entity that passes the pick filter, print areas
    // excepted; deselecting: every live entity but print areas. The entity count.
    int SelectAll(bool on, int mode);

    // --- selection and point queries -----------------------------------------------------------
    // The pick filter: live, on an existing layer that is on and selectable,
    // and of a kind the filter mask passes.
    bool PassesPickFilter(const CCurve& entity) const;
    // The first entity (array order) hit within tol, print areas excepted;
    // null (after LimitGrips(10)) when none is.
    CCurve* FindCurveAtPoint(double x, double y, double tol, bool selectedOnly, int* segment = nullptr,
                             double* param = nullptr);
    // The one entity drawn in the last painting under the point; null when
    // none or more than one is.
    CCurve* FindSingleCurveAtPoint(double x, double y, double tol);
    // Every drawn entity under the point: ids, hit segments, parameters (as x
    // of the points) and kinds, each emptied first and filled when given.
    int CollectCurvesAtPoint(double x, double y, double tol, std::vector<int32_t>& ids, std::vector<int32_t>* segments,
                             CPointList* parameters, std::vector<int16_t>* kinds, bool selectedOnly);
    // The first entity of the context's grip list (pick filter passed) with a
    // grip within tol; the family indexes and place as CCurve::FindGripAtPoint.
    CCurve* FindGripAtPoint(double x, double y, double tol, int* first, int* second, int* third, double* gx, double* gy,
                            CDrawContext& context);
    // Every grip within tol over the context's grip list: second-family hits
    // empty the first and third families, first-family hits the third.
    bool CollectGripHits(double x, double y, double tol, CGripHitArrays& hits, double* gx, double* gy,
                         CDrawContext& context);
    // The vertices inside the window of live, unselected entities that have
    // selectable vertices join the grip list; then PruneGripList.
    void SelectGripsInWindow(double left, double top, double right, double bottom, int mode, CSelectedGripArray& grips);
    void InvertSelection();
    void SelectByLayerName(const std::string& name, bool select, int mode);
    void SelectByLayer(int16_t layerIndex, bool select, int mode);
    void SelectInWindow(const CSelectionWindow& window);
    void ReselectWithMode(int mode);
    // More than max entities showing grips: all of them keep their selection
    // without grips.
    void LimitGrips(int max);
    // Drops the grips of entities that no longer exist or are selected.
    void PruneGripList(CSelectedGripArray& grips) const;
    // An arc segment of an arc, polyline or region with the same centre and
    // ends (each within 1e-7): the entity's id and the segment's number; 0 and
    // 0 when none has one.
    std::pair<int32_t, int> FindArcSegmentAnchor(const CSegment& arc) const;
    // As above, then with the segment's ends exchanged.
    std::pair<int32_t, int> FindArcSegmentAnchorEitherWay(const CSegment& arc) const;
    // An arc segment or circle of the same centre and radius (within 1e-7).
    std::pair<int32_t, int> FindRadialAnchor(const CPoint2D& centre, double radius) const;
    // Re-association searches of angular and arc length dimensions, over the
    // live entities on selectable layers that pass the filter; id 0 when none.
    // An arc segment with the centre whose ends, counter-clockwise, are the two
    // points (tried in the given order, then swapped).
    void FindAngularDimArc(const CPoint2D& centre, const CPoint2D& point1, const CPoint2D& point2, int32_t& id,
                           int32_t& index) const;
    // A straight piece from one point to the other, either way.
    void FindAngularDimLines(const CPoint2D& point1, const CPoint2D& point2, int32_t& id, int32_t& index) const;
    // An arc segment with the centre and those start and end points.
    void FindArcLengthDimArc(const CPoint2D& centre, const CPoint2D& start, const CPoint2D& end, int32_t& id,
                             int32_t& index) const;

    // --- collection-wide transforms and arrays ------------------------------------------------
    // A transform, array, align or stretch whose result would hold a value
    // beyond the stored range (IsStorable) is refused whole: nothing changes,
    // one message is shown and the result is false.
    // Every entity, erased ones included.
    bool MoveAll(double dx, double dy);
    bool RotateAll(const CPoint2D& centre, double angle);
    bool ScaleAll(const CPoint2D& centre, double factor);
    // Every live entity.
    bool ScaleXYAll(const CPoint2D& centre, double sx, double sy, CUndoStep* step);
    bool MirrorAll(const CPoint2D& a, const CPoint2D& b);
    void ExtendOpenEnds(double distance, int anyKind);
    // An identity changes nothing; a translation moves every entity (erased
    // ones too); otherwise every live entity is mapped.
    bool TransformAll(const CTransform2D& transform);
    // Copies of the selection on a grid of columns along the column angle and
    // rows along the row angle's normal; false for no selection or a bad grid.
    bool ArrayRectangular(int columns, int rows, double dx, double dy, double rowAngle, double columnAngle);
    // Copies of the selection turned about the centre. Mode 0: count items
    // over the fill angle; 1: count items by the step angle; 2: as many steps
    // as fit in the fill angle (turning its way).
    bool ArrayPolar(const CPoint2D& centre, bool rotateItems, double baseX, double baseY, int mode, int count,
                    double fillAngle, double stepAngle);
    // Maps the source pair onto the target pair (turning, moving and with
    // scaleToo scaling). With a step the selection changes in place,
    // otherwise transformed copies are added and the sources stay selected.
    bool AlignSelection(const CPoint2D& s1, const CPoint2D& s2, const CPoint2D& t1, const CPoint2D& t2, bool scaleToo,
                        CUndoStep* step);
    // Every reference takes its drawing's layer table again, down through the
    // references of the referenced drawings.
    void RefreshXrefLayers();
    // Every live dimension follows the entities it is associated with; the
    // number of dimensions looked at.
    int RegenAssociatedDimensions(int flag, const CDrawContext* context);
    // Every live dimension searches its anchors again.
    void RebindAssociatedDimensions(int flag);
    // Moves the picked vertices entity by entity (records of one entity are
    // next to each other).
    bool MoveGripGroups(double dx, double dy, const CSelectedGripArray& grips);
    bool CanMoveGripGroups(double dx, double dy, const CSelectedGripArray& grips);

    // --- object snap --------------------------------------------------------------------------
    CSnapCandidateList& GetSnapCandidates();
    // One timer call of the view's snap search: the entities' own snap points
    // and the intersections, extensions and parallels that need two entities
    // or the command's rubber-band entity (may be null). Candidates go to the
    // list; true when the last test found one.
    bool SearchForOSnap(double x, double y, double aperture, int32_t modes, double lastX, double lastY,
                        CCurve* rubberBand, int32_t option, const SnapSearchContext* context);
    bool IntersectionSnap(double x, double y, double aperture, CCurve& e, int index);
    bool ExtendedIntersectionSnap(double x, double y, double aperture, int index);
    bool ExtendedSelfIntersectionSnap(double x, double y, double aperture, int index);
    bool ExtensionSnap(double x, double y, double aperture, CCurve* rubberBand);
    bool ParallelSnap(double x, double y, double aperture, CCurve* rubberBand);
    // Replaces the entities and layers by the lines, circles, arcs and
    // polylines of a DXF file; false (with a message, the collection as it
    // was) when the file cannot be opened or read.
    bool LoadSymbolFile(const std::filesystem::path& name);

    // --- part extraction ------------------------------------------------------------------------
    // Parts of this collection's (selected) entities appended to out: regions
    // taken over, text outlines, and contours assembled, repaired and nested
    // into regions. This collection is not changed. False when out stays
    // empty or the assembly was cancelled.
    bool ExtractParts(CQVKCurves& out, bool selectedOnly, double tol, bool showMessage, bool multiContour);
    // Closed and open polylines of all entities, pieces whose ends meet
    // within tol joined; true when out is not empty.
    bool ConvertToPaths(CQVKCurves& out, double tol, bool showMessage, bool joinClosedToo);
    // Copies of the live (selected) regions; out's entity count.
    int CollectRegions(CQVKCurves& out, bool selectedOnly);
    // Every live insert replaced by its entities, nested ones too, down to a
    // depth of kMaxInsertDepth.
    void ExplodeBlockInserts();
    void JoinAndAppendTo(CQVKCurves& out, double tol, bool joinClosedToo);
    // Closed polylines nested into regions (islands of the first larger one
    // that takes them) appended to out.
    void BuildRegionsFromContours(CQVKCurves& out);
    // Simple closed entities move to simpleOut; figure-eights are split.
    void SplitSelfIntersectingContours(CQVKCurves& simpleOut);
    void JoinAndMoveClosed(CQVKCurves& out, double tol);
    void CleanClosedContours();
    void FixSpikedContours(CQVKCurves& out);
    void ConfirmDirtyContours(CQVKCurves& out);
    void RemoveDuplicateContours(double tol);
    void RemoveContoursMatching(CQVKCurves& other, double tol);
    void RemoveDuplicateRegions();
    void RemoveTinyEntities();

    // --- raster contour -------------------------------------------------------------------------
    // The group's outline traced from a cleaned picture of it (after asking,
    // unless the run's choice says otherwise): true when a closed polyline
    // went to out and the run was not cancelled.
    bool TraceRasterContour(CQVKCurves& out);
    // One try at the pixel size; true when a contour went to out.
    bool TraceRasterContourOnce(CQVKCurves& out, double pixelSize);
    // The group drawn and cleaned; the pixel size grows while the picture
    // cannot be made. False for a group too small, a cancel or no picture.
    bool RenderToImage(std::optional<CBitImage>& image, CViewMapping& mapping, double& pixelSize);
    // The nearest point of any live entity (or of their vertices) strictly
    // closer than maxDistance; false when there is none.
    bool SnapToNearestPoint(const CPoint2D& point, double maxDistance, CPoint2D& out);
    bool SnapToNearestVertex(const CPoint2D& point, double maxDistance, CPoint2D& out);

    // --- tables ---------------------------------------------------------------------------------
    CLayerTable* GetLayerTable() const { return m_layers; }
    CLinePatternTable* GetLinePatternTable() const { return m_linePatterns; }
    CHatchStyleTable* GetHatchStyleTable() const { return m_hatchStyles; }
    CTextStyleTable* GetTextStyleTable() const { return m_textStyles; }
    CDimensionStyleTable* GetDimensionStyleTable() const { return m_dimensionStyles; }
    CBlockTable* GetBlockTable() const { return m_blocks; }
    bool OwnsTables() const { return m_tablesShared == 0; }

    CLayer* GetCurveLayer(const CCurve* entity) const;
    std::string GetLayerName(int16_t index) const;
    CLayer* GetLayerByIndex(int16_t index) const;
    void CountLayerUse(bool reset);
    bool DeselectUnselectable();
    bool IsCurveEditable(int index) const;
    CTextStyle* FindTextStyle(const std::string& name);
    CDimensionStyle* FindDimensionStyle(const std::string& name);
    int16_t MapLinePattern(const CLinePattern* pattern);
    int MapHatchStyle(const CHatchStyle* style);
    int16_t MapLayer(const CLayer* layer, const CLinePatternTable* sourcePatterns);

    void CollectIds(std::vector<int32_t>& out, bool selectedOnly, bool clearFirst) const;
    void SelectByIds(const std::vector<int32_t>& ids, int mode);
    // Copies the entities of src named by the ids of undo records (a record
    // repeating the previous one's id is skipped); the copies keep their ids.
    void CopyCurvesByIds(const CQVKCurves& src, const std::vector<int32_t>* recordIds);

    // --- blocks ---------------------------------------------------------------------------------
    // Copies a definition of another collection (and the ones it inserts)
    // into this collection's block table, mapping its style references here.
    // mode 0 keeps an existing definition of that name, 1 replaces it only at
    // depth 0, any other value always. False when the nesting exceeds 50.
    bool ImportBlockDefinition(const CBlockDef* source, int depth, int mode);
    // After copying source into copy: an insert brings its block along.
    void ImportInsertBlock(const CCurve& source, CCurve& copy);
    void RescaleBlockDefinitions(double oldFactor, double newFactor);
    void CollectInsertedBlockNames(CNameCountList& names) const;

    // --- units ----------------------------------------------------------------------------------
    void SetUnits(const std::string& name, const std::string& abbreviation, double factor);
    double ToPaperLength(double length, double scale) const;
    double ToDrawingLength(double length, double scale) const;
    void ResetIdCounter();
    void RenumberIds();

    // --- clean-up, joining, sorting and purging -------------------------------------------------
    // Joins pieces whose ends meet within tol into polylines (kind 6).
    void JoinCurves(double tol, bool includeClosed);
    // The nearest pieces (within tol, in index order, stopping once both are
    // known) at the start and at the end of the entity at index: their
    // indexes (-1: none) and which of their ends (0 start, 1 end) touches.
    void FindJoinPartners(double tol, const CRect2D& box, int index, bool laterOnly, int& startPartner,
                          int& startPartnerEnd, int& endPartner, int& endPartnerEnd);
    // Removes open entities that touch nothing (mode 0), touch at one end
    // only (1) or cross others but touch nothing with their ends (2), unless
    // (maxSize above 1e-7) wider or higher than maxSize.
    void RemoveLooseEntities(int mode, double maxSize);
    // Removes every live entity (no infinite line or point) narrower and
    // lower than size.
    void RemoveSmallCurves(double size);
    // Arc fitting of every live entity; the progress window's cancel stops it.
    void FitArcsAll(double tol, bool showProgress);
    CRect2D GetExtentsRect() const { return extents; }
    // Orders the closed polyline-path entities by area (largest first unless
    // ascending); the others keep their places.
    void SortClosedByArea(bool ascending);
    // Orders the polyline-path entities by length.
    void SortByLength(bool ascending);
    int RemoveDegenerateEntities(double size);
    int PurgeBlocks(double size);
    // Deletes unused named entries; entities and layers that refer to later
    // entries are renumbered with them.
    int PurgeLinePatterns();
    int PurgeHatchStyles();
    int PurgeTextStyles();
    // The convex hull of all entities as one region.
    bool MakeConvexHullRegion(CCurve& result);

    // --- breaking at intersections -------------------------------------------------------------
    // what: bit 1 crossings with other entities, bit 2 self-crossings.
    // Rebuilding (not inPlace) builds the new collection aside and takes it
    // only when the walk completes: a cancel leaves the collection as it was.
    bool BreakAtIntersections(int what, bool selectedOnly, bool othersSelectedOnly, int pieceSelectMode, bool inPlace,
                              bool drawnOnly, bool showProgress);
    bool BreakAgainstCollection(const std::vector<CCurve*>& entities, bool showProgress);
    bool SplitLinesAtCrossings(const CQVKCurves& source);

    // --- contour assembly from open pieces -----------------------------------------------------
    // Closed contours of the pieces (lines, arcs, polylines) are appended to
    // out; this collection is not changed.
    void AssembleContours(CQVKCurves& out, double tol, bool multiContour);
    void AssembleGroups(CQVKCurves& out, CQVKCurves& work, double tol, bool allowClosing, bool multiContour);
    void JoinAtSharedEnds(bool allowReverse, double tol);
    // Every end point of the collection with the number of piece ends on it.
    void CountEndPoints(CPointList& table, double tol);
    void RemoveOverlaps(double tol, int type);
    // Closed pieces (area 0.01 and more, simple with simpleOnly) move to out
    // (unless tol >= 0 and out holds the same contour); the number copied.
    int MoveClosedContours(CQVKCurves& out, double tol, bool simpleOnly);
    bool ContainsSameContour(CCurve& entity, double tol);
    bool OfferToCloseSingleContour(CQVKCurves& out, double tol);
    bool JoinIntoContours(CQVKCurves& out, double tol, bool multiContour);
    bool TraceFaces(CQVKCurves& out, double tol, bool multiContour);
    void RemoveDanglingEnds(double tol);
    void AddSideSeeds(CPointList& points, double distance);
    bool ExtractFacesAtSeeds(const CPointList& seeds, CQVKCurves& out, double tol, bool stopAtFirst);
    // Every live entity into the graph; false when Escape stops it.
    bool AddToEdgeGraph(CEdgeGraph& graph, bool& approximated);
    void DropEnclosingContour(CQVKCurves& result, bool ask);

    // --- GEOS booleans and buffer --------------------------------------------------------------
    // Each fills this collection from the source; GEOS runs on the calling
    // thread's own context. The unions are judged by the box of the united
    // inputs: true when the result's box matches it within 0.1.
    bool UnionRegions(CQVKCurves* source, bool selectedOnly, bool clearFirst);
    bool UnaryUnion(CQVKCurves* source, bool clearFirst);
    bool BufferCurve(CCurve& entity, double width, int quadrantSegments, bool clearFirst);
    // Appends the entities of a geometry (each part of a multi-geometry).
    bool AddGeos(const GEOSGeom_t* geometry);
    static std::unique_ptr<CQVKCurves> NewCollectionFromGeos(const GEOSGeom_t* geometry);
    // The geometries (of the calling thread's context) of the entities that
    // are selected (with selectedOnly) and pass the kind mask (when
    // non-zero); the caller destroys them. What the array held is destroyed
    // first.
    void CollectGeos(CGeosGeometryArray& array, bool selectedOnly, int32_t mask);
    void UnionGeometries(CGeosGeometryArray& array);
    void AddGeometries(CGeosGeometryArray& array);

    // --- region booleans ------------------------------------------------------------------------
    // The path-library regions of the live region entities.
    PathRegionListPtr CollectRegionPaths();
    void AddRegionsFromPathResult(const PathList* list, bool outlinesOnly);
    bool UniteRegions(CQVKCurves& source, bool clearFirst, bool outlinesOnly);
    bool UniteRegionsUnordered(CQVKCurves& source, bool clearFirst, bool outlinesOnly);
    bool SubtractRegions(CQVKCurves& a, CQVKCurves& b);
    bool IntersectRegions(CQVKCurves& a, CQVKCurves& b);
    bool IntersectWithEntity(CQVKCurves& a, CCurve& b);
    bool IntersectEntities(CCurve& a, CCurve& b);

    // --- closed contour around a point ----------------------------------------------------------
    // The closed polyline around the point, built from this scratch
    // collection (which the run consumes) into result. Escape (the escape
    // token) sets cancelled and makes the run fail. The path tolerance is
    // the same afterwards.
    bool TraceContour(double x, double y, CCurve& result, double extension);
    bool TraceContourQuick(double x, double y, CCurve& result);
    bool TraceContourExploded(double x, double y, CCurve& result, double extension);
    void PrepareForContour();
    void ExtendLooseEnds(double extension);
    void SplitAtIntersections();
    void PruneDanglingPieces();
    bool TraceAroundPoint(double x, double y, CCurve& result);

    // --- stored form ----------------------------------------------------------------------------
    static void WriteHeader(CMemFile& file);
    static bool ReadHeader(CMemFile& file, std::string* version);
    bool WriteToMemFile(CMemFile& file, bool selectedOnly, bool showProgress) const;
    bool WriteFromId(CMemFile& file, int32_t id) const;
    // Reads a block. On failure the collection is as it was before.
    bool ReadFromMemFile(CMemFile& file, bool showProgress, bool clearFirst, bool tablesOnly, bool xrefsRelativeToFile);
    bool ReadTablesOnly(CMemFile& file) { return ReadFromMemFile(file, false, true, true, false); }
    bool ReadUnitsOnly(CMemFile& file);
    // The stored range (IsStorable): the first entity the block writer would
    // store (with selectedOnly, of the selection) holding a value its reader
    // refuses, the block definitions' entities included; null when none does.
    const CCurve* FindUnstorable(bool selectedOnly) const;
    // Whether the block may be written into the file at path; false, with a
    // message naming the entity, when FindUnstorable finds one.
    bool CheckStorable(const std::string& path, bool selectedOnly) const;
    // Removes the entities from index first on that are not storable (an
    // import or paste whose values lie beyond the range) with one message;
    // returns how many were removed.
    int RemoveUnstorableFrom(int first);

    static constexpr const char* kCurrentVersion = "V0.03";

    // --- fields ---------------------------------------------------------------------------------
    int32_t nextId = 0;
    CRect2D extents;
    CRect2D printExtents;
    int32_t filterMask = -1;
    mutable std::atomic<int32_t> busy{0};
    int32_t cancelled = 0;
    double globalPatternScale = 1.0;
    std::string unitName = "millimeter";
    std::string unitAbbrev = "mm";
    double unitFactor = 1.0;
    double defaultScale = 1.0;
    CRect2D rasterFrame;
    int32_t sizeLimit = 0;

private:
    // With the extents lock held.
    void GrowExtents(CCurve* entity);
    void RecalcExtentsLocked(bool selectedOnly);
    std::mutex m_extentsMutex;

    struct OwnedTables;
    explicit CQVKCurves(bool ownTables);
    void AdoptTables(CQVKCurves& from);
    // Points the table pointers at the owned tables.
    void BindOwnedTables();
    void WaitUntilNotBusy() const;
    // The entities become those of built (made aside with shared tables),
    // which is left empty.
    void AdoptEntitiesOf(CQVKCurves& built);
    void WriteUnitsAndTables(CMemFile& file, bool includeErasedBlocks) const;
    bool ReadBlock(CMemFile& file, bool showProgress, bool tablesOnly, bool xrefsRelativeToFile);
    void TakeContentsOf(CQVKCurves& staged, bool clearFirst, bool tablesOnly);
    int AppendOwned(CCurve* entity);
    bool ImportBlock(const CBlockDef* source, int depth, int mode, std::vector<const CBlockDef*>& active);

    // Owned unless entitiesNotOwned.
    std::vector<CCurve*> m_curves;
    std::unique_ptr<CSnapCandidateList> m_snapCandidates;
    std::unique_ptr<OwnedTables> m_owned;
    CLayerTable* m_layers = nullptr;
    CLinePatternTable* m_linePatterns = nullptr;
    CHatchStyleTable* m_hatchStyles = nullptr;
    CTextStyleTable* m_textStyles = nullptr;
    CDimensionStyleTable* m_dimensionStyles = nullptr;
    CBlockTable* m_blocks = nullptr;
    int32_t m_tablesShared = 0;
    int32_t m_entitiesNotOwned = 0;
    std::unique_ptr<CQVKCurves> m_scratch;
    std::string m_version = kCurrentVersion;
};

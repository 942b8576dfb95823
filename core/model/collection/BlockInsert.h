#pragma once
// Block inserts (kind 25): a named block definition of the drawing placed at
// a point with scales and a rotation. The record keeps the block's name, the
// placement, the insert's own attributes and the expansion: copies of the
// block's entities (nested inserts flattened) already in drawing coordinates.
// Only the name, the placement and the attributes are stored; the expansion
// is rebuilt whenever it is missing.

#include "core/geometry/CPoint2D.h"
#include "core/geometry/CTransform2D.h"
#include "core/model/entities/CKindRecord.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class CBlockDef;
class CLayer;
class CStringCountTable;
class CCurve;
class CMemFile;
class CQVKCurves;
struct CDrawContext;

class CInsertData final : public CKindRecord {
public:
    // Empty name, block scale 1, identity placement; the two collections share
    // the tables of the given collection (none yet when null).
    explicit CInsertData(CQVKCurves* collection = nullptr);
    // Placement: scale (sx, sy) about the origin, rotate by angle, move to the
    // insertion point; the block scale is the definition's unit scale.
    CInsertData(const CBlockDef& block, CQVKCurves* collection, const CPoint2D& insertion, double baseOffsetX,
                double baseOffsetY, double sx, double sy, double angle);
    ~CInsertData() override;
    CInsertData(const CInsertData&) = delete;
    CInsertData& operator=(const CInsertData&) = delete;

    // The copy is expanded again when it is needed.
    std::unique_ptr<CKindRecord> Clone() const override;
    // Empties the expansion (rebuilt on the next drawing).
    void FreeCache() override;
    // A record cut short or carrying values no drawing holds is refused and
    // leaves this record as it was.
    bool Read(CMemFile& file) override;
    void Write(CMemFile& file) const override;
    bool IsStorable() const override;
    bool Draw(CCurve& owner, CDrawContext& dc) override;

    void Assign(const CInsertData& other);
    CBlockDef* FindBlock() const;
    // The block point that lands on the insertion point, in block coordinates.
    CPoint2D GetBasePoint(const CBlockDef* block) const;
    // Translate by minus the base point, scale by the block scale, then the placement.
    CTransform2D GetTransform(const CBlockDef* block) const;
    // Composes the transform onto the placement and empties the expansion.
    void ApplyTransform(const CTransform2D& transform);
    // A new empty expansion sharing the collection's tables.
    void ResetCurves(CQVKCurves* collection);

    CQVKCurves& Attributes() const { return *attributes; }
    CQVKCurves& Expanded() const { return *expanded; }

    std::string blockName;
    double baseOffsetX = 0.0;
    double baseOffsetY = 0.0;
    double blockScale = 1.0;
    CTransform2D placement;

private:
    std::unique_ptr<CQVKCurves> attributes;
    std::unique_ptr<CQVKCurves> expanded;
};

// The "Input attribute values" step of a new insert: receives the block name
// and the insert's attributes and writes typed values into them; false when
// the user cancelled. Unset: the attributes keep their default values.
using AttributeValuesPrompt = std::function<bool(const std::string& blockName, CQVKCurves& attributes)>;
AttributeValuesPrompt& InputAttributeValuesPrompt();

// Formats a date of an attribute for display (year, month, day); unset: the
// month/day/year form it was typed in.
using AttributeDateFormatter = std::function<std::string(int year, int month, int day)>;
AttributeDateFormatter& AttributeDateFormat();

// Gives the model the insert kind: its record reader, the collection's insert
// hooks, the transforms, grips and explode of inserts. Safe to call again.
void InstallBlockInsertKind();

CInsertData* GetInsertData(const CCurve& c);
// Makes the entity an insert of the block (an existing record stays as it
// is). importBlock copies the definition into the target collection first;
// askValues runs the attribute prompt. Then the insert is expanded.
void MakeInsert(CCurve& c, const CBlockDef& block, bool importBlock, CQVKCurves& target, const CPoint2D& insertion,
                double baseOffsetX, double baseOffsetY, double sx, double sy, double angle, bool askValues);
// Empties the attributes and appends copies of the block's attribute definitions.
void CopyBlockAttributes(CCurve& c, const CBlockDef& block);
// Runs the attribute prompt when an attribute is not constant; false when cancelled.
bool AskInsertAttributes(CCurve& c);

// Expansion into target (null: the insert's own expansion). depth 0 expands,
// -1 explodes into separate entities (nested inserts stay inserts, attributes
// become attribute definitions again). outer is composed after the insert's
// own transform. A block already being expanded further out is left out, so a
// block that inserts itself is drawn once.
void ExpandInsert(CCurve& c, CQVKCurves* target, int depth, int16_t color, int16_t linePattern, int16_t lineweight,
                  const CTransform2D* outer);
void ExpandInsert(CCurve& c);
// The main path becomes the closed outline of the expansion's extents.
void UpdateInsertOutline(CCurve& c);
int DrawInsert(CCurve& c, CDrawContext& dc);

// What is drawn or written inside an insert takes the by-block values of the
// outermost insert (its colour, line pattern, lineweight and layer); the
// context gets its own values back when the scope ends.
class CInsertContextScope {
public:
    CInsertContextScope(const CCurve& insert, CDrawContext& dc);
    ~CInsertContextScope();
    CInsertContextScope(const CInsertContextScope&) = delete;
    CInsertContextScope& operator=(const CInsertContextScope&) = delete;

private:
    CDrawContext& m_dc;
    bool m_wasInside;
    int16_t m_color, m_linePattern, m_lineweight;
    const CLayer* m_layer;
};

CBlockDef* GetInsertBlock(const CCurve& c);
std::string GetInsertBlockName(const CCurve& c);
CQVKCurves* GetInsertCurves(const CCurve& c);
CTransform2D GetInsertTransform(const CCurve& c);
CPoint2D GetInsertPoint(const CCurve& c);
double GetInsertAngle(const CCurve& c);
void GetInsertScale(const CCurve& c, double& sx, double& sy);
void ResetInsertCurves(CCurve& c, CQVKCurves* collection);
// Adds the insert's block name to the set (counting repeats), then the blocks
// inserted inside that block, down to the nesting limit.
void ListInsertBlocks(const CCurve& c, CStringCountTable& names, bool clearFirst);

// The text an attribute shows: its value (real numbers without trailing
// zeros after the decimal point, dates reformatted) or its label.
std::string AttributeDisplayText(const CCurve& attribute);
// "12.500000" -> "12.5"; "100" and texts without a decimal point stay.
std::string TrimRealText(const std::string& text);

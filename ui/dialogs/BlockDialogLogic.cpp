/*
 * Does the work behind the dialogs that list, delete, rename, import and define the blocks of a
 * drawing, with no widgets of its own. Drawing, curves and block table are fetched anew from the
 * view core on each call, and an edit gives up quietly if one it needs is absent. Deleting,
 * importing and defining change the drawing inside a CCadDrawing::ReadScope and name the undo step
 * after that scope has ended. Blocks are addressed by table index, which survives erasing but not
 * adding, since adding keeps the table sorted.
 */
#include "ui/dialogs/BlockDialogLogic.h"

#include "cad/commands/CadViewCore.h"
#include "core/model/collection/BlockInsert.h"
#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/collection/UndoHistory.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/entities/CCurve.h"
#include "platform/base/Reporter.h"

#include <cstdio>
#include <string_view>

namespace {

constexpr int kUnreadableFileMessage = 63816;
constexpr std::string_view kForbiddenBlockCharacters = " <>/\\:;?*|,+'";

std::string Formatted(const char* format, long long value)
{
    char text[128];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

CBlockTable* BlocksOf(CadViewCore& core)
{
    CQVKCurves* curves = core.GetCurves();
    return curves ? curves->GetBlockTable() : nullptr;
}

}  // namespace

bool IsListedBlockName(const std::string& name)
{
    // The empty test comes first because front() on an empty string is undefined.
    return !name.empty() && name.front() != '*' && name.front() != '_';
}

// Answers table indexes, not row numbers: with an erased block at 0, "A" at 1, "*B" at 2 and "C"
// at 3 the result is 1 and 3. A null table gives an empty list.
std::vector<int> ListedBlockIndexes(const CBlockTable* table)
{
    std::vector<int> out;
    for (int i = 0; table && i < table->GetSize(); ++i)
        if (const CBlockDef* def = table->GetAt(i); def && !def->IsErased() && IsListedBlockName(def->name))
            out.push_back(i);
    return out;
}

std::string WithoutHiddenPrefix(const std::string& name)
{
    // Only the leading run goes: "_*Door_1" becomes "Door_1", and a name made of nothing else
    // becomes empty.
    const std::size_t first = name.find_first_not_of("*_");
    return first == std::string::npos ? std::string() : name.substr(first);
}

std::string WithAllowedBlockCharacters(const std::string& name)
{
    std::string out = name;
    // The space counts as forbidden too: "My Part/2" becomes "My_Part_2". A leading star becomes
    // an underscore, which IsListedBlockName still hides, so dropping the prefix is left to
    // WithoutHiddenPrefix.
    for (char& c : out)
        if (kForbiddenBlockCharacters.find(c) != std::string_view::npos)
            c = '_';
    return out;
}

void ReportUnreadableDrawing(const std::string& path)
{
    GetReporter().ShowMessage(kUnreadableFileMessage, "Impossible to open the selected file for reading:\n" + path,
                              MessageType::Error);
}

std::string RelativeUnitFactorText(double blockFactor, double drawingFactor)
{
    char text[64];
    // A drawing factor of 0 would divide by zero, so the block's factor is then shown as it is.
    // 25.4 over 10 gives "2.540000".
    std::snprintf(text, sizeof text, "%.6lf", drawingFactor != 0.0 ? blockFactor / drawingFactor : blockFactor);
    return text;
}

uint32_t BlockReferenceCounts::CountOf(const CStringCountTable& table, const std::string& name)
{
    bool found = false;
    uint32_t count = 0;
    table.Find(name, found, count);
    return found ? count : 0;
}

// Keeps two tallies apart: names inserted inside block definitions, and names reached from the
// drawing's own inserts. Erased inserts do not count.
BlockReferenceCounts CountBlockReferences(const CQVKCurves& curves)
{
    BlockReferenceCounts counts;
    if (const CBlockTable* table = curves.GetBlockTable())
        table->CollectInsertedNames(counts.inBlocks);
    for (int i = 0; i < curves.GetSize(); ++i)
        if (const CCurve* c = curves.GetAt(i); c && !c->IsErased() && c->kind == CurveKind::Insert)
            ListInsertBlocks(*c, counts.inInserts, false);
    return counts;
}

std::string NestedBlocksText(const CBlockDef& block)
{
    CStringCountTable nested(1);
    block.ListInserts(nested, true, 0);
    if (nested.GetSize() == 0)
        return "No nested blocks";
    std::string text = "Nested blocks: \r\n";
    for (int i = 0; i < nested.GetSize(); ++i) {
        uint32_t count = 0;
        const std::string name = nested.GetAt(i, count);
        text += name + " (" + std::to_string(count) + ")\r\n";
    }
    return text;
}

std::vector<BlockRow> BlockRows(const CQVKCurves& curves)
{
    std::vector<BlockRow> rows;
    const CBlockTable* table = curves.GetBlockTable();
    if (!table)
        return rows;
    // Counted once for the whole table, before the rows are built.
    const BlockReferenceCounts counts = CountBlockReferences(curves);
    for (int i = 0; i < table->GetSize(); ++i) {
        const CBlockDef* def = table->GetAt(i);
        if (!def || def->IsErased())
            continue;
        // The table index travels with the row because skipped blocks make row and index differ.
        // Hidden names are listed here, unlike in ListedBlockIndexes.
        rows.push_back({i, def->name, def->text3, counts.InBlocks(def->name), counts.InInserts(def->name)});
    }
    return rows;
}

// --- blocks manager -----------------------------------------------------------------------

CBlocksManagerLogic::CBlocksManagerLogic(CadViewCore& core) : m_core(core) {}

void CBlocksManagerLogic::RemoveBlock(int index)
{
    CCadDrawing* d = m_core.Host().GetDrawing();
    if (!d || !BlocksOf(m_core) || !BlocksOf(m_core)->GetAt(index))
        return;
    {
        CCadDrawing::ReadScope read(*d);
        d->EraseBlockAt(index);
    }
    const std::string text = Formatted("Deleting %lli Blocks", 1);
    m_core.SaveUndoText(text, text, 0);
}

int CBlocksManagerLogic::RemoveUnusedBlocks()
{
    CCadDrawing* d = m_core.Host().GetDrawing();
    CQVKCurves* curves = m_core.GetCurves();
    if (!d || !curves)
        return 0;
    // The list is settled before the first erase, so a block that becomes unused only through this
    // call waits for the next one.
    std::vector<int> unused;
    for (const BlockRow& row : BlockRows(*curves))
        if (row.Unused())
            unused.push_back(row.index);
    // With nothing to erase no undo step is recorded.
    if (unused.empty())
        return 0;
    {
        CCadDrawing::ReadScope read(*d);
        // One action and one text cover the whole set, however many blocks go.
        d->SetUndoAction(UndoAction::EraseBlocks);
        // Erasing marks a block and keeps its place, so the indexes stay valid.
        for (int index : unused)
            d->EraseBlockAt(index);
    }
    const std::string text = Formatted("Deleting %lli Blocks", static_cast<long long>(unused.size()));
    m_core.SaveUndoText(text, text, 0);
    return static_cast<int>(unused.size());
}

BlockRenameResult CBlocksManagerLogic::RenameBlock(int index, const std::string& newName)
{
    CQVKCurves* curves = m_core.GetCurves();
    CBlockTable* table = BlocksOf(m_core);
    const CBlockDef* old = table ? table->GetAt(index) : nullptr;
    // Names that CompareBlockNames takes as equal count as no change, so the block cannot collide
    // with itself in the search below.
    if (!old || newName.empty() || CompareBlockNames(old->name, newName) == 0)
        return BlockRenameResult::Unchanged;
    if (table->Find(newName))
        return BlockRenameResult::NameInUse;
    // Copied out before Add, because old may point at another definition once the table has
    // shifted. From here on the name, not the index, finds the block.
    const std::string oldName = old->name;
    CBlockDef* renamed = table->Add(curves, newName);
    if (!renamed)
        return BlockRenameResult::NameInUse;
    // Adding kept the table sorted: the old definition may have moved.
    renamed->Copy(*table->Find(oldName));
    // Set after Copy, so that the entry carries the new name whatever the copy brought along.
    renamed->name = newName;
    table->Remove(oldName);
    return BlockRenameResult::Renamed;
}

void CBlocksManagerLogic::ImportBlock(const CBlockDef& block, BlockImportMode mode)
{
    CCadDrawing* d = m_core.Host().GetDrawing();
    CQVKCurves* curves = m_core.GetCurves();
    if (!d || !curves)
        return;
    {
        CCadDrawing::ReadScope read(*d);
        // The snapshot has to be taken before the import, or undo would bring back a table that
        // already holds the new blocks.
        d->GetUndoHistory().SaveBlocks(*curves);
        curves->ImportBlockDefinition(&block, 0, static_cast<int>(mode));
        d->SetUndoAction(UndoAction::BlockSnapshot);
    }
    m_core.SaveUndoText("Blocks importing", "Blocks importing", 0);
}

// --- block definition ---------------------------------------------------------------------

int BlockDefinitionObjectCount(const BlockDefinitionJob& job, const CQVKCurves& curves)
{
    // A newly typed name or a fresh selection is counted from the selected curves; otherwise the
    // objects already in the named block count, and an unknown block gives 0.
    if (job.nameTyped || job.objectsSelected)
        return curves.CountSelected();
    const CBlockTable* table = curves.GetBlockTable();
    const CBlockDef* def = table ? table->Find(job.name) : nullptr;
    return def && def->entities ? def->entities->GetSize() : 0;
}

bool CanDefineBlock(const BlockDefinitionJob& job, int objectCount)
{
    // An existing block picked but not changed is refused, since there is nothing to write back.
    return objectCount > 0 && !job.name.empty() && (job.changed || job.nameTyped);
}

bool TakeBlockValues(BlockDefinitionJob& job, const CQVKCurves& curves)
{
    const CBlockTable* table = curves.GetBlockTable();
    const CBlockDef* def = table ? table->Find(job.name) : nullptr;
    // Leaves the job untouched when the block is unknown or erased.
    if (!def || def->IsErased())
        return false;
    job.basePoint = CPoint2D(def->baseX, def->baseY);
    job.unitName = def->text1;
    job.unitSymbol = def->text2;
    job.unitFactor = def->scale;
    job.allowExploding = def->byte1 != 0;
    job.scaleUniformly = def->byte2 != 0;
    job.description = def->text3;
    return true;
}

namespace {

// The reverse of TakeBlockValues: a field added to one is needed in the other, or editing a block
// would lose it.
void TakeJobValues(CBlockDef& def, const BlockDefinitionJob& job)
{
    def.baseX = job.basePoint.x;
    def.baseY = job.basePoint.y;
    def.text1 = job.unitName;
    def.text2 = job.unitSymbol;
    def.scale = job.unitFactor;
    def.byte1 = job.allowExploding ? 1 : 0;
    def.byte2 = job.scaleUniformly ? 1 : 0;
    def.text3 = job.description;
}

// What happens to the objects that went into the block.
void ApplySelectionOption(CadViewCore& core, CCadDrawing& d, CQVKCurves& curves, const CBlockDef& def,
                          BlockDefinitionJob::Option option)
{
    // The objects stay in the drawing, and no further undo text is saved.
    if (option == BlockDefinitionJob::Option::Retain)
        return;
    int count = 0;
    {
        CCadDrawing::ReadScope read(d);
        if (option == BlockDefinitionJob::Option::ConvertToBlock) {
            CCurve insert;
            // Inserted at the block's own base point, so that the insert appears where the objects
            // were.
            MakeInsert(insert, def, false, curves, CPoint2D(def.baseX, def.baseY), 0.0, 0.0, 1.0, 1.0, 0.0, true);
            // The collection gets a copy because insert is a local that ends with this block.
            curves.InsertCurveCopy(&insert, nullptr, CQVKCurves::kCurrentLayer);
        }
        // Comes after the insert is made; the count it answers goes into the undo texts.
        count = d.DeleteSelected(false);
    }
    if (option == BlockDefinitionJob::Option::ConvertToBlock)
        core.SaveUndoText(Formatted("Created block of %lli objects", count),
                          Formatted("Creating block of %lli objects", count), 1);
    else
        core.SaveUndoText(Formatted("Deleted %lli objects", count), Formatted("Restored %lli objects", count), 1);
}

}  // namespace

void DefineBlock(CadViewCore& core, BlockDefinitionJob& job)
{
    CCadDrawing* d = core.Host().GetDrawing();
    CQVKCurves* curves = core.GetCurves();
    CBlockTable* table = curves ? curves->GetBlockTable() : nullptr;
    if (!d || !table || job.name.empty())
        return;
    CBlockDef* def = table->Find(job.name);
    // An erased block counts as absent, so its name takes the creation path.
    if (def && def->IsErased())
        def = nullptr;
    if (def) {
        job.created = false;
        {
            CCadDrawing::ReadScope read(*d);
            // Recorded before the first change, so that undo has the old definition.
            d->SetUndoAction(UndoAction::BlockRedefined)->RecordBlock(*def);
            TakeJobValues(*def, job);
            // Without a new selection only the values change and the block keeps its entities.
            if (job.objectsSelected) {
                def->SetFromSelection(*curves);
                def->entities->SelectAll(false, 1);
            }
        }
        core.SaveUndoText("Modify block", "Modify block", 0);
    } else {
        job.created = true;
        {
            CCadDrawing::ReadScope read(*d);
            // No old definition exists to record, so the name alone tells undo which block to take
            // away.
            d->SetUndoAction(UndoAction::BlockCreated)->blockName = job.name;
            def = table->Add(curves, job.name);
            if (!def)
                return;
            def->name = job.name;
            def->SetFromSelection(*curves);
            def->entities->SelectAll(false, 1);
            TakeJobValues(*def, job);
        }
        core.SaveUndoText("Created a new block", "Block creation", 0);
    }
    // Comes last because the insert needs the finished definition. A block whose values alone
    // changed leaves the drawing's objects where they are.
    if (job.created || job.objectsSelected)
        ApplySelectionOption(core, *d, *curves, *def, job.option);
    // Inserts already in the drawing follow the new definition only once they are regenerated.
    curves->RegenDependentCurves();
}

#pragma once
// What the block dialogs decide and change, without their widgets: which
// blocks a list shows, the names a user may type, how often blocks are
// referenced, and the changes of the block definition dialog and the blocks
// manager, each one undo step of the drawing.

#include "cad/commands/CommandDialogs.h"
#include "core/geometry/SortedStringArrays.h"

#include <cstdint>
#include <string>
#include <vector>

class CadViewCore;
class CBlockDef;
class CBlockTable;
class CCadDrawing;
class CQVKCurves;

// --- names --------------------------------------------------------------------------------

// Blocks whose name is empty or begins with "*" or "_" are the drawing's own
// helpers and never listed.
bool IsListedBlockName(const std::string& name);
// The indexes of the listed, live blocks of a table, in table order.
std::vector<int> ListedBlockIndexes(const CBlockTable* table);
// A typed name without its leading "*" and "_" characters.
std::string WithoutHiddenPrefix(const std::string& name);
// A typed name with each character that block names may not hold replaced by "_".
std::string WithAllowedBlockCharacters(const std::string& name);
// Tells which drawing file could not be read (the reader may have said why,
// without naming it).
void ReportUnreadableDrawing(const std::string& path);
// A block's unit factor relative to a drawing's, as the dialogs show it ("%.6lf").
std::string RelativeUnitFactorText(double blockFactor, double drawingFactor);

// --- references ---------------------------------------------------------------------------

// How often each block is inserted inside block definitions (erased ones
// too) and by the collection's inserts; nested inserts count once per path.
struct BlockReferenceCounts {
    CStringCountTable inBlocks{1};
    CStringCountTable inInserts{1};

    uint32_t InBlocks(const std::string& name) const { return CountOf(inBlocks, name); }
    uint32_t InInserts(const std::string& name) const { return CountOf(inInserts, name); }

private:
    static uint32_t CountOf(const CStringCountTable& table, const std::string& name);
};
BlockReferenceCounts CountBlockReferences(const CQVKCurves& curves);

// "No nested blocks", or "Nested blocks: " and one line "name (count)" per block
// the definition inserts, nested ones included.
std::string NestedBlocksText(const CBlockDef& block);

// One row of a blocks manager list.
struct BlockRow {
    int index = -1;  // in the block table
    std::string name;
    std::string description;
    uint32_t inBlocks = 0;
    uint32_t inInserts = 0;
    bool Unused() const { return inBlocks + inInserts == 0; }
};
std::vector<BlockRow> BlockRows(const CQVKCurves& curves);

// --- the blocks manager's changes ---------------------------------------------------------

enum class BlockRenameResult { Renamed, Unchanged, NameInUse };
enum class BlockImportMode : int { KeepExisting = 0, ReplaceSelected = 1, ReplaceNested = 2 };

class CBlocksManagerLogic {
public:
    // The drawing of the view the manager runs in.
    explicit CBlocksManagerLogic(CadViewCore& core);

    // Erases one block, one undo step "Deleting 1 Blocks".
    void RemoveBlock(int index);
    // Erases every unused block in one undo step; how many (0: nothing changed).
    int RemoveUnusedBlocks();
    // No undo step: the old definition is copied whole under the new name.
    BlockRenameResult RenameBlock(int index, const std::string& newName);
    // Imports a block of another drawing (with the blocks it nests), one undo
    // step "Blocks importing" that keeps the whole block table.
    void ImportBlock(const CBlockDef& block, BlockImportMode mode);

private:
    CadViewCore& m_core;
};

// --- the block definition dialog ----------------------------------------------------------

// The objects the definition will hold: the selection when the name was typed
// or objects were selected, else the named block's entities.
int BlockDefinitionObjectCount(const BlockDefinitionJob& job, const CQVKCurves& curves);
// Whether OK may be pressed.
bool CanDefineBlock(const BlockDefinitionJob& job, int objectCount);
// The named block takes the job's values (a choice from the list): they are
// shown for it. False when there is no such block.
bool TakeBlockValues(BlockDefinitionJob& job, const CQVKCurves& curves);
// Creates the named block from the selection or changes the existing one,
// then applies the option to the selected objects: each change its own undo
// step. The question about an existing name is the caller's.
void DefineBlock(CadViewCore& core, BlockDefinitionJob& job);

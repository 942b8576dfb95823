// The tables a collection owns or shares (layers, styles, blocks): making and
// binding them, emptying them with the entities, and counting layer use down
// through the blocks. Kept apart from CQVKCurves.cpp because a block table
// holds collections of its own.

#include "core/model/collection/CQVKCurves.h"

#include "core/model/collection/CBlockTable.h"
#include "core/model/styles/CLayerTable.h"
#include "core/model/entities/KindOps.h"
#include "core/model/styles/CDimensionStyle.h"
#include "core/model/styles/CHatchStyle.h"
#include "core/model/styles/CLinePattern.h"
#include "core/model/styles/CTextStyle.h"
#include "core/model/collection/CSymbol.h"

#include <memory>

// Holds the six tables a self-contained collection needs; they are freed along with m_owned.
struct CQVKCurves::OwnedTables {
    std::unique_ptr<CLayerTable> layers = std::make_unique<CLayerTable>();
    std::unique_ptr<CLinePatternTable> linePatterns = std::make_unique<CLinePatternTable>();
    std::unique_ptr<CHatchStyleTable> hatchStyles = std::make_unique<CHatchStyleTable>();
    std::unique_ptr<CTextStyleTable> textStyles = std::make_unique<CTextStyleTable>();
    std::unique_ptr<CDimensionStyleTable> dimensionStyles = std::make_unique<CDimensionStyleTable>();
    std::unique_ptr<CBlockTable> blocks = std::make_unique<CBlockTable>();
};

CQVKCurves::CQVKCurves() : CQVKCurves(true) {}

CQVKCurves::CQVKCurves(bool ownTables)
{
    if (ownTables) {
        // The line patterns and hatch styles of the tables hold symbols.
        InstallStyleSymbols();
        m_owned = std::make_unique<OwnedTables>();
        BindOwnedTables();
    } else {
        // No table is made or bound on this path; AdoptTables can supply them.
        m_tablesShared = 1;
    }
}

CQVKCurves::~CQVKCurves()
{
    // Runs while m_owned still exists, since members are destroyed after this body; the clearing
    // reaches into those tables.
    RemoveAllCurves();
}

void CQVKCurves::BindOwnedTables()
{
    m_layers = m_owned->layers.get();
    m_linePatterns = m_owned->linePatterns.get();
    m_hatchStyles = m_owned->hatchStyles.get();
    m_textStyles = m_owned->textStyles.get();
    m_dimensionStyles = m_owned->dimensionStyles.get();
    m_blocks = m_owned->blocks.get();
}

// Takes over plain pointers, not ownership, so the other collection must outlive this one's use of
// them. A collection constructed without tables has no m_owned, which is what keeps
// RemoveAllCurves from emptying tables that belong to another.
void CQVKCurves::AdoptTables(CQVKCurves& from)
{
    m_layers = from.m_layers;
    m_linePatterns = from.m_linePatterns;
    m_hatchStyles = from.m_hatchStyles;
    m_textStyles = from.m_textStyles;
    m_dimensionStyles = from.m_dimensionStyles;
    m_blocks = from.m_blocks;
}

void CQVKCurves::RemoveAllCurves()
{
    WaitUntilNotBusy();
    // With m_entitiesNotOwned set, the pointers are dropped without deleting the entities.
    if (!m_entitiesNotOwned)
        for (CCurve* c : m_curves)
            delete c;
    m_curves.clear();
    if (m_owned) {
        m_layers->RemoveAll();
        // Emptied tables get layer 0 back at once and it becomes current, so that entities made
        // next have a layer to lie on.
        m_layers->AddLayer(CLayer("0"), false);
        m_layers->SetCurrentLayer(0);
        m_linePatterns->RemoveAll();
        m_hatchStyles->RemoveAll();
        m_textStyles->RemoveAll();
        m_dimensionStyles->RemoveAll();
        m_blocks->RemoveAll();
    }
    if (m_scratch)
        m_scratch->RemoveAllCurves();
    // Ids start over, so an id kept from before may name a different entity once the collection is
    // filled again.
    nextId = 0;
}

void CQVKCurves::CountLayerUse(bool reset)
{
    if (!m_layers)
        return;
    if (reset)
        for (int i = 0; i < m_layers->GetSize(); ++i)
            m_layers->GetLayer(i)->useCount = 0;
    for (CCurve* c : m_curves) {
        if (c->IsErased())
            continue;
        // An index that names no layer is rewritten to 0, so counting can change entities.
        if (m_layers->IsNamed(c->layer))
            ++m_layers->GetLayer(c->layer)->useCount;
        else
            c->layer = 0;
        if (c->kind == CurveKind::Xref)
            if (CQVKCurves* referenced = GetKindOps(c->kind).ReferenceCurves(*c))
                referenced->CountLayerUse(true);
    }
    // With reset false the block entities add to existing counts instead of clearing them, and the
    // nested call does not walk a block table itself.
    if (reset && m_blocks)
        for (int i = 0; i < m_blocks->GetSize(); ++i)
            m_blocks->GetAt(i)->entities->CountLayerUse(false);
}

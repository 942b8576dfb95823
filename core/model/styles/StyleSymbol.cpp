/*
 * Keeps one factory pointer and makes each symbol through it, so the factory must be set before
 * the first symbol or slot is made.
 */
#include "core/model/styles/StyleSymbol.h"

#include <cstdio>
#include <cstdlib>

namespace {
StyleSymbolFactory g_symbolFactory = nullptr;
}  // namespace

void SetStyleSymbolFactory(StyleSymbolFactory factory)
{
    g_symbolFactory = factory;
}

std::unique_ptr<CStyleSymbol> MakeStyleSymbol()
{
    if (!g_symbolFactory) {
        std::fputs("no symbol factory installed for line patterns and hatch styles\n", stderr);
        std::abort();
    }
    return g_symbolFactory();
}

// A chain of 2,000 blocks, each holding a line and an insert of the next (the
// kept fuzz input nested_block_chain.dxf): its load and whole import into a
// curve collection as the DXF fuzz target runs them (tables, blocks, model
// space). Each insert's expansion follows the chain to the nesting limit, so
// the import is linear in the blocks with that limit for factor.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/model/collection/CBlockTable.h"
#include "core/model/collection/CQVKCurves.h"
#include "exchange/dxf/CDxfDrawing.h"
#include "exchange/dxf/DxfFile.h"

namespace {

const std::vector<uint8_t>& ChainFile()
{
    static const std::vector<uint8_t> bytes = [] {
        std::ifstream in(std::filesystem::path(OMBRIX_SOURCE_DIR) / "fuzz" / "crashes" / "fuzz_exchange_dxf_reader" /
                             "nested_block_chain.dxf",
                         std::ios::binary);
        return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }();
    return bytes;
}

void BM_DxfNestedBlockChainImport(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = ChainFile();
    if (bytes.empty()) {
        state.SkipWithError("nested_block_chain.dxf is missing");
        return;
    }
    int blocks = 0;
    for (auto _ : state) {
        CDxfDrawing dxf;
        dxf.Create();
        if (!DxfLoadMemory(*dxf.Database(), 0, bytes.data(), bytes.size())) {
            state.SkipWithError("load failed");
            break;
        }
        CQVKCurves curves;
        double ltscale = 0.0;
        dxf.ImportLineTypes(*curves.GetLinePatternTable(), ltscale, true);
        dxf.ImportLayers(*curves.GetLinePatternTable(), *curves.GetLayerTable(), true);
        dxf.ImportBlocks(curves, true);
        dxf.ToCurves(curves);
        blocks = curves.GetBlockTable()->GetSize();
        benchmark::DoNotOptimize(curves);
    }
    state.counters["blocks"] = blocks;
}
BENCHMARK(BM_DxfNestedBlockChainImport)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

// Printing a 100,000-entity drawing into the PDF file printer: one A4 page
// holding the whole drawing, and the same drawing over 3 x 2 tiles. Beside
// it, in the same run, ezdxf's drawing add-on with matplotlib writing the
// drawing's DXF export to a PDF file. Counters: the peer's time, the ratio
// ours / peer, and both file sizes.
#include <benchmark/benchmark.h>

#include "BenchProcess.h"
#include "ui/views/CadPrinting.h"
#include "core/model/collection/CQVKCurves.h"
#include "core/model/drawing/CCadDrawing.h"
#include "core/model/drawing/CPrintSheet.h"
#include "core/model/entities/CCurve.h"
#include "core/model/entities/CDrawContext.h"
#include "exchange/dxf/DxfExport.h"
#include "platform/qt/QtPrintPages.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Fills one drawing in memory, lays a print sheet over its extents and renders the pages of that
// sheet to a PDF file again and again. Sheet, page count and draw context are made before the
// timed loop, so a round covers opening the PDF, planning and rendering its pages and finishing
// the file. The peer runs once afterwards on a DXF export of the same curves, since the ratio
// needs the total of the rounds. Both benchmarks take this path and differ only in the paper width
// of the sheet.
constexpr int kEntityCount = 100000;
constexpr int kRowLength = 400;
constexpr double kPitch = 10.0;
constexpr double kA4W = 210.0, kA4H = 297.0;
constexpr int32_t kDpi = 600;

fs::path Scratch(const std::string& name)
{
    // The process id keeps two runs at the same time from writing over each other's files, while
    // one name gives the same path throughout a run.
    return fs::temp_directory_path() / ("ombrix_print_bench_" + std::to_string(getpid()) + "_" + name);
}

void Fill(CQVKCurves& curves)
{
    for (int i = 0; i < kEntityCount; ++i) {
        // Row by row on a grid: i = 401 lands at x = 10, y = 10, and 100,000 entities fill 250
        // rows, about 4000 x 2500 units.
        const double x = (i % kRowLength) * kPitch, y = (i / kRowLength) * kPitch;
        CCurve* c = curves.AddNewCurve(nullptr);
        if (i % 4 == 0)
            c->MakeCircle(x + 4, y + 4, 3);
        else
            c->MakeSegment(CPoint2D(x, y), CPoint2D(x + 8, y + (i % 3) * 3.0), CurveKind::Line);
        c->SetColor(1 + i % 7);
    }
    // PrintIntoPdf places and scales the sheet by these extents, so they are computed after the
    // last curve is in.
    curves.RecalcExtents(false);
}

// The peer writing the DXF file to a PDF file: seconds, and the PDF's size.
std::pair<double, uintmax_t> PeerSeconds(const fs::path& dxf)
{
    const fs::path script = Scratch("peer.py"), pdf = Scratch("peer.pdf");
    {
        // The block closes the stream, so the script is completely on disk before Python opens it.
        std::ofstream out(script);
        // The script's clock starts after the imports, so the peer's time covers reading, drawing
        // and saving. The figure size is A4 in inches: 210 / 25.4 = 8.27.
        out << "import time, ezdxf\n"
               "import matplotlib\n"
               "matplotlib.use('Agg')\n"
               "import matplotlib.pyplot as plt\n"
               "from ezdxf.addons.drawing import RenderContext, Frontend\n"
               "from ezdxf.addons.drawing.matplotlib import MatplotlibBackend\n"
               "t = time.perf_counter()\n"
               "doc = ezdxf.readfile('"
            << dxf.string()
            << "')\n"
               "fig = plt.figure(figsize=(8.27, 11.69))\n"
               "ax = fig.add_axes([0, 0, 1, 1])\n"
               "Frontend(RenderContext(doc), MatplotlibBackend(ax)).draw_layout(doc.modelspace(), finalize=True)\n"
               "fig.savefig('"
            << pdf.string()
            << "')\n"
               "print(time.perf_counter() - t)\n";
    }
    const std::string out = RunForOutput("/usr/bin/python3 '" + script.string() + "' 2>/dev/null");
    std::error_code ec;
    const uintmax_t size = fs::exists(pdf) ? fs::file_size(pdf, ec) : 0;
    fs::remove(script, ec);
    fs::remove(pdf, ec);
    // A script that fails before printing leaves no output and counts as 0 seconds, which makes
    // the caller leave out the ratio.
    return {out.empty() ? 0.0 : std::atof(out.c_str()), size};
}

void PrintIntoPdf(benchmark::State& state, bool tiles)
{
    CCadDrawing drawing;
    drawing.Attach("", nullptr);
    Fill(*drawing.curves);
    const CRect2D box = drawing.curves->GetExtents(false);
    CCurve sheet;
    PrintSheetValues v;
    v.centre = box.Center();
    // One page: the drawing fits 190 mm across; tiles: 500 x 300 mm over 3 x 2 A4 pages.
    v.paperWidth = tiles ? 500.0 : 190.0;
    // Drawing units per millimetre of paper. With a width of about 4000 units, one page gives 4000
    // / 190, about 21, and the tiles 4000 / 500 = 8. The height follows from the same scale, so
    // the proportions are kept.
    v.scale = box.Width() / v.paperWidth;
    v.paperHeight = box.Height() / v.scale;
    MakePrintSheet(sheet, *drawing.curves, v);
    const CPrintSheetData& data = *GetPrintSheetData(sheet);
    PrintPageSize paper;
    paper.width = kA4W;
    paper.height = kA4H;
    const int pages = PrintPageCount(data, paper);
    CDrawContext dc;
    const fs::path pdf = Scratch("ours.pdf");
    double total = 0.0;
    int rounds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        {
            std::unique_ptr<IPrintPages> out = OpenPdfPages(pdf, paper.width, paper.height, kDpi);
            if (!out) {
                state.SkipWithError("the PDF file could not be opened");
                return;
            }
            for (int page = 1; page <= pages; ++page) {
                // The first page is there once the PDF is open, so six tiles take five NewPage
                // calls.
                if (page > 1)
                    out->NewPage();
                const PrintPagePlan plan = PlanPrintPage(data, paper, page, kDpi, kDpi);
                RenderPrintedPage(out->Device(), drawing, nullptr, dc, MakePageView(plan, data));
            }
            // Finishing and then destroying the output inside the block puts the end of the file's
            // writing into the measured time.
            out->Finish();
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++rounds;
    }
    std::error_code ec;
    state.counters["pages"] = pages;
    state.counters["our_bytes"] = static_cast<double>(fs::file_size(pdf, ec));
    const fs::path dxf = Scratch("drawing.dxf");
    if (DxfExportCurves(*drawing.curves, dxf, DxfExportOptions{})) {
        const auto [peer, bytes] = PeerSeconds(dxf);
        state.counters["peer_ms"] = peer * 1000.0;
        state.counters["peer_bytes"] = static_cast<double>(bytes);
        // Both sides are in seconds here: 6 s over 3 rounds against a peer of 10 s gives 0.2.
        if (peer > 0.0 && rounds > 0)
            state.counters["ratio"] = (total / rounds) / peer;
    }
    fs::remove(dxf, ec);
    fs::remove(pdf, ec);
}

void BM_PrintPdfOnePage(benchmark::State& state)
{
    PrintIntoPdf(state, false);
}
BENCHMARK(BM_PrintPdfOnePage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PrintPdfThreeByTwoTiles(benchmark::State& state)
{
    PrintIntoPdf(state, true);
}
BENCHMARK(BM_PrintPdfThreeByTwoTiles)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

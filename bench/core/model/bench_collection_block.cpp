// Writing and reading a collection block of 100,000 entities (lines, arcs,
// polylines, texts), beside the DXF reader our users compare with: ezdxf
// reading the same entities from a DXF file that it wrote itself. The check a
// save makes first (every entity within the stored range) runs beside the write.
//
// The ezdxf run is timed inside Python and reported as manual time, so the
// interpreter's start-up is not counted. Peak memory (maximum resident set) is
// reported for this process and for the Python process as counters in MB.
#include <benchmark/benchmark.h>

#include "core/model/entities/CCurve.h"
#include "core/model/collection/CQVKCurves.h"
#include "platform/base/CMioMemFile.h"

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {
constexpr int kEntityCount = 100000;
// Entities per row of the grid they are laid out on, and the grid pitch.
constexpr int kRowLength = 300;
constexpr double kPitch = 20.0;
constexpr const char* kPython = "/usr/bin/python3";

double ColumnX(int i)
{
    return (i % kRowLength) * kPitch;
}

double RowY(int i)
{
    return (i / kRowLength) * kPitch;
}

std::string TextOf(int i)
{
    return "Part " + std::to_string(i);
}

// Entity i is a line, an arc, a rounded rectangle or a text by i mod 4.
void FillCollection(CQVKCurves& c)
{
    for (int i = 0; i < kEntityCount; ++i) {
        CCurve& e = *c.AddNewCurve(nullptr);
        const double x = ColumnX(i), y = RowY(i);
        switch (i % 4) {
        case 0: e.MakeSegment(CPoint2D(x, y), CPoint2D(x + 10, y + 5), CurveKind::Line); break;
        case 1: e.MakeArcStartCenterAngle(CPoint2D(x + 5, y), CPoint2D(x, y), std::numbers::pi / 2); break;
        case 2: e.MakeRoundedRectangle(CPoint2D(x, y), 12, 8, 2); break;
        default: {
            e.BeginPolyline(x, y);
            e.AddPoint(x + 12, y);
            e.AddPoint(x + 12, y + 2.5);
            e.AddPoint(x, y + 2.5);
            e.AddPoint(x, y);
            e.kind = CurveKind::Text;
            auto text = std::make_unique<CTextData>();
            text->content = TextOf(i);
            text->insertPoint = CPoint2D(x, y);
            text->width = 12;
            text->style.height = 2.5f;
            e.record = std::move(text);
        }
        }
    }
}

const std::vector<uint8_t>& BlockBytes()
{
    static const std::vector<uint8_t> bytes = [] {
        CQVKCurves c;
        FillCollection(c);
        CMioMemFile f;
        c.WriteToMemFile(f, false, false);
        return f.Detach();
    }();
    return bytes;
}

double PeakRssMegabytes(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_WriteCollectionBlock(benchmark::State& state)
{
    CQVKCurves c;
    FillCollection(c);
    std::size_t bytes = 0;
    for (auto _ : state) {
        CMioMemFile f;
        c.WriteToMemFile(f, false, false);
        bytes = f.Detach().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["entities"] = kEntityCount;
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["peak_rss_MB"] = PeakRssMegabytes(RUSAGE_SELF);
}
BENCHMARK(BM_WriteCollectionBlock)->Unit(benchmark::kMillisecond);

// The check a save makes before it writes (every entity within the stored
// range), beside the write of the same block.
void BM_CheckStoredRange(benchmark::State& state)
{
    CQVKCurves c;
    FillCollection(c);
    for (auto _ : state)
        benchmark::DoNotOptimize(c.FindUnstorable(false));
    state.counters["entities"] = kEntityCount;
}
BENCHMARK(BM_CheckStoredRange)->Unit(benchmark::kMillisecond);

void BM_ReadCollectionBlock(benchmark::State& state)
{
    const std::vector<uint8_t>& bytes = BlockBytes();
    int read = 0;
    for (auto _ : state) {
        CQVKCurves c;
        CMioMemFile f(bytes, 0);
        if (!c.ReadFromMemFile(f, false, true, false, false)) {
            state.SkipWithError("the collection block did not read back");
            return;
        }
        read = c.GetSize();
        benchmark::DoNotOptimize(read);
    }
    state.counters["entities"] = read;
    state.counters["peak_rss_MB"] = PeakRssMegabytes(RUSAGE_SELF);
}
BENCHMARK(BM_ReadCollectionBlock)->Unit(benchmark::kMillisecond);

// The same entities written by ezdxf: LINE, ARC, LWPOLYLINE with bulges, TEXT.
constexpr const char* kWriteScript = R"(import math, sys, ezdxf
doc = ezdxf.new("R2010")
msp = doc.modelspace()
n, row, pitch = int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
b = math.tan(math.pi / 8)
for i in range(n):
    x, y = (i % row) * pitch, (i // row) * pitch
    k = i % 4
    if k == 0:
        msp.add_line((x, y), (x + 10, y + 5))
    elif k == 1:
        msp.add_arc((x, y), 5, 0, 90)
    elif k == 2:
        r, w, h = 2, 12, 8
        msp.add_lwpolyline([(x + r, y, 0, 0, 0), (x + w - r, y, 0, 0, b), (x + w, y + r, 0, 0, 0),
                            (x + w, y + h - r, 0, 0, b), (x + w - r, y + h, 0, 0, 0), (x + r, y + h, 0, 0, b),
                            (x, y + h - r, 0, 0, 0), (x, y + r, 0, 0, b), (x + r, y, 0, 0, 0)])
    else:
        msp.add_text("Part %d" % i, dxfattribs={"height": 2.5, "insert": (x, y)})
doc.saveas(sys.argv[1])
)";

constexpr const char* kReadScript = R"(import resource, sys, time, ezdxf
t = time.perf_counter()
doc = ezdxf.readfile(sys.argv[1])
n = len(doc.modelspace())
dt = time.perf_counter() - t
print(dt, n, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024.0)
)";

std::filesystem::path WorkFolder()
{
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("ombrix_bench_model_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::filesystem::path WriteScript(const std::filesystem::path& dir, const char* name, const char* text)
{
    const std::filesystem::path p = dir / name;
    std::ofstream(p) << text;
    return p;
}

// Output of a command, or nothing when it could not be run.
std::string Run(const std::string& command)
{
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return out;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        out += buffer;
    if (pclose(pipe) != 0)
        out.clear();
    return out;
}

struct EzdxfFiles {
    std::filesystem::path folder;
    std::filesystem::path dxf;
    std::filesystem::path reader;
    bool ok = false;
    ~EzdxfFiles()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

const EzdxfFiles& Files()
{
    static const std::unique_ptr<EzdxfFiles> files = [] {
        auto f = std::make_unique<EzdxfFiles>();
        f->folder = WorkFolder();
        f->dxf = f->folder / "entities.dxf";
        const std::filesystem::path writer = WriteScript(f->folder, "write.py", kWriteScript);
        f->reader = WriteScript(f->folder, "read.py", kReadScript);
        // The paths are our own temporary names: quoting keeps them one argument.
        const std::string command = std::string(kPython) + " '" + writer.string() + "' '" + f->dxf.string() + "' " +
                                    std::to_string(kEntityCount) + " " + std::to_string(kRowLength) + " " +
                                    std::to_string(kPitch) + " 2>&1";
        Run(command);
        f->ok = std::filesystem::exists(f->dxf);
        return f;
    }();
    return *files;
}

void BM_EzdxfReadfile(benchmark::State& state)
{
    const EzdxfFiles& files = Files();
    if (!files.ok) {
        state.SkipWithError("ezdxf could not write the DXF file");
        return;
    }
    double entities = 0, pythonPeak = 0;
    for (auto _ : state) {
        const std::string out =
            Run(std::string(kPython) + " '" + files.reader.string() + "' '" + files.dxf.string() + "'");
        std::istringstream in(out);
        double seconds = 0;
        if (!(in >> seconds >> entities >> pythonPeak)) {
            state.SkipWithError("ezdxf did not read the DXF file");
            return;
        }
        state.SetIterationTime(seconds);
    }
    state.counters["entities"] = entities;
    state.counters["peak_rss_MB"] = pythonPeak;
}
BENCHMARK(BM_EzdxfReadfile)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
}  // namespace

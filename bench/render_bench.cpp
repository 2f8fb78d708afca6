// The spooler's rendering speed: the print file of the benchmark portfolio's letter run (100
// properties x 40 units, made by mailing_bench on first use) read and rendered to PDF and to
// plain text, the output counted and thrown away so that the disk does not set the pace.
// Reported: pages per second and output size per page; for the PDF also pages per CPU-second
// and, when cups-filters is installed, the same measure divided by that of its texttopdf over
// the same pages as plain text (ratio_to_texttopdf).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/pdf_render.h"
#include "tools/vakprint/spool/text_render.h"

namespace {

namespace fs = std::filesystem;
using namespace zem;

// Counts what is written and keeps none of it.
class CountingOutput : public platform::OutputFile {
 public:
  bool Write(std::string_view bytes) override {
    written += bytes.size();
    return true;
  }
  bool Close() override { return true; }
  size_t written = 0;
};

// The letter run's print file, made by the mailing benchmark's letter run when missing.
const std::string& PortfolioPrintFile() {
  static const std::string bytes = [] {
    const fs::path print =
        fs::temp_directory_path() / "zem_mailing_bench" / "P100" / "TMP" / "vakprint.tmp";
    const fs::path made = print.string() + ".letters";
    if (!fs::exists(made)) {
      const std::string command = std::string(ZEM_BINARY_DIR) +
                                  "/bench/mailing_bench --benchmark_filter=BM_LetterRun/100/"
                                  " >/dev/null";
      if (std::system(command.c_str()) != 0 || !fs::exists(print)) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
      }
      fs::copy_file(print, made, fs::copy_options::overwrite_existing);
    }
    std::ifstream in(made, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  return bytes;
}

// CPU seconds spent so far by this process and by the children it has waited for.
double CpuSeconds() {
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  rusage self{};
  rusage children{};
  getrusage(RUSAGE_SELF, &self);
  getrusage(RUSAGE_CHILDREN, &children);
  return seconds(self.ru_utime) + seconds(self.ru_stime) + seconds(children.ru_utime) +
         seconds(children.ru_stime);
}

// cups-filters' text-to-PDF filter, run over the print file's pages as the spooler writes them
// for the "TXT" device, one page of text to a sheet (96 columns, 66 lines inside 12 mm margins,
// as the PDF lays them out); the PDF is thrown away.
class Texttopdf {
 public:
  static constexpr const char* kFilter = "/usr/lib/cups/filter/texttopdf";

  static bool Installed() { return ::access(kFilter, X_OK) == 0; }

  Texttopdf() {
    const vakprint::PrintRendering text = vakprint::RenderPrintFile(PortfolioPrintFile());
    input_ = fs::temp_directory_path() / ("zem_render_bench_" + std::to_string(::getpid()));
    std::ofstream(input_, std::ios::binary) << text.text;
  }
  ~Texttopdf() { fs::remove(input_); }

  // The CPU seconds of one run; negative when it failed.
  double Run() const {
    const std::string command = std::string("env -u CHARSET ") + kFilter +
                                " 1 bench bench 1 'cpi=13.2 lpi=6.2 page-left=34 page-right=34"
                                " page-top=34 page-bottom=34' " +
                                input_.string() + " >/dev/null 2>&1";
    const double before = CpuSeconds();
    if (std::system(command.c_str()) != 0) return -1;
    return CpuSeconds() - before;
  }

 private:
  fs::path input_;
};

template <typename Renderer>
void Render(benchmark::State& state, Renderer& renderer, const CountingOutput& out, int* pages) {
  vakprint::ReadSummary summary = vakprint::ReadPages(PortfolioPrintFile(), &renderer);
  if (!summary.ok) state.SkipWithError(summary.error.c_str());
  *pages += summary.pages;
  benchmark::DoNotOptimize(out.written);
}

void BM_RenderPdf(benchmark::State& state) {
  PortfolioPrintFile();  // made before the clock runs
  int pages = 0;
  size_t bytes = 0;
  double cpu = 0;
  for (auto _ : state) {
    const double before = CpuSeconds();
    CountingOutput out;
    vakprint::PdfRenderer pdf(&out, vakprint::PaperNamed("a4"));
    Render(state, pdf, out, &pages);
    if (!pdf.Finish()) state.SkipWithError(pdf.error().c_str());
    bytes += out.written;
    cpu += CpuSeconds() - before;
  }
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
  const double pages_per_cpu_s = pages / cpu;
  state.counters["pages_per_cpu_s"] = pages_per_cpu_s;
  if (!Texttopdf::Installed()) return;
  // As many runs of texttopdf as of the renderer, over the same pages.
  const Texttopdf filter;
  double filter_cpu = 0;
  for (benchmark::IterationCount run = 0; run < state.iterations(); ++run) {
    const double seconds = filter.Run();
    if (seconds < 0) {
      state.SkipWithError("texttopdf failed");
      return;
    }
    filter_cpu += seconds;
  }
  state.counters["ratio_to_texttopdf"] = pages_per_cpu_s / (pages / filter_cpu);
}

void BM_RenderText(benchmark::State& state) {
  int pages = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    CountingOutput out;
    vakprint::TextRenderer text(&out);
    Render(state, text, out, &pages);
    bytes += out.written;
  }
  state.counters["pages_per_s"] = benchmark::Counter(pages, benchmark::Counter::kIsRate);
  state.counters["bytes_per_page"] = static_cast<double>(bytes) / pages;
}

BENCHMARK(BM_RenderPdf)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RenderText)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();

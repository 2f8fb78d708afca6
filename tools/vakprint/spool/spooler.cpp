/*
 * Reads the work directory's print file and sends its pages where the device record says: a text
 * file, a PDF file, a terminal preview or a printer queue. Spool makes one Spooler, whose Run
 * reads only the device record and picks a route with RouteForDevice. Each rendering reopens the
 * print file and reads it whole through a PageSink, leaving the result in summary_, which Pages
 * and Went then read. Output files pass through WriteReplacing, and warnings and failures gather
 * in report_.
 */
#include "tools/vakprint/spool/spooler.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <vector>

#include "format/text_utils.h"
#include "platform/cp850.h"
#include "platform/services.h"
#include "tools/vakprint/spool/label_layout.h"
#include "tools/vakprint/spool/label_request.h"
#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/pdf_render.h"
#include "tools/vakprint/spool/preview.h"
#include "tools/vakprint/spool/print_reader.h"
#include "tools/vakprint/spool/text_render.h"

namespace zem::vakprint {
namespace {

using platform::Files;

// Keeps the pages for the preview.
class PageList : public PageSink {
 public:
  // Each page is copied, and the sink never refuses one, so reading stops only at the end of the
  // file or at a fault.
  bool AddPage(const Page& page) override {
    pages.push_back(page);
    return true;
  }
  std::vector<Page> pages;
};

class Spooler {
 public:
  explicit Spooler(const SpoolJob& job) : job_(job) {}
  SpoolReport Run();

 private:
  std::string Shown(const std::string& path) { return Files().HostPath(path); }
  std::string Path(const char* name) { return job_.work_dir + name; }
  // Failures add to the messages rather than replacing them, and any one of them leaves the exit
  // code at 1.
  void Fail(const std::string& message) {
    report_.exit_code = 1;
    report_.errors += "vakprint: " + message + "\n";
  }
  // The print file's fault, with its line.
  // Where the pages went, for the program's summary.
  void Went(const char* outcome, const std::string& where) {
    report_.outcome = outcome;
    report_.where = where;
    report_.pages = summary_.pages;
  }

  void FailRead() {
    const std::string line =
        summary_.error_line > 0 ? "line " + std::to_string(summary_.error_line) + ": " : "";
    Fail(Shown(Path("vakprint.tmp")) + ": " + line + summary_.error + "; nothing printed");
  }
  // Renders the print file into `path` through a temporary file renamed into place when the
  // rendering is whole. False, with the message given, when it is not.
  bool WriteReplacing(const std::string& path,
                      const std::function<bool(platform::OutputFile*)>& render);
  // Reads the print file through the sink, a block at a time.
  ReadSummary ReadPrintFile(PageSink* sink);
  bool WritePdf(const std::string& path);
  bool WriteText(const std::string& path);
  void PrintOn(const std::string& queue);
  void Preview();
  // Decides, once, whether the PDF is laid out on a label sheet.
  void ChooseLabelSheet();
  std::string Pages() const {
    return std::to_string(summary_.pages) + (summary_.pages == 1 ? " page" : " pages");
  }

  const SpoolJob& job_;
  // The sheet and request the PDF's labels are laid out by, when they are.
  struct Labels {
    LabelSheetSpec sheet;
    LabelRequest request;
  };
  bool labels_chosen_ = false;
  std::optional<Labels> labels_;
  long cut_label_lines_ = 0;
  ReadSummary summary_;
  SpoolReport report_;
};

bool Spooler::WriteReplacing(const std::string& path,
                             const std::function<bool(platform::OutputFile*)>& render) {
  // "vakprint.pdf" is written as "vakprint.pdf.part", so the previous file stays readable until
  // the rename.
  const std::string temporary = path + ".part";
  std::unique_ptr<platform::OutputFile> out = Files().OpenOutput(temporary, false);
  if (!out) {
    Fail(Shown(temporary) + ": cannot create the file");
    return false;
  }
  const bool rendered = render(out.get());
  // The file is closed before any check, so the removals below act on a closed file.
  const bool closed = out->Close();
  // A reading fault is reported ahead of the render's false result, which it also causes;
  // otherwise it would show as a full disk. output_failed marks a write fault, which goes to the
  // message below.
  if (!summary_.ok && !summary_.output_failed) {
    Files().Remove(temporary);
    FailRead();
    return false;
  }
  if (!rendered || !closed) {
    Files().Remove(temporary);
    Fail(Shown(path) +
         ": could not be written (is the disk full?); the previous file is unchanged");
    return false;
  }
  if (!Files().Rename(temporary, path)) {
    Files().Remove(temporary);
    Fail(Shown(path) + ": cannot replace the file");
    return false;
  }
  return true;
}

// Each call reopens the print file from its start, so a preview followed by a PDF reads it twice.
ReadSummary Spooler::ReadPrintFile(PageSink* sink) {
  std::unique_ptr<platform::InputFile> file = Files().OpenInput(Path("vakprint.tmp"));
  if (!file) {
    ReadSummary summary;
    summary.error = "cannot read the print file";
    return summary;
  }
  return ReadPages(file.get(), sink);
}

void Spooler::ChooseLabelSheet() {
  // Once per run, so its warnings are appended only once.
  if (labels_chosen_) return;
  labels_chosen_ = true;
  std::unique_ptr<platform::InputFile> file = Files().OpenInput(Path("vakprint.tmp"));
  // Without a file no labels are chosen, and the failed reading reports it.
  if (!file) return;  // the rendering tells
  PrintFileReader reader(file.get());
  const LabelAsk ask = FindLabelRequest(&reader);
  if (!ask.asked) return;
  // A grid warning leaves the exit code alone and labels_ empty, so the PDF uses job_.paper.
  auto on_grid = [&](const std::string& why) {
    report_.errors += "vakprint: " + why + "; the labels are printed on the grid\n";
  };
  if (!ask.request) return on_grid(ask.why);
  const LabelRequest& request = *ask.request;
  const SheetCatalogue catalogue = LoadSheetCatalogue(job_.sheet_sources);
  const std::string name = "label sheet \"" + platform::Cp850ToUtf8(request.sheet) + "\"";
  const LabelSheetSpec* sheet = catalogue.Find(request.sheet);
  if (!sheet) {
    // An empty reason means the catalogue lacks the sheet altogether.
    const std::string refused = catalogue.WhyRefused(request.sheet);
    return on_grid(refused.empty() ? name + " is not known (vakprint --sheets lists the sheets)"
                                   : name + " refused: " + refused);
  }
  // Both counts must match. A 3x8 sheet against a file asking 2x7 gives "has 3x8 labels, the print
  // file 2x7".
  if (sheet->across != request.across || sheet->down != request.down) {
    return on_grid(name + " has " + std::to_string(sheet->across) + "x" +
                   std::to_string(sheet->down) + " labels, the print file " +
                   std::to_string(request.across) + "x" + std::to_string(request.down));
  }
  labels_ = Labels{*sheet, request};
}

bool Spooler::WritePdf(const std::string& path) {
  ChooseLabelSheet();
  return WriteReplacing(path, [&](platform::OutputFile* out) {
    const Paper paper = labels_ ? Paper{labels_->sheet.paper, labels_->sheet.paper_width,
                                        labels_->sheet.paper_height}
                                : job_.paper;
    PdfRenderer pdf(out, paper);
    std::optional<LabelSheetPrinter> on_sheet;
    // With labels, pages pass through the label printer, which lays them on the sheet and hands
    // them to the PDF.
    if (labels_) on_sheet.emplace(&pdf, labels_->sheet, labels_->request, job_.label_outlines);
    summary_ = ReadPrintFile(on_sheet ? static_cast<PageSink*>(&*on_sheet) : &pdf);
    if (on_sheet) cut_label_lines_ = on_sheet->cut_lines();
    // Finish runs even after a reading fault. output_failed is set here so that WriteReplacing
    // reports a write fault rather than a reading one.
    const bool finished = pdf.Finish();
    if (summary_.output_failed || !finished) {
      summary_.output_failed = true;
      return false;
    }
    return summary_.ok;
  });
}

bool Spooler::WriteText(const std::string& path) {
  return WriteReplacing(path, [&](platform::OutputFile* out) {
    TextRenderer text(out);
    summary_ = ReadPrintFile(&text);
    return summary_.ok;
  });
}

// Renders the PDF, keeps it in the work directory and hands it to the queue.
void Spooler::PrintOn(const std::string& queue) {
  const std::string pdf = Path("vakprint.pdf");
  if (!WritePdf(pdf)) return;
  // With zero pages the PDF is written but not submitted, and the exit code stays 0.
  if (summary_.pages == 0) {
    report_.done = "vakprint: nothing to print (0 pages)";
    report_.outcome = "nothing";
    return;
  }
  const platform::CalendarDate today = platform::Time().Today();
  char date[16];
  // Zero-padded year, month and day, used only in the queue's job title.
  std::snprintf(date, sizeof date, "%04d-%02d-%02d", today.year, today.month, today.day);
  const std::string title = "vakprint " + std::string(date) + ", " + Pages();
  // An empty queue name stands for the default queue.
  QueueAnswer answer = job_.queues->Submit(platform::Cp850ToUtf8(queue), Shown(pdf), title);
  if (!answer.ok) {
    // The PDF written above stays in the work directory for another try.
    Fail(answer.message + "; the " + Pages() + " are kept in " + Shown(pdf));
    return;
  }
  report_.done = "vakprint: " + Pages() + " sent to " + answer.message;
  Went("queued", answer.message);
}

void Spooler::Preview() {
  PageList list;
  // Every page is held in memory, and a reading fault ends the run before the terminal is taken.
  summary_ = ReadPrintFile(&list);
  if (!summary_.ok) {
    FailRead();
    return;
  }
  std::string why;
  if (!job_.open_screen || !job_.open_screen(&why)) {
    // Only a warning: if the PDF is then written, the exit code stays 0.
    report_.errors +=
        "vakprint: no terminal for the preview (" + why + "); the pages are saved as PDF instead\n";
    if (WritePdf(Path("vakprint.pdf"))) {
      report_.done = "vakprint: " + Pages() + " saved in " + Shown(Path("vakprint.pdf"));
      Went("saved", Shown(Path("vakprint.pdf")));
    }
    return;
  }
  switch (RunPreview(list.pages)) {
    case PreviewChoice::kPrint:
      // The default queue; PrintOn reads the print file again to write its PDF.
      PrintOn("");
      break;
    case PreviewChoice::kSavePdf:
      if (WritePdf(Path("vakprint.pdf"))) {
        report_.done = "vakprint: " + Pages() + " saved in " + Shown(Path("vakprint.pdf"));
        Went("saved", Shown(Path("vakprint.pdf")));
      }
      break;
    case PreviewChoice::kDiscard:
      // Nothing is written, and the outcome still counts as success.
      report_.done = "vakprint: " + Pages() + " looked at and discarded";
      Went("discarded", "");
      break;
  }
}

SpoolReport Spooler::Run() {
  const std::string input = Path("vakprint.tmp");
  if (Files().IsDirectory(input)) {
    Fail(Shown(input) + ": is a directory, not a print file");
    return report_;
  }
  std::unique_ptr<platform::InputFile> file = Files().OpenInput(input);
  // Old output files are removed, so a failed run leaves none that would pass for its own pages.
  if (!file) {
    // What an earlier run left would pass for this run's pages.
    for (const char* old : {"vakprint.pdf", "vakprint.txt"}) {
      if (Files().Exists(Path(old)) && Files().Remove(Path(old))) {
        report_.errors += "vakprint: " + Shown(Path(old)) + " of an earlier run removed\n";
      }
    }
    Fail(Shown(input) + ": cannot read the print file");
    return report_;
  }
  PrintFileReader reader(file.get());
  PrintRecord device;
  // Its result goes unchecked. A faulty first record routes as an empty device, that is to a PDF,
  // and that rendering reads the file again and reports the fault.
  reader.Next(&device);
  const Route route = RouteForDevice(reader.failed() ? "" : device.text);
  switch (route.kind) {
    case Route::Kind::kTextFile:
      if (WriteText(Path("vakprint.txt"))) {
        report_.done = "vakprint: " + Pages() + " printed to " + Shown(Path("vakprint.txt"));
        Went("saved", Shown(Path("vakprint.txt")));
      }
      break;
    case Route::Kind::kPdfFile:
      if (WritePdf(Path("vakprint.pdf"))) {
        report_.done = "vakprint: " + Pages() + " saved in " + Shown(Path("vakprint.pdf"));
        Went("saved", Shown(Path("vakprint.pdf")));
      }
      break;
    case Route::Kind::kQueue:
      PrintOn(route.queue);
      break;
    case Route::Kind::kPreview:
      Preview();
      break;
  }
  // These warnings follow every route. cut_label_lines_ is set only by a PDF rendering, and
  // summary_ holds the last reading.
  if (cut_label_lines_ > 0) {
    report_.errors += "vakprint: " + std::to_string(cut_label_lines_) +
                      " label lines did not fit their label and were cut\n";
  }
  if (summary_.dropped > 0) {
    report_.errors += "vakprint: " + std::to_string(summary_.dropped) + " characters beyond line " +
                      std::to_string(kLastLine + 1) + " or column " + std::to_string(kLastColumn) +
                      " of their page lie off the paper and were left out\n";
  }
  return report_;
}

}  // namespace

Route RouteForDevice(std::string_view device) {
  std::string name = TrimBlanks(std::string(device));
  std::string upper = AsciiUpper(name);
  // The colon is dropped only for matching: " lpt1: " matches LPT1, but "Oficina:" names the queue
  // "Oficina:" with its case kept.
  if (!upper.empty() && upper.back() == ':') upper.pop_back();
  if (upper.empty() || upper == "PDF") return Route{Route::Kind::kPdfFile, ""};
  if (upper == "TXT") return Route{Route::Kind::kTextFile, ""};
  if (upper == "PANTALLA") return Route{Route::Kind::kPreview, ""};
  if (upper == "LPT1" || upper == "LPT2" || upper == "LPT3" || upper == "PRN") {
    return Route{Route::Kind::kQueue, ""};
  }
  return Route{Route::Kind::kQueue, name};
}

SpoolReport Spool(const SpoolJob& job) {
  // The Spooler keeps a reference to job, which lives for the whole call.
  return Spooler(job).Run();
}

}  // namespace zem::vakprint

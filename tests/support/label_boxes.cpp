/*
 * Reads a PDF's page count and word boxes through the poppler command-line tools, and checks them
 * against the labels a run should have printed. ReadPdfWords takes the count from pdfinfo and the
 * words from pdftotext -bbox, cutting the XHTML at each page tag so that each word gets a page
 * number. LabelsLandOnSheet files each word under the sheet position whose rectangle holds its
 * centre, puts each position's words in reading order and compares them with the expected label's
 * words, one line per mismatch.
 */
#include "support/label_boxes.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <regex>
#include <sstream>

namespace zem::testing {
namespace {

// Runs a command and gives its standard output.
std::string Output(const std::string& command) {
  // An empty string when the command cannot be started; the command's exit status is not looked
  // at.
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// The entities are replaced in turn with "&amp;" last, so "&amp;lt;" becomes the text "&lt;" and
// not "<". Each new search starts one past the last replacement, so a "&" just put in is not read
// as the start of a new entity.
std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, plain] : entities) {
    for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1)) {
      text.replace(at, std::strlen(entity), plain);
    }
  }
  return text;
}

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string Joined(const std::vector<std::string>& words) {
  std::string out;
  for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
  return out;
}

}  // namespace

PdfWords ReadPdfWords(const std::string& pdf_path) {
  PdfWords pdf;
  std::smatch pages;
  const std::string info = Output("pdfinfo '" + pdf_path + "' 2>&1");
  // Without a "Pages:" line, as when the tool is missing or the file is unreadable, the count
  // stays 0.
  if (std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+)\n)"))) {
    pdf.pages = std::stoi(pages[1]);
  }
  const std::string xhtml = Output("pdftotext -bbox '" + pdf_path + "' - 2>&1");
  const std::regex word(
      R"re(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)</word>)re");
  // Pages count from 0: the first "<page " found raises -1 to 0. Each page's body runs from its
  // tag to the next tag, or to the end of the output for the last page.
  int page = -1;
  size_t from = 0;
  for (size_t at = xhtml.find("<page ", from); at != std::string::npos;
       at = xhtml.find("<page ", from)) {
    ++page;
    const size_t next = xhtml.find("<page ", at + 1);
    const std::string body = xhtml.substr(at, next == std::string::npos ? next : next - at);
    for (std::sregex_iterator m(body.begin(), body.end(), word), end; m != end; ++m) {
      pdf.words.push_back(PdfWord{page, std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3]),
                                  std::stod((*m)[4]), Unescaped((*m)[5])});
    }
    if (next == std::string::npos) break;
    from = next;
  }
  return pdf;
}

std::string LabelsLandOnSheet(const PdfWords& pdf, const LabelSheetSpec& sheet,
                              const std::vector<std::vector<std::string>>& labels, int first) {
  std::ostringstream faults;
  const int per_sheet = sheet.across * sheet.down;
  const int last = first + static_cast<int>(labels.size()) - 1;
  // Positions count over all sheets from 0, so the last label's position fixes the page count.
  // With 2 across and 3 down (6 a sheet), first 2 and 5 labels, the last label sits at 6 and the
  // PDF must have 6 / 6 + 1 = 2 pages.
  const int pages = labels.empty() ? 0 : last / per_sheet + 1;
  if (pdf.pages != pages) faults << pdf.pages << " pages, not " << pages << "\n";
  // The words found in each label, by sheet position counted over all pages.
  std::map<int, std::vector<PdfWord>> found;
  for (const PdfWord& w : pdf.words) {
    const double cx = (w.x_min + w.x_max) / 2;
    const double cy = (w.y_min + w.y_max) / 2;
    int position = -1;
    // The first label whose rectangle holds the word's centre takes it. A word that pokes past
    // that label's edges still counts there, with a fault.
    for (int p = 0; p < per_sheet && position < 0; ++p) {
      const LabelOrigin at = LabelAt(sheet, p);
      if (cx >= at.x && cx <= at.x + sheet.label_width && cy >= at.y &&
          cy <= at.y + sheet.label_height) {
        position = p;
        if (w.x_min < at.x || w.x_max > at.x + sheet.label_width || w.y_min < at.y ||
            w.y_max > at.y + sheet.label_height) {
          faults << "\"" << w.text << "\" on page " << w.page + 1 << " crosses the edge of label "
                 << p + 1 << "\n";
        }
      }
    }
    if (position < 0) {
      faults << "\"" << w.text << "\" on page " << w.page + 1 << " lies in no label\n";
      continue;
    }
    // Keys are page * per_sheet + position, the same count that first and the label indices use.
    found[w.page * per_sheet + position].push_back(w);
  }
  for (auto& [position, words] : found) {
    // Reading order: by line (a baseline within half a word's height), then left to right.
    std::stable_sort(words.begin(), words.end(), [](const PdfWord& a, const PdfWord& b) {
      const double height = a.y_max - a.y_min;
      if (std::abs(a.y_min - b.y_min) > height / 2) return a.y_min < b.y_min;
      return a.x_min < b.x_min;
    });
    std::vector<std::string> texts;
    for (const PdfWord& w : words) texts.push_back(w.text);
    // A position no label was meant for expects no words, so anything printed there is reported.
    const int index = position - first;
    std::vector<std::string> expected;
    if (index >= 0 && index < static_cast<int>(labels.size())) {
      for (const std::string& line : labels[static_cast<size_t>(index)]) {
        for (const std::string& word : Words(line)) expected.push_back(word);
      }
    }
    if (texts != expected) {
      faults << "label at position " << position % per_sheet + 1 << " of page "
             << position / per_sheet + 1 << " holds \"" << Joined(texts) << "\", not \""
             << Joined(expected) << "\"\n";
    }
  }
  for (size_t i = 0; i < labels.size(); ++i) {
    const int position = first + static_cast<int>(i);
    // A label whose lines hold only blanks prints no words, so its absence is not a fault.
    if (!found.count(position) && !Words(Joined(labels[i])).empty()) {
      faults << "label " << i + 1 << " is missing from position " << position % per_sheet + 1
             << " of page " << position / per_sheet + 1 << "\n";
    }
  }
  return faults.str();
}

}  // namespace zem::testing

// The golden runs printed to PDF and read back with poppler's tools: the page count and paper
// size, and every word where the plain-text rendering has it (same line, same column).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp850.h"
#include "platform/files.h"
#include "support/label_boxes.h"
#include "support/sample_root.h"
#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/pdf_render.h"
#include "tools/vakprint/spool/text_render.h"

namespace zem::vakprint {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;

// Runs a command and gives its standard output.
std::string Output(const std::string& command, const fs::path& output) {
  EXPECT_EQ(std::system((command + " >" + output.string()).c_str()), 0) << command;
  return ReadAll(output);
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> Characters(const std::string& utf8) {
  std::vector<std::string> out;
  for (size_t i = 0; i < utf8.size();) {
    size_t n = 1;
    while (i + n < utf8.size() && (static_cast<unsigned char>(utf8[i + n]) & 0xC0) == 0x80) ++n;
    out.push_back(utf8.substr(i, n));
    i += n;
  }
  return out;
}

// Puts the words pdftotext found back on the printer's grid, page by page, as the plain-text
// rendering writes pages.
std::string TextFromWords(const testing::PdfWords& pdf, const std::vector<long>& page_lines,
                          double paper_width, double paper_height) {
  const double margin = PdfRenderer::kMarginPoints;
  const double cell = (paper_width - 2 * margin) / PdfRenderer::kColumns;
  std::vector<std::map<long, std::vector<std::string>>> pages(std::max(pdf.pages, 0));
  for (const testing::PdfWord& word : pdf.words) {
    const double line_height = (paper_height - 2 * margin) / page_lines.at(word.page);
    const long column = std::lround((word.x_min - margin) / cell);
    const long line = std::lround((word.y_min - margin) / line_height);
    std::vector<std::string>& row = pages.at(word.page)[line];
    const std::vector<std::string> characters = Characters(word.text);
    if (row.size() < column + characters.size()) row.resize(column + characters.size(), " ");
    std::copy(characters.begin(), characters.end(), row.begin() + column);
  }
  std::string text;
  for (size_t page = 0; page < pages.size(); ++page) {
    if (page > 0) text += '\f';
    long line = 0;
    for (const auto& [at, row] : pages[page]) {
      for (; line < at; ++line) text += '\n';
      for (const std::string& c : row) text += c;
      text += '\n';
      line = at + 1;
    }
  }
  return text;
}

// The lines of each page of a print file, as the PDF's grid takes them.
std::vector<long> PageLengths(const std::string& print_file) {
  struct Lengths : PageSink {
    bool AddPage(const Page& page) override {
      long lines = page.length > 0 ? page.length : PdfRenderer::kDefaultLines;
      if (!page.rows.empty()) lines = std::max(lines, page.rows.back().line + 1);
      lengths.push_back(lines);
      return true;
    }
    std::vector<long> lengths;
  } lengths;
  EXPECT_TRUE(ReadPages(print_file, &lengths).ok);
  return lengths.lengths;
}

class PdfGoldenTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("zem_pdf_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // Renders a print file to PDF on the given paper; the path of the PDF.
  fs::path Render(const std::string& print_file, const Paper& paper) {
    const fs::path pdf = dir_ / "out.pdf";
    platform::HostFileSystem files;
    auto out = files.OpenOutput(pdf.string(), false);
    PdfRenderer renderer(out.get(), paper);
    EXPECT_TRUE(ReadPages(print_file, &renderer).ok);
    EXPECT_TRUE(renderer.Finish()) << renderer.error();
    EXPECT_TRUE(out->Close());
    return pdf;
  }

  fs::path dir_;
};

TEST_P(PdfGoldenTest, PagesAndTextComeBack) {
  const fs::path golden = fs::path(ZEM_SOURCE_DIR) / "tests" / "golden";
  const std::string print_file = ReadAll(golden / (std::string(GetParam()) + ".tmp"));
  const std::string expected = ReadAll(golden / (std::string(GetParam()) + ".txt"));
  const std::vector<long> lengths = PageLengths(print_file);
  for (const char* paper_name : {"a4", "letter"}) {
    const Paper paper = PaperNamed(paper_name);
    const fs::path pdf = Render(print_file, paper);
    const std::string info = Output("pdfinfo " + pdf.string(), dir_ / "info.txt");
    std::smatch pages;
    ASSERT_TRUE(std::regex_search(info, pages, std::regex(R"(Pages:\s+(\d+)\n)"))) << info;
    EXPECT_EQ(std::stoul(pages[1]), lengths.size()) << paper_name;
    std::ostringstream size;
    size << "Page size:       " << paper.width << " x " << paper.height << " pts";
    EXPECT_NE(info.find(size.str()), std::string::npos) << info;
    EXPECT_EQ(
        TextFromWords(testing::ReadPdfWords(pdf.string()), lengths, paper.width, paper.height),
        expected)
        << paper_name;
  }
}

INSTANTIATE_TEST_SUITE_P(GoldenRuns, PdfGoldenTest,
                         ::testing::Values("letters_cat", "letters_spa_returned", "labels_9",
                                           "labels_3"),
                         [](const auto& info) { return std::string(info.param); });

// Style switches inside a line and across lines and pages: each piece stays at its column,
// whichever face it is set in and however the pieces are grouped for drawing.
TEST_F(PdfGoldenTest, StyleSwitchesKeepTheColumns) {
  std::string print_file = "DEVICEPDF\r\nPAGE 20 \r\n";
  for (const char* record : {" 3 ,plain, 0 ", "*b", " 0 , bold, 0 ", "*u", " 0 ,both, 0 ", "*bi",
                             " 0 ,it-under, 1 ", " 5 ,still, 0 ", "*@", " 0 ,plain, 2 ", "PAGE 20 ",
                             "*u", " 2 ,under, 0 ", "*u", " 0 ,_after, 1 "}) {
    print_file += std::string(record) + "\r\n";
  }
  const PrintRendering text = RenderPrintFile(print_file);
  ASSERT_TRUE(text.ok) << text.error;
  const Paper paper = PaperNamed("a4");
  const fs::path pdf = Render(print_file, paper);
  EXPECT_EQ(TextFromWords(testing::ReadPdfWords(pdf.string()), PageLengths(print_file), paper.width,
                          paper.height),
            text.text);
}

TEST(PaperTest, KnownNamesAndA4Otherwise) {
  EXPECT_NEAR(PaperNamed("letter").width, 612, 0.01);
  EXPECT_NEAR(PaperNamed("letter").height, 792, 0.01);
  EXPECT_NEAR(PaperNamed("a4").height, 841.89, 0.01);
  EXPECT_EQ(PaperNamed("no such paper").name, "a4");
}

}  // namespace
}  // namespace zem::vakprint

// The spooler's own PDF: numbers as PDF operands, the text of every code-page-850 character
// back out of each face, a structure qpdf and poppler accept, and failed writes reported.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>

#include "platform/cp850.h"
#include "platform/files.h"
#include "support/sample_root.h"
#include "support/temp_dir.h"
#include "tools/vakprint/spool/label_layout.h"
#include "tools/vakprint/spool/pdf_render.h"
#include "tools/vakprint/spool/pdf_writer.h"

namespace zem::vakprint {
namespace {

using testing::ReadAll;

TEST(PdfNumberTest, WrittenAsPlainDecimals) {
  const struct {
    double value;
    int decimals;
    const char* written;
  } cases[] = {
      {0, 3, "0"},
      {3, 3, "3"},
      {12.5, 3, "12.5"},
      {-0.25, 3, "-0.25"},
      {0.0004, 3, "0"},
      {0.0006, 3, "0.001"},
      {9.1229, 3, "9.123"},
      {-1234567.891, 3, "-1234567.891"},
      {595.275591, 6, "595.275591"},
      {841.8897637, 6, "841.889764"},
      {612, 6, "612"},
      {2.5, 0, "3"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendNumber(&out, c.value, c.decimals);
    EXPECT_EQ(out, c.written) << c.value;
  }
}

// Runs a command; its standard output, and its standard error into *errors.
std::string RunCommand(const std::string& command, const testing::TempDir& dir, std::string* errors,
                       int* status = nullptr) {
  const int result =
      std::system((command + " >" + dir.File("out") + " 2>" + dir.File("err")).c_str());
  if (status) *status = result;
  *errors = ReadAll(dir.File("err"));
  return ReadAll(dir.File("out"));
}

Row TextRow(long line, std::string bytes, uint8_t style) {
  Row row{line, std::move(bytes), {}};
  row.styles.assign(row.bytes.size(), static_cast<char>(style));
  return row;
}

class PdfFileTest : public ::testing::Test {
 protected:
  // Renders the pages; the PDF's path.
  std::string Render(const std::vector<Page>& pages) {
    const std::string path = dir_.File("out.pdf");
    platform::HostFileSystem files;
    auto out = files.OpenOutput(path, false);
    PdfRenderer renderer(out.get(), PaperNamed("a4"));
    for (const Page& page : pages) EXPECT_TRUE(renderer.AddPage(page));
    EXPECT_TRUE(renderer.Finish()) << renderer.error();
    EXPECT_TRUE(out->Close());
    return path;
  }

  testing::TempDir dir_;
};

// Every printable character of the code page, in each face, comes back as its character; the
// face shown is the one the style asks for.
TEST_F(PdfFileTest, EveryCharacterComesBackInEachFace) {
  const struct {
    uint8_t style;
    const char* face;  // in the embedded font's name
  } cases[] = {
      {0, "+DejaVuSansMono "},
      {kBold, "+DejaVuSansMono-Bold "},
      {kItalic, "+DejaVuSansMono-Oblique "},
      {kBold | kItalic | kUnderline, "+DejaVuSansMono-BoldOblique "},
  };
  // The characters from "!" on, 48 a line; the blank and the no-break space only separate.
  Page page{66, {}};
  std::string expected;
  for (int first = 33; first < 255; first += 48) {
    std::string bytes;
    for (int byte = first; byte < std::min(first + 48, 255); ++byte) {
      if (byte != 127) bytes.push_back(static_cast<char>(byte));
    }
    page.rows.push_back(TextRow(static_cast<long>(page.rows.size()) * 2, bytes, 0));
    expected += platform::Cp850ToUtf8(bytes) + "\n\n";
  }
  expected.resize(expected.size() - 1);
  for (const auto& c : cases) {
    for (Row& row : page.rows) row.styles.assign(row.bytes.size(), static_cast<char>(c.style));
    const std::string pdf = Render({page});
    std::string errors;
    EXPECT_EQ(RunCommand("pdftotext -layout -nopgbrk " + pdf + " -", dir_, &errors), expected)
        << int{c.style};
    EXPECT_EQ(errors, "");
    const std::string fonts = RunCommand("pdffonts " + pdf, dir_, &errors);
    EXPECT_NE(fonts.find(c.face), std::string::npos) << fonts;
    EXPECT_NE(fonts.find("CID TrueType"), std::string::npos) << fonts;
  }
}

// Letters, pages of more lines than usual (glyphs narrower than the cells), empty pages and a
// label sheet with its outlines: qpdf finds the structure sound, and poppler reads and draws it
// without a complaint.
TEST_F(PdfFileTest, StructureIsSound) {
  const std::string pdf = dir_.File("labels.pdf");
  {
    platform::HostFileSystem files;
    auto out = files.OpenOutput(pdf, false);
    PdfRenderer renderer(out.get(), PaperNamed("a4"));
    Page letter{66,
                {TextRow(0, "Recordatori (de) pagament \\ 100%", 0),
                 TextRow(3, "  subratllat", kUnderline), TextRow(65, "peu", kBold)}};
    Page tall{80, {TextRow(79, "last" + std::string(86, ' ') + "line", kItalic)}};
    EXPECT_TRUE(renderer.AddPage(letter));
    EXPECT_TRUE(renderer.AddPage(Page{}));
    EXPECT_TRUE(renderer.AddPage(tall));
    const double mm = kPointsPerMm;
    const LabelSheetSpec sheet{"Test",  "T1",    "A4", 595.28, 841.89,  3,       8,
                               70 * mm, 37 * mm, 0,    0,      70 * mm, 37 * mm, 5};
    LabelSheetPrinter labels(&renderer, sheet, LabelRequest{30, 5, 3, 8, ""}, true);
    EXPECT_TRUE(
        labels.AddPage(Page{40, {TextRow(0, "Nom Cognom", kBold), TextRow(1, "C. Major 1", 0)}}));
    EXPECT_TRUE(renderer.Finish()) << renderer.error();
    EXPECT_TRUE(out->Close());
  }
  std::string errors;
  int status = 0;
  const std::string check = RunCommand("qpdf --check " + pdf, dir_, &errors, &status);
  EXPECT_EQ(status, 0) << check << errors;
  EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;
  const std::string info = RunCommand("pdfinfo " + pdf, dir_, &errors);
  EXPECT_NE(info.find("Pages:           4\n"), std::string::npos) << info;
  EXPECT_EQ(errors, "");
  const std::string text = RunCommand("pdftotext -layout " + pdf + " -", dir_, &errors);
  EXPECT_NE(text.find("Recordatori (de) pagament \\ 100%"), std::string::npos) << text;
  // The last word of the tall page stands at its column, though its run began 90 cells before.
  const std::string boxes = RunCommand("pdftotext -bbox -f 3 -l 3 " + pdf + " -", dir_, &errors);
  std::smatch line;
  ASSERT_TRUE(
      std::regex_search(boxes, line, std::regex(R"re(<word xMin="([0-9.]+)"[^>]*>line<)re")))
      << boxes;
  const double cell = (PaperNamed("a4").width - 2 * PdfRenderer::kMarginPoints) / 96;
  EXPECT_NEAR(std::stod(line[1]), PdfRenderer::kMarginPoints + 90 * cell, 0.1);
  EXPECT_NE(text.find("Nom Cognom"), std::string::npos) << text;
  EXPECT_EQ(errors, "");
  RunCommand("pdftoppm -r 20 -gray " + pdf + " " + dir_.File("page"), dir_, &errors, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(errors, "");
}

// An output that takes `room` bytes and refuses the rest.
class ShortOutput : public platform::OutputFile {
 public:
  explicit ShortOutput(size_t room) : room_(room) {}
  bool Write(std::string_view bytes) override {
    if (bytes.size() > room_) return false;
    room_ -= bytes.size();
    written_ += bytes.size();
    return true;
  }
  bool Close() override { return true; }
  std::string LastError() const override { return "No space left on device"; }
  size_t written() const { return written_; }

 private:
  size_t room_;
  size_t written_ = 0;
};

// Whatever part of the PDF fails to reach the output (the pages, the fonts, the last bytes),
// the PDF is not finished and says why.
TEST(PdfWriteFailureTest, AnyFailedWriteFailsThePdf) {
  Page page{66, {}};
  for (long line = 0; line < 66; ++line) {
    page.rows.push_back(
        TextRow(line, "Linia " + std::to_string(line) + " del text de la carta", 0));
  }
  const auto render = [&](platform::OutputFile* out, int pages) {
    PdfRenderer renderer(out, PaperNamed("a4"));
    for (int i = 0; i < pages; ++i) renderer.AddPage(page);
    const bool finished = renderer.Finish();
    return std::make_pair(finished, renderer.error());
  };
  ShortOutput whole(size_t{1} << 30);
  ASSERT_TRUE(render(&whole, 300).first);
  const size_t size = whole.written();
  ASSERT_GT(size, size_t{128} * 1024);  // so that pages go out before the end
  for (size_t room : {size_t{0}, size_t{1000}, size / 2, size - 1}) {
    ShortOutput out(room);
    const auto [finished, error] = render(&out, 300);
    EXPECT_FALSE(finished) << room;
    EXPECT_EQ(error, "the PDF could not be written: No space left on device") << room;
  }
}

}  // namespace
}  // namespace zem::vakprint

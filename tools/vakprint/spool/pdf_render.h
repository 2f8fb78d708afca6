#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/paper.h"
#include "tools/vakprint/spool/pdf_font.h"
#include "tools/vakprint/spool/pdf_writer.h"

namespace zem::vakprint {

// Draws pages into a PDF written to `out`, one PDF page per page of the print file. Text
// stands on a fixed grid (96 columns, or more when a line is longer, by the page's line count)
// inside margins on the paper, in a monospaced font found through fontconfig, bold,
// underlined and italic where the style switches say so.
class PdfRenderer : public PageSink {
 public:
  PdfRenderer(platform::OutputFile* out, const Paper& paper);
  ~PdfRenderer() override;
  PdfRenderer(const PdfRenderer&) = delete;
  PdfRenderer& operator=(const PdfRenderer&) = delete;

  bool AddPage(const Page& page) override;
  // Completes the PDF (call once); false when any of it failed to reach the output.
  bool Finish();
  // Why the rendering failed, when it did.
  std::string error() const;

  // For pages laid out elsewhere (label sheets): whether pages can be drawn, the font's
  // advance and ascent for a size of 1, a row's text from x0 in cells of `cell` points, a
  // rectangle's edge (before any text of the page), and the end of the page.
  bool ready() const { return fonts_[0] && !writer_.failed(); }
  double advance() const { return advance_; }
  double ascent() const { return ascent_; }
  void DrawRowAt(const Row& row, double x0, double baseline, double cell, double size);
  void DrawOutline(double x, double y, double width, double height);
  bool EndPage();

  static constexpr long kColumns = 96;
  static constexpr long kDefaultLines = 66;      // for a page record of no lines
  static constexpr double kMarginPoints = 34.0;  // 12 mm

 private:
  // Starts the page's text object, or a face or size of it, where they change.
  void SetText(int font, double size, double cell);

  PdfWriter writer_;
  Paper paper_;
  std::array<std::unique_ptr<PdfFont>, 8> fonts_;  // by kBold | kItalic: the faces found
  // The face each of those prints in: its own where the family has it, else the regular one.
  // Underlining is drawn.
  std::array<int, 8> font_of_style_{};
  uint32_t pages_ = 0;      // the page tree's object
  uint32_t resources_ = 0;  // the page resources all pages share
  std::vector<uint32_t> page_objects_;
  // The page being drawn: its operators, its underlines (filled after the text), and the
  // text state they leave.
  std::string content_;
  std::string underlines_;
  bool in_text_ = false;
  bool outlined_ = false;
  int font_ = -1;
  int64_t size_ = 0;     // thousandths of a point, as written
  int64_t spacing_ = 0;  // the same
  int64_t x_ = 0;        // the start of the text line, in thousandths of a point
  int64_t y_ = 0;
  double advance_ = 0.6;  // glyph advance for a font size of 1
  double ascent_ = 0.76;
  std::string error_;
};

}  // namespace zem::vakprint

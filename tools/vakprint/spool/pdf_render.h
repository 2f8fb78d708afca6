#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/files.h"
#include "tools/vakprint/spool/page_model.h"
#include "tools/vakprint/spool/paper.h"

typedef struct _cairo_surface cairo_surface_t;
typedef struct _cairo cairo_t;
typedef struct _cairo_font_face cairo_font_face_t;
typedef struct _cairo_scaled_font cairo_scaled_font_t;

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
  bool ready() const { return faces_[0].face && !writer_.failed; }
  double advance() const { return advance_; }
  double ascent() const { return ascent_; }
  void DrawRowAt(const Row& row, double x0, double baseline, double cell, double size);
  void DrawOutline(double x, double y, double width, double height);
  bool EndPage();

  static constexpr long kColumns = 96;
  static constexpr long kDefaultLines = 66;      // for a page record of no lines
  static constexpr double kMarginPoints = 34.0;  // 12 mm

  // Where cairo's output goes.
  struct Writer {
    platform::OutputFile* out;
    bool failed;
  };

 private:
  struct Face {
    cairo_font_face_t* face = nullptr;
    std::array<unsigned long, 256> glyphs{};  // glyph of each code-page-850 byte
  };
  void LoadFaces();
  // Makes the faces' fonts at this size, unless they are made already.
  void ScaleFaces(double size);
  // Shows the glyphs gathered so far in the face they were gathered for.
  void ShowGlyphs();
  // Gathers a row's glyphs, and its underlines into the page's path, from x0 in cells of
  // `cell` points, in the faces scaled to `size`.
  void GatherRow(const Row& row, double x0, double baseline, double cell, double size);

  Writer writer_;
  Paper paper_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
  std::array<Face, 8> faces_{};  // by kBold | kItalic
  // The faces at the size of the last page: pages of one print file mostly share their grid,
  // and making a font is costly.
  std::array<cairo_scaled_font_t*, 8> scaled_{};
  double scaled_size_ = 0;
  // A page's text goes to cairo in as few calls as its styles allow: each call costs a good
  // deal more than a glyph does. The glyphs of consecutive runs in one face gather here.
  struct Glyphs;
  std::unique_ptr<Glyphs> glyphs_;
  bool underlined_ = false;  // the page's path holds underlines to fill
  double advance_ = 0.6;     // glyph advance for a font size of 1
  double ascent_ = 0.76;
};

}  // namespace zem::vakprint

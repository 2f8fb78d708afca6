#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tools/vakprint/spool/pdf_writer.h"

namespace zem::vakprint {

// One face of the monospaced family the spooler prints in, found through fontconfig, measured
// with FreeType and embedded in the PDF as a subset of the glyphs the pages used. Text is shown
// in it with one byte of code page 850 per character: the font's encoding maps each byte to a
// glyph and its ToUnicode map gives the character back to text extraction.
class PdfFont {
 public:
  // The installed face nearest to the family in this weight and slant, or null when there is
  // none in TrueType outlines, which the PDF can embed.
  static std::unique_ptr<PdfFont> Find(bool bold, bool italic);

  // Whether the two are the same face of the same file (a family without a bold face, say).
  bool SameFace(const PdfFont& other) const {
    return file_ == other.file_ && index_ == other.index_;
  }
  // Advance of a character and height above the baseline, for a size of 1.
  double advance() const { return advance_; }
  double ascent() const { return ascent_; }
  // Notes the bytes as shown, so that their glyphs go into the subset.
  void MarkUsed(std::string_view bytes) {
    for (char byte : bytes) used_[static_cast<uint8_t>(byte)] = true;
  }
  // Whether any page showed text in this face.
  bool used() const;

  // Writes the font as object `font` (a composite font and the objects it names) with the
  // shared encoding and ToUnicode maps, its subset named with `tag` (six capital letters);
  // false with a reason when the subset could not be made.
  bool Write(PdfWriter* pdf, uint32_t font, uint32_t encoding, uint32_t to_unicode,
             std::string_view tag, std::string* error) const;

  // The maps every face shares: the encoding from bytes to character ids, and the characters
  // of code page 850 for text extraction.
  static void WriteEncoding(PdfWriter* pdf, uint32_t number);
  static void WriteToUnicode(PdfWriter* pdf, uint32_t number);

 private:
  PdfFont() = default;

  std::string file_;
  int index_ = 0;
  std::string name_;  // the PostScript name
  bool italic_ = false;
  double italic_angle_ = 0;
  double advance_ = 0.6;
  double ascent_ = 0.76;
  // In thousandths of the size, as the PDF's font dictionaries want them.
  int descent_ = 0;
  std::array<int, 4> box_{};
  std::array<double, 256> widths_{};
  std::array<uint32_t, 256> glyphs_{};  // glyph of each code-page-850 byte (0: none)
  std::array<bool, 256> used_{};
};

}  // namespace zem::vakprint

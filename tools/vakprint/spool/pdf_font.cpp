/*
 * Finds one face of a monospaced family through fontconfig, checks with FreeType that it has
 * TrueType outlines, and records its metrics and the glyph and width for each code page 850 byte.
 * While pages are drawn, MarkUsed records which bytes appear in this face. Write then uses
 * HarfBuzz to cut the face down to those glyphs and emits a composite font with its CID font,
 * descriptor, font program and CIDToGIDMap. WriteEncoding and WriteToUnicode emit the two maps
 * that every face's Write refers to by object number. Find must come first, and every MarkUsed
 * call must come before Write.
 */
#include "tools/vakprint/spool/pdf_font.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H
#include FT_TRUETYPE_TABLES_H
#include FT_TRUETYPE_TAGS_H
#include <hb-subset.h>
#include <hb.h>

#include <algorithm>
#include <cstdio>

#include "platform/cp850.h"

namespace zem::vakprint {
namespace {

// Both names go into one fontconfig pattern; fontconfig prefers the earlier family and falls back
// on the generic "monospace" alias.
constexpr const char* kFamilies[] = {"DejaVu Sans Mono", "monospace"};

// The file and face index fontconfig matches for the family in this weight and slant.
bool Match(bool bold, bool italic, std::string* file, int* index) {
  // When fontconfig cannot initialise, there is no match, and Find returns null.
  if (!FcInit()) return false;
  FcPattern* pattern = FcPatternCreate();
  for (const char* family : kFamilies) {
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  }
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  // Configuration and default substitutions must be applied to the pattern before matching, or the
  // match ignores aliases and unset defaults.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  int face = 0;
  // When the match has no FC_INDEX, *index keeps its value, which is 0 for a new PdfFont.
  const bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    *file = reinterpret_cast<const char*>(path);
    if (FcPatternGetInteger(match, FC_INDEX, 0, &face) == FcResultMatch) *index = face;
  }
  FcPatternDestroy(match);
  return found;
}

// Thousandths of a unit from font units.
int Thousandths(long units, long per_em) {
  // Integer division truncates toward zero: a descender of -483 at 2048 units per em gives -483000
  // / 2048 = -235. Find has already ensured per_em > 0.
  return static_cast<int>(units * 1000 / per_em);
}

// Writes two uppercase digits, high nibble first, so 0xC9 gives "C9". The byte must be below 256.
void AppendHexByte(std::string* out, unsigned byte) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out->push_back(kHex[byte >> 4]);
  out->push_back(kHex[byte & 15]);
}

}  // namespace

std::unique_ptr<PdfFont> PdfFont::Find(bool bold, bool italic) {
  std::unique_ptr<PdfFont> font(new PdfFont);
  // The font is created first so that Match can fill file_ and index_ in place.
  if (!Match(bold, italic, &font->file_, &font->index_)) return nullptr;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  FT_Face face = nullptr;
  // Because the check chains with &&, face is only read when FT_New_Face succeeded.
  bool usable = FT_New_Face(library, font->file_.c_str(), font->index_, &face) == 0;
  // With a null buffer, FT_Load_Sfnt_Table only stores the table's length. An error or a zero
  // length means the face has no glyf table.
  FT_ULong glyf = 0;
  // TrueType outlines only: the PDF embeds this kind of font program as it is.
  usable = usable && FT_IS_SFNT(face) && FT_IS_SCALABLE(face) && face->units_per_EM > 0 &&
           FT_Load_Sfnt_Table(face, TTAG_glyf, 0, nullptr, &glyf) == 0 && glyf > 0;
  if (usable) {
    const long per_em = face->units_per_EM;
    const char* name = FT_Get_Postscript_Name(face);
    // Used when the face has no PostScript name.
    font->name_ = name ? name : "Monospace";
    // A name in the PDF is written without delimiters or blanks.
    std::replace_if(
        font->name_.begin(), font->name_.end(),
        [](char c) {
          // Any byte outside printable ASCII, or any PDF delimiter, becomes '-', so "Sans Mono"
          // becomes "Sans-Mono".
          return c <= ' ' || c > '~' ||
                 std::string_view("()<>[]{}/%#").find(c) != std::string_view::npos;
        },
        '-');
    font->italic_ = face->style_flags & FT_STYLE_FLAG_ITALIC;
    if (const auto* post =
            static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
      // italicAngle is 16.16 fixed point, so -720896 / 65536 gives -11 degrees.
      font->italic_angle_ = static_cast<double>(post->italicAngle) / 65536;
    }
    // Ascent stays a fraction of the em, for the renderer at size 1. Write scales it by 1000,
    // while descent and box are already in thousandths.
    font->ascent_ = static_cast<double>(face->ascender) / static_cast<double>(per_em);
    font->descent_ = Thousandths(face->descender, per_em);
    font->box_ = {Thousandths(face->bbox.xMin, per_em), Thousandths(face->bbox.yMin, per_em),
                  Thousandths(face->bbox.xMax, per_em), Thousandths(face->bbox.yMax, per_em)};
    for (int byte = 0; byte < 256; ++byte) {
      const char32_t code_point = platform::Cp850ToCodePoint(static_cast<uint8_t>(byte));
      // Control bytes have no glyph, as before.
      if (byte >= 32 && byte != 127) font->glyphs_[byte] = FT_Get_Char_Index(face, code_point);
      FT_Fixed advance = 0;
      // FT_LOAD_NO_SCALE gives font units, so an advance of 1233 at 2048 per em is a width of
      // 602.05. If the call fails, advance stays 0 and the width is 0.
      FT_Get_Advance(face, font->glyphs_[byte], FT_LOAD_NO_SCALE, &advance);
      font->widths_[byte] = static_cast<double>(advance) * 1000 / static_cast<double>(per_em);
    }
    FT_Fixed m = 0;
    // When 'M' has no advance, advance_ keeps its default of 0.6.
    if (FT_Get_Advance(face, font->glyphs_['M'], FT_LOAD_NO_SCALE, &m) == 0 && m > 0) {
      font->advance_ = static_cast<double>(m) / static_cast<double>(per_em);
    }
  }
  // The face exists only if FT_New_Face succeeded, but the library is released on every path.
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (!usable) return nullptr;
  return font;
}

bool PdfFont::used() const {
  // True as soon as any byte has been marked.
  return std::find(used_.begin(), used_.end(), true) != used_.end();
}

bool PdfFont::Write(PdfWriter* pdf, uint32_t font, uint32_t encoding, uint32_t to_unicode,
                    std::string_view tag, std::string* error) const {
  // The subset: the glyphs used, renumbered from 0 (the missing glyph), with their hinting
  // (small sizes on screen and on coarse printers) and without the tables for laying out text.
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file_.c_str());
  if (!blob) {
    *error = "the font " + file_ + " could not be read";
    return false;
  }
  hb_face_t* face = hb_face_create(blob, static_cast<unsigned>(index_));
  // The face keeps its own reference to the blob, so the blob can be released here.
  hb_blob_destroy(blob);
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  hb_subset_plan_t* plan = nullptr;
  hb_face_t* subset = nullptr;
  if (input) {
    hb_set_t* glyphs = hb_subset_input_glyph_set(input);
    // Glyph 0 is kept, so the subset has a missing glyph at 0.
    hb_set_add(glyphs, 0);
    for (int byte = 0; byte < 256; ++byte) {
      // Bytes that share a glyph, and bytes without one (glyph 0), add nothing new to the set.
      if (used_[byte]) hb_set_add(glyphs, glyphs_[byte]);
    }
    hb_set_t* dropped = hb_subset_input_set(input, HB_SUBSET_SETS_DROP_TABLE_TAG);
    for (hb_tag_t table :
         {HB_TAG('G', 'S', 'U', 'B'), HB_TAG('G', 'P', 'O', 'S'), HB_TAG('G', 'D', 'E', 'F'),
          HB_TAG('k', 'e', 'r', 'n'), HB_TAG('n', 'a', 'm', 'e'), HB_TAG('p', 'o', 's', 't')}) {
      hb_set_add(dropped, table);
    }
    plan = hb_subset_plan_create_or_fail(face, input);
    hb_subset_input_destroy(input);
  }
  if (plan) subset = hb_subset_plan_execute_or_fail(plan);
  // The source face is no longer needed. On success the plan stays alive because its glyph mapping
  // is read below.
  hb_face_destroy(face);
  if (!subset) {
    if (plan) hb_subset_plan_destroy(plan);
    *error = "the font " + file_ + " could not be subset";
    return false;
  }
  // Character id = byte; the map from character ids to the subset's glyphs, two bytes each.
  const hb_map_t* new_glyph = hb_subset_plan_old_to_new_glyph_mapping(plan);
  // Starts as 512 zero bytes, so every byte not used maps to glyph 0. If 'A' (0x41) becomes glyph
  // 300, positions 130 and 131 hold 0x01 and 0x2C.
  std::string cid_to_glyph(512, '\0');
  for (int byte = 0; byte < 256; ++byte) {
    if (!used_[byte]) continue;
    const hb_codepoint_t glyph = hb_map_get(new_glyph, glyphs_[byte]);
    if (glyph == HB_MAP_VALUE_INVALID) continue;
    cid_to_glyph[2 * byte] = static_cast<char>(glyph >> 8);
    cid_to_glyph[2 * byte + 1] = static_cast<char>(glyph & 0xFF);
  }
  // The mapping belongs to the plan, so the plan is destroyed only after the loop.
  hb_subset_plan_destroy(plan);
  // The blob is referenced before the subset face is destroyed, which keeps program_data valid
  // until the blob is destroyed below.
  hb_blob_t* program = hb_face_reference_blob(subset);
  hb_face_destroy(subset);
  unsigned program_length = 0;
  const char* program_data = hb_blob_get_data(program, &program_length);

  // These numbers are reserved before the font object is written, so the font can refer to objects
  // that follow it.
  const uint32_t descendant = pdf->Reserve();
  const uint32_t descriptor = pdf->Reserve();
  const uint32_t file = pdf->Reserve();
  const uint32_t map = pdf->Reserve();
  // Gives a subset name of the form "/TAG+PostScriptName".
  std::string name = "/";
  name += tag;
  name += '+';
  name += name_;

  pdf->BeginObject(font);
  std::string& text = pdf->text();
  text += "<</Type/Font/Subtype/Type0/BaseFont" + name + "/Encoding ";
  AppendReference(&text, encoding);
  text += "/DescendantFonts[";
  AppendReference(&text, descendant);
  text += "]/ToUnicode ";
  AppendReference(&text, to_unicode);
  text += ">>";
  pdf->EndObject();

  pdf->BeginObject(descendant);
  text += "<</Type/Font/Subtype/CIDFontType2/BaseFont" + name +
          "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor ";
  AppendReference(&text, descriptor);
  text += "/DW ";
  // The default width is that of 'M'.
  AppendNumber(&text, widths_['M']);
  // Widths as ranges of equal widths: a monospaced face needs one or a few.
  text += "/W[";
  // Writes "first last width" for each run of equal widths across 0 to 255. Control bytes use
  // glyph 0's width, so they usually form runs of their own, as in "0 31 a 32 126 b 127 127 a 128
  // 255 b".
  for (int first = 0; first < 256;) {
    int last = first;
    while (last + 1 < 256 && widths_[last + 1] == widths_[first]) ++last;
    AppendInteger(&text, first);
    text += ' ';
    AppendInteger(&text, last);
    text += ' ';
    AppendNumber(&text, widths_[first]);
    text += ' ';
    first = last + 1;
  }
  text += "]/CIDToGIDMap ";
  AppendReference(&text, map);
  text += ">>";
  pdf->EndObject();

  pdf->BeginObject(descriptor);
  // Flags: fixed pitch, symbolic (its own encoding), italic where it is.
  text +=
      "<</Type/FontDescriptor/FontName" + name + "/Flags " + (italic_ ? "69" : "5") + "/FontBBox[";
  for (int edge : box_) {
    AppendInteger(&text, edge);
    text += ' ';
  }
  text += "]/ItalicAngle ";
  AppendNumber(&text, italic_angle_);
  text += "/Ascent ";
  AppendNumber(&text, ascent_ * 1000);
  text += "/Descent ";
  AppendInteger(&text, descent_);
  text += "/CapHeight ";
  // The top of the bounding box stands in for the cap height.
  AppendInteger(&text, box_[3]);
  text += "/StemV 80/FontFile2 ";
  AppendReference(&text, file);
  text += ">>";
  pdf->EndObject();

  std::string length1 = "/Length1 ";
  // Length1 holds the program's uncompressed length, since WriteStream deflates the data and
  // records only the compressed /Length.
  AppendInteger(&length1, program_length);
  pdf->WriteStream(file, length1, std::string_view(program_data, program_length));
  hb_blob_destroy(program);
  pdf->WriteStream(map, "", cid_to_glyph);
  return true;
}

// One cidrange maps each byte 00 to FF to the CID equal to it. Each face's Write refers to this
// single stream.
void PdfFont::WriteEncoding(PdfWriter* pdf, uint32_t number) {
  // One byte a character, the byte being the character id.
  pdf->WriteStream(number,
                   "/Type/CMap/CMapName/Cp850-Bytes"
                   "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>",
                   "%!PS-Adobe-3.0 Resource-CMap\n"
                   "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                   "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> "
                   "def\n/CMapName /Cp850-Bytes def\n/CMapType 1 def\n"
                   "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n"
                   "1 begincidrange\n<00> <FF> 0\nendcidrange\n"
                   "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n");
}

void PdfFont::WriteToUnicode(PdfWriter* pdf, uint32_t number) {
  // Gives each byte from 32 to 255 except 127 one bfchar entry: 223 entries, written in blocks of
  // 100, 100 and 23.
  std::string entries;
  int count = 0;
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<00> <FF>\nendcodespacerange\n";
  // Returns early when the block is empty, so the final call writes nothing if the last entry
  // already filled a block.
  auto flush = [&] {
    if (count == 0) return;
    cmap += std::to_string(count) + " beginbfchar\n" + entries + "endbfchar\n";
    entries.clear();
    count = 0;
  };
  for (int byte = 32; byte < 256; ++byte) {
    if (byte == 127) continue;
    const char32_t code_point = platform::Cp850ToCodePoint(static_cast<uint8_t>(byte));
    entries += '<';
    AppendHexByte(&entries, static_cast<unsigned>(byte));
    entries += "> <";
    // The code point is written as two bytes, high byte first.
    AppendHexByte(&entries, static_cast<unsigned>(code_point >> 8));
    AppendHexByte(&entries, static_cast<unsigned>(code_point & 0xFF));
    entries += ">\n";
    if (++count == 100) flush();  // blocks hold at most 100 entries
  }
  flush();
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  pdf->WriteStream(number, "", cmap);
}

}  // namespace zem::vakprint

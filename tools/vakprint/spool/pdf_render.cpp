#include "tools/vakprint/spool/pdf_render.h"

#include <algorithm>
#include <cmath>

namespace zem::vakprint {
namespace {

constexpr double kLineSpacing = 1.15;  // line height for a font size of 1, at the least

int64_t Thousandths(double value) {
  return std::llround(value * 1000);
}

// Appends the bytes as a PDF string: parentheses and backslashes escaped, control bytes in
// octal; the rest, code page 850 as it is, is the font's encoding.
void AppendString(std::string* out, std::string_view bytes) {
  out->push_back('(');
  for (char c : bytes) {
    const auto byte = static_cast<uint8_t>(c);
    if (c == '(' || c == ')' || c == '\\') {
      out->push_back('\\');
      out->push_back(c);
    } else if (byte < 32) {
      const char octal[] = {'\\', static_cast<char>('0' + (byte >> 6)),
                            static_cast<char>('0' + ((byte >> 3) & 7)),
                            static_cast<char>('0' + (byte & 7))};
      out->append(octal, sizeof octal);
    } else {
      out->push_back(c);
    }
  }
  out->push_back(')');
}

}  // namespace

PdfRenderer::PdfRenderer(platform::OutputFile* out, const Paper& paper)
    : writer_(out), paper_(paper) {
  for (int style : {0, int{kBold}, int{kItalic}, kBold | kItalic}) {
    fonts_[style] = PdfFont::Find(style & kBold, style & kItalic);
  }
  // A style without a face of its own prints in the regular face, whose metrics set the grid.
  for (int style : {int{kBold}, int{kItalic}, kBold | kItalic}) {
    font_of_style_[style] = style;
    if (!fonts_[style] || (fonts_[0] && fonts_[style]->SameFace(*fonts_[0]))) {
      fonts_[style].reset();
      font_of_style_[style] = 0;
    }
  }
  if (fonts_[0]) {
    advance_ = fonts_[0]->advance();
    ascent_ = fonts_[0]->ascent();
  }
  pages_ = writer_.Reserve();
  resources_ = writer_.Reserve();
  content_.reserve(8192);
}

PdfRenderer::~PdfRenderer() = default;

bool PdfRenderer::AddPage(const Page& page) {
  if (!ready()) return false;
  long columns = kColumns;
  long lines = page.length > 0 ? page.length : kDefaultLines;
  for (const Row& row : page.rows) {
    columns = std::max(columns, static_cast<long>(row.bytes.size()));
    lines = std::max(lines, row.line + 1);
  }
  const double width = paper_.width - 2 * kMarginPoints;
  const double height = paper_.height - 2 * kMarginPoints;
  const double cell = width / static_cast<double>(columns);
  const double line_height = height / static_cast<double>(lines);
  const double size = std::min(cell / advance_, line_height / kLineSpacing);
  for (const Row& row : page.rows) {
    const double baseline =
        kMarginPoints + static_cast<double>(row.line) * line_height + ascent_ * size;
    DrawRowAt(row, kMarginPoints, baseline, cell, size);
  }
  return EndPage();
}

void PdfRenderer::SetText(int font, double size, double cell) {
  if (!in_text_) {
    content_ += "BT\n";
    in_text_ = true;
    x_ = y_ = 0;
  }
  const int64_t size_written = Thousandths(size);
  if (font != font_ || size_written != size_) {
    content_ += "/F";
    content_.push_back(static_cast<char>('0' + font));
    content_ += ' ';
    AppendThousandths(&content_, size_written);
    content_ += " Tf\n";
    font_ = font;
    size_ = size_written;
  }
  // Where the glyphs are narrower than the grid's cells (a page of many lines), the difference
  // goes between them, so that every character stands at its column.
  const int64_t spacing = Thousandths(cell - advance_ * static_cast<double>(size_) / 1000);
  if (spacing != spacing_) {
    AppendThousandths(&content_, spacing);
    content_ += " Tc\n";
    spacing_ = spacing;
  }
}

void PdfRenderer::DrawRowAt(const Row& row, double x0, double baseline, double cell, double size) {
  const size_t length = row.bytes.size();
  const int64_t y = Thousandths(paper_.height - baseline);
  size_t i = 0;
  while (i < length) {
    if (row.bytes[i] == ' ') {
      ++i;
      continue;
    }
    // A run of one style, from a printed character to the last printed one before the style
    // changes.
    const uint8_t style = static_cast<uint8_t>(row.styles[i]);
    size_t end = i;
    while (end < length && static_cast<uint8_t>(row.styles[end]) == style) ++end;
    while (row.bytes[end - 1] == ' ') --end;
    const int font = font_of_style_[style & (kBold | kItalic)];
    const std::string_view text(row.bytes.data() + i, end - i);
    fonts_[font]->MarkUsed(text);
    SetText(font, size, cell);
    // Moves are relative to the start of the last run: from positions rounded once, so that
    // rounding does not add up along a page.
    const int64_t x = Thousandths(x0 + static_cast<double>(i) * cell);
    AppendThousandths(&content_, x - x_);
    content_ += ' ';
    AppendThousandths(&content_, y - y_);
    content_ += " Td";
    AppendString(&content_, text);
    content_ += "Tj\n";
    x_ = x;
    y_ = y;
    if (style & kUnderline) {
      AppendThousandths(&underlines_, x);
      underlines_ += ' ';
      AppendNumber(&underlines_, paper_.height - baseline - size * 0.18);
      underlines_ += ' ';
      AppendNumber(&underlines_, static_cast<double>(end - i) * cell);
      underlines_ += ' ';
      AppendNumber(&underlines_, size * 0.06);
      underlines_ += " re\n";
    }
    i = end;
  }
}

void PdfRenderer::DrawOutline(double x, double y, double width, double height) {
  if (!outlined_) {
    content_ += "0.6 G 0.4 w\n";  // thin grey edges
    outlined_ = true;
  }
  AppendNumber(&content_, x);
  content_ += ' ';
  AppendNumber(&content_, paper_.height - y - height);
  content_ += ' ';
  AppendNumber(&content_, width);
  content_ += ' ';
  AppendNumber(&content_, height);
  content_ += " re S\n";
}

bool PdfRenderer::EndPage() {
  if (in_text_) content_ += "ET\n";
  if (!underlines_.empty()) {
    content_ += underlines_;
    content_ += "f\n";
  }
  const uint32_t contents = writer_.Reserve();
  const uint32_t page = writer_.Reserve();
  writer_.WriteStream(contents, "", content_);
  writer_.BeginObject(page);
  std::string& text = writer_.text();
  text += "<</Type/Page/Parent ";
  AppendReference(&text, pages_);
  // The paper's size to the micropoint, as printing systems have long read it.
  text += "/MediaBox [ 0 0 ";
  AppendNumber(&text, paper_.width, 6);
  text += ' ';
  AppendNumber(&text, paper_.height, 6);
  text += " ]/Resources ";
  AppendReference(&text, resources_);
  text += "/Contents ";
  AppendReference(&text, contents);
  text += ">>";
  writer_.EndObject();
  page_objects_.push_back(page);
  // The next page starts from the default state.
  content_.clear();
  underlines_.clear();
  in_text_ = outlined_ = false;
  font_ = -1;
  size_ = spacing_ = 0;
  return !writer_.failed();
}

bool PdfRenderer::Finish() {
  if (!fonts_[0]) return false;
  // The faces the pages used, with the maps they share.
  const uint32_t encoding = writer_.Reserve();
  const uint32_t to_unicode = writer_.Reserve();
  PdfFont::WriteEncoding(&writer_, encoding);
  PdfFont::WriteToUnicode(&writer_, to_unicode);
  std::string fonts;
  char tag[] = "VKPRTA";
  for (size_t slot = 0; slot < fonts_.size(); ++slot) {
    if (!fonts_[slot] || !fonts_[slot]->used()) continue;
    const uint32_t font = writer_.Reserve();
    tag[5] = static_cast<char>('A' + slot);
    if (!fonts_[slot]->Write(&writer_, font, encoding, to_unicode, tag, &error_)) return false;
    fonts += "/F";
    fonts.push_back(static_cast<char>('0' + slot));
    fonts += ' ';
    AppendReference(&fonts, font);
  }
  writer_.BeginObject(resources_);
  writer_.text() += "<</Font<<" + fonts + ">>>>";
  writer_.EndObject();

  writer_.BeginObject(pages_);
  std::string& text = writer_.text();
  text += "<</Type/Pages/Count ";
  AppendInteger(&text, static_cast<int64_t>(page_objects_.size()));
  text += "/Kids[";
  for (uint32_t page : page_objects_) {
    AppendReference(&text, page);
    text += ' ';
  }
  text += "]>>";
  writer_.EndObject();

  const uint32_t catalog = writer_.Reserve();
  writer_.BeginObject(catalog);
  text += "<</Type/Catalog/Pages ";
  AppendReference(&text, pages_);
  text += ">>";
  writer_.EndObject();
  const uint32_t info = writer_.Reserve();
  writer_.BeginObject(info);
  text += "<</Creator(vakprint)/Producer(vakprint)>>";
  writer_.EndObject();
  return writer_.Finish(catalog, info);
}

std::string PdfRenderer::error() const {
  if (!fonts_[0]) return "no monospaced font found (install fonts-dejavu-core)";
  if (!error_.empty()) return error_;
  if (writer_.failed()) {
    const std::string reason = writer_.error();
    return reason.empty() ? "the PDF could not be written"
                          : "the PDF could not be written: " + reason;
  }
  return std::string();
}

}  // namespace zem::vakprint

/*
 * Reads gLabels template files, given as XML bytes, with libxml2 and sorts each Template element
 * into one of four lists: usable sheets, faulty templates, unsupported kinds of sheet, and
 * declared equivalents. ReadTemplate fills a LabelSheetSpec through TemplateReader, which keeps
 * only the first unreadable attribute. When every attribute was read, SheetProblem judges the
 * geometry. ParseSheetLength turns lengths with their units into points.
 */
#include "format/sheet_templates.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <climits>
#include <cstring>
#include <memory>

namespace zem {
namespace {

// Template files of the gLabels data run to a few hundred kilobytes.
constexpr size_t kLargestFile = 16 * 1024 * 1024;

// These deleters let the parser context and the document be freed on every return path.
struct DocumentFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
struct ContextFree {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// The element's name without its namespace.
bool Named(const xmlNode* node, const char* name) {
  // The type test rejects text and comment nodes, whose names would otherwise be compared too.
  return node->type == XML_ELEMENT_NODE &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// An attribute's value, empty when it is missing.
std::string Attribute(const xmlNode* node, const char* name) {
  // The value returned is an allocated copy that must be given back with xmlFree. A missing
  // attribute and an empty one both come back as "".
  xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
  if (!value) return std::string();
  std::string out(reinterpret_cast<const char*>(value));
  xmlFree(value);
  return out;
}

// The element children of `node` with that name.
std::vector<const xmlNode*> Children(const xmlNode* node, const char* name) {
  std::vector<const xmlNode*> out;
  for (const xmlNode* child = node->children; child; child = child->next) {
    if (Named(child, name)) out.push_back(child);
  }
  return out;
}

struct KnownPaper {
  const char* id;
  const char* shown;
  double width;
  double height;
};

// The paper sizes gLabels templates name (its paper-sizes file holds these and sizes no
// label sheet is sold in).
constexpr KnownPaper kPapers[] = {
    {"A4", "A4", 595.276, 841.89},    {"US-Letter", "Letter", 612, 792},
    {"US-Legal", "Legal", 612, 1008}, {"US-Executive", "Executive", 522, 756},
    {"A3", "A3", 841.89, 1190.551},   {"A5", "A5", 419.528, 595.276},
    {"A6", "A6", 297.638, 419.528},
};

// Reads a template's lengths and counts, stopping at the first that cannot be read.
class TemplateReader {
 public:
  const std::string& problem() const { return problem_; }

  // A missing optional length is 0 and records no problem. A missing required one records "no
  // width". After the first problem, later calls still return their value, or 0 when it is
  // unreadable.
  double Length(const xmlNode* node, const char* attribute, bool required) {
    const std::string text = Attribute(node, attribute);
    double points = 0;
    if (text.empty() && !required) return 0;
    if (problem_.empty() && !ParseSheetLength(text, &points)) {
      problem_ = text.empty() ? std::string("no ") + attribute
                              : std::string("the ") + attribute + " \"" + text + "\" is no length";
    }
    return points;
  }

  int Count(const xmlNode* node, const char* attribute) {
    const std::string text = Attribute(node, attribute);
    int value = 0;
    // from_chars refuses a leading '+' or blank, and reports overflow as an error; the end check
    // refuses trailing text such as "3.0".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (problem_.empty() &&
        (text.empty() || error != std::errc() || end != text.data() + text.size())) {
      problem_ = std::string("the ") + attribute + " \"" + text + "\" is no whole number";
    }
    return value;
  }

  void Fail(const std::string& why) {
    if (problem_.empty()) problem_ = why;
  }

 private:
  std::string problem_;
};

// The sheet a "Template" element describes, or the reason there is none: `unsupported` tells
// a kind of sheet labels are not printed on from a template at fault.
bool ReadTemplate(const xmlNode* node, LabelSheetSpec* sheet, std::string* why, bool* unsupported) {
  *unsupported = false;
  TemplateReader reader;
  const std::string size = Attribute(node, "size");
  // The "Other" size takes its paper size from the Template element's own width and height, and
  // names the paper by its size in millimetres.
  if (size == "Other" || size == "other") {
    sheet->paper_width = reader.Length(node, "width", true);
    sheet->paper_height = reader.Length(node, "height", true);
    sheet->paper = FormatMm(sheet->paper_width) + "x" + FormatMm(sheet->paper_height) + "mm";
  } else {
    bool known = false;
    // Paper ids are distinct, so at most one entry matches.
    for (const KnownPaper& paper : kPapers) {
      if (size == paper.id) {
        sheet->paper = paper.shown;
        sheet->paper_width = paper.width;
        sheet->paper_height = paper.height;
        known = true;
      }
    }
    if (!known)
      reader.Fail(size.empty() ? "no paper size" : "the paper size \"" + size + "\" is not known");
  }
  const std::vector<const xmlNode*> rectangles = Children(node, "Label-rectangle");
  bool other_shape = false;
  for (const char* shape : {"Label-round", "Label-ellipse", "Label-cd", "Label-path"}) {
    other_shape = other_shape || !Children(node, shape).empty();
  }
  // A sheet with only non-rectangular labels is unsupported. A sheet with no label element at all
  // falls through and is refused as "no label".
  if (rectangles.empty() && other_shape) {
    *unsupported = true;
    *why = "its labels are not rectangular";
    return false;
  }
  // Several rectangles, or a rectangle mixed with other shapes, mean a kind of sheet that is not
  // printed on, so it is unsupported rather than refused.
  if (rectangles.size() != 1 || other_shape) {
    *unsupported = rectangles.size() > 1 || other_shape;
    *why = rectangles.empty() ? "no label" : "labels of more than one kind on the sheet";
    return false;
  }
  const xmlNode* label = rectangles.front();
  sheet->label_width = reader.Length(label, "width", true);
  sheet->label_height = reader.Length(label, "height", true);
  const std::vector<const xmlNode*> margins = Children(label, "Markup-margin");
  // Only the first margin element counts, and a missing size gives 0.
  if (!margins.empty()) sheet->inner_margin = reader.Length(margins.front(), "size", false);
  const std::vector<const xmlNode*> layouts = Children(label, "Layout");
  // Several layouts are unsupported; none at all is a fault.
  if (layouts.size() != 1) {
    *unsupported = layouts.size() > 1;
    *why = layouts.empty() ? "no layout of its labels" : "its labels lie in more than one grid";
    return false;
  }
  const xmlNode* layout = layouts.front();
  sheet->across = reader.Count(layout, "nx");
  sheet->down = reader.Count(layout, "ny");
  sheet->left = reader.Length(layout, "x0", false);
  sheet->top = reader.Length(layout, "y0", false);
  sheet->pitch_x = reader.Length(layout, "dx", false);
  sheet->pitch_y = reader.Length(layout, "dy", false);
  *why = reader.problem().empty() ? SheetProblem(*sheet) : reader.problem();
  return why->empty();
}

}  // namespace

// For example, "63.5mm" is 180 points, "2.625 in" is 189, and "12" is taken as points. Units are
// matched in lower case only.
bool ParseSheetLength(std::string_view text, double* points) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  double value = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error != std::errc() || end == text.data()) return false;
  std::string_view unit(end, static_cast<size_t>(text.data() + text.size() - end));
  while (!unit.empty() && unit.front() == ' ') unit.remove_prefix(1);
  double scale = 0;
  if (unit.empty() || unit == "pt") scale = 1;
  if (unit == "in") scale = 72;
  if (unit == "mm") scale = kPointsPerMm;
  if (unit == "cm") scale = 10 * kPointsPerMm;
  if (unit == "pc") scale = 12;
  if (scale == 0) return false;
  *points = value * scale;
  return true;
}

SheetTemplates ReadSheetTemplates(std::string_view xml) {
  SheetTemplates out;
  // The size check also keeps the length within the int that xmlCtxtReadMemory takes.
  if (xml.size() > kLargestFile) {
    out.error = "larger than " + std::to_string(kLargestFile / (1024 * 1024)) + " MB";
    return out;
  }
  std::unique_ptr<xmlParserCtxt, ContextFree> context(xmlNewParserCtxt());
  if (!context) {
    out.error = "no memory to read it";
    return out;
  }
  // No network, no external entities: a template file is read as the bytes it holds.
  std::unique_ptr<xmlDoc, DocumentFree> doc(
      xmlCtxtReadMemory(context.get(), xml.data(), static_cast<int>(xml.size()), "templates.xml",
                        nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
  if (!doc) {
    // With NOERROR set, nothing is printed, so the message comes from the context's last error.
    const xmlError& error = context->lastError;
    std::string message = error.message ? error.message : "not XML";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
      message.pop_back();
    }
    out.error = "damaged XML at line " + std::to_string(error.line) + ": " + message;
    return out;
  }
  const xmlNode* root = xmlDocGetRootElement(doc.get());
  // Any other root element leaves template_file false and returns no error, so the caller passes
  // the file over quietly.
  if (!root || !Named(root, "Glabels-templates")) return out;
  out.template_file = true;
  for (const xmlNode* node : Children(root, "Template")) {
    LabelSheetSpec sheet;
    sheet.maker = Attribute(node, "brand");
    sheet.product = Attribute(node, "part");
    // The name is built before the check, so the message shows whichever half exists.
    const std::string name = SheetName(sheet);
    if (sheet.maker.empty() || sheet.product.empty()) {
      out.refused.push_back(name + ": a template without its maker (brand) or product (part)");
      continue;
    }
    const std::string equivalent = Attribute(node, "equiv");
    // An equivalent's geometry is not read here; the caller resolves it against the whole
    // catalogue.
    if (!equivalent.empty()) {
      out.equivalents.push_back({sheet.maker, sheet.product, equivalent});
      continue;
    }
    std::string why;
    bool unsupported = false;
    if (ReadTemplate(node, &sheet, &why, &unsupported)) {
      out.sheets.push_back(std::move(sheet));
    } else {
      (unsupported ? out.unsupported : out.refused).push_back(name + ": " + why);
    }
  }
  return out;
}

}  // namespace zem

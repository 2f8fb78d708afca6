// The UTF-8 decoder: every character it accepts encodes back to the very bytes it took (so no
// overlong form, surrogate or value above U+10FFFF gets through), and where glibc's iconv is
// there, it agrees on which texts are well-formed and on their code points.
#include <iconv.h>

#include "fuzz_check.h"
#include "platform/cp850.h"

namespace {

// The code points iconv reads from `utf8`; false when it finds the text malformed or cut short.
bool IconvCodePoints(iconv_t cd, const std::string& utf8, std::u32string* out) {
  std::string in = utf8;
  out->assign(utf8.size(), 0);
  char* in_at = in.data();
  char* out_at = reinterpret_cast<char*>(out->data());
  size_t in_left = in.size(), out_left = out->size() * sizeof(char32_t);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const bool ok = iconv(cd, &in_at, &in_left, &out_at, &out_left) != static_cast<size_t>(-1);
  out->resize((reinterpret_cast<char32_t*>(out_at)) - out->data());
  return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::u32string decoded;
  bool well_formed = true;
  for (std::string_view rest = text; !rest.empty();) {
    char32_t cp = 0;
    const int used = zem::platform::DecodeUtf8(rest, &cp);
    if (used <= 0) {
      // "More bytes needed" only where the text ends.
      if (used == 0) FUZZ_CHECK(rest.size() < 4, std::to_string(rest.size()));
      well_formed = false;
      break;
    }
    std::string again;
    zem::platform::AppendUtf8(&again, cp);
    FUZZ_CHECK(again == rest.substr(0, static_cast<size_t>(used)), std::to_string(cp));
    FUZZ_CHECK(cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF), std::to_string(cp));
    decoded.push_back(cp);
    rest.remove_prefix(static_cast<size_t>(used));
  }
  // Code page 850 text made from it holds a control byte only where the text held one.
  for (char c : zem::platform::Utf8ToCp850(text)) {
    if (static_cast<unsigned char>(c) < 32) FUZZ_CHECK(text.find(c) != std::string::npos, "");
  }

  static const iconv_t cd = iconv_open("UTF-32LE", "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) return 0;
  std::u32string expected;
  FUZZ_CHECK(IconvCodePoints(cd, text, &expected) == well_formed, text);
  if (well_formed) FUZZ_CHECK(expected == decoded, text);
  return 0;
}

// Window definitions: any text through the reader, the writer and the toolkit's checks. What
// the reader accepts is written and read back to the same definition; what it refuses it
// refuses with a FormError on a line of the text; the headless toolkit builds a window from it
// or refuses it the same way, and nothing else escapes.
#include "fuzz_support.h"
#include "platform/form_definition.h"
#include "platform/forms.h"
#include "platform/memory/headless_forms.h"

namespace tarnwick::fuzz {
namespace {

void readSpecs(const FormControl& control, const FontSpec& font) {
  if (forms::knownKind(control.kind) == forms::KnownKind::Hosted) return;
  const forms::ControlSpec spec = forms::readControlSpec(control, font);
  for (const FormControl& child : control.children) readSpecs(child, spec.font);
}

}  // namespace
}  // namespace tarnwick::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tarnwick;
  using namespace tarnwick::fuzz;
  const std::string_view text = bytesOf(data, size);
  const size_t lines = splitLines(text).size();
  FormControl root;
  try {
    root = parseFormDefinition(text);
  } catch (const FormError& e) {
    FUZZ_CHECK(e.line() >= 0 && static_cast<size_t>(e.line()) <= lines);
    return 0;
  }
  const std::string written = writeFormDefinition(root);
  FormControl again;
  try {
    again = parseFormDefinition(written);
  } catch (const FormError& e) {
    std::fprintf(stderr, "written definition refused: %s\n", e.what());
    FUZZ_CHECK(false);
  }
  FUZZ_CHECK(again == root);
  FUZZ_CHECK(writeFormDefinition(again) == written);

  try {
    readSpecs(root, FontSpec{});
  } catch (const FormError&) {
  }
  try {
    forms::HeadlessForms toolkit;
    toolkit.loadWindow(text);
  } catch (const FormError&) {
  }
  return 0;
}

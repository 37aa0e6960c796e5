// Connected components with Leptonica.
#include "image/ink_components.h"

#include <leptonica/allheaders.h>

#include <memory>

#include "image/pix_conversion.h"

namespace quillmark {

namespace {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
struct PixaDeleter {
  void operator()(PIXA* pixa) const { pixaDestroy(&pixa); }
};
struct BoxaDeleter {
  void operator()(BOXA* boxa) const { boxaDestroy(&boxa); }
};

}  // namespace

std::vector<InkComponent> findInkComponents(const GreyImage& ink) {
  std::vector<InkComponent> components;
  if (ink.empty()) return components;
  std::unique_ptr<PIX, PixDeleter> binary(inkToPix(ink));
  if (!binary) return components;
  PIXA* found = nullptr;
  std::unique_ptr<BOXA, BoxaDeleter> boxes(pixConnComp(binary.get(), &found, 8));
  std::unique_ptr<PIXA, PixaDeleter> parts(found);
  if (!boxes || !parts) return components;
  const int count = pixaGetCount(parts.get());
  components.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    InkComponent component;
    if (pixaGetBoxGeometry(parts.get(), i, &component.left, &component.top, &component.width,
                           &component.height) != 0) {
      continue;
    }
    std::unique_ptr<PIX, PixDeleter> part(pixaGetPix(parts.get(), i, L_CLONE));
    if (!part) continue;
    component.mask.assign(static_cast<std::size_t>(component.width) * component.height, 0);
    const l_uint32* partRow = pixGetData(part.get());
    const int partWpl = pixGetWpl(part.get());
    std::uint8_t* dst = component.mask.data();
    for (int y = 0; y < component.height; ++y, partRow += partWpl) {
      for (int x = 0; x < component.width; ++x) {
        const bool set = GET_DATA_BIT(partRow, x) != 0;
        *dst++ = set ? 1 : 0;
        component.pixels += set ? 1 : 0;
      }
    }
    components.push_back(std::move(component));
  }
  return components;
}

}  // namespace quillmark

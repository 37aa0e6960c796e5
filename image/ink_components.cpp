// Connected components with Leptonica.
#include "image/ink_components.h"

#include <leptonica/allheaders.h>

#include <algorithm>
#include <memory>

#include "image/pix_conversion.h"

namespace quillmark {

namespace {

// pixDestroy takes the handle's address and nulls it, which here touches only the by-value
// parameter; it drops one reference, so a clone and its source can each have an owner.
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
  // Ownership is taken before the null check, so if only one of the two results came back it is
  // still freed on the early return.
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
    // L_CLONE shares the pixels and adds a reference, which `part` gives back at the end of each
    // pass.
    std::unique_ptr<PIX, PixDeleter> part(pixaGetPix(parts.get(), i, L_CLONE));
    if (!part) continue;
    component.mask.assign(static_cast<std::size_t>(component.width) * component.height, 0);
    const l_uint32* partRow = pixGetData(part.get());
    // Source rows advance by whole 32-bit words, mask rows by `width` bytes: a component 40 wide
    // uses 2 words but 40 bytes per row.
    const int partWpl = pixGetWpl(part.get());
    std::uint8_t* dst = component.mask.data();
    // A word of 32 pixels at a time, the leftmost in its top bit; the mask starts blank.
    for (int y = 0; y < component.height; ++y, partRow += partWpl, dst += component.width) {
      for (int x = 0; x < component.width; x += 32) {
        const int end = std::min(component.width - x, 32);
        l_uint32 bits = partRow[x / 32];
        // For width 40 at x = 32, end is 8 and the mask is 0xFF000000, so padding bits never reach
        // the popcount. A full word skips this, as shifting by 32 is undefined.
        if (end < 32) bits &= ~(~l_uint32{0} >> end);  // past the row's end
        if (bits == 0) continue;
        component.pixels += __builtin_popcount(bits);
        for (int i = 0; i < end; ++i) dst[x + i] = (bits >> (31 - i)) & 1u;
      }
    }
    components.push_back(std::move(component));
  }
  return components;
}

}  // namespace quillmark

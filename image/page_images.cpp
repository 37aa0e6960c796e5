// Page images through Leptonica.
#include "image/page_images.h"

#include <leptonica/allheaders.h>

#include <memory>

#include "image/codec.h"
#include "image/image_header.h"
#include "image/pix_conversion.h"

namespace quillmark {

namespace {

struct PixDeleter {
  void operator()(PIX* pix) const { pixDestroy(&pix); }
};
using PixPtr = std::unique_ptr<PIX, PixDeleter>;

bool toGrey(PIX* decoded, GreyImage& page) {
  if (decoded == nullptr) return false;
  if (!detail::imageSizeAllowed(pixGetWidth(decoded), pixGetHeight(decoded))) return false;
  // A palette is applied first (a 1-bit page would otherwise read index 0 as white
  // whatever the palette says); transparency is laid over white.
  PixPtr unmapped(pixGetColormap(decoded) != nullptr
                      ? pixRemoveColormap(decoded, REMOVE_CMAP_BASED_ON_SRC)
                      : pixClone(decoded));
  if (!unmapped) return false;
  PixPtr opaque(pixGetSpp(unmapped.get()) == 4 ? pixRemoveAlpha(unmapped.get())
                                               : pixClone(unmapped.get()));
  if (!opaque) return false;
  if (pixGetDepth(opaque.get()) == 32) {  // straight to grey, as pixConvertTo8 would
    page = rgbPixToGrey(opaque.get());
    return !page.empty();
  }
  PixPtr grey(pixConvertTo8(opaque.get(), 0));
  if (!grey || pixGetDepth(grey.get()) != 8 || pixGetColormap(grey.get()) != nullptr) return false;
  page = pixToGrey(grey.get());
  return !page.empty();
}

bool decodeTiffPages(const l_uint8* data, std::size_t size, int count,
                     std::vector<GreyImage>& pages) {
  std::size_t offset = 0;
  for (int i = 0; i < count; ++i) {
    PixPtr pix(pixReadMemFromMultipageTiff(data, size, &offset));
    GreyImage page;
    if (!toGrey(pix.get(), page)) return false;
    pages.push_back(std::move(page));
    if (offset == 0) break;  // the last directory
  }
  return static_cast<int>(pages.size()) == count;
}

// The headers of every page are checked before any pixel is decoded.
bool decodeQuietly(const l_uint8* data, std::size_t size, std::vector<GreyImage>& pages) {
  const ImageProbe probe = probeImage(data, size);
  if (!probe.ok()) return false;
  if (probe.format == ImageFormat::kTiff) return decodeTiffPages(data, size, probe.pages, pages);
  PixPtr pix(pixReadMem(data, size));
  GreyImage page;
  if (!toGrey(pix.get(), page)) return false;
  pages.push_back(std::move(page));
  return true;
}

}  // namespace

bool decodePageImages(const std::uint8_t* data, std::size_t size, std::vector<GreyImage>& pages) {
  pages.clear();
  if (data == nullptr || size == 0) return false;
  detail::codecAcquire();
  const bool decoded = decodeQuietly(data, size, pages);
  detail::codecRelease();
  if (!decoded) pages.clear();
  return decoded;
}

bool loadPageImages(const std::string& path, std::vector<GreyImage>& pages) {
  pages.clear();
  // Refused on its headers before the file is read whole.
  if (!probeImageFile(path.c_str()).ok()) return false;
  std::string bytes;
  if (!detail::readImageFileBytes(path.c_str(), bytes)) return false;
  return decodePageImages(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pages);
}

}  // namespace quillmark

// CImage: the only way the engine touches raster images. A bitmap in memory with its
// origin at the top-left pixel, loaded from and saved to image files.
#ifndef QUILLMARK_IMAGE_CIMAGE_H_
#define QUILLMARK_IMAGE_CIMAGE_H_

#include <cstdint>
#include <vector>

namespace quillmark {

using ColorRef = std::uint32_t;                 // red bits 0-7, green 8-15, blue 16-23
constexpr std::uint32_t kSrcCopy = 0x00CC0020;  // the only raster operation used
constexpr ColorRef kInvalidColor = 0xFFFFFFFF;  // GetPixel outside the image

class ImageDC;  // a drawing context selecting one image

class CImage {
 public:
  CImage();
  ~CImage();
  CImage(const CImage&) = delete;
  CImage& operator=(const CImage&) = delete;

  // Replaces the image by the file's pixels. False on any failure (missing, unreadable,
  // not an image, larger than 65535 on a side or 2^26 pixels); the image is then null.
  bool Load(const char* fileName);
  // A new image with every pixel black. Accepts 1, 4, 8, 16, 24 and 32 bits per pixel;
  // pixels are held as 24-bit RGB whatever the depth.
  bool Create(int width, int height, int bitsPerPixel);
  // Releases the pixels and any drawing context.
  void Destroy();
  bool IsNull() const;

  int GetWidth() const;   // 0 for a null image
  int GetHeight() const;  // 0 for a null image
  // kInvalidColor outside the image.
  ColorRef GetPixel(int x, int y) const;
  // Ignored outside the image.
  void SetPixel(int x, int y, ColorRef color);
  // Row `y`'s pixels, 3 bytes R, G, B each, left to right, for loops over many pixels;
  // nullptr for a row outside the image. Valid until the image changes size or is loaded.
  const std::uint8_t* GetRow(int y) const;

  // A drawing context selecting this image; nullptr for a null image. Counted: every
  // GetDC is matched by one ReleaseDC, and the context lives until the last release
  // (or Destroy).
  ImageDC* GetDC();
  void ReleaseDC();

  // Copies the source rectangle of this image onto the destination rectangle of the
  // image selected by `dest`, scaling each axis on its own in BLACKONWHITE mode: a
  // shrinking axis ANDs the colour values of the merged pixels, a growing axis repeats
  // pixels. Pixels outside the destination rectangle keep their values. Only kSrcCopy,
  // positive sizes; false otherwise (nothing drawn).
  bool StretchBlt(ImageDC* dest, int xDest, int yDest, int destWidth, int destHeight, int xSrc,
                  int ySrc, int srcWidth, int srcHeight, std::uint32_t rop = kSrcCopy) const;

  // Format from the extension, case-insensitive: ".bmp" BMP, ".png" PNG, ".tif"/".tiff"
  // TIFF, ".pnm"/".ppm" PNM; every other name is refused. All are lossless: a saved
  // image loads back to the same pixels.
  bool Save(const char* fileName) const;

 private:
  int width_ = 0;
  int height_ = 0;
  std::vector<std::uint8_t> rgb_;  // 3 bytes R, G, B per pixel, rows top-down
  ImageDC* dc_ = nullptr;
  int dcCount_ = 0;
};

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_CIMAGE_H_

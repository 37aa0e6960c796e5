// Degradations of a grey page, as printing, scanning and compression leave them: used to
// make training pages look like real ones. Each function changes the image in place and
// is deterministic (noise comes from the seed given, never from a global generator).
// Not for the Windows build (JPEG through Leptonica). Thread-safe on distinct images.
#ifndef QUILLMARK_IMAGE_GREY_DEGRADE_H_
#define QUILLMARK_IMAGE_GREY_DEGRADE_H_

#include <cstdint>

#include "image/grey_image.h"

namespace quillmark {

// Levels v -> 255 * (v / 255)^gamma: gamma > 1 darkens the greys (heavier strokes), < 1
// lightens them.
void applyGamma(GreyImage& image, double gamma);

// `passes` of a 1-2-1 blur in both directions (each pass about half a pixel of spread).
void blur(GreyImage& image, int passes);

// Adds noise of about `amplitude` levels (standard deviation) to every pixel.
void addNoise(GreyImage& image, double amplitude, std::uint64_t seed);

// Lowers the contrast: paper becomes `paper`, full ink `ink` (0 <= ink < paper <= 255).
void setContrast(GreyImage& image, int paper, int ink);

// The image at half its width and height (rounded up), each pixel the mean of the 2 x 2
// it covers (the edge's missing pixels count as white): a page scanned at half the
// resolution it was drawn at.
GreyImage halve(const GreyImage& image);

// Turns the image by `degrees` counter-clockwise about its centre, keeping its size; the
// corners brought in are white. Unchanged when the codec fails.
void rotate(GreyImage& image, double degrees);

// Compresses the image as JPEG at `quality` (1 to 100) and decodes it again. False, image
// unchanged, when the codec fails.
bool jpegRoundTrip(GreyImage& image, int quality);

}  // namespace quillmark

#endif  // QUILLMARK_IMAGE_GREY_DEGRADE_H_

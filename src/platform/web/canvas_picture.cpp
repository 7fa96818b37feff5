/*
 * Picture bytes go through a 256-entry RGBA table into a buffer the object keeps, and a JavaScript
 * function puts that buffer on the canvas. SetPalette changes the table alone, so new colours show
 * only with the next Put.
 */
#include "platform/web/canvas_picture.h"

#include <emscripten.h>

#include <algorithm>

// The canvas is found once by its selector and kept with its 2D context.
// clang-format off
EM_JS(void, dk_web_put_picture, (const char* selector, const std::uint8_t* rgba, int width, int height), {
  const name = UTF8ToString(selector);
  if (!Module.dkCanvas || Module.dkCanvasName !== name) {
    // A selector that matches nothing leaves null here, so that picture is dropped and the next
    // call looks again.
    Module.dkCanvas = document.querySelector(name);
    Module.dkCanvasName = name;
    Module.dkContext = Module.dkCanvas ? Module.dkCanvas.getContext('2d') : null;
  }
  if (!Module.dkContext) return;
  const pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
  Module.dkContext.putImageData(new ImageData(pixels, width, height), 0, 0);
});
// clang-format on

namespace dk {

// Gives every entry alpha 255; the zeroed table would make a Put before the first palette
// transparent.
CanvasPicture::CanvasPicture(std::string selector) : selector_(std::move(selector)) { SetPalette(DacColours{}); }

void CanvasPicture::SetPalette(const DacColours& colours) {
  for (std::size_t i = 0; i < 256; ++i) {
    lut_[i] = {Expand6To8(colours[i * 3]), Expand6To8(colours[i * 3 + 1]), Expand6To8(colours[i * 3 + 2]), 255};
  }
}

void CanvasPicture::Put(const std::uint8_t* pixels) {
  for (std::size_t i = 0; i < kWidth * kHeight; ++i) {
    const auto& c = lut_[pixels[i]];
    std::copy(c.begin(), c.end(), rgba_.begin() + static_cast<std::ptrdiff_t>(i * 4));
  }
  dk_web_put_picture(selector_.c_str(), rgba_.data(), kWidth, kHeight);
}

void CanvasPicture::Blank() {
  std::fill(rgba_.begin(), rgba_.end(), std::uint8_t{0});
  // Alpha is each fourth byte, from 3; left at 0, the canvas would turn transparent instead of
  // black.
  for (std::size_t i = 3; i < rgba_.size(); i += 4) rgba_[i] = 255;
  dk_web_put_picture(selector_.c_str(), rgba_.data(), kWidth, kHeight);
}

}  // namespace dk

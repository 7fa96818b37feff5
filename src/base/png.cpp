/*
 * Converts between pixels in memory and PNG data through libpng's simplified interface. Both
 * writers fill in a PngImage's size and format and pass it to WritePng, which encodes into a
 * string before any output file is opened, so a picture that cannot be encoded leaves the target
 * alone. The readers load the bytes, let libpng parse the header, check what it says, and only
 * then allocate and decode. Failures found here become a LoadError through Fail, and the PngImage
 * on the stack releases libpng's state as the exception passes.
 */
#include "base/png.h"

#include <png.h>

#include <cstring>

#include "base/files.h"
#include "base/os.h"
#include "base/output_file.h"

namespace dk {

namespace {

// libpng's simplified interface reports errors through return values, so no
// long jump ever crosses our frames.
class PngImage {
 public:
  // The zeroed structure has a null opaque pointer, so the destructor may free it even when no
  // read was begun; libpng refuses a structure whose version is not set.
  PngImage() {
    std::memset(&image_, 0, sizeof image_);
    image_.version = PNG_IMAGE_VERSION;
  }
  ~PngImage() { png_image_free(&image_); }
  // A copy would share libpng's opaque state, and both destructors would free it.
  PngImage(const PngImage&) = delete;
  PngImage& operator=(const PngImage&) = delete;
  png_image* operator->() { return &image_; }
  png_image* get() { return &image_; }
  std::string Message() const { return image_.message[0] ? image_.message : "unknown PNG error"; }

 private:
  png_image image_;
};

[[noreturn]] void Fail(const std::string& name, const std::string& what) {
  throw LoadError(name + ": " + what);
}

// The picture encoded in memory, then written as an output file: under a
// temporary name, every write checked, renamed into place when whole.
void WritePng(PngImage& image, const std::filesystem::path& path, const void* pixels, png_int_32 stride,
              const void* colormap) {
  // Encodes twice: with a null buffer libpng only reports the size needed, and the second call
  // fills a string of that size.
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(image.get(), nullptr, &size, 0, pixels, stride, colormap)) {
    Fail(Utf8OfPath(path), "cannot make the PNG (" + image.Message() + ")");
  }
  std::string bytes(size, '\0');
  if (!png_image_write_to_memory(image.get(), bytes.data(), &size, 0, pixels, stride, colormap)) {
    Fail(Utf8OfPath(path), "cannot make the PNG (" + image.Message() + ")");
  }
  // The second call sets size to the bytes really written, so nothing beyond them reaches the
  // file.
  bytes.resize(size);
  WriteOutputFile(path, bytes, "picture");
}

}  // namespace

void WriteIndexedPng(const std::filesystem::path& path, const std::uint8_t* pixels, int width, int height,
                     const std::array<std::uint8_t, 256 * 3>& palette) {
  std::uint8_t colormap[256 * 3];
  // The 6-bit components made 8-bit exactly, as Expand6To8 does.
  for (std::size_t i = 0; i < 256 * 3; ++i) {
    // The top two bits are repeated at the bottom so that the range is filled: 63 gives 252 | 3 =
    // 255, 32 gives 128 | 2 = 130, and 0 stays 0. Components must be at most 63.
    colormap[i] = static_cast<std::uint8_t>((palette[i] << 2) | (palette[i] >> 4));
  }
  PngImage image;
  image->width = static_cast<png_uint_32>(width);
  image->height = static_cast<png_uint_32>(height);
  image->format = PNG_FORMAT_RGB_COLORMAP;
  image->colormap_entries = 256;
  WritePng(image, path, pixels, width, colormap);
}

void WriteRgbaPng(const std::filesystem::path& path, const RgbaImage& rgba) {
  PngImage image;
  image->width = static_cast<png_uint_32>(rgba.Width);
  image->height = static_cast<png_uint_32>(rgba.Height);
  image->format = PNG_FORMAT_RGBA;
  // The stride counts components, not pixels: four to each RGBA pixel, where an indexed row has
  // one.
  WritePng(image, path, rgba.Pixels.data(), rgba.Width * 4, nullptr);
}

namespace {
// Pictures larger than this are not ours to read: a modder's texture is 64 x
// 64 at most, a frame 320 x 200 and a screenshot 1600 x 1200; refusing early
// keeps a hostile header from asking for a gigabyte.
constexpr png_uint_32 kMaxReadSide = 4096;

RgbaImage FinishRgba(PngImage& image, const std::string& name) {
  // Checked before the resize below, which bounds the buffer to 4096 x 4096 x 4 bytes, 64 MiB.
  if (image->width == 0 || image->height == 0 || image->width > kMaxReadSide || image->height > kMaxReadSide) {
    Fail(name, "PNG size " + std::to_string(image->width) + " x " + std::to_string(image->height) +
                   " is not supported");
  }
  // Set between the begin and finish calls, this asks libpng to convert whatever the file holds to
  // 8-bit RGBA.
  image->format = PNG_FORMAT_RGBA;
  RgbaImage out;
  out.Width = static_cast<int>(image->width);
  out.Height = static_cast<int>(image->height);
  out.Pixels.resize(PNG_IMAGE_SIZE(*image.get()));
  if (!png_image_finish_read(image.get(), nullptr, out.Pixels.data(), 0, nullptr)) {
    Fail(name, "not a readable PNG (" + image.Message() + ")");
  }
  return out;
}
}  // namespace

RgbaImage ReadPng(const std::filesystem::path& path) {
  const std::string bytes = ReadWholeFile(path);
  return ReadPngFromMemory(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), Utf8OfPath(path));
}

RgbaImage ReadPngFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name) {
  PngImage image;
  if (!png_image_begin_read_from_memory(image.get(), data, size)) {
    Fail(name, "not a PNG file (" + image.Message() + ")");
  }
  return FinishRgba(image, name);
}

std::vector<std::uint8_t> ReadIndexedPng(const std::filesystem::path& path, int* width, int* height) {
  const std::string bytes = ReadWholeFile(path);
  PngImage image;
  if (!png_image_begin_read_from_memory(image.get(), bytes.data(), bytes.size())) {
    Fail(Utf8OfPath(path), "not a PNG file (" + image.Message() + ")");
  }
  // Until it is overwritten below, format describes the file itself, so this test has to come
  // first.
  if ((image->format & PNG_FORMAT_FLAG_COLORMAP) == 0) Fail(Utf8OfPath(path), "not an indexed-colour PNG");
  if (image->width > kMaxReadSide || image->height > kMaxReadSide) Fail(Utf8OfPath(path), "PNG too large");
  image->format = PNG_FORMAT_RGB_COLORMAP;
  std::vector<std::uint8_t> indices(PNG_IMAGE_SIZE(*image.get()));
  // libpng needs somewhere to put the palette when decoding to a colormap format; the colours are
  // dropped on return.
  std::vector<std::uint8_t> colormap(PNG_IMAGE_COLORMAP_SIZE(*image.get()));
  if (!png_image_finish_read(image.get(), nullptr, indices.data(), 0, colormap.data())) {
    Fail(Utf8OfPath(path), "not a readable PNG (" + image.Message() + ")");
  }
  *width = static_cast<int>(image->width);
  *height = static_cast<int>(image->height);
  return indices;
}

}  // namespace dk

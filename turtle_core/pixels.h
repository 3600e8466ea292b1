// Pixels, rectangles of pixels and images of 32-bit pixels: the canvas the turtle draws
// into, the pictures it draws and the frames of its sprite.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrel {

// 0xAARRGGBB, alpha 0xFF for every opaque pixel: the same word as a desktop image of
// 32-bit RGB pixels holds, so that a window can show the canvas without converting it.
using Pixel = uint32_t;

inline constexpr Pixel kOpaque = 0xFF000000u;
inline constexpr Pixel kWhitePixel = 0xFFFFFFFFu;

// A rectangle of whole pixels: columns x to x + width - 1, rows y to y + height - 1.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;

  bool Empty() const { return width <= 0 || height <= 0; }
  int Right() const { return x + width; }    // one past the last column
  int Bottom() const { return y + height; }  // one past the last row
  bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
  bool operator==(const PixelRect&) const = default;

  // The smallest rectangle holding both; an empty one adds nothing.
  PixelRect United(const PixelRect& other) const {
    if (Empty()) return other;
    if (other.Empty()) return *this;
    const int left = std::min(x, other.x), top = std::min(y, other.y);
    return {left, top, std::max(Right(), other.Right()) - left, std::max(Bottom(), other.Bottom()) - top};
  }
  PixelRect Intersected(const PixelRect& other) const {
    const int left = std::max(x, other.x), top = std::max(y, other.y);
    const int right = std::min(Right(), other.Right()), bottom = std::min(Bottom(), other.Bottom());
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
  }
  bool Intersects(const PixelRect& other) const { return !Intersected(other).Empty(); }
};

// An image of width x height pixels, row after row without padding. An image that could
// not be allocated is empty (0 x 0): nothing is ever drawn into memory it does not have.
class PixelImage {
 public:
  PixelImage() = default;
  // Allocates width x height pixels, uninitialised; an empty image when either size is
  // not positive or the memory is not there.
  PixelImage(int width, int height) { Allocate(width, height); }
  PixelImage(const PixelImage& other) { *this = other; }
  PixelImage& operator=(const PixelImage& other);
  PixelImage(PixelImage&&) noexcept = default;
  PixelImage& operator=(PixelImage&&) noexcept = default;

  // False (and the image empty) when the memory is not there.
  bool Allocate(int width, int height);
  bool Empty() const { return !pixels_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  PixelRect Rect() const { return {0, 0, width_, height_}; }
  size_t PixelCount() const { return static_cast<size_t>(width_) * static_cast<size_t>(height_); }

  Pixel* Row(int y) { return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  const Pixel* Row(int y) const { return pixels_.get() + static_cast<size_t>(y) * static_cast<size_t>(width_); }
  Pixel* Data() { return pixels_.get(); }
  const Pixel* Data() const { return pixels_.get(); }
  Pixel At(int x, int y) const { return Row(y)[x]; }

  void Fill(Pixel pixel) { std::fill(pixels_.get(), pixels_.get() + PixelCount(), pixel); }
  // The part of this image inside `area`, clipped to the image.
  PixelImage Copy(const PixelRect& area) const;

  bool operator==(const PixelImage& other) const;

 private:
  std::unique_ptr<Pixel[]> pixels_;
  int width_ = 0, height_ = 0;
};

}  // namespace tavrel

/*
 * Owns, copies, crops and compares PixelImage memory. Every allocation goes through Allocate,
 * which drops the old pixels first and leaves the image 0 x 0 on non-positive sizes or a failed
 * nothrow new, so assignment and Copy give an empty image instead of throwing.
 */
#include "turtle_core/pixels.h"

#include <new>

namespace tavrel {

bool PixelImage::Allocate(int width, int height) {
  pixels_.reset();
  width_ = height_ = 0;
  if (width <= 0 || height <= 0) return false;
  pixels_.reset(new (std::nothrow) Pixel[static_cast<size_t>(width) * static_cast<size_t>(height)]);
  if (!pixels_) return false;
  width_ = width;
  height_ = height;
  return true;
}

PixelImage& PixelImage::operator=(const PixelImage& other) {
  if (this == &other) return *this;
  if (other.Empty()) {
    pixels_.reset();
    width_ = height_ = 0;
  } else if (Allocate(other.width_, other.height_)) {
    std::copy(other.Data(), other.Data() + other.PixelCount(), Data());
  }
  return *this;
}

PixelImage PixelImage::Copy(const PixelRect& area) const {
  const PixelRect part = area.Intersected(Rect());
  PixelImage out;
  if (part.Empty() || !out.Allocate(part.width, part.height)) return out;
  // Both images stay in bounds because part was clipped to Rect() before these row copies.
  for (int j = 0; j < part.height; ++j) std::copy(Row(part.y + j) + part.x, Row(part.y + j) + part.Right(), out.Row(j));
  return out;
}

bool PixelImage::operator==(const PixelImage& other) const {
  return width_ == other.width_ && height_ == other.height_ &&
         (Empty() || std::equal(Data(), Data() + PixelCount(), other.Data()));
}

}  // namespace tavrel

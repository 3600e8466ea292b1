// libFuzzer harness for the picture decoder: every input is a file given to 载入图片 or
// 设置底图. The decoder must answer with a picture or a null image, within the pixel
// limit, and never fault.
#include <cstdint>
#include <string_view>

#include "turtle/picture_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  QImage picture = tavrel::DecodePicture(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!picture.isNull() && int64_t{picture.width()} * picture.height() > tavrel::kMaxPicturePixels) __builtin_trap();
  return 0;
}

// What every window of the program shares: the style, the Chinese font and the Chinese
// texts of Qt's standard dialogs.
#pragma once

class QApplication;

namespace tavrel {

// The face for Chinese text.
inline constexpr char kChineseFontFamily[] = "WenQuanYi Micro Hei";

void PrepareApplication(QApplication& application);

}  // namespace tavrel

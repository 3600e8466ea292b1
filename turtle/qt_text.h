// Code page 936 texts as Qt strings and back, for the console window and the workbench's
// windows (engine/encoding.h does the conversion itself).
#pragma once

#include <QString>
#include <string>
#include <string_view>

#include "engine/encoding.h"

namespace tavrel {

inline QString FromGbk(std::string_view text) { return QString::fromStdString(GbkToUtf8(text)); }
inline std::string ToGbk(const QString& text) { return Utf8ToGbk(text.toStdString()); }

}  // namespace tavrel

/*
 * Reads and writes tool-window places and the editor zoom through ProgramSettings, each call
 * opening its own settings object. Places live under the "windows" group, so
 * ForgetToolWindowPlaces removes them all at once. The editor zoom key lies outside that group and
 * stays.
 */
#include "workbench/window_layout.h"

#include <QSettings>
#include <algorithm>

#include "workbench/program_folders.h"

namespace tavrel {

namespace {

const char kGroup[] = "windows";
const char kSizeKey[] = "/size";
const char kOffsetKey[] = "/offset";
const char kEditorZoomKey[] = "editor/zoom";

// For a window named Code and kSizeKey the key is "windows/Code/size".
QString Key(const QString& window, const char* item) {
  return QString::fromUtf8(kGroup) + QLatin1Char('/') + window + QString::fromUtf8(item);
}

}  // namespace

std::optional<ToolWindowPlace> StoredToolWindowPlace(const QString& window) {
  const std::unique_ptr<QSettings> settings = ProgramSettings();
  const QVariant size = settings->value(Key(window, kSizeKey));
  const QVariant offset = settings->value(Key(window, kOffsetKey));
  // A missing key gives an invalid QVariant that matches neither type, so a window with only one
  // of the two values stored gets no place.
  if (size.typeId() != QMetaType::QSize || offset.typeId() != QMetaType::QPoint) return std::nullopt;
  ToolWindowPlace place{size.toSize(), offset.toPoint()};
  // A hand-edited or damaged file must not give a window that cannot be seen.
  if (place.size.width() <= 0 || place.size.height() <= 0) return std::nullopt;
  return place;
}

void StoreToolWindowPlace(const QString& window, const ToolWindowPlace& place) {
  const std::unique_ptr<QSettings> settings = ProgramSettings();
  settings->setValue(Key(window, kSizeKey), place.size);
  settings->setValue(Key(window, kOffsetKey), place.offset);
}

void ForgetToolWindowPlaces() { ProgramSettings()->remove(QString::fromUtf8(kGroup)); }

int StoredEditorZoom(int lowest, int highest) {
  bool valid = false;
  const int zoom = ProgramSettings()->value(QString::fromUtf8(kEditorZoomKey)).toInt(&valid);
  // A missing or non-numeric value gives 0. A stored value is pulled into range, so 30 with the
  // range -10 to 20 gives 20.
  return valid ? std::clamp(zoom, lowest, highest) : 0;
}

void StoreEditorZoom(int zoom) { ProgramSettings()->setValue(QString::fromUtf8(kEditorZoomKey), zoom); }

}  // namespace tavrel

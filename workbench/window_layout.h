// Where the user left the tool windows and the editor's zoom, kept in the program's
// settings between sessions. A place is kept relative to the corner of the main window's client area that the window
// keeps to (the bottom left, or the bottom right for the code window), so that it follows
// a screen of another size as the designed places do.
#pragma once

#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

namespace tavrel {

struct ToolWindowPlace {
  QSize size;
  // The window's top left corner seen from the corner it keeps to.
  QPoint offset;
};

// The place kept for a tool window (its object name), none when nothing valid is kept.
std::optional<ToolWindowPlace> StoredToolWindowPlace(const QString& window);
void StoreToolWindowPlace(const QString& window, const ToolWindowPlace& place);
// Forgets every kept place, so that the next start shows the designed layout.
void ForgetToolWindowPlaces();

// The code editor's zoom (Scintilla's steps, 0 for none), kept within `lowest` and
// `highest`; 0 when none is kept.
int StoredEditorZoom(int lowest, int highest);
void StoreEditorZoom(int zoom);

}  // namespace tavrel

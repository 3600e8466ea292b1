// The lessons on the "教程" tab of the resource window: one row per line of the index
// "教程/目录.txt" in the run directory; selecting a row hands the page of that lesson,
// "教程/" + row + ".htm", to the system's default program for it.
#pragma once

#include <QListWidget>
#include <QString>
#include <QUrl>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

// The rows of an index file's bytes (code page 936): read up to the first zero byte,
// split at every CR LF (empty lines between two line ends stay, nothing follows the final
// line end), each row without the blanks (space and ideographic space) at its ends.
std::vector<std::string> ParseTutorialIndex(std::string_view bytes);

class TutorialList : public QListWidget {
  Q_OBJECT

 public:
  // Hands a page over to be shown; by default to the desktop's default program.
  using PageOpener = std::function<void(const QUrl&)>;

  // `runDirectory` is the folder of the program file (a file-system path).
  explicit TutorialList(QString runDirectory, QWidget* parent = nullptr);

  // Fills the list from the index file, replacing its rows; a missing file gives no rows.
  void LoadTutorialIndex();

  // Hands the page of a row over to the opener as a file URL, whether the page exists or
  // not. It runs at every change of the list's selection.
  void OpenTutorialPage(int row);

  // The page of a lesson: the file of the run directory's "教程" folder named after it.
  QUrl PageOf(const QString& lesson) const;

  // Replaces the opener, so that tests record the pages instead of opening them.
  void SetPageOpener(PageOpener opener) { opener_ = std::move(opener); }

 protected:
  // A click on the lesson that is selected already opens its page again (the selection
  // does not change, so nothing else would), for a user who closed the page.
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void SelectionChanged();
  // The selected row that the left button went down on, -1 for none.
  int RowSelectedUnder(const QPoint& position) const;

  QString runDirectory_;
  PageOpener opener_;
  int pressedSelectedRow_ = -1;
};

}  // namespace tavrel

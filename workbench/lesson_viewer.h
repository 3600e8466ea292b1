// A lesson page shown inside the workbench: the page of the "教程" tab's lesson, with a
// button under every example script that puts the script into the code window, links to
// the other lessons followed in place, and a button that hands the page to the system's
// browser instead.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <functional>

class QPushButton;
class QTextBrowser;

namespace tavrel {

// A lesson page prepared for the viewer: the example scripts it holds (the text of each
// `<pre class="code">` block, in order) and its HTML with a button link after each of
// them. `html` is the page's text.
struct LessonPage {
  QString html;
  QStringList examples;
};
LessonPage PrepareLessonPage(const QString& html);

// The link a button of PrepareLessonPage carries for example `index` (0-based), and the
// example a link names (-1 for any other link).
QUrl ExampleLink(int index);
int ExampleOfLink(const QUrl& link);

class LessonViewer : public QWidget {
  Q_OBJECT

 public:
  static constexpr QSize kOuterSize{640, 520};

  explicit LessonViewer(QWidget* parent = nullptr);

  // Shows the page of a file URL; false (the viewer as it was) when it cannot be read.
  bool Open(const QUrl& page);
  QUrl Page() const { return page_; }
  const QStringList& Examples() const { return examples_; }
  QTextBrowser* Browser() const { return browser_; }

  // What a click on a link of the page does: an example goes to the code window, another
  // lesson opens here, anything else goes to the system's browser.
  void FollowLink(const QUrl& link);
  // Hands a page (the one shown, with the viewer's button) to the system's browser; says
  // so in the hint box when it cannot start.
  void OpenInSystemBrowser(const QUrl& page);

  // How a URL reaches the system's browser (true when it started); tests replace it.
  using SystemOpener = std::function<bool(const QUrl&)>;
  void SetSystemOpener(SystemOpener opener) { systemOpener_ = std::move(opener); }

 signals:
  // An example script (UTF-8 text) is to go into the code window.
  void exampleChosen(const QString& script);
  // A sentence for the hint box.
  void hint(const QString& text);

 private:
  QTextBrowser* browser_ = nullptr;
  QPushButton* systemButton_ = nullptr;
  QUrl page_;
  QStringList examples_;
  SystemOpener systemOpener_;
};

// The sentence for the hint box when the system's browser did not start for `page`.
QString BrowserFailedHint(const QUrl& page);

}  // namespace tavrel

/*
 * Turns a lesson HTML file into a page with a button after each code example and shows it in a
 * text browser that never follows links itself. Open reads and decodes the file, PrepareLessonPage
 * collects the example scripts and inserts button links, and Open then stores the URL and examples
 * together. Each click goes to FollowLink, which turns an example link into an exampleChosen
 * signal, opens a local .htm in place, and hands anything else to the replaceable system opener.
 * When that opener fails, a hint is emitted.
 */
#include "workbench/lesson_viewer.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTextBrowser>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include "turtle/qt_text.h"

namespace tavrel {

namespace {

const char kExampleScheme[] = "tavrel-example";
const char kExampleButton[] = "▶ 放进代码窗口";
const char kSystemBrowserButton[] = "在浏览器中打开";

// The page's text: its own charset where it names one, else code page 936 as the lesson
// files were first written.
QString PageText(const QByteArray& bytes) {
  QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
  if (decoder.isValid()) {
    QString text = decoder.decode(bytes);
    // Bytes that do not fit the charset the page names fall back to code page 936 rather than
    // showing replacement characters.
    if (!decoder.hasError()) return text;
  }
  return FromGbk(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

}  // namespace

// For example, index 3 gives the link "tavrel-example:3".
QUrl ExampleLink(int index) { return QUrl(QStringLiteral("%1:%2").arg(QString::fromUtf8(kExampleScheme)).arg(index)); }

int ExampleOfLink(const QUrl& link) {
  if (link.scheme() != QLatin1String(kExampleScheme)) return -1;
  bool ok = false;
  const int index = link.path().toInt(&ok);
  // A path that is not a number, such as "abc", or a negative one, such as "-2", gives -1, just
  // like a link of another scheme.
  return ok && index >= 0 ? index : -1;
}

LessonPage PrepareLessonPage(const QString& html) {
  // The lazy group with DotMatchesEverything lets a block span lines yet end at its own </pre>;
  // [^>]* accepts attributes after the class.
  static const QRegularExpression block(QStringLiteral("<pre\\s+class\\s*=\\s*\"code\"[^>]*>(.*?)</pre>"),
                                        QRegularExpression::DotMatchesEverythingOption |
                                            QRegularExpression::CaseInsensitiveOption);
  LessonPage page;
  qsizetype copied = 0;
  for (QRegularExpressionMatchIterator it = block.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    // The block's text as the page shows it: its tags gone, its entities read.
    QString script = QTextDocumentFragment::fromHtml(QStringLiteral("<pre>") + match.captured(1) + QStringLiteral("</pre>"))
                         .toPlainText();
    // Non-breaking spaces from entities become plain spaces in the script text.
    script.replace(QChar::Nbsp, QLatin1Char(' '));
    const int index = static_cast<int>(page.examples.size());
    page.examples.append(script);
    // `copied` marks how much of the source has been copied so far: a block ending at 120 copies
    // html[0,120), then its button, and sets copied to 120.
    page.html += html.mid(copied, match.capturedEnd() - copied);
    page.html += QStringLiteral("<p class=\"example\"><a href=\"%1\" style=\"background:#5b8def; color:#ffffff; "
                                "text-decoration:none\">&nbsp;%2&nbsp;</a></p>")
                     .arg(ExampleLink(index).toString(), QString::fromUtf8(kExampleButton));
    copied = match.capturedEnd();
  }
  // The text after the last block; a page with no blocks comes out unchanged.
  page.html += html.mid(copied);
  return page;
}

QString BrowserFailedHint(const QUrl& page) {
  return QStringLiteral("无法启动系统的浏览器来打开 %1").arg(page.toDisplayString(QUrl::PreferLocalFile));
}

LessonViewer::LessonViewer(QWidget* parent)
    : QWidget(parent), systemOpener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
  setObjectName(QStringLiteral("LessonViewer"));
  setWindowTitle(QStringLiteral("课程"));
  browser_ = new QTextBrowser(this);
  browser_->setObjectName(QStringLiteral("课程内容"));
  // Every link comes here: examples and lessons are the workbench's own.
  browser_->setOpenLinks(false);
  connect(browser_, &QTextBrowser::anchorClicked, this, &LessonViewer::FollowLink);
  systemButton_ = new QPushButton(QString::fromUtf8(kSystemBrowserButton), this);
  systemButton_->setObjectName(QStringLiteral("按钮在浏览器中打开"));
  // Before any page has been opened, the button does nothing.
  connect(systemButton_, &QPushButton::clicked, this, [this] {
    if (!page_.isEmpty()) OpenInSystemBrowser(page_);
  });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(systemButton_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  layout->addLayout(buttons);
  layout->addWidget(browser_, 1);
}

bool LessonViewer::Open(const QUrl& page) {
  QFile file(page.toLocalFile());
  // It returns before page_ or examples_ change, so a failed open leaves the shown page and its
  // examples in step.
  if (!page.isLocalFile() || !file.open(QIODevice::ReadOnly)) return false;
  const LessonPage prepared = PrepareLessonPage(PageText(file.readAll()));
  page_ = page;
  examples_ = prepared.examples;
  // The pictures of the page lie beside it.
  browser_->setSearchPaths({QFileInfo(page.toLocalFile()).absolutePath()});
  browser_->setHtml(prepared.html);
  setWindowTitle(QFileInfo(page.toLocalFile()).completeBaseName());
  if (parentWidget()) parentWidget()->setWindowTitle(windowTitle());
  return true;
}

void LessonViewer::FollowLink(const QUrl& link) {
  const int example = ExampleOfLink(link);
  if (example >= 0) {
    // An index beyond this page's examples is ignored.
    if (example < examples_.size()) emit exampleChosen(examples_[example]);
    return;
  }
  // Relative lesson links resolve against the page shown now.
  const QUrl target = page_.resolved(link);
  // A local .htm that fails to open also goes on to the system browser.
  if (target.isLocalFile() && target.toLocalFile().endsWith(QStringLiteral(".htm"), Qt::CaseInsensitive) && Open(target))
    return;
  OpenInSystemBrowser(target);
}

void LessonViewer::OpenInSystemBrowser(const QUrl& page) {
  if (!systemOpener_(page)) emit hint(BrowserFailedHint(page));
}

}  // namespace tavrel

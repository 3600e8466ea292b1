// The tutorial list: the rows read from the index file and the pages handed over when the
// selection changes.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "engine/encoding.h"
#include "tests/workbench/test_support.h"
#include "workbench/tutorial_list.h"

namespace tavrel::test {

namespace {

// Converts to code page 936 bytes through Utf8ToGbk, the encoding the index file is written in.
std::string Gbk(const QString& text) { return Utf8ToGbk(text.toStdString()); }

// Writes the index file of a run directory (code page 936 bytes).
void WriteIndex(const QString& runDirectory, const std::string& bytes) {
  // The index is 目录.txt inside the 教程 folder of the run directory, which mkpath creates first.
  QDir(runDirectory).mkpath(QStringLiteral("教程"));
  QFile index(runDirectory + QStringLiteral("/教程/目录.txt"));
  QVERIFY(index.open(QIODevice::WriteOnly));
  // The size is passed explicitly, so bytes after a zero byte are written too.
  index.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

QStringList Rows(const QListWidget& list) {
  QStringList rows;
  for (int i = 0; i < list.count(); ++i) rows << list.item(i)->text();
  return rows;
}

}  // namespace

class TutorialListTest : public QObject {
  Q_OBJECT

 private slots:
  // Only CR LF separates rows: a lone LF or CR stays in its row. One final CR LF adds no empty
  // row, but a blank line does, so "a\r\n\r\nb\r\n\r\n" gives a, "", b, "". ASCII and ideographic
  // blanks around a name are trimmed.
  void readsTheIndex_data() {
    QTest::addColumn<QByteArray>("index");
    QTest::addColumn<QStringList>("rows");
    auto gbk = [](const QString& text) { return QByteArray::fromStdString(Gbk(text)); };
    QTest::newRow("two names and a final line end") << gbk(QStringLiteral("第1课：走起来\r\n第2课：画笔\r\n"))
                                                    << QStringList{QStringLiteral("第1课：走起来"), QStringLiteral("第2课：画笔")};
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
    QTest::newRow("empty lines stay") << QByteArray("a\r\n\r\nb\r\n\r\n") << QStringList{"a", "", "b", ""};
    QTest::newRow("blanks around a name") << gbk(QStringLiteral(" 　第3课 变量　 \r\n   \r\n"))
                                          << QStringList{QStringLiteral("第3课 变量"), QString()};
    QTest::newRow("LF only is one row") << QByteArray("a\nb\n") << QStringList{"a\nb\n"};
    QTest::newRow("a lone CR stays in its row") << QByteArray("a\rb\r\n") << QStringList{"a\rb"};
    // The length 9 is needed because the literal holds a zero byte, where a plain C string would
    // end. Reading stops at that byte, so "c" and "d" give no rows.
    QTest::newRow("up to the first zero byte") << QByteArray("a\r\nb\0c\r\nd", 9) << QStringList{"a", "b"};
    QTest::newRow("an empty file") << QByteArray() << QStringList{};
    QTest::newRow("only a line end") << QByteArray("\r\n") << QStringList{""};
  }

  void readsTheIndex() {
    QFETCH(QByteArray, index);
    QFETCH(QStringList, rows);
    QTemporaryDir runDirectory;
    // toStdString keeps the QByteArray's full size, so zero bytes reach the file.
    WriteIndex(runDirectory.path(), index.toStdString());
    TutorialList list(runDirectory.path());
    list.LoadTutorialIndex();
    QCOMPARE(Rows(list), rows);
  }

  void aMissingIndexGivesNoRows() {
    QTemporaryDir runDirectory;
    TutorialList list(runDirectory.path());
    list.addItem(QStringLiteral("old"));
    // Loading clears the rows even when there is no index file to read.
    list.LoadTutorialIndex();
    QCOMPARE(list.count(), 0);
  }

  void selectionHandsThePagesOver() {
    QTemporaryDir runDirectory;
    // The second name has blanks to trim, the third row is empty, and the fourth holds "#" and
    // "?", characters a URL would otherwise read as fragment and query.
    WriteIndex(runDirectory.path(), Gbk(QStringLiteral("第1课\r\n  第2课 \r\n\r\nC#入门?\r\n")));
    TutorialList list(runDirectory.path());
    QList<QUrl> opened;
    list.SetPageOpener([&opened](const QUrl& page) { opened << page; });
    list.LoadTutorialIndex();
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));

    // The keyboard focus alone selects nothing and opens nothing.
    list.setFocus(Qt::TabFocusReason);
    QVERIFY(opened.isEmpty());

    // The click selects row 0. Three Downs move to rows 1, 2 and 3, and Up back to row 2, so five
    // pages open in the order 0, 1, 2, 3, 2.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(0)).center());
    for (int i = 0; i < 3; ++i) QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Up);
    // None of the pages exists; each is handed over all the same, as a file of the
    // tutorial folder, whatever characters its name holds.
    const QString folder = runDirectory.path() + QStringLiteral("/教程/");
    QStringList files;
    for (const QUrl& page : opened) {
      // A local-file URL keeps "#" and "?" as part of the path, which toLocalFile then gives back
      // unchanged.
      QVERIFY(page.isLocalFile());
      files << page.toLocalFile();
    }
    // The empty row 2 opens ".htm" both times it is selected, and row 1's name arrives trimmed.
    QCOMPARE(files, (QStringList{folder + QStringLiteral("第1课.htm"), folder + QStringLiteral("第2课.htm"),
                                 folder + QStringLiteral(".htm"), folder + QStringLiteral("C#入门?.htm"),
                                 folder + QStringLiteral(".htm")}));
  }

  // A user who closed the page clicks the lesson again: its page opens again, once for
  // each click, and once for a double click.
  void clickingTheSelectedLessonOpensItAgain() {
    QTemporaryDir runDirectory;
    WriteIndex(runDirectory.path(), Gbk(QStringLiteral("第1课\r\n第2课\r\n")));
    TutorialList list(runDirectory.path());
    QStringList opened;
    // Only the page's file name is recorded, as the folder is not under test here.
    list.SetPageOpener([&opened](const QUrl& page) { opened << page.fileName(); });
    list.LoadTutorialIndex();
    list.resize(200, 200);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    const QPoint first = list.visualItemRect(list.item(0)).center();
    const QPoint second = list.visualItemRect(list.item(1)).center();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, first);
    // The right click opens nothing, so the first lesson is counted twice, once for each left
    // click.
    QTest::mouseClick(list.viewport(), Qt::RightButton, {}, first);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    // A double click, as the platform delivers it.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    // With the click before it and the release after it, this forms a single double click, which
    // adds one opening to the one from the click at 488.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, second);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, second);
    QCOMPARE(opened, (QStringList{QStringLiteral("第1课.htm"), QStringLiteral("第1课.htm"), QStringLiteral("第2课.htm"),
                                  QStringLiteral("第2课.htm")}));
  }
};

TAVREL_WORKBENCH_TEST(TutorialListTest);

}  // namespace tavrel::test

#include "tutorial_list_test.moc"

// Compiling the editor text with "脚本编译": the name prompt and the ".ejb" rule, the
// messages, the file that 调用 runs, and what compiling leaves alone.
#include <QListWidget>
#include <QTest>

#include "engine/context.h"
#include "engine/encoding.h"
#include "tests/workbench/script_files_bench.h"
#include "workbench/code_editor.h"
#include "workbench/code_window.h"
#include "workbench/resource_window.h"

namespace tavrel::test {

namespace {

const QString kCompilePrompt =
    QStringLiteral("脚本编译：|请输入脚本编译名称，默认扩展名为( .ejb )，忽略可自动添加。|");

QString Compiled(const QString& name) { return QStringLiteral("信息：|") + name + QStringLiteral(" 脚本编译成功"); }

}  // namespace

class CompileTest : public QObject {
  Q_OBJECT

 private slots:
  void aCompiledScriptRunsThroughACall() {
    ScriptBench bench;
    bench.Put(QStringLiteral("源.txt"), "source");
    bench.Flow({}, [&] { bench.DoubleClickListed(QStringLiteral("源.txt")); });
    const QString source = QStringLiteral("  #次数 = #次数 + 1\r\n返回（参数值(1) * 参数值(1) $ “平方”）");
    bench.editor()->setText(source);
    // A file that appears now would show at the next reading of the list: compiling does
    // not read it.
    bench.Put(QStringLiteral("later.txt"), "");

    QCOMPARE(bench.Flow({"=平方", "确定"}, [&] { bench.CodeMenuButton("按钮脚本编译"); }),
             (QStringList{kCompilePrompt, Compiled(QStringLiteral("平方.ejb"))}));
    const QByteArray file = bench.Get(QStringLiteral("平方.ejb"));
    const std::string plain = NormaliseText(Utf8ToGbk(source.toStdString()), false);
    QCOMPARE(file.size(), qsizetype(5 + plain.size()));
    QCOMPARE(file.at(0), '\0');
    QVERIFY(!file.contains(QByteArray::fromStdString(Utf8ToGbk("平方"))));
    // The source is neither saved nor unbound, and the list is as it was.
    QCOMPARE(bench.Get(QStringLiteral("源.txt")), QByteArray("source"));
    QCOMPARE(bench.Current(), QStringLiteral("源.txt"));
    QCOMPARE(bench.Listed(), QStringList{QStringLiteral("源.txt")});

    QCOMPARE(bench.fixture.Run(QStringLiteral("控台输出(调用(\"平方.ejb\", 7))\r\n控台输出(#次数)")),
             QStringLiteral("源.txt 开始运行\n49平方\n1\n源.txt 运行完毕\n"));
    QCOMPARE(bench.fixture.MessageBoxes(), QStringList());
  }

  void namesMessagesAndFailures() {
    ScriptBench bench;
    bench.editor()->setText(QStringLiteral("控台输出(1)"));
    // Typed with ".ejb" it is used as typed; another extension gets ".ejb" after it.
    QCOMPARE(bench.Flow({"=a.ejb", "确定"}, [&] { bench.window.Code()->CompileScript(); }),
             (QStringList{kCompilePrompt, Compiled("a.ejb")}));
    QCOMPARE(bench.Flow({"=b.EJB", "确定"}, [&] { bench.window.Code()->CompileScript(); }),
             (QStringList{kCompilePrompt, Compiled("b.EJB.ejb")}));
    QVERIFY(bench.folder.exists(QStringLiteral("b.EJB.ejb")));

    // An existing name is asked for again with the extension; Cancel ends.
    const QByteArray before = bench.Get(QStringLiteral("a.ejb"));
    QCOMPARE(bench.Flow({"=a", "确定", "取消(&C)"}, [&] { bench.window.Code()->CompileScript(); }),
             (QStringList{kCompilePrompt, QStringLiteral("信息：|a.ejb 已存在！"), kCompilePrompt + "a.ejb"}));
    QCOMPARE(bench.Get(QStringLiteral("a.ejb")), before);

    // A file that cannot be written: the message, and nothing made.
    QCOMPARE(bench.Flow({QLatin1Char('=') + QString(300, QLatin1Char('z')), "确定"},
                        [&] { bench.window.Code()->CompileScript(); }),
             (QStringList{kCompilePrompt, QStringLiteral("信息：|脚本编译失败！无磁盘写权限！")}));
    QCOMPARE(bench.folder.entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"a.ejb", "b.EJB.ejb"}));
    QCOMPARE(bench.editor()->text(), QStringLiteral("控台输出(1)"));
    QCOMPARE(bench.Current(), QString());
  }
};

TAVREL_WORKBENCH_TEST(CompileTest);

}  // namespace tavrel::test

#include "compile_test.moc"

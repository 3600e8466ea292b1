// Times the colouring of a 5,000-line script in the code editor: opening it, styling all
// of it at once, and typing on line 2,500 (each key styled and painted as the user sees
// it). A keystroke should stay well under a frame (16 ms).
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "builtins/groups.h"
#include "turtle_core/turtle_builtins.h"
#include "workbench/code_editor.h"

namespace {

// A lesson-like script: loops, conditions, calls, texts, comments, "#" names.
QString LongScript(int lines) {
  const QStringList pattern = {
      QStringLiteral("// 第%1段：画一个多边形"),
      QStringLiteral("i=0"),
      QStringLiteral("循环(i<%1)"),
      QStringLiteral("    如果(i%2==0)"),
      QStringLiteral("        画笔颜色(取颜色值(255,i*3,0))"),
      QStringLiteral("    否则()"),
      QStringLiteral("        控台输出(\"第\" $ i $ \"步\")"),
      QStringLiteral("    如果尾()"),
      QStringLiteral("    前进(#边长+%1.5)"),
      QStringLiteral("    右转(360/6)"),
      QStringLiteral("    i=i+1"),
      QStringLiteral("循环尾()"),
  };
  QString text;
  for (int i = 0; i < lines; ++i) {
    QString line = pattern[i % pattern.size()];
    text += line.replace(QStringLiteral("%1"), QString::number(i)) + QStringLiteral("\r\n");
  }
  return text;
}

double Milliseconds(const QElapsedTimer& timer) { return static_cast<double>(timer.nsecsElapsed()) / 1e6; }

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tavrel::RegisterCoreBuiltins();
  tavrel::RegisterTurtleBuiltins();
  tavrel::CodeEditor editor;
  editor.resize(800, 600);
  editor.show();
  if (!QTest::qWaitForWindowExposed(&editor)) std::fprintf(stderr, "the editor was not exposed\n");

  const QString script = LongScript(5000);
  QElapsedTimer timer;
  timer.start();
  editor.setText(script);
  editor.repaint();
  std::printf("open 5,000 lines and paint the first screen: %8.2f ms\n", Milliseconds(timer));

  timer.restart();
  editor.SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
  std::printf("style all 5,000 lines at once:              %8.2f ms\n", Milliseconds(timer));

  // The same keys without colours: what the lexer adds to a keystroke.
  for (bool coloured : {true, false}) {
    if (!coloured) editor.setLexer(nullptr);
    editor.SendScintilla(QsciScintillaBase::SCI_GOTOLINE, 2500UL);
    editor.repaint();
    std::vector<double> keys;
    for (int i = 0; i < 200; ++i) {
      timer.restart();
      QTest::keyClick(&editor, i % 2 ? Qt::Key_Backspace : Qt::Key_A);
      editor.repaint();
      keys.push_back(Milliseconds(timer));
    }
    std::sort(keys.begin(), keys.end());
    std::printf("a key typed on line 2,500 and painted, %s: median %.2f ms, worst %.2f ms\n",
                coloured ? "coloured  " : "no colours", keys[keys.size() / 2], keys.back());
  }
  return 0;
}

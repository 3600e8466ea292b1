// Runs the workbench test classes: all of them, or the one named by the first argument
// (the remaining arguments go to Qt Test).
#include <QApplication>
#include <QTest>
#include <cstring>

#include "tests/workbench/test_support.h"
#include "workbench/application.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  tavrel::PrepareApplication(application);
  if (argc > 1 && std::strcmp(argv[1], tavrel::test::kHoldFunctionKeys) == 0) return tavrel::test::HoldFunctionKeys();
  const char* only = argc > 1 && argv[1][0] != '-' ? argv[1] : nullptr;
  QStringList arguments{QString::fromLocal8Bit(argv[0])};
  for (int i = only ? 2 : 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  int failures = 0;
  bool found = false;
  for (auto& [name, factory] : tavrel::test::TestClasses()) {
    if (only && std::strcmp(only, name) != 0) continue;
    found = true;
    std::unique_ptr<QObject> test = factory();
    failures += QTest::qExec(test.get(), arguments);
  }
  return found ? failures : 1;
}

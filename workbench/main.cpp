// tavrel: the workbench. With no argument, or two and more, it opens the main window;
// with exactly "stop" it shows only the stop window of a running script; with exactly
// "--version" it prints its version; with any other single argument it ends at once.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "builtins/classroom_settings.h"
#include "engine/allocator.h"
#include "workbench/application.h"
#include "workbench/main_window.h"
#include "workbench/program_folders.h"
#include "workbench/stop_window.h"

int main(int argc, char** argv) {
  using namespace tavrel;
  TuneAllocatorForScripts();
  if (argc == 2) {
    if (std::strcmp(argv[1], "--version") == 0) {
      std::printf("tavrel %s\n", TAVREL_VERSION);
      return 0;
    }
    if (std::strcmp(argv[1], "stop") != 0) return 0;
    QApplication application(argc, argv);
    PrepareApplication(application);
    StopWindow window(ProgramFolders::ForThisProgram().StopSignalFile());
    window.exec();
    return 0;
  }
  QApplication application(argc, argv);
  PrepareApplication(application);
  ApplyClassroomSettings();
  MainWindow window(MainWindow::Options::ForThisProgram());
  window.ShowMaximised();
  return application.exec();
}

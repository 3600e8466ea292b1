#include "workbench/application.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace tavrel {

void PrepareApplication(QApplication& application) {
  // One look on every platform, with or without a desktop around the program.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(style);

  // The windows are laid out in pixels for a 12-pixel Chinese face.
  QFont font(QString::fromLatin1(kChineseFontFamily));
  font.setPixelSize(12);
  application.setFont(font);
  QFont::insertSubstitution(QStringLiteral("Sans Serif"), QString::fromLatin1(kChineseFontFamily));

  // The standard buttons (确定, 取消, 是, 否 …) in Chinese.
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace tavrel

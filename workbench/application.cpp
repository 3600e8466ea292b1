#include "workbench/application.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QLibraryInfo>
#include <QStyleFactory>
#include <QTranslator>

namespace tavrel {

namespace {

// The program's icon, a ladybug seen from above, drawn rather than shipped.
QIcon ProgramIcon() {
  QIcon icon;
  for (int size : {16, 32, 64}) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 32.0, size / 32.0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    painter.drawEllipse(QRectF(11, 2, 10, 9));
    painter.setBrush(QColor(220, 30, 30));
    painter.drawEllipse(QRectF(4, 7, 24, 24));
    painter.setPen(QPen(Qt::black, 1.5));
    painter.drawLine(QPointF(16, 8), QPointF(16, 30));
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (QPointF spot : {QPointF(10, 14), QPointF(22, 14), QPointF(9, 22), QPointF(23, 22), QPointF(13, 27), QPointF(19, 27)}) {
      painter.drawEllipse(spot, 2.3, 2.3);
    }
    icon.addPixmap(pixmap);
  }
  return icon;
}

}  // namespace

void PrepareApplication(QApplication& application) {
  // One look on every platform, with or without a desktop around the program.
  if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion"))) application.setStyle(style);

  // The windows are laid out in pixels for a 9-point (12 pixels at 96 dpi) Chinese face.
  QFont font(QString::fromLatin1(kChineseFontFamily));
  font.setPointSize(9);
  application.setFont(font);
  QFont::insertSubstitution(QStringLiteral("Sans Serif"), QString::fromLatin1(kChineseFontFamily));

  application.setWindowIcon(ProgramIcon());

  // The standard buttons (确定, 取消, 是, 否 …) in Chinese.
  auto* translator = new QTranslator(&application);
  if (translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(translator);
  } else {
    delete translator;
  }
}

}  // namespace tavrel

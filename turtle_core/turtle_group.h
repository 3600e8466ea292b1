// The turtle group's registration table, kept apart from the handlers that draw so that a
// program can register the group without loading the canvas: tavrel-run registers
// stand-ins for the rows that need the canvas and loads it when a script first reaches
// one of them (runner/canvas_loader.cpp); the workbench and the tests register the
// handlers of turtle_builtins.cpp. Nothing here uses Qt.
#pragma once

#include <string_view>

#include "engine/registry.h"

// The rows in their registration order, each as the built-in's name and its handler. The
// rows that need the canvas are CANVAS rows, with handlers in turtle_builtins.cpp; a
// CONSOLE row writes to the console only, with its handler below.
#define TAVREL_TURTLE_ROWS(CANVAS, CONSOLE) \
  CANVAS("前进", Forward)                   \
  CANVAS("后退", Back)                      \
  CANVAS("左转", TurnLeft)                  \
  CANVAS("右转", TurnRight)                 \
  CANVAS("落笔", PenDown)                   \
  CANVAS("抬笔", PenUp)                     \
  CANVAS("清屏", ClearScreen)               \
  CANVAS("回家", Home)                      \
  CANVAS("橡皮", Eraser)                    \
  CANVAS("填充颜色", FloodFill)             \
  CANVAS("置角度", SetHeading)              \
  CANVAS("置坐标", SetPosition)             \
  CANVAS("取横坐标", GetX)                  \
  CANVAS("取竖坐标", GetY)                  \
  CANVAS("画椭圆", Ellipse)                 \
  CANVAS("画矩形", Rectangle)               \
  CANVAS("画圆", Circle)                    \
  CANVAS("显示瓢虫", ShowTurtle)            \
  CANVAS("隐藏瓢虫", HideTurtle)            \
  CANVAS("取点角度", Towards)               \
  CANVAS("写文字", WriteText)               \
  CANVAS("设置字体", SetFont)               \
  CANVAS("取字体", GetFont)                 \
  CANVAS("载入图片", LoadPicture)           \
  CANVAS("取坐标颜色", GetPixelColor)       \
  CANVAS("画笔颜色", PenColor)              \
  CANVAS("背景颜色", BackgroundColor)       \
  CANVAS("画笔尺寸", PenSize)               \
  CANVAS("绘图模式", DrawingMode)           \
  CANVAS("设置底图", BackgroundPicture)     \
  CANVAS("取画布宽度", CanvasWidth)         \
  CANVAS("取画布高度", CanvasHeight)        \
  CANVAS("保存图形", SavePicture)           \
  CONSOLE("控台输出", ConsoleOutput)

namespace tavrel {

// 控台输出: shows the console output box and appends the text and a line end.
void ConsoleOutput(ExecutorIndex e);

// The engine as a program starts it: at rest, every group registered in its order with
// the working directory set before the turtle group, which comes last and which the given
// function registers.
void StartEngineWith(std::string_view workingDirectory, void (*registerTurtleGroup)());

}  // namespace tavrel

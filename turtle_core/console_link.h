// The console window's controls that the turtle built-ins keep in step with what a script
// sets (pen down, eraser, pen colour, background colour, pen size, drawing mode). The
// workbench puts its console window into its bindings (turtle_core/bindings.h).
#pragma once

#include <cstdint>
#include <string>

namespace tavrel {

class ConsoleLink {
 public:
  virtual ~ConsoleLink() = default;
  // The check box "选择框落笔".
  virtual void SetPenDownTick(bool ticked) = 0;
  // The check box "选择框橡皮".
  virtual void SetEraserTick(bool ticked) = 0;
  // The colour picker "颜色选择器画笔颜色" (a 0x00BBGGRR value as the property holds it).
  virtual void SetPenColorPicker(int32_t colour) = 0;
  // The colour picker "颜色选择器背景颜色".
  virtual void SetBackgroundColorPicker(int32_t colour) = 0;
  // The edit box "编辑框画笔尺寸" (code page 936 text).
  virtual void SetPenSizeText(const std::string& text) = 0;
  // The combo box "组合框绘图模式": the item with this index.
  virtual void SelectDrawingMode(int32_t index) = 0;
};

}  // namespace tavrel

// The functions that the page (or the node runner) lends the module, implemented in
// library.js over the hooks its JavaScript side installs. Those marked "may wait" can
// return a promise on the JavaScript side: the module then sleeps through Asyncify until
// it settles, and the thread is free meanwhile. Texts are UTF-8.
#pragma once

#include <cstdint>

extern "C" {

// Appends console text (line ends "\n").
void tavrel_js_console(const char* text, int length);
// A message box; returns the pressed button's number, or -1 for the box's default
// button. May wait.
int tavrel_js_message_box(const char* text, int style, const char* caption);
// An input box; 1 when confirmed, with the entered text then taken by
// tavrel_js_take_entered (malloc'd, the caller frees it). May wait.
int tavrel_js_input_box(const char* prompt, const char* caption, const char* initial, int mode);
char* tavrel_js_take_entered();
// Waits the milliseconds, or less once a stop is asked for. May wait.
void tavrel_js_delay(int milliseconds);
// Gives the thread back to the event loop once. May wait.
void tavrel_js_yield();
// Shows the canvas: width × height pixels of 32 bits, 0xAARRGGBB in memory order B, G, R,
// A, rows of `stride` pixels.
void tavrel_js_frame(const uint32_t* pixels, int width, int height, int stride);
// The glyph source's spelling of an installed face (malloc'd), or null when it has none.
char* tavrel_js_installed_face(const char* face);
// A text rendered by the glyph source (malloc'd): four whole numbers (width, height, and
// the column and row of the first cell's top-left corner) and then one byte a pixel,
// nonzero for ink; null when nothing is drawn. The font is the panel's: height as the
// cell's height (negative: the font's pixel size; 0: 16), width as the average
// character's (0: natural), escapement in tenths of a degree counter-clockwise.
const int32_t* tavrel_js_draw_text(const char* text, const char* face, int height, int width, int escapement,
                                   int weight, bool italic, bool underline, bool strikeout);
// Milliseconds of the JavaScript clock, for pacing frames.
double tavrel_js_now();

}

// The module's imports (js_imports.h), over the hooks that its JavaScript side puts in
// Module.tavrelHost: the page's API (tavrel.mjs) or the node runner. A hook may answer at
// once or with a promise; for a promise the module sleeps through Asyncify until it
// settles, and on waking the import is called again and gives back the settled value.

mergeInto(LibraryManager.library, {
  $tavrelAwait__deps: ['$Asyncify'],
  $tavrelAwait: function(start) {
    if (Asyncify.state === Asyncify.State.Rewinding) return Asyncify.handleSleep(function() {});
    var answer = start();
    if (!answer || typeof answer.then !== 'function') return answer;
    return Asyncify.handleSleep(function(wakeUp) {
      answer.then(wakeUp, function(error) {
        err('tavrel: ' + (error && error.stack || error));
        wakeUp(0);
      });
    });
  },

  tavrel_js_console__sig: 'vii',
  tavrel_js_console: function(text, length) {
    Module.tavrelHost.console(UTF8ToString(text, length));
  },

  tavrel_js_message_box__deps: ['$tavrelAwait'],
  tavrel_js_message_box__sig: 'iiii',
  tavrel_js_message_box: function(text, style, caption) {
    // No answer (undefined or null) is -1: the box's default button.
    var button = function(answer) {
      return answer === undefined || answer === null ? -1 : answer | 0;
    };
    return tavrelAwait(function() {
      var answer = Module.tavrelHost.messageBox ?
          Module.tavrelHost.messageBox(UTF8ToString(caption), UTF8ToString(text), style) : undefined;
      return answer && typeof answer.then === 'function' ? answer.then(button) : button(answer);
    }) | 0;
  },

  tavrel_js_input_box__deps: ['$tavrelAwait'],
  tavrel_js_input_box__sig: 'iiiii',
  tavrel_js_input_box: function(prompt, caption, initial, mode) {
    var confirmed = tavrelAwait(function() {
      var answer = Module.tavrelHost.inputBox ?
          Module.tavrelHost.inputBox(UTF8ToString(prompt), UTF8ToString(initial), UTF8ToString(caption), mode) : null;
      var keep = function(text) {
        Module.tavrelEntered = text;
        return text === null || text === undefined ? 0 : 1;
      };
      return answer && typeof answer.then === 'function' ? answer.then(keep) : keep(answer);
    });
    return confirmed | 0;
  },

  tavrel_js_take_entered__sig: 'i',
  tavrel_js_take_entered: function() {
    var text = String(Module.tavrelEntered);
    Module.tavrelEntered = null;
    var size = lengthBytesUTF8(text) + 1;
    var buffer = _malloc(size);
    if (buffer) stringToUTF8(text, buffer, size);
    return buffer;
  },

  tavrel_js_delay__deps: ['$tavrelAwait'],
  tavrel_js_delay__sig: 'vi',
  tavrel_js_delay: function(milliseconds) {
    tavrelAwait(function() { return Module.tavrelHost.delay(milliseconds); });
  },

  tavrel_js_yield__deps: ['$tavrelAwait'],
  tavrel_js_yield__sig: 'v',
  tavrel_js_yield: function() {
    tavrelAwait(function() { return Module.tavrelHost.yield(); });
  },

  tavrel_js_frame__sig: 'viiii',
  tavrel_js_frame: function(pixels, width, height, stride) {
    if (!Module.tavrelHost.frame) return;
    // Memory holds B, G, R, A; the page wants R, G, B, A in a copy of its own.
    var rgba = new Uint8ClampedArray(width * height * 4);
    var source = HEAPU8;
    for (var y = 0; y < height; ++y) {
      var from = pixels + y * stride * 4, to = y * width * 4;
      for (var x = 0; x < width; ++x, from += 4, to += 4) {
        rgba[to] = source[from + 2];
        rgba[to + 1] = source[from + 1];
        rgba[to + 2] = source[from];
        rgba[to + 3] = 255;
      }
    }
    Module.tavrelHost.frame(rgba, width, height);
  },

  tavrel_js_installed_face__sig: 'ii',
  tavrel_js_installed_face: function(face) {
    var glyphs = Module.tavrelHost.glyphs;
    var installed = glyphs ? glyphs.installedFace(UTF8ToString(face)) : '';
    if (!installed) return 0;
    var size = lengthBytesUTF8(installed) + 1;
    var buffer = _malloc(size);
    if (buffer) stringToUTF8(installed, buffer, size);
    return buffer;
  },

  tavrel_js_draw_text__sig: 'iiiiiiiiii',
  tavrel_js_draw_text: function(text, face, height, width, escapement, weight, italic, underline, strikeout) {
    var glyphs = Module.tavrelHost.glyphs;
    if (!glyphs) return 0;
    var drawn = glyphs.draw({
      text: UTF8ToString(text), face: UTF8ToString(face), height: height, width: width,
      angle: escapement / 10, bold: weight >= 700, italic: !!italic, underline: !!underline,
      strikeout: !!strikeout,
    });
    if (!drawn || !(drawn.width > 0) || !(drawn.height > 0)) return 0;
    var buffer = _malloc(16 + drawn.width * drawn.height);
    if (!buffer) return 0;
    HEAP32[buffer >> 2] = drawn.width;
    HEAP32[(buffer >> 2) + 1] = drawn.height;
    HEAP32[(buffer >> 2) + 2] = drawn.originX;
    HEAP32[(buffer >> 2) + 3] = drawn.originY;
    HEAPU8.set(drawn.mask.subarray(0, drawn.width * drawn.height), buffer + 16);
    return buffer;
  },

  tavrel_js_now__sig: 'd',
  tavrel_js_now: function() {
    return performance.now();
  },
});

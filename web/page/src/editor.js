// The code editor: CodeMirror with line numbers, the script colours, completion by pinyin
// initials, find and replace, zoom, and the mark of the line an error came from.
import { EditorState, StateEffect, StateField, RangeSetBuilder } from '@codemirror/state';
import {
  EditorView, Decoration, ViewPlugin, keymap, lineNumbers, highlightActiveLine,
  highlightActiveLineGutter, drawSelection, gutter, GutterMarker,
} from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, indentWithTab } from '@codemirror/commands';
import { search, searchKeymap, highlightSelectionMatches, openSearchPanel, gotoLine } from '@codemirror/search';
import { bracketMatching } from '@codemirror/language';
import { completionKeymap } from '@codemirror/autocomplete';
import { ScriptNames, styleLine } from './script-lexer.js';
import { pinyinCompletion } from './completion.js';

const styleMarks = new Map();
const markOf = (style) => {
  if (!styleMarks.has(style)) styleMarks.set(style, Decoration.mark({ class: `tv-${style}` }));
  return styleMarks.get(style);
};

function scriptColours(getNames) {
  const build = (view) => {
    const builder = new RangeSetBuilder();
    const names = getNames();
    for (const { from, to } of view.visibleRanges) {
      for (let pos = from; pos <= to;) {
        const line = view.state.doc.lineAt(pos);
        for (const span of styleLine(line.text, names)) builder.add(line.from + span.from, line.from + span.to, markOf(span.style));
        pos = line.to + 1;
      }
    }
    return builder.finish();
  };
  return ViewPlugin.fromClass(class {
    constructor(view) { this.decorations = build(view); }
    update(update) {
      if (update.docChanged || update.viewportChanged || update.transactions.some((t) => t.effects.some((e) => e.is(namesChanged)))) {
        this.decorations = build(update.view);
      }
    }
  }, { decorations: (plugin) => plugin.decorations });
}

const namesChanged = StateEffect.define();

// The line an error came from: a red dot in the gutter and a red background, until the
// text changes or the next run starts.
const setErrorLine = StateEffect.define();
class ErrorDot extends GutterMarker {
  toDOM() {
    const dot = document.createElement('span');
    dot.className = 'tv-error-dot';
    dot.textContent = '●';
    return dot;
  }
}
const errorLineField = StateField.define({
  create: () => null,
  update(line, transaction) {
    for (const effect of transaction.effects) if (effect.is(setErrorLine)) return effect.value;
    return transaction.docChanged ? null : line;
  },
});
const errorLineDecorations = EditorView.decorations.compute([errorLineField], (state) => {
  const line = state.field(errorLineField);
  if (!line || line > state.doc.lines) return Decoration.none;
  return Decoration.set([Decoration.line({ class: 'tv-error-line' }).range(state.doc.line(line).from)]);
});
const errorGutter = gutter({
  class: 'tv-error-gutter',
  lineMarker(view, block) {
    const line = view.state.field(errorLineField);
    return line && line <= view.state.doc.lines && view.state.doc.lineAt(block.from).number === line ? new ErrorDot() : null;
  },
  lineMarkerChange: (update) => update.startState.field(errorLineField) !== update.state.field(errorLineField),
});

// The words of the find panel, the go-to-line box and the completion list, in Chinese.
const kChinesePhrases = EditorState.phrases.of({
  Find: '查找', Replace: '替换为', next: '下一个', previous: '上一个', all: '全选', 'match case': '区分大小写',
  regexp: '正则表达式', 'by word': '整个词', replace: '替换', 'replace all': '全部替换', close: '关闭',
  'current match': '当前匹配', 'on line': '在第几行', 'Go to line': '转到行', go: '转到',
  'replaced $ matches': '替换了 $ 处', 'replaced match on line $': '替换了第 $ 行的匹配',
  Completions: '可选的函数', 'Control character': '控制字符',
});

const kZoomKey = 'tavrel.editorZoom';
const kZoomSteps = [12, 13, 14, 16, 18, 20, 22, 24, 28, 32];
const kDefaultZoom = 3;

export class CodeEditor {
  constructor(parent, { onChange } = {}) {
    this.names = new ScriptNames();
    this.entries = [];
    const zoom = Number(localStorage.getItem(kZoomKey));
    this.zoom = Number.isInteger(zoom) && zoom >= 0 && zoom < kZoomSteps.length ? zoom : kDefaultZoom;
    this.view = new EditorView({
      parent,
      state: EditorState.create({
        doc: '',
        extensions: [
          kChinesePhrases, lineNumbers(), errorGutter, highlightActiveLineGutter(), highlightActiveLine(), drawSelection(),
          history(), bracketMatching(), highlightSelectionMatches(), search({ top: true }),
          scriptColours(() => this.names), errorLineField, errorLineDecorations,
          pinyinCompletion(() => this.entries),
          keymap.of([
            { key: 'Mod-=', run: () => this.setZoom(this.zoom + 1) },
            { key: 'Mod-+', run: () => this.setZoom(this.zoom + 1) },
            { key: 'Mod--', run: () => this.setZoom(this.zoom - 1) },
            { key: 'Mod-0', run: () => this.setZoom(kDefaultZoom) },
            // As in the workbench: Ctrl+H finds and replaces, Ctrl+G goes to a line.
            { key: 'Mod-h', run: openSearchPanel },
            { key: 'Mod-g', run: gotoLine },
            ...completionKeymap, ...searchKeymap, ...historyKeymap, ...defaultKeymap, indentWithTab,
          ]),
          EditorView.updateListener.of((update) => { if (update.docChanged && onChange) onChange(); }),
        ],
      }),
    });
    this.applyZoom();
  }

  setNames(keywords, builtins) {
    this.names = new ScriptNames(keywords, builtins);
    this.view.dispatch({ effects: namesChanged.of(null) });
  }

  setCompletionEntries(entries) { this.entries = entries; }

  get text() { return this.view.state.doc.toString(); }

  set text(value) {
    this.view.dispatch({ changes: { from: 0, to: this.view.state.doc.length, insert: value }, selection: { anchor: 0 } });
  }

  focus() { this.view.focus(); }

  markErrorLine(line) {
    const effects = [setErrorLine.of(line || null)];
    if (line && line <= this.view.state.doc.lines) {
      const at = this.view.state.doc.line(line).from;
      effects.push(EditorView.scrollIntoView(at, { y: 'center' }));
    }
    this.view.dispatch({ effects });
  }

  get errorLine() { return this.view.state.field(errorLineField); }

  // The name at the caret (or the selection when there is one), for the help.
  wordAtCaret() {
    const { state } = this.view;
    const range = state.selection.main;
    if (!range.empty) return state.sliceDoc(range.from, range.to);
    const line = state.doc.lineAt(range.head);
    const chars = Array.from(line.text);
    let offset = 0, index = 0;
    while (index < chars.length && offset + chars[index].length <= range.head - line.from) offset += chars[index++].length;
    const isNameChar = (c) => c && !/[\s"“”{}[\](),，（）\-*/\\%+$><.。=!?|&:：]/.test(c);
    let start = index, end = index;
    while (start > 0 && isNameChar(chars[start - 1])) start--;
    while (end < chars.length && isNameChar(chars[end])) end++;
    return chars.slice(start, end).join('');
  }

  setZoom(step) {
    this.zoom = Math.max(0, Math.min(kZoomSteps.length - 1, step));
    try {
      localStorage.setItem(kZoomKey, String(this.zoom));
    } catch {
      // the zoom is then kept for this visit only
    }
    this.applyZoom();
    return true;
  }

  applyZoom() {
    this.view.dom.style.fontSize = `${kZoomSteps[this.zoom]}px`;
    this.view.requestMeasure();
  }
}

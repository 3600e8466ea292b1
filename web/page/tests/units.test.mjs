// The page's pieces that need no browser: completion, colours, encodings and share links.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { completionCandidates, inTextOrComment, typedWord } from '../src/completion.js';
import { ScriptNames, styleLine } from '../src/script-lexer.js';
import { decodeScript, encodeGbk, encodeForDownload, shareFragment, codeFromFragment } from '../src/encoding.js';

test('completion offers the shortest names first, of equal ones the later first', () => {
  const entries = [
    { name: '前进', initials: 'QJ' }, { name: '取文本长度', initials: 'QWBCD' },
    { name: '清屏', initials: 'QP' }, { name: '取文本', initials: 'QWB' }, { name: '抬笔', initials: 'TB' },
    { name: '取MP3播放状态', initials: 'QMP3BFZT' }, { name: '取点', initials: 'QD' }, { name: '取MP3', initials: 'QMP3' },
  ];
  // Lengths count code page 936 bytes: 取MP3 (5 bytes) is shorter than 取文本 (6).
  const cases = [
    ['initials', 'Q', ['取点', '清屏', '前进', '取MP3', '取文本', '取文本长度', '取MP3播放状态']],
    ['longer initials', 'QWB', ['取文本', '取文本长度']],
    ['the name itself', '取文', ['取文本', '取文本长度']],
    ['digits in initials', 'QMP3B', ['取MP3播放状态']],
    ['nothing matches', 'ZZ', []],
  ];
  for (const [label, prefix, expected] of cases) assert.deepEqual(completionCandidates(entries, prefix), expected, label);
});

test('completion looks at the word before the caret, in code only', () => {
  const cases = [
    ['after an operator', 'i=qj', 'qj', false],
    ['a name begun in Chinese', '前进(1)+前', '前', false],
    ['a capital ends the word', 'abQ', '', false],
    ['after a blank', 'x qj', 'qj', false],
    ['inside a text', '控台输出("qj', 'qj', true],
    ['after a closed text', '控台输出("a")+qj', 'qj', false],
    ['a comment line', '  // qj', 'qj', true],
    ['a full-width slash starts a comment', '／qj', 'qj', true],
  ];
  for (const [label, before, word, excluded] of cases) {
    assert.equal(typedWord(before), word, label);
    assert.equal(inTextOrComment(before), excluded, label);
  }
});

test('colours: each class of the workbench editor, full-width forms folded', () => {
  const names = new ScriptNames(['如果', '循环'], ['取文本长度', '前进', '控台输出']);
  const styled = (line) => styleLine(line, names).map(({ from, to, style }) => [line.slice(from, to), style]);
  assert.deepEqual(styled('#总分 = 取文本长度("a,b") + 12.5'), [
    ['#总分', 'global'], ['=', 'operator'], ['取文本长度', 'builtin'], ['(', 'operator'], ['"a,b"', 'text'],
    [')', 'operator'], ['+', 'operator'], ['12.5', 'number'],
  ]);
  assert.deepEqual(styled('如果（ｘ＞１０）'), [['如果', 'keyword'], ['（', 'operator'], ['ｘ', 'default'], ['＞', 'operator'], ['１０', 'number'], ['）', 'operator']].filter(([, s]) => s !== 'default'));
  assert.deepEqual(styled('  // 前进(10)'), [['// 前进(10)', 'comment']]);
  assert.deepEqual(styled('控台输出(“你好)'), [['控台输出', 'builtin'], ['(', 'operator'], ['“你好)', 'text']]);
  assert.deepEqual(styled('FOO=前进'), [['=', 'operator'], ['前进', 'builtin']]);
});

test('scripts from the computer: code page 936 or UTF-8; downloads in code page 936 when they fit', () => {
  const gbk = Uint8Array.from([0xc7, 0xb0, 0xbd, 0xf8, 0x28, 0x31, 0x30, 0x29]);
  assert.deepEqual(encodeGbk('前进(10)'), gbk);
  assert.equal(decodeScript(gbk), '前进(10)');
  assert.equal(decodeScript(Uint8Array.from([0xef, 0xbb, 0xbf, ...new TextEncoder().encode('前进(10)')])), '前进(10)');
  assert.equal(decodeScript(new TextEncoder().encode('画圆(5)')), '画圆(5)');
  assert.equal(encodeGbk('笑😀'), null);
  assert.deepEqual(encodeForDownload('a\nb'), Uint8Array.from([0x61, 0x0d, 0x0a, 0x62]));
  assert.deepEqual(Array.from(encodeForDownload('😀').subarray(0, 3)), [0xef, 0xbb, 0xbf]);
});

test('a share link carries any script there and back', () => {
  for (const code of ['', '前进(100)\n右转(90)', '控台输出("a+b/c=d?&#%")\r\n// 注释 😀']) {
    const fragment = shareFragment(code);
    assert.match(fragment, /^#code=[A-Za-z0-9_-]*$/);
    assert.equal(codeFromFragment(fragment), code);
  }
  assert.equal(codeFromFragment('#code=%%'), null);
  assert.equal(codeFromFragment('#code=_w'), null);
  assert.equal(codeFromFragment('#other=abc'), null);
});

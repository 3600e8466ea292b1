// Builds the page's static folder:
//   node build.mjs --out DIR [--engine DIR] [--reference FILE] [--lessons DIR]
//                  [--lesson-index FILE] [--examples DIR]
// --engine      the folder with the WebAssembly module (tavrel.mjs, tavrel-engine.mjs);
//               without it, or when it holds no module, the stand-in of stub/ is used
// --reference   the reference data written by tavrel-webdata
// --lessons     the built tutorial folder (the lesson pages and their pictures)
// --lesson-index  the lesson names in order, UTF-8, one a line
// --examples    the example scripts, UTF-8 .txt files
// --pictures    the run directory's scripts folder, where the build draws the pictures
//               that lessons load; with --picture-sources, the folder of their scripts
// --require-engine yes  fail instead of using the stand-in engine
import { build } from 'esbuild';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));

function options(argv) {
  const result = {};
  for (let i = 0; i < argv.length; i += 2) {
    if (!argv[i].startsWith('--') || argv[i + 1] === undefined) throw new Error(`unexpected argument ${argv[i]}`);
    result[argv[i].slice(2)] = argv[i + 1];
  }
  if (!result.out) throw new Error('--out DIR is needed');
  return result;
}

const args = options(process.argv.slice(2));
const out = path.resolve(args.out);
fs.rmSync(out, { recursive: true, force: true });
fs.mkdirSync(path.join(out, 'data'), { recursive: true });

await build({
  entryPoints: [path.join(here, 'src/main.js')],
  bundle: true,
  format: 'esm',
  minify: true,
  target: ['chrome100', 'firefox100', 'safari15'],
  outfile: path.join(out, 'app.js'),
  logLevel: 'warning',
});
for (const file of ['index.html', 'style.css']) fs.copyFileSync(path.join(here, file), path.join(out, file));
fs.copyFileSync(path.join(here, 'src/worker.js'), path.join(out, 'worker.js'));

const engineFiles = ['tavrel.mjs', 'tavrel-engine.mjs'];
const engine = args.engine && engineFiles.every((file) => fs.existsSync(path.join(args.engine, file))) ? args.engine : null;
if (engine) {
  for (const file of engineFiles) fs.copyFileSync(path.join(engine, file), path.join(out, file));
} else if (args['require-engine'] === 'yes') {
  throw new Error(`build.mjs: no WebAssembly module in ${args.engine || '(no --engine)'}; run scripts/web.sh --build`);
} else {
  fs.copyFileSync(path.join(here, 'stub/tavrel.mjs'), path.join(out, 'tavrel.mjs'));
  console.log('build.mjs: no WebAssembly module found; the page uses the stand-in engine');
}

const reference = args.reference && fs.existsSync(args.reference)
  ? fs.readFileSync(args.reference, 'utf8') : JSON.stringify({ keywords: [], builtins: [], databases: [] });
fs.writeFileSync(path.join(out, 'data/reference.json'), reference);

const examples = [];
if (args.examples) {
  for (const file of fs.readdirSync(args.examples).filter((name) => name.endsWith('.txt')).sort()) {
    examples.push({ name: file.slice(0, -4), code: fs.readFileSync(path.join(args.examples, file), 'utf8') });
  }
}
fs.writeFileSync(path.join(out, 'data/examples.json'), JSON.stringify(examples));

// What the learner's folder starts with, as the desktop's scripts folder does: the
// example scripts (some call each other with 调用) and the pictures the lessons load.
fs.mkdirSync(path.join(out, 'folder'));
const folder = [];
for (const example of examples) {
  fs.writeFileSync(path.join(out, 'folder', `${example.name}.txt`), example.code);
  folder.push(`${example.name}.txt`);
}
if (args.pictures && args['picture-sources']) {
  for (const source of fs.readdirSync(args['picture-sources']).filter((name) => name.endsWith('.txt'))) {
    const picture = `${source.slice(0, -4)}.bmp`;
    if (!fs.existsSync(path.join(args.pictures, picture))) continue;
    fs.copyFileSync(path.join(args.pictures, picture), path.join(out, 'folder', picture));
    folder.push(picture);
  }
}
fs.writeFileSync(path.join(out, 'data/folder.json'), JSON.stringify(folder));

let lessons = [];
if (args['lesson-index']) {
  lessons = fs.readFileSync(args['lesson-index'], 'utf8').split(/\r?\n/).map((line) => line.trim()).filter(Boolean);
}
if (args.lessons) {
  fs.mkdirSync(path.join(out, 'lessons'));
  for (const file of fs.readdirSync(args.lessons).filter((name) => /\.(htm|png)$/.test(name))) {
    fs.copyFileSync(path.join(args.lessons, file), path.join(out, 'lessons', file));
  }
  lessons = lessons.filter((name) => fs.existsSync(path.join(out, 'lessons', `${name}.htm`)));
}
fs.writeFileSync(path.join(out, 'data/lessons.json'), JSON.stringify(lessons));

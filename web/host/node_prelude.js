// Under node an ES module has neither require nor __dirname, which emscripten's code for
// node uses: they are made here from the module's own URL. In a browser both stay
// undefined and unused. The module name is a variable so that a bundler leaves it alone.
const tavrelNodeModules = typeof process === 'object' && process.versions && process.versions.node
  ? { module: 'module', url: 'url', path: 'path' } : null;
const require = tavrelNodeModules
  ? (await import(tavrelNodeModules.module)).createRequire(import.meta.url) : undefined;
const __dirname = tavrelNodeModules
  ? (await import(tavrelNodeModules.path)).dirname((await import(tavrelNodeModules.url)).fileURLToPath(import.meta.url))
  : undefined;

#!/usr/bin/env bash
# Tavrel in the browser.
#   scripts/web.sh [--port N]   builds the page's static folder (build/web-site/) and serves it on
#                               http://127.0.0.1:8080/ (or port N); the address is printed
#                               once the page can be loaded. Ctrl+C ends the server.
#   scripts/web.sh --build      builds the WebAssembly module into build-web/ and the page's
#                               folder, and serves nothing.
# The folder is plain static files: any web server can host it, with no special headers.
set -euo pipefail
cd "$(dirname "$0")/.."

build_only=0
port=8080
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build_only=1 ;;
    --port)
      [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }
      port=$2
      shift ;;
    *) echo "usage: scripts/web.sh [--build] [--port N]" >&2; exit 2 ;;
  esac
  shift
done
case "$port" in
  ''|*[!0-9]*) echo "web.sh: the port must be a number" >&2; exit 2 ;;
esac

scripts/install-deps.sh

# The WebAssembly module: build-web/tavrel.mjs and tavrel-engine.mjs.
# Debian's emscripten runs its tools with the system's node, which finds emscripten's own
# JavaScript packages only through NODE_PATH. Its libraries come prebuilt in its frozen
# cache (/usr/share/emscripten/cache), so a fresh machine builds without building them.
build_module() {
  export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f build-web/obj/CMakeCache.txt ]; then
    emcmake cmake -S . -B build-web/obj "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
      -DTAVREL_WEB_OUTPUT_DIR="$PWD/build-web"
  fi
  cmake --build build-web/obj --parallel "$(nproc)"
}

# The page's folder: the native build gives the data (the reference, the lessons with
# their pictures), npm the editor's packages.
build_page() {
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  if [ ! -f build/CMakeCache.txt ]; then
    cmake -S . -B build "${generator[@]}" -DCMAKE_BUILD_TYPE=Release
  fi
  cmake --build build --parallel "$(nproc)" --target tavrel_web
}

build_module
build_page
[ "$build_only" -eq 1 ] && exit 0

# Python's server with the types a module page needs whatever /etc/mime.types says.
python3 - "$port" build/web-site <<'PYTHON' &
import functools, http.server, sys
port, folder = int(sys.argv[1]), sys.argv[2]
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      '.js': 'text/javascript', '.mjs': 'text/javascript', '.json': 'application/json',
                      '.wasm': 'application/wasm', '.htm': 'text/html; charset=utf-8', '.html': 'text/html; charset=utf-8'}
    def log_message(self, *args):
        pass
http.server.ThreadingHTTPServer(('127.0.0.1', port), functools.partial(Handler, directory=folder)).serve_forever()
PYTHON
server=$!
trap 'kill "$server" 2>/dev/null || true' EXIT INT TERM
address="http://127.0.0.1:$port/"
for _ in $(seq 100); do
  if python3 -c "import urllib.request, sys; urllib.request.urlopen(sys.argv[1], timeout=1)" "$address" 2>/dev/null; then
    echo "Tavrel in the browser: $address"
    wait "$server"
    exit $?
  fi
  kill -0 "$server" 2>/dev/null || { echo "web.sh: the server did not start (is port $port in use?)" >&2; exit 1; }
  sleep 0.1
done
echo "web.sh: the page did not answer at $address" >&2
exit 1

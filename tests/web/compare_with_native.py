#!/usr/bin/env python3
"""Runs the golden scripts, the lesson and example scripts and the golden pictures through
both tavrel-run and the WebAssembly build under node, and compares what they print, their
exit status and the pixels of the saved canvas.

usage: compare_with_native.py NATIVE_RUNNER NODE_RUNNER SOURCE_DIR PICTURE_DIR WORK_DIR

Pixels are not compared where a script writes text (the glyphs come from each platform's
fonts) or shows pictures (the browser build decodes none yet): those scripts still have
their console text and exit status compared.
"""
import glob
import os
import shutil
import concurrent.futures
import subprocess
import sys

# Built-ins whose pixels come from the platform: text glyphs and decoded pictures.
PLATFORM_PIXELS = ("写文字", "载入图片", "设置底图")
# Built-ins whose answers differ from run to run: only the exit status is compared.
VARYING = ("取随机数", "取时间", "取现行时间")

# Scripts whose difference is known and has its reason: what is not compared for them.
KNOWN = {
    # 运行 starts no program in the browser and answers "0".
    "system/run_program": ("text", "运行 refused in the browser"),
    # The installed fonts and their names are the platform's.
    "turtle/fonts": ("text", "the platform's fonts"),
    # musl's sin and cos differ from glibc's in the last bit for some angles (220 of the
    # 3600 tenths of a degree), which moves an end point across a pixel's edge.
    "turtle/image_flower": ("pixels", "sin and cos of the C library"),
    "data/examples/万花尺.txt": ("pixels", "sin and cos of the C library"),
    "data/examples/分形树.txt": ("pixels", "sin and cos of the C library"),
    # The browser build decodes no pictures yet: 载入图片 answers "0".
    "data/tutorials/scripts/11-pictures.txt": ("text", "no picture decoder"),
}


def bmp_pixels(path):
    """The rows of a 24-bit BMP file, top first, without their padding."""
    with open(path, "rb") as f:
        data = f.read()
    offset = int.from_bytes(data[10:14], "little")
    width = int.from_bytes(data[18:22], "little", signed=True)
    height = int.from_bytes(data[22:26], "little", signed=True)
    stride = (width * 3 + 3) // 4 * 4
    rows = [data[offset + y * stride: offset + y * stride + width * 3] for y in range(abs(height))]
    return (width, abs(height), rows[::-1] if height > 0 else rows)


class Case:
    def __init__(self, name, script, companions, args=(), stdin=None, golden_picture=None, pictures=()):
        self.name, self.script, self.companions = name, script, companions
        self.args, self.stdin, self.golden_picture, self.pictures = list(args), stdin, golden_picture, pictures


def golden_cases(source):
    cases = []
    for expected in sorted(glob.glob(os.path.join(source, "tests/scripts/**/*.out"), recursive=True)):
        base = expected[:-4]
        folder = os.path.dirname(expected)
        script = base + ".txt" if os.path.exists(base + ".txt") else base + ".ejb"
        args = []
        if os.path.exists(base + ".args"):
            with open(base + ".args", encoding="utf-8") as f:
                args = [line.rstrip("\n") for line in f if line.strip()]
        golden = os.path.join(folder, "images", os.path.basename(base) + ".bmp")
        cases.append(Case(os.path.relpath(base, os.path.join(source, "tests/scripts")), script,
                          glob.glob(os.path.join(folder, "*.txt")) + glob.glob(os.path.join(folder, "*.ejb")),
                          args, base + ".in" if os.path.exists(base + ".in") else None,
                          golden if os.path.exists(golden) else None))
    return cases


def lesson_cases(source, picture_dir):
    cases = []
    pictures = glob.glob(os.path.join(picture_dir, "*.bmp"))
    # A lesson's script calls the scripts of the other lesson folders, as in the run
    # directory's tutorial folder.
    tutorials = glob.glob(os.path.join(source, "data/tutorials/*/*.txt"))
    for folder in ("data/tutorials/scripts", "data/tutorials/called", "data/tutorials/pictures", "data/examples"):
        companions = tutorials if "tutorials" in folder else glob.glob(os.path.join(source, folder, "*.txt"))
        for script in sorted(glob.glob(os.path.join(source, folder, "*.txt"))):
            stdin = script[:-4] + ".in"
            cases.append(Case(os.path.join(folder, os.path.basename(script)), script, companions,
                              stdin=stdin if os.path.exists(stdin) else None, pictures=pictures))
    return cases


def prepare(case, folder):
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for companion in set(case.companions) | {case.script}:
        target = os.path.join(folder, os.path.basename(companion))
        if companion.endswith(".txt"):
            with open(companion, encoding="utf-8") as f:
                text = f.read()
            with open(target, "wb") as f:
                f.write(text.encode("gbk", errors="replace"))
        else:
            shutil.copy(companion, target)
    for picture in case.pictures:
        shutil.copy(picture, folder)


def run(command, folder, stdin):
    with open(stdin or os.devnull, "rb") as given:
        done = subprocess.run(command, cwd=folder, stdin=given, capture_output=True, timeout=300)
    return done.returncode, done.stdout


def compare(case, native, node, work):
    """A list of differences, empty when both builds agree."""
    saved = next((case.args[i + 1] for i in range(len(case.args) - 1) if case.args[i] == "--save"), None)
    args = case.args + ([] if saved else ["--save", "canvas.bmp"])
    saved = saved or "canvas.bmp"
    results = {}
    # Both run in the same folder, which the console text may name.
    folder = work
    for side, runner in (("native", native), ("node", node)):
        prepare(case, folder)
        status, output = run(runner + args + [os.path.basename(case.script)], folder, case.stdin)
        picture = os.path.join(folder, saved)
        results[side] = (status, output, bmp_pixels(picture) if os.path.exists(picture) else None)
    with open(case.script, encoding="utf-8", errors="replace") as f:
        text = f.read()
    known = KNOWN.get(case.name, ("", ""))[0]
    platform_pixels = any(name in text for name in PLATFORM_PIXELS) or known == "pixels"
    varying = any(name in text for name in VARYING) or known == "text"
    problems = []
    (native_status, native_output, native_pixels), (node_status, node_output, node_pixels) = results["native"], results["node"]
    if not varying and native_output != node_output:
        problems.append("console text differs\n--- native\n%s--- node\n%s" % (
            native_output.decode("utf-8", "replace"), node_output.decode("utf-8", "replace")))
    if native_status != node_status:
        problems.append("exit status %d native, %d node" % (native_status, node_status))
    if not platform_pixels and not varying and native_pixels != node_pixels:
        problems.append("saved pixels differ")
    if case.golden_picture and known != "pixels" and node_pixels != bmp_pixels(case.golden_picture):
        problems.append("the saved picture differs from " + os.path.relpath(case.golden_picture))
    return problems, platform_pixels or varying, varying


def main(argv):
    native, node_runner, source, picture_dir, work = argv[1:6]
    if not os.path.exists(node_runner):
        print("%s is missing: scripts/web.sh --build makes it" % node_runner)
        return 1
    native, node = os.path.abspath(native), ["node", os.path.abspath(node_runner)]
    cases = golden_cases(source) + lesson_cases(source, picture_dir)
    failures, texts_compared, pixels_compared, pictures = 0, 0, 0, 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        outcomes = list(pool.map(lambda numbered: compare(numbered[1], [native], node, os.path.join(work, str(numbered[0]))),
                                 enumerate(cases)))
    for case, (problems, unlike_pixels, varying) in zip(cases, outcomes):
        pixels_compared += 0 if unlike_pixels else 1
        texts_compared += 0 if varying else 1
        pictures += 1 if case.golden_picture else 0
        if problems:
            failures += 1
            print("FAIL %s\n  %s" % (case.name, "\n  ".join(problems)))
    print("%d scripts run by both (exit status compared), %d of them with their console text, %d pixel "
          "by pixel, %d against their golden pictures; %d differ" % (
              len(cases), texts_compared, pixels_compared, pictures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

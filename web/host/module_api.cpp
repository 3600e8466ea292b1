// The functions that tavrel.mjs calls: the browser's side of the module's JavaScript API
// (web/host/README.md). One engine, one canvas and one run at a time, as in the workbench.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "diagnostics/explanations.h"
#include "engine/encoding.h"
#include "engine/paths.h"
#include "engine/run.h"
#include "web/host/script_source.h"
#include "web/host/web_canvas.h"
#include "web/host/web_host.h"

namespace tavrel {

namespace {

struct Module {
  WebHost host;
  std::unique_ptr<WebCanvas> canvas;
  std::unique_ptr<BindingsScope> bound;
  std::string folder;
  std::string result;
};

Module& State() {
  static Module module;
  return module;
}

// A JSON string of the code page 936 text.
std::string Json(std::string_view gbk) {
  const std::string utf8 = GbkToUtf8(gbk);
  std::string out = "\"";
  for (char c : utf8) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

const char* EndName(RunEnd end) {
  switch (end) {
    case RunEnd::NotStarted: return "busy";
    case RunEnd::Finished: return "finished";
    case RunEnd::Stopped: return "stopped";
    case RunEnd::ScriptError: return "error";
    case RunEnd::ProgramEnded: return "ended";
  }
  return "finished";
}

// The outcome as tavrel.mjs hands it to the page, without the console text, which the
// JavaScript side has collected.
std::string OutcomeJson(const RunOutcome& outcome, std::string_view text) {
  const int exitCode = outcome.end == RunEnd::ProgramEnded ? outcome.exitCode
                       : outcome.end == RunEnd::ScriptError ? 1
                                                            : 0;
  std::string json = std::string("{\"end\":\"") + EndName(outcome.end) + "\",\"exitCode\":" + std::to_string(exitCode);
  json += ",\"error\":";
  if (outcome.end != RunEnd::ScriptError) return json + "null}";
  const ScriptError& error = outcome.error;
  const Diagnosis diagnosis = Diagnose(error, SurroundingsAfterRun(error, text));
  json += "{\"script\":" + Json(error.scriptName) + ",\"line\":" + std::to_string(error.line) +
          ",\"markLine\":" + std::to_string(error.scriptName.empty() ? error.line : error.startedScriptLine) +
          ",\"text\":" + Json(error.text) + ",\"message\":" + Json(outcome.lastError) +
          ",\"where\":" + Json(diagnosis.where) + ",\"explanation\":" + Json(diagnosis.explanation) +
          ",\"hint\":" + Json(diagnosis.hint) + ",\"suggestion\":" + Json(diagnosis.SuggestionSentence()) +
          ",\"suggestions\":[";
  for (size_t i = 0; i < diagnosis.suggestions.size(); ++i) {
    if (i) json += ",";
    json += Json(diagnosis.suggestions[i].name);
  }
  return json + "]}}";
}

}  // namespace

}  // namespace tavrel

using namespace tavrel;

extern "C" {

// Makes the canvas and starts the engine with the folder (UTF-8) as its working directory.
// False when the canvas does not fit in memory or the folder cannot be entered.
EMSCRIPTEN_KEEPALIVE int tavrel_start(int width, int height, const char* folder) {
  Module& m = State();
  m.bound.reset();
  m.canvas.reset();
  try {
    m.canvas = std::make_unique<WebCanvas>(width, height, m.host, true);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  m.bound = std::make_unique<BindingsScope>(m.canvas->Bindings());
  m.folder = ScriptPathText(folder);
  WebCanvas::StartEngine(m.folder);
  m.canvas->Show(true);
  return WorkingDirectory() == m.folder ? 1 : 0;
}

// Runs the script's file bytes as the run action does (the canvas cleared, the turtle
// home) and returns the outcome as JSON; the module may sleep inside.
EMSCRIPTEN_KEEPALIVE const char* tavrel_run(const char* bytes, int length, const char* name) {
  Module& m = State();
  if (!m.canvas || RunInProgress()) return "{\"end\":\"busy\",\"exitCode\":0,\"error\":null}";
  // The learner's folder again, as the workbench returns to its working directory: a
  // script may have changed the current one.
  SetWorkingDirectory(m.folder);
  m.canvas->Panel().ClearScreen();
  m.canvas->Panel().Home();
  const ScriptSource source = ScriptSource::FromBytes(std::string(bytes, static_cast<size_t>(length)));
  const std::string scriptName = ScriptPathText(name);
  RunRequest request;
  request.text = source.text;
  request.normalised = source.compiled;
  request.scriptName = [&scriptName] { return scriptName; };
  const RunOutcome outcome = RunScript(request);
  m.host.Finish();
  m.canvas->Show(true);
  m.result = OutcomeJson(outcome, source.text);
  return m.result.c_str();
}

EMSCRIPTEN_KEEPALIVE void tavrel_stop() {
  if (RunInProgress()) SetStopFlag();
}

EMSCRIPTEN_KEEPALIVE void tavrel_clear() {
  Module& m = State();
  if (!m.canvas) return;
  m.canvas->Panel().ClearScreen();
  m.canvas->Panel().Home();
  m.canvas->Show(true);
}

EMSCRIPTEN_KEEPALIVE void tavrel_show() {
  if (State().canvas) State().canvas->Show(true);
}

}

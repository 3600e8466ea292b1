/*
 * Turns a handed-in folder into a sorted list of submissions. FindSubmissions lists the canonical
 * folder's top level once, sorting entries into loose scripts, plain subfolders and symbolic
 * links. Each loose script becomes a files-only submission that names the other loose scripts as
 * left out. Each subfolder goes through LearnerFolder to pick its script, and each link becomes a
 * submission that carries only a problem. The whole list is then ordered by learner name in code
 * page 936, with the relative path breaking ties.
 */
#include "runner/grade/submissions.h"

#include <algorithm>
#include <filesystem>

#include "engine/encoding.h"

namespace tavrel::grade {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string text) {
  // The cast to unsigned char keeps UTF-8 bytes above 127 from reaching tolower as negative
  // values; those bytes pass through unchanged.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

bool IsRegularFile(const fs::directory_entry& entry) {
  std::error_code error;
  // is_regular_file follows links, so the link test is what keeps a linked file out; on an error
  // the tests report false.
  return entry.is_regular_file(error) && !entry.is_symlink(error);
}

bool IsPlainFolder(const fs::directory_entry& entry) {
  std::error_code error;
  return entry.is_directory(error) && !entry.is_symlink(error);
}

// The script of a learner's folder: the one named like the task (with or without its
// extension), else the only script there is.
Submission LearnerFolder(const fs::path& root, const fs::path& folder, const std::string& taskScript) {
  Submission submission;
  submission.learner = folder.filename().string();
  submission.folder = folder.string();
  std::vector<fs::path> scripts;
  std::error_code error;
  // A folder that cannot be listed yields no entries, so it ends up with the "no script" problem.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    if (IsRegularFile(entry) && IsScriptName(entry.path().filename().string())) scripts.push_back(entry.path());
  }
  // Sorting makes the choice repeatable: with several matches the loop keeps the last. For task
  // "hello", with both hello.ejb and hello.txt present, hello.txt wins.
  std::sort(scripts.begin(), scripts.end());
  const std::string wanted = Lower(taskScript);
  fs::path chosen;
  for (const fs::path& script : scripts) {
    const std::string name = Lower(script.filename().string());
    // An empty task script name matches nothing, leaving only the single-script fallback.
    if (!wanted.empty() && (name == wanted || name == wanted + ".txt" || name == wanted + ".ejb")) chosen = script;
  }
  if (chosen.empty() && scripts.size() == 1) chosen = scripts.front();
  if (chosen.empty()) {
    submission.problem = scripts.empty() ? "文件夹里没有脚本" : "文件夹里有几个脚本，没有一个与任务同名";
    return submission;
  }
  submission.script = chosen.string();
  // Taken against the canonical root, for example root/ann/hello.txt gives "ann/hello.txt".
  submission.relative = chosen.lexically_relative(root).string();
  return submission;
}

}  // namespace

bool IsScriptName(const std::string& name) {
  const std::string lower = Lower(name);
  // The length test rejects a bare ".txt"; case is ignored, so "A.EJB" counts.
  return lower.size() > 4 && (lower.ends_with(".txt") || lower.ends_with(".ejb"));
}

bool FindSubmissions(const std::string& folder, const std::string& taskScript,
                     const std::vector<std::string>& skipped, std::vector<Submission>& found) {
  std::error_code error;
  // Skipped folders are compared as whole path strings against entries under this canonical root,
  // so they only match when given in that form.
  const fs::path root = fs::canonical(folder, error);
  if (error || !fs::is_directory(root, error)) return false;
  fs::directory_iterator entries(root, error);
  if (error) return false;
  std::vector<fs::path> topScripts;
  std::vector<fs::path> folders;
  std::vector<fs::path> links;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) continue;
    // A link is not followed, since it may lead out of the folder handed in; but the
    // learner behind it is listed, so that nobody goes missing from the results.
    if (entry.is_symlink(error) && (IsScriptName(name) || entry.is_directory(error))) links.push_back(entry.path());
    if (IsRegularFile(entry) && IsScriptName(name)) topScripts.push_back(entry.path());
    if (IsPlainFolder(entry) && std::find(skipped.begin(), skipped.end(), entry.path().string()) == skipped.end())
      folders.push_back(entry.path());
  }
  // Cleared only once the folder could be listed; an earlier failure leaves `found` untouched.
  found.clear();
  for (const fs::path& script : topScripts) {
    Submission submission;
    submission.learner = script.stem().string();
    submission.relative = script.filename().string();
    submission.script = script.string();
    submission.folder = root.string();
    submission.filesOnly = true;
    // With a.txt and b.txt at the top, a's submission leaves out b.txt and b's leaves out a.txt.
    for (const fs::path& other : topScripts)
      if (other != script) submission.leftOut.push_back(other.filename().string());
    found.push_back(std::move(submission));
  }
  for (const fs::path& learner : folders) found.push_back(LearnerFolder(root, learner, taskScript));
  for (const fs::path& link : links) {
    Submission submission;
    const std::string name = link.filename().string();
    submission.learner = IsScriptName(name) ? link.stem().string() : name;
    submission.relative = name;
    submission.problem = "是符号链接，没有评分：请交上文件或文件夹本身";
    found.push_back(std::move(submission));
  }
  // GB2312 orders its common characters by their pinyin, so code page 936 puts Chinese
  // names in the order of a class list.
  std::sort(found.begin(), found.end(), [](const Submission& a, const Submission& b) {
    // Each comparison converts both names again.
    const std::string left = Utf8ToGbk(a.learner), right = Utf8ToGbk(b.learner);
    return left != right ? left < right : a.relative < b.relative;
  });
  return true;
}

}  // namespace tavrel::grade

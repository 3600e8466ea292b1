// The learners' scripts in the folder a teacher hands in: every script file at the top is
// one learner, and every subfolder is one learner, graded by its script named like the
// task or by its only script.
#pragma once

#include <string>
#include <vector>

namespace tavrel::grade {

struct Submission {
  std::string learner;   // the file's name without extension, or the subfolder's name
  std::string relative;  // the script's path inside the folder ("" when none was found)
  std::string script;    // its absolute path ("" when none was found)
  // The folder copied for the run. For a script at the top only the files beside it are
  // copied, without the other learners' scripts and folders.
  std::string folder;
  bool filesOnly = false;
  std::vector<std::string> leftOut;
  std::string problem;   // why no script was chosen, for the report
};

// Scripts are "*.txt" (code page 936 text) and "*.ejb" (compiled) files.
bool IsScriptName(const std::string& name);

// The submissions sorted by learner; false when the folder cannot be read. Hidden entries
// and the folders in `skipped` (the task, the output) are passed over.
bool FindSubmissions(const std::string& folder, const std::string& taskScript,
                     const std::vector<std::string>& skipped, std::vector<Submission>& found);

}  // namespace tavrel::grade

// Variables (named one-based lists of values) and the tables that hold them.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/value.h"

namespace tavrel {

const std::string& EmptyText();
const Value& EmptyValue();

class Variable {
 public:
  Variable() = default;
  explicit Variable(std::string name) : name_(std::move(name)) {}

  void Resize(int32_t n);
  int32_t Count() const { return static_cast<int32_t>(members_.size()); }
  const std::string& GetName() const { return name_; }
  // A variable without members becomes the one member, whatever i is; otherwise member i
  // is set when it exists.
  void SetMember(int32_t i, std::string_view text);
  void SetMember(int32_t i, Value&& value) {
    if (i >= 1 && i <= Count()) {
      members_[static_cast<size_t>(i - 1)] = std::move(value);
    } else if (members_.empty()) {
      members_.push_back(std::move(value));
    }
  }
  const std::string& GetMember(int32_t i) const { return Member(i).Text(); }
  // Member i, or the empty value.
  const Value& Member(int32_t i) const {
    return (i >= 1 && i <= Count()) ? members_[static_cast<size_t>(i - 1)] : EmptyValue();
  }
  // Member i to change in place, or nullptr.
  Value* MemberToChange(int32_t i) {
    return (i >= 1 && i <= Count()) ? &members_[static_cast<size_t>(i - 1)] : nullptr;
  }
  void Append(std::string_view text);
  void Insert(int32_t pos, std::string_view text);
  int32_t Delete(int32_t pos, int32_t n);
  void Clear() { members_.clear(); }
  void Sort(bool ascending);
  void ClearValues();
  std::vector<std::string> GetMembers() const;
  void SetMembers(const std::vector<std::string>& members);
  const std::vector<Value>& MemberValues() const { return members_; }
  void SetMemberValues(std::vector<Value> members) { members_ = std::move(members); }

 private:
  std::string name_;
  std::vector<Value> members_;
};

// A name split into its lower-cased base name and its one-based index: "X.3" is x, 3.
// The base refers into the given name when no lower-casing was needed.
struct SplitNameResult {
  std::string_view base;
  int32_t index = 1;
  std::string lowered;  // holds the base when lower-casing changed it
};
void SplitName(std::string_view name, SplitNameResult& out);

class VariableTable {
 public:
  VariableTable() : generation_(NewGeneration()) {}
  VariableTable(const VariableTable& other) : variables_(other.variables_), generation_(NewGeneration()) {}
  VariableTable& operator=(const VariableTable& other) {
    variables_ = other.variables_;
    generation_ = NewGeneration();
    return *this;
  }

  void Clear() {
    variables_.clear();
    generation_ = NewGeneration();
  }
  void SetValue(std::string_view name, std::string_view text);
  const std::string& GetValue(std::string_view name) const;
  void DefineArray(std::string_view name, int32_t n);
  void AppendMember(std::string_view name, std::string_view text);
  void InsertMember(std::string_view name, int32_t pos, std::string_view text);
  int32_t DeleteMembers(std::string_view name, int32_t pos, int32_t n);
  void ClearValues(std::string_view name);
  void ClearMembers(std::string_view name);
  void SortMembers(std::string_view name, bool ascending);
  int32_t MemberCount(std::string_view name) const;
  std::vector<std::string> GetMembers(std::string_view name) const;
  void SetMembers(std::string_view name, std::vector<std::string> members);

  size_t VariableCount() const { return variables_.size(); }
  // Calls visit(const Variable&) for every variable, in the order they were created.
  template <typename Visit>
  void ForEachVariable(Visit&& visit) const {
    for (const Variable& variable : variables_) visit(variable);
  }

  // Variables by their place in creation order. A place stays the variable's until the
  // table is emptied or replaced, which changes the generation; a variable never moves in
  // memory while the table holds it. No two tables ever have the same generation, so a
  // variable kept with its table's generation is the one found there while it matches.
  int32_t FindIndex(std::string_view base) const;
  int32_t FindOrCreateIndex(std::string_view base);
  Variable& At(int32_t index) { return variables_[static_cast<size_t>(index)]; }
  const Variable& At(int32_t index) const { return variables_[static_cast<size_t>(index)]; }
  uint64_t Generation() const { return generation_; }

  // The variable for the base name, or nullptr; created without members when asked.
  Variable* Find(std::string_view base);
  const Variable* Find(std::string_view base) const;
  Variable& FindOrCreate(std::string_view base) { return At(FindOrCreateIndex(base)); }

 private:
  static uint64_t NewGeneration();

  std::deque<Variable> variables_;  // in creation order; a name occurs at most once
  uint64_t generation_;
};

}  // namespace tavrel

// Variables (named one-based lists of texts) and the tables that hold them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrel {

class Variable {
 public:
  Variable() = default;
  explicit Variable(std::string name) : name_(std::move(name)) {}

  void Resize(int32_t n);
  int32_t Count() const { return static_cast<int32_t>(members_.size()); }
  const std::string& GetName() const { return name_; }
  void SetMember(int32_t i, std::string_view text);
  const std::string& GetMember(int32_t i) const;
  void Append(std::string_view text);
  void Insert(int32_t pos, std::string_view text);
  int32_t Delete(int32_t pos, int32_t n);
  void Clear() { members_.clear(); }
  void Sort(bool ascending);
  void ClearValues();
  const std::vector<std::string>& GetMembers() const { return members_; }
  void SetMembers(std::vector<std::string> members) { members_ = std::move(members); }

 private:
  std::string name_;
  std::vector<std::string> members_;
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
  void Clear() { variables_.clear(); }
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

 private:
  Variable* Find(std::string_view base);
  const Variable* Find(std::string_view base) const;
  // The variable for the name's base, created without members when it does not exist.
  Variable& FindOrCreate(std::string_view base);

  std::vector<Variable> variables_;  // in creation order; a name occurs at most once
};

const std::string& EmptyText();

}  // namespace tavrel

/*
 * Stores variables as one-based lists of Value and reaches them by names like "x.3". Each
 * VariableTable method splits the name into a lower-cased base and an index, finds the variable by
 * a linear search (creating it only for SetValue, DefineArray and SetMembers), then hands the
 * index to a Variable method that ignores places out of range. Before a member list grows,
 * EnsureScriptMemory is asked for the bytes.
 */
#include "engine/variables.h"

#include <algorithm>
#include <functional>

#include "engine/conventions.h"
#include "engine/gbk_text.h"
#include "engine/memory_limit.h"

namespace tavrel {

// Function-local statics outlive every caller, so a missing variable or member can still be
// returned by reference.
const std::string& EmptyText() {
  static const std::string empty;
  return empty;
}

const Value& EmptyValue() {
  static const Value empty;
  return empty;
}

namespace {

// Arrays are as large as scripts make them (定义数组 of a thousand million members), so
// their growth asks for the memory first.
void EnsureMemberRoom(const std::vector<Value>& members, size_t count) {
  // Asked only when the vector must reallocate, for the whole new capacity: 1000 members ask for
  // 1000 * sizeof(Value) bytes.
  if (count > members.capacity()) EnsureScriptMemory(uint64_t{count} * sizeof(Value));
}

void EnsureRoomForOneMore(const std::vector<Value>& members) {
  // A full list asks for twice its size, or 1 when empty: 8 members at capacity 8 ask for room for
  // 16.
  if (members.size() == members.capacity()) EnsureMemberRoom(members, std::max<size_t>(members.size() * 2, 1));
}

}  // namespace

void Variable::Resize(int32_t n) {
  // A negative count gives an empty array.
  const size_t count = static_cast<size_t>(std::max(n, 0));
  EnsureMemberRoom(members_, count);
  members_.resize(count);
}

void Variable::Append(std::string_view text) {
  EnsureRoomForOneMore(members_);
  members_.emplace_back(std::string(text));
}

void Variable::SetMember(int32_t i, std::string_view text) {
  // Setting "x.5" on a member-less x gives it one member, member 1.
  if (members_.empty()) {
    members_.emplace_back(std::string(text));
  } else if (i >= 1 && i <= Count()) {
    members_[static_cast<size_t>(i - 1)].AssignText(text);
  }
}

void Variable::Insert(int32_t pos, std::string_view text) {
  // Count() + 1 appends: with 3 members, places 1 to 4 are accepted.
  if (pos < 1 || pos > Count() + 1) return;
  EnsureRoomForOneMore(members_);
  members_.emplace(members_.begin() + (pos - 1), std::string(text));
}

int32_t Variable::Delete(int32_t pos, int32_t n) {
  if (pos < 1 || n < 1 || pos > Count()) return 0;
  // With 5 members, place 4 and count 10 remove 2.
  int32_t removed = std::min(n, Count() - pos + 1);
  auto first = members_.begin() + (pos - 1);
  members_.erase(first, first + removed);
  return removed;
}

void Variable::Sort(bool ascending) {
  std::vector<double> numbers;
  numbers.reserve(members_.size());
  // Members are ordered by Number(), and each is rewritten from the sorted numbers, so their
  // original texts are not kept.
  for (const Value& m : members_) numbers.push_back(m.Number());
  if (ascending)
    std::sort(numbers.begin(), numbers.end());
  else
    std::sort(numbers.begin(), numbers.end(), std::greater<double>());
  for (size_t i = 0; i < numbers.size(); ++i) members_[i].SetNumber(numbers[i]);
}

void Variable::ClearValues() {
  for (Value& m : members_) m.Clear();
}

std::vector<std::string> Variable::GetMembers() const {
  std::vector<std::string> texts;
  texts.reserve(members_.size());
  // Text() writes a pending number's digits, so every copied member has its text.
  for (const Value& m : members_) texts.push_back(m.Text());
  return texts;
}

void Variable::SetMembers(const std::vector<std::string>& members) {
  members_.clear();
  members_.reserve(members.size());
  for (const std::string& m : members) members_.emplace_back(m);
}

void SplitName(std::string_view name, SplitNameResult& out) {
  // Parts are separated by "."; parts after the second are ignored, and an empty part
  // after the last "." is not a part.
  size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  // Without a part after the first ".", the index is 1: "abc" and "abc." both give 1, and
  // "Abc.2.7" gives abc, 2.
  out.index = 1;
  if (dot != std::string_view::npos && dot + 1 < name.size()) {
    std::string_view rest = name.substr(dot + 1);
    out.index = TextToWhole(rest.substr(0, rest.find('.')));
  }
  if (HasUpperAscii(base)) {
    out.lowered = ToLowerText(base);
    // base then points into out.lowered, so out must stay where it is while base is used.
    out.base = out.lowered;
  } else {
    out.base = base;
  }
}

uint64_t VariableTable::NewGeneration() {
  // One counter for the process, so each table gets a new number; 0 is never issued.
  static uint64_t last = 0;
  return ++last;
}

int32_t VariableTable::FindIndex(std::string_view base) const {
  const auto count = static_cast<int32_t>(variables_.size());
  for (int32_t i = 0; i < count; ++i)
    if (variables_[static_cast<size_t>(i)].GetName() == base) return i;
  return -1;
}

int32_t VariableTable::FindOrCreateIndex(std::string_view base) {
  int32_t index = FindIndex(base);
  if (index >= 0) return index;
  // A deque keeps earlier elements in place when one is added at the end, so pointers from At and
  // Find stay valid.
  variables_.emplace_back(std::string(base));
  return static_cast<int32_t>(variables_.size()) - 1;
}

Variable* VariableTable::Find(std::string_view base) {
  int32_t index = FindIndex(base);
  return index >= 0 ? &At(index) : nullptr;
}

const Variable* VariableTable::Find(std::string_view base) const {
  int32_t index = FindIndex(base);
  return index >= 0 ? &At(index) : nullptr;
}

void VariableTable::SetValue(std::string_view name, std::string_view text) {
  SplitNameResult split;
  SplitName(name, split);
  FindOrCreate(split.base).SetMember(split.index, text);
}

const std::string& VariableTable::GetValue(std::string_view name) const {
  SplitNameResult split;
  SplitName(name, split);
  const Variable* v = Find(split.base);
  return v ? v->GetMember(split.index) : EmptyText();
}

void VariableTable::DefineArray(std::string_view name, int32_t n) {
  SplitNameResult split;
  SplitName(name, split);
  FindOrCreate(split.base).Resize(n);
}

void VariableTable::AppendMember(std::string_view name, std::string_view text) {
  SplitNameResult split;
  SplitName(name, split);
  // Appending to a name not yet defined does nothing.
  if (Variable* v = Find(split.base)) v->Append(text);
}

void VariableTable::InsertMember(std::string_view name, int32_t pos, std::string_view text) {
  SplitNameResult split;
  SplitName(name, split);
  if (Variable* v = Find(split.base)) v->Insert(pos, text);
}

int32_t VariableTable::DeleteMembers(std::string_view name, int32_t pos, int32_t n) {
  SplitNameResult split;
  SplitName(name, split);
  Variable* v = Find(split.base);
  return v ? v->Delete(pos, n) : 0;
}

void VariableTable::ClearValues(std::string_view name) {
  SplitNameResult split;
  SplitName(name, split);
  if (Variable* v = Find(split.base)) v->ClearValues();
}

void VariableTable::ClearMembers(std::string_view name) {
  SplitNameResult split;
  SplitName(name, split);
  if (Variable* v = Find(split.base)) v->Clear();
}

void VariableTable::SortMembers(std::string_view name, bool ascending) {
  SplitNameResult split;
  SplitName(name, split);
  if (Variable* v = Find(split.base)) v->Sort(ascending);
}

int32_t VariableTable::MemberCount(std::string_view name) const {
  SplitNameResult split;
  SplitName(name, split);
  const Variable* v = Find(split.base);
  return v ? v->Count() : 0;
}

std::vector<std::string> VariableTable::GetMembers(std::string_view name) const {
  SplitNameResult split;
  SplitName(name, split);
  const Variable* v = Find(split.base);
  if (!v) return {};
  // The copy (复制数组) needs as much memory again as the array holds.
  uint64_t bytes = uint64_t{v->MemberValues().size()} * sizeof(std::string);
  for (const Value& member : v->MemberValues()) bytes += member.Text().size();
  EnsureScriptMemory(bytes);
  return v->GetMembers();
}

void VariableTable::SetMembers(std::string_view name, std::vector<std::string> members) {
  SplitNameResult split;
  SplitName(name, split);
  FindOrCreate(split.base).SetMembers(members);
}

}  // namespace tavrel

// The rewriting of one lexed line, cycle after cycle: find the innermost group, build the
// member references, the one-operand minus, "!", the binary operators level by level, then
// close the group's brackets or its call. The reducer decides only what is reduced with
// what and in which order; what a reduction does is its policy's: a policy that records
// the calls compiles the line into a plan (line_plan.cpp), one that makes them evaluates
// the line at once.
//
// The course of the cycles depends on the kinds of the tokens and the texts of the
// operators, which the lexer fixes, and on one thing besides: a "-" followed by a token
// whose text is "-" is a double minus, and the text of a call's result is known only once
// the call has been made. The policy answers that question (IsMinusSign).
//
// The tokens stand in a linked list, and each group keeps the operators that its passes
// reduce in a list of their own, so that a cycle costs what its group holds and a line of
// N tokens is reduced in time proportional to N: finding a group never scans a token
// twice, and a pass never walks past tokens it cannot reduce. Positions (1-based, as the
// cycle is written) are kept for the group's first and last token, the only places where a
// position decides anything.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/operators.h"
#include "engine/registry.h"

namespace tavrel {

// A token as the reducer sees it: its kind and, for an operator, what the operator is.
struct LineToken {
  TokenKind kind = TokenKind::Value;
  OperatorCode op = OperatorCode::None;
};

// A policy provides:
//   bool ErrorSet()                                 the line's error flag, at each cycle start
//   void Fail(std::string_view text)                the evaluator's own error ends the line
//   int32_t Call(Builtin builtin, std::span<const int32_t> operands)
//   int32_t CallNamed(int32_t function, std::span<const int32_t> operands)
//                                                   a call; returns the operand of its result
//   bool IsMinusSign(int32_t operand)               the operand's text is "-"
//   void Assign(int32_t target, int32_t value)      the line's assignment (it ends the line)
//   void Finish(int32_t operand)                    the line gives this token's text (-1: "")
//   int32_t PlusOperand()                           the plus token that a - b gains
// Operands 0 to N-1 are the line's tokens in order; a call's result gets an operand number
// of the policy's choosing.
template <typename Policy>
class Reducer {
 public:
  Reducer(Policy& policy, std::span<const LineToken> tokens) : policy_(policy) {
    nodes_.reserve(tokens.size() * 2 + 4);
    for (size_t i = 0; i < tokens.size(); ++i) {
      Node node;
      node.kind = tokens[i].kind;
      node.op = tokens[i].kind == TokenKind::Operator ? tokens[i].op : OperatorCode::None;
      node.operand = static_cast<int32_t>(i);
      node.prev = static_cast<int32_t>(i) - 1;
      node.next = i + 1 < tokens.size() ? static_cast<int32_t>(i + 1) : -1;
      nodes_.push_back(node);
    }
    count_ = static_cast<int32_t>(tokens.size());
    head_ = count_ > 0 ? 0 : -1;
    tail_ = count_ - 1;
    scan_ = head_;
    baseList_ = NewList();
  }

  void Run() {
    int32_t previousCount = 0;
    for (;;) {
      if (policy_.ErrorSet()) return policy_.Finish(-1);
      // Every cycle that does something shrinks the line.
      if (count_ == previousCount || count_ == 0) return policy_.Fail(kErrorExpression);
      previousCount = count_;
      FindGroup();
      // An assignment ends the line. A lone minus after the "=" is no value: it is left to
      // the minus pass, which reports it.
      if (epos_ == 3 && IsOperator(nodes_[e_].prev, OperatorCode::Assign) && !IsOperator(e_, OperatorCode::Minus)) {
        policy_.Assign(nodes_[head_].operand, nodes_[e_].operand);
        return policy_.Finish(-1);
      }
      if (!ReduceDots() || !ReduceMinusSigns()) return;
      ReduceNots();
      for (int level = 0; level < kBinaryLevelCount; ++level) ReduceLevel(level);
      if (!CloseGroup()) return;
      if (epos_ == 1 && count_ >= 1) return policy_.Finish(nodes_[head_].operand);
      EndCycle();
    }
  }

 private:
  struct Node {
    int32_t prev = -1, next = -1;      // the line, in order
    int32_t opPrev = -1, opNext = -1;  // the operator list the node is in (a ring with a head node)
    int32_t operand = -1;
    TokenKind kind = TokenKind::Value;
    OperatorCode op = OperatorCode::None;
    bool alive = true;
  };
  struct OpenGroup {
    int32_t node;  // the "(" or the called name
    int32_t position;
    int32_t list;  // the operators scanned after it
  };

  bool IsOperator(int32_t n) const { return n >= 0 && nodes_[n].kind == TokenKind::Operator; }
  bool IsOperator(int32_t n, OperatorCode op) const { return IsOperator(n) && nodes_[n].op == op; }
  bool OpensGroup(int32_t n) const {
    return nodes_[n].kind == TokenKind::Function || nodes_[n].op == OperatorCode::Open;
  }

  // Operator lists: rings through opPrev/opNext that start and end at a head node.
  int32_t NewList() {
    Node head;
    head.kind = TokenKind::Operator;
    head.alive = false;
    const auto at = static_cast<int32_t>(nodes_.size());
    head.opPrev = head.opNext = at;
    nodes_.push_back(head);
    return at;
  }
  void LinkBefore(int32_t node, int32_t before) {
    Node& n = nodes_[node];
    n.opNext = before;
    n.opPrev = nodes_[before].opPrev;
    nodes_[n.opPrev].opNext = node;
    nodes_[before].opPrev = node;
  }
  void Unlink(int32_t node) {
    Node& n = nodes_[node];
    if (n.opNext < 0) return;
    nodes_[n.opPrev].opNext = n.opNext;
    nodes_[n.opNext].opPrev = n.opPrev;
    n.opPrev = n.opNext = -1;
  }
  // Moves every operator of `from` to the end of `to`.
  void AppendList(int32_t to, int32_t from) {
    if (nodes_[from].opNext == from) return;
    const int32_t first = nodes_[from].opNext, last = nodes_[from].opPrev;
    const int32_t oldLast = nodes_[to].opPrev;
    nodes_[oldLast].opNext = first;
    nodes_[first].opPrev = oldLast;
    nodes_[last].opNext = to;
    nodes_[to].opPrev = last;
    nodes_[from].opNext = nodes_[from].opPrev = from;
  }
  int32_t CurrentList() const { return open_.empty() ? baseList_ : open_.back().list; }

  // Takes a token out of the line. The group's first and last token move to their
  // neighbours, as positions do when a token before them goes.
  void Remove(int32_t node) {
    Node& n = nodes_[node];
    if (node == e_) e_ = n.prev;
    if (node == s_) s_ = n.next;
    Unlink(node);
    if (n.prev >= 0) nodes_[n.prev].next = n.next; else head_ = n.next;
    if (n.next >= 0) nodes_[n.next].prev = n.prev; else tail_ = n.prev;
    n.alive = false;
    --count_;
  }
  // Puts the result at `first` and takes the tokens after it up to `last` out.
  void Replace(int32_t first, int32_t last, int32_t result) {
    for (int32_t node = nodes_[first].next;;) {
      const int32_t next = nodes_[node].next;
      Remove(node);
      if (node == last) break;
      node = next;
    }
    Unlink(first);
    nodes_[first].kind = TokenKind::Value;
    nodes_[first].op = OperatorCode::None;
    nodes_[first].operand = result;
  }
  // Puts the plus token after `after` in the line and before `beforeOp` in the group's
  // operator list.
  void InsertPlus(int32_t after, int32_t beforeOp) {
    Node plus;
    plus.kind = TokenKind::Operator;
    plus.op = OperatorCode::Plus;
    plus.operand = policy_.PlusOperand();
    plus.prev = after;
    plus.next = nodes_[after].next;
    const auto at = static_cast<int32_t>(nodes_.size());
    nodes_.push_back(plus);
    if (plus.next >= 0) nodes_[plus.next].prev = at; else tail_ = at;
    nodes_[after].next = at;
    LinkBefore(at, beforeOp);
    if (after == e_) e_ = at;
    ++count_;
  }
  // The operator after `op` in its list, passing over `skipped` (a token the reduction
  // at `op` takes away).
  int32_t NextOperator(int32_t op, int32_t skipped) const {
    const int32_t next = nodes_[op].opNext;
    return next == skipped ? nodes_[skipped].opNext : next;
  }

  // The innermost group: the last opener before the first ")", or the first token and the
  // last when there is none.
  void FindGroup() {
    if (pending_ < 0) {
      while (scan_ >= 0) {
        const int32_t node = scan_;
        const int32_t position = scanPosition_++;
        scan_ = nodes_[node].next;
        if (OpensGroup(node)) {
          open_.push_back({node, position, NewList()});
        } else if (IsOperator(node, OperatorCode::Close)) {
          pending_ = node;
          pendingPosition_ = position;
          break;
        } else if (IsReducible(nodes_[node].op)) {
          LinkBefore(node, CurrentList());
        }
      }
    }
    if (pending_ >= 0) {
      e_ = pending_;
      epos_ = pendingPosition_;
    } else {
      e_ = tail_;
      epos_ = count_;
    }
    groupIsOpen_ = !open_.empty();
    if (!groupIsOpen_) {
      s_ = head_;
      spos_ = 1;
    } else {
      s_ = open_.back().node;
      spos_ = open_.back().position;
    }
    list_ = CurrentList();
  }

  // "." builds a member reference. After each reduction the walk steps over the token that
  // followed the right operand, so a chain a.1.2 needs a second cycle for its second dot.
  bool ReduceDots() {
    for (int32_t i = nodes_[list_].opNext; i != list_;) {
      if (nodes_[i].op != OperatorCode::Dot) {
        i = nodes_[i].opNext;
        continue;
      }
      if (i == s_ || i == e_ || IsOperator(nodes_[i].prev) || IsOperator(nodes_[i].next)) {
        policy_.Fail(kErrorDot);
        return false;
      }
      const int32_t left = nodes_[i].prev, right = nodes_[i].next;
      const int32_t steppedOver = nodes_[right].next;
      const int32_t operands[] = {nodes_[left].operand, nodes_[right].operand};
      int32_t next = nodes_[i].opNext;
      Replace(left, right, policy_.Call(Builtin::Dot, operands));
      epos_ -= 2;
      if (next == steppedOver) next = nodes_[steppedOver].opNext;
      i = next;
    }
    return true;
  }

  // The one-operand minus; a - b becomes a + 负(b), and two minus signs in a row go.
  bool ReduceMinusSigns() {
    for (int32_t j = nodes_[list_].opNext; j != list_;) {
      if (nodes_[j].op != OperatorCode::Minus) {
        j = nodes_[j].opNext;
        continue;
      }
      if (j == e_) {
        policy_.Fail(kErrorNegate);
        return false;
      }
      const int32_t operand = nodes_[j].next;
      const bool minusSign = IsOperator(operand) ? nodes_[operand].op == OperatorCode::Minus
                                                 : policy_.IsMinusSign(nodes_[operand].operand);
      const int32_t before = nodes_[j].prev;
      if (minusSign) {
        const bool atStart = j == s_;
        const int32_t next = NextOperator(j, operand);
        Remove(operand);
        Remove(j);
        epos_ -= 2;
        if (!atStart && before >= 0 && !IsOperator(before)) {
          InsertPlus(before, next);
          ++epos_;
        }
        j = next;
        continue;
      }
      if (IsOperator(operand)) {
        policy_.Fail(kErrorNegate);
        return false;
      }
      const int32_t next = nodes_[j].opNext;
      const int32_t operands[] = {nodes_[operand].operand};
      Replace(j, operand, policy_.Call(Builtin::Negate, operands));
      --epos_;
      if (before >= 0 && before != s_ && !IsOperator(before)) {
        InsertPlus(before, next);
        ++epos_;
      }
      j = next;
    }
    return true;
  }

  // "!" takes the token after it; one at the group's end has none.
  void ReduceNots() {
    for (int32_t k = nodes_[list_].opNext; k != list_;) {
      if (nodes_[k].op != OperatorCode::Not || k == e_) {
        k = nodes_[k].opNext;
        continue;
      }
      const int32_t operand = nodes_[k].next;
      const int32_t next = NextOperator(k, operand);
      const int32_t operands[] = {nodes_[operand].operand};
      Replace(k, operand, policy_.Call(Builtin::Not, operands));
      --epos_;
      k = next;
    }
  }

  // One level of the binary operators, left to right; an operator first or last in its
  // group has no operand on one side and stays.
  void ReduceLevel(int level) {
    for (int32_t l = nodes_[list_].opNext; l != list_;) {
      const Node& node = nodes_[l];
      if (BinaryLevel(node.op) != level || l == s_ || l == e_) {
        l = node.opNext;
        continue;
      }
      const int32_t left = node.prev, right = node.next;
      const int32_t next = NextOperator(l, right);
      const int32_t operands[] = {nodes_[left].operand, nodes_[right].operand};
      Replace(left, right, policy_.Call(BinaryBuiltin(node.op), operands));
      epos_ -= 2;
      l = next;
    }
  }

  bool CloseGroup() {
    // A line of nothing but minus signs has lost every token to the double minus, its
    // group's first one included: there is nothing left to close or to reduce.
    if (s_ < 0) {
      policy_.Fail(kErrorExpression);
      return false;
    }
    if (IsOperator(s_, OperatorCode::Open)) {
      const int32_t s = s_, e = e_;
      Remove(e);
      if (e != s) Remove(s);
      epos_ -= 2;
    } else if (nodes_[s_].kind == TokenKind::Function) {
      // Commas, the closing ")" and any operator left between the brackets are dropped.
      arguments_.clear();
      for (int32_t node = s_ == e_ ? -1 : nodes_[s_].next; node >= 0;) {
        const int32_t next = nodes_[node].next;
        const bool last = node == e_;
        if (!IsOperator(node)) arguments_.push_back(nodes_[node].operand);
        Remove(node);
        if (last) break;
        node = next;
      }
      const int32_t result = policy_.CallNamed(nodes_[s_].operand, arguments_);
      nodes_[s_].kind = TokenKind::Value;
      nodes_[s_].operand = result;
      e_ = s_;
      epos_ = spos_;
    }
    return true;
  }

  void EndCycle() {
    // The group's opener is gone: closed, or taken as an operand. What is left of the
    // group belongs to the group around it.
    if (groupIsOpen_) {
      const int32_t list = open_.back().list;
      open_.pop_back();
      AppendList(CurrentList(), list);
    }
    if (pending_ >= 0 && !nodes_[pending_].alive) pending_ = -1;
    if (pending_ >= 0) pendingPosition_ = epos_;
    scanPosition_ = epos_ + 1;
  }

  Policy& policy_;
  std::vector<Node> nodes_;
  std::vector<OpenGroup> open_;
  std::vector<int32_t> arguments_;
  int32_t count_ = 0;
  int32_t head_ = -1, tail_ = -1;
  int32_t baseList_ = -1;
  // Finding groups: the next token to look at, and the first ")" found and still there.
  int32_t scan_ = -1, scanPosition_ = 1;
  int32_t pending_ = -1, pendingPosition_ = 0;
  // The group of the cycle: first and last token, their positions, its operator list.
  int32_t s_ = -1, e_ = -1, spos_ = 0, epos_ = 0, list_ = -1;
  bool groupIsOpen_ = false;  // the group has an opener, which the cycle uses up
};

}  // namespace tavrel

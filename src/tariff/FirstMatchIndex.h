#pragma once
// Finds, without walking the list, the first text of a list that matches a subject, where a
// text matches when it begins with '*' or when the subject begins with it. This is the rule of
// both the prefix table and the code files; the answer is always the one the walk in list
// order gives, so the order of the files stays the pricing priority.
//
// Each text may carry a leaf: a small value that its owner derives from the list entry (what a
// lookup needs of it), held beside the text's trie node. A lookup that only needs the leaf then
// reads nothing but the trie's own nodes, never the entry.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace miradel {

struct NoLeaf {};

template <typename Leaf = NoLeaf>
class BasicFirstMatchIndex {
  public:
    static constexpr int32_t kNone = -1;

    // The first matching text: its position, and its leaf (null when nothing matches).
    struct Match {
        int32_t position = kNone;
        const Leaf* leaf = nullptr;
    };

    // Texts are added in list order; the first gets position 0.
    void Add(std::string_view text, Leaf leaf = Leaf{});
    void Clear();

    // Gives every text the leaf leafOf(position) returns, for when the leaves can only be
    // derived once the whole list (or a table they refer to) is known.
    template <typename LeafOf>
    void ResolveLeaves(LeafOf leafOf);

    // Position of the first matching text, or kNone. Allocates nothing.
    int32_t Find(std::string_view subject) const { return FindMatch(subject).position; }
    // The same, with the leaf of that text. Allocates nothing.
    Match FindMatch(std::string_view subject) const;

    std::size_t NodeCount() const { return nodes_.size(); }

  private:
    static constexpr uint32_t kAbsent = UINT32_MAX;

    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

    // A digit trie: each node marks the earliest text that ends there, with that text's leaf.
    // A node fills one cache line, so each step of a lookup touches one line.
    struct alignas(64) Node {
        std::array<uint32_t, 10> child;
        uint32_t first = kAbsent;
        [[no_unique_address]] Leaf leaf{};
        Node() { child.fill(kAbsent); }
    };

    // A text with a character other than a digit (never met in a sound table).
    struct Other {
        uint32_t position;
        std::string text;
        Leaf leaf;
    };

    std::vector<Node> nodes_ = std::vector<Node>(1);
    uint32_t firstStar_ = kAbsent;  // earliest text beginning with '*'; it matches everything
    Leaf starLeaf_{};
    std::vector<Other> others_;  // in list order
    uint32_t count_ = 0;
};

using FirstMatchIndex = BasicFirstMatchIndex<>;

template <typename Leaf>
void BasicFirstMatchIndex<Leaf>::Add(std::string_view text, Leaf leaf) {
    const uint32_t position = count_++;
    if (firstStar_ != kAbsent) {
        return;  // a '*' text above this one already catches every subject
    }
    if (!text.empty() && text[0] == '*') {
        firstStar_ = position;
        starLeaf_ = leaf;
        return;
    }
    if (!std::all_of(text.begin(), text.end(), IsDigit)) {
        others_.push_back(Other{position, std::string(text), leaf});
        return;
    }
    uint32_t node = 0;
    for (char c : text) {
        const int digit = c - '0';
        if (nodes_[node].child[digit] == kAbsent) {
            nodes_[node].child[digit] = static_cast<uint32_t>(nodes_.size());
            nodes_.emplace_back();
        }
        node = nodes_[node].child[digit];
    }
    if (nodes_[node].first == kAbsent) {
        nodes_[node].first = position;  // a repeated text never wins over its first copy
        nodes_[node].leaf = leaf;
    }
}

template <typename Leaf>
void BasicFirstMatchIndex<Leaf>::Clear() {
    nodes_.assign(1, Node{});
    firstStar_ = kAbsent;
    starLeaf_ = Leaf{};
    others_.clear();
    count_ = 0;
}

template <typename Leaf>
template <typename LeafOf>
void BasicFirstMatchIndex<Leaf>::ResolveLeaves(LeafOf leafOf) {
    for (Node& node : nodes_) {
        if (node.first != kAbsent) {
            node.leaf = leafOf(static_cast<int32_t>(node.first));
        }
    }
    if (firstStar_ != kAbsent) {
        starLeaf_ = leafOf(static_cast<int32_t>(firstStar_));
    }
    for (Other& other : others_) {
        other.leaf = leafOf(static_cast<int32_t>(other.position));
    }
}

template <typename Leaf>
typename BasicFirstMatchIndex<Leaf>::Match BasicFirstMatchIndex<Leaf>::FindMatch(
    std::string_view subject) const {
    uint32_t best = firstStar_;
    const Leaf* leaf = &starLeaf_;
    uint32_t node = 0;
    for (std::size_t i = 0;; ++i) {
        const Node& at = nodes_[node];
        if (at.first < best) {
            best = at.first;
            leaf = &at.leaf;
        }
        if (i == subject.size() || !IsDigit(subject[i])) {
            break;
        }
        node = at.child[subject[i] - '0'];
        if (node == kAbsent) {
            break;
        }
    }
    for (const Other& other : others_) {
        if (other.position >= best) {
            break;
        }
        if (subject.starts_with(other.text)) {
            best = other.position;
            leaf = &other.leaf;
            break;
        }
    }
    if (best == kAbsent) {
        return Match{};
    }
    return Match{static_cast<int32_t>(best), leaf};
}

}  // namespace miradel

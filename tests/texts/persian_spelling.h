#pragma once
// Test-side checks of Persian as it is written: where the zero-width non-joiner (U+200C)
// belongs, Persian rather than Arabic letters and digits, no Latin digits or separators in
// what the player reads, and one spelling per word.
#include <string>
#include <vector>

namespace rl::test {

// What is wrong with one text as the player reads it (digits already as shown), one
// message per problem naming the word; empty when the text is spelt right.
std::vector<std::string> PersianSpellingProblems(const std::string& shownUtf8);

}  // namespace rl::test

#pragma once
// How far apart two texts are, for tests that compare recognised or extracted text with the
// truth within a tolerance.
#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

// The fewest byte insertions, deletions and substitutions that turn a into b (Levenshtein).
inline size_t editDistance(const std::string& a, const std::string& b)
{
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) {
        row[j] = j;
    }
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] != b[j - 1])});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace testsupport

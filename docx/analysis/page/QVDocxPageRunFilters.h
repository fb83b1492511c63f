#pragma once
// The free helpers of the page's first stages (run filters and merges): the split of a merge
// group at blank runs and the comparators other stages sort runs with. The stages themselves
// are QVDocxPage members (QVDocxPageRunFilters.cpp).

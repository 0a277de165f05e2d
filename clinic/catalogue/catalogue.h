#pragma once
#include <utility>

namespace clinic {

// Rebuilds healthItems and hasHealthItems from the catalogue tables. Never
// throws and shows nothing: a failing step is skipped.
void loadHealthItems();
// The name the start-up routines call it by.
inline void getHealthItem() { loadHealthItems(); }

// After a change of the catalogue: loadHealthItems, then the settings tree
// of the current page window rebuilt (when there is one).
void reloadCatalogueAndTree();

// Index of the first big item with that id, or -1.
int findBigItemIndex(int id);
// {big index, small index} of the small item with that id; {0, 0} when none.
// When an id occurs under several big items, the last of them wins.
std::pair<int, int> findSmallItem(int id);

// Registers the loader with the program's named procedures.
void registerCatalogue();

}  // namespace clinic

#pragma once
#include "vision/core/state.h"

#include <optional>
#include <utility>

// The check-item catalogue of the local file held in memory (healthItems),
// read at start-up and whenever the screening page window opens, and the
// look-up of an item by id.
namespace vision {

// Rebuilds healthItems from checkBodyBigItemTab (teachers' groups last,
// then by id), each group's items and each item's grade rows in the order
// the file returns them. Never fails to its caller: when the groups cannot
// be read, or there are none, the catalogue keeps what it held; any other
// step that fails leaves what it would have set zero or empty. A type 1 or 2
// item gets exactly iGradeNum grade entries: rows beyond them are ignored,
// entries without a row stay zero. A count beyond 0..kMostGrades gives none,
// and is named in the error window at the end of the load, the only window
// the load shows.
void loadHealthItems();

// {index in healthItems, index in that group's smallItems} of the item with
// that id; nothing for an id the catalogue does not hold, also when it is
// empty or was never loaded.
std::optional<std::pair<int, int>> findSmallItem(int id);

// The item with that id, or null; valid until the next load.
const healthSmallItem* smallItemById(int id);

// Registers loadHealthItems for the start-up and the screening page window.
void registerHealthItems();

}  // namespace vision

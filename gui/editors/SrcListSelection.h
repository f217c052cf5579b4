#pragma once
#include <vector>

class wxListCtrl;

// The item data of every selected row of list, in ascending order; empty without a list. The
// editors' rows carry the index of what they show, so this names what a remove command removes;
// a virtual list's row is that index itself.
std::vector<long> SrcSelectedItemData(const wxListCtrl* list);

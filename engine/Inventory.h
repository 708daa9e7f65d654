// Inventory: the items the player carries, kept in the game variable "items" as names joined by ",", one entry per
// copy; an item is valid when the UI dataset has the image "items/<name>".
#pragma once

#include "base/hcontainer.h"
#include "base/hstring.h"
#include "engine/GenericException.h"

// An item without its image in the UI dataset.
class _ItemImageError : public _GenericException
{
public:
    _ItemImageError(const stratum::String& itemName, int line);
    ~_ItemImageError() override;

    stratum::String itemName;
};

namespace Inventory
{

bool isItemValid(const stratum::String& name);
// False for an invalid name.
bool hasItem(const stratum::String& name);
// Throws _ItemImageError for an invalid name.
int getItemCount(const stratum::String& name);
// One element per copy, in the order they were added.
harray<stratum::String> getItems();
// Appends one copy and tells the UI's script; throws _ItemImageError for an invalid name.
void addItem(const stratum::String& name);
// Removes the last copy and tells the UI's script; the item in hand is put away with its last copy. Nothing for
// an item not held.
void removeItem(const stratum::String& name);
// Deselects and empties the inventory.
void clear();
// "" deselects; throws _ItemImageError for another invalid name. The item need not be held.
void selectItem(const stratum::String& name);
stratum::String getSelectedItem();
// Whether the game's scripts define the function inv_use_item_<name>, looked up as every optional handler is
// (metamethods run; a look-up that raises is no handler, with one warning). Script code may run: a caller holding
// objects checks them afterwards.
bool hasUseHandler(const stratum::String& name);
// Runs inv_use_item_<name>() when it is a function; a script failure goes to the script error screen.
void useItem(const stratum::String& name);
// Runs inv_combine_<first>_and_<second>(), else inv_combine_<second>_and_<first>(), whichever is a function first;
// with neither, the UI's failed-use hook hears of the first item. A script failure goes to the error screen.
void combineItems(const stratum::String& first, const stratum::String& second);

} // namespace Inventory

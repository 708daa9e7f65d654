// What the InventoryPane*.cpp parts share; not for use outside engine/objects.
#pragma once

namespace tarn::inventorypane
{

// The events the pane queues for itself.
inline constexpr const char* USE_ITEM = "UseItem";
inline constexpr const char* COMBINE_ITEMS = "CombineItems";
// The idiom of a computer (UI::getIdiom: 1 pc, 2 mobile, 3 tablet), the pane's idiom while there is no UI.
inline constexpr int IDIOM_PC = 1;

} // namespace tarn::inventorypane

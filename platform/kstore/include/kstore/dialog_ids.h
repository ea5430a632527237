// Control ids of the engine's own dialogs (resources/kstore.rc). Shared by the resource script
// and the engine, so plain #defines.
#pragma once

// The Array dialog ("ARRAY").
#define KCE_ARRAY_ROWS 101
#define KCE_ARRAY_COLUMNS 102
#define KCE_ARRAY_ACROSS 103        // horizontal spacing
#define KCE_ARRAY_ACROSS_EDGES 104  // check box: the spacing runs from left edge to left edge
#define KCE_ARRAY_ACROSS_UNIT 105   // the dimension unit's name
#define KCE_ARRAY_DOWN 106          // vertical spacing
#define KCE_ARRAY_DOWN_EDGES 107    // check box: the spacing runs from top edge to top edge
#define KCE_ARRAY_DOWN_UNIT 108

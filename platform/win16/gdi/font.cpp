// Fonts come with the text service; until then no font objects exist.
#include "dc.h"

namespace win16::gdi {

HGDIOBJ make_stock_font(int) {
    return {};
}
int get_font_object(GdiObject*, int, void*) {
    return 0;
}

}  // namespace win16::gdi

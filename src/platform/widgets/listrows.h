#pragma once

class QAbstractItemView;

// Gives every row of a list the height that the class library's list boxes
// have: pixelsAt96Dpi pixels on a screen of 96 dots per inch, scaled to the
// list's own resolution. Rows keep that height whatever the style would give.
void SetListRowHeight(QAbstractItemView *view, int pixelsAt96Dpi);

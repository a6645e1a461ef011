#pragma once

// List rows of the height the class library's list boxes have.

class QAbstractItemView;

// Gives every row of a list the height that the class library's list boxes
// have: pixelsAt96Dpi pixels on a screen of 96 dots per inch, scaled to the
// list's own resolution. Rows keep that height whatever the style would give.
// With levelRole, each row is indented by two character widths per level, the
// item's data under that role (drawn, so the text stays the entry's name).
void SetListRowHeight(QAbstractItemView *view, int pixelsAt96Dpi, int levelRole = -1);

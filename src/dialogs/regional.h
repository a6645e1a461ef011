#pragma once

// Fixes the program-wide regional format settings (short date and time
// formats, separators, short day names) from the program's string table,
// so that dates, times and decimal texts do not depend on the user's
// regional options. Called once at program start, before the main window.
void InitRegionalDefaults();

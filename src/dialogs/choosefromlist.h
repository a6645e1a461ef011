#pragma once

// The list selection dialog.

#include "dialogs/dialogform.h"

#include <QString>
#include <QStringList>
#include <cstdint>

// Size of the list selection dialog and its parts, in dialog units.
namespace ChooseListUnits {
constexpr int ClientWidth = 190;
constexpr int ClientHeight = 63;
constexpr int PromptLeft = 10;
constexpr int PromptTop = 8;
constexpr int ComboTop = 19;
constexpr int ComboWidth = 170;
constexpr int ButtonTop = 41;
constexpr int ButtonWidth = 50;
constexpr int ButtonHeight = 14;
constexpr int GapWithoutHelp = 30;  // buttons at g, 2g + 50, 3g + 100
constexpr int GapWithHelp = 10;
} // namespace ChooseListUnits

// Lets the user pick one entry of items in a modal dialog with a prompt,
// an editable drop-down list and OK / Cancel (and Help for a nonzero help
// context). index selects the entry shown first; after OK it holds the
// index of the entry the edit field shows (-1 for none; typed text that
// names no entry gives -1) and the result is true. Any other end gives
// false and leaves index unchanged.
bool ChooseFromList(const QString &caption, const QString &prompt, const QStringList &items,
                    std::int32_t &index, std::int32_t helpContext);

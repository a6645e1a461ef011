#pragma once

#include <QString>

// Shows the help file (an HTML document) at the anchor of a context number
// ("context1", "context15", ...). A missing file gives the viewer's own message.
void ShowHelpTopic(const QString &helpFile, int context);

#pragma once
// Text that comes from files (entry and file names, chunk IDs, a converter's
// words) shown as it stands: never taken for markup, and with its control
// characters written out, so that a name can neither restyle a box nor break
// or hide a line.

#include <QString>
#include <string>
#include <string_view>
#include <vector>

#include "flow/message.h"

namespace vorlix::ui {

// The text with every control character written out (printable()); bytes that
// are not UTF-8 become \xNN rather than a replacement character.
QString printableText(std::string_view utf8);

// A message's text: each line made printable, the line breaks kept.
QString messageText(const QString& text);

using vorlix::printableMessage; // flow/message.h

// A tooltip that shows the text literally. Qt guesses whether a tooltip is
// rich text, so the text is escaped and wrapped, blanks kept as they are.
QString plainToolTip(std::string_view utf8);
// The same for several lines, each on a line of its own.
QString plainToolTip(const std::vector<std::string>& lines);

} // namespace vorlix::ui

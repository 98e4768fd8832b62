// The module's help: a folder of HTML topics beside the module, opened in
// the desktop's browser.
#pragma once

#include <QUrl>

#include <string_view>

namespace lintel {

// The address of a topic ("SearchAndCopy.htm"); the folder's index for an empty topic.
QUrl HelpTopicUrl(std::string_view topic);
// Opens the topic in the desktop's browser; false when nothing could open it.
bool OpenHelpTopic(std::string_view topic);

}  // namespace lintel

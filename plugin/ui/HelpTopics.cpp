/*
 * Finds topics relative to the application's help file and hands their address to the desktop.
 */
#include "plugin/ui/HelpTopics.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>

#include "plugin/processing/LintelApp.h"

namespace lintel {

QUrl HelpTopicUrl(std::string_view topic) {
    // The application names the folder's index page.
    const QFileInfo index(QString::fromStdString(TheApp().HelpFile()));
    // With a help file /m/help/index.htm, "A.htm" gives /m/help/A.htm and an empty topic
    // /m/help/index.htm.
    const QString name = topic.empty()
                             ? index.fileName()
                             : QString::fromUtf8(topic.data(), static_cast<qsizetype>(topic.size()));
    return QUrl::fromLocalFile(index.absolutePath() + "/" + name);
}

bool OpenHelpTopic(std::string_view topic) {
    return QDesktopServices::openUrl(HelpTopicUrl(topic));
}

}  // namespace lintel

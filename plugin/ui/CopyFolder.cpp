/*
 * Brings a typed folder into the form that is stored and asks the host whether it exists. The
 * one-argument NormalizeCopyFolder only supplies $HOME to the other, which trims, expands and
 * completes the text without touching the disk; IsExistingFolder is the separate check.
 */
#include "plugin/ui/CopyFolder.h"

#include <QtGlobal>

#include "plugin/host/HostFiles.h"
#include "plugin/host/HostServices.h"

namespace lintel {
namespace {

constexpr QChar kSeparator = u'/';

QString ExpandHome(const QString& folder, const QString& home) {
    if (home.isEmpty() || !folder.startsWith(u'~')) {
        return folder;
    }
    if (folder.size() == 1) {
        return home;
    }
    if (folder[1] != kSeparator) {
        // "~name" is another user's home, which is not ours to guess.
        return folder;
    }
    // The rest of the text begins with a slash, so those ending home are dropped: "/home/u/" and
    // "~/out" give "/home/u/out". A home of "/" becomes empty and gives "/out".
    QString base = home;
    while (base.endsWith(kSeparator)) {
        base.chop(1);
    }
    return base + folder.mid(1);
}

}  // namespace

QString NormalizeCopyFolder(const QString& folder, const QString& home) {
    QString result = ExpandHome(folder.trimmed(), home);
    result.remove(QChar(u'\0'));
    if (result.size() >= 2 && !result.endsWith(kSeparator)) {
        result += kSeparator;
    }
    return result;
}

QString NormalizeCopyFolder(const QString& folder) {
    return NormalizeCopyFolder(folder, qEnvironmentVariable("HOME"));
}

bool IsExistingFolder(const QString& folder) {
    if (!folder.startsWith(kSeparator)) {
        return false;
    }
    const std::string path = folder.toStdString();
    // A host call that fails gives no value and counts as no folder.
    return HostTry([&] {
               const sdk::ItemProperties properties = HostGetItemProperties(CHostPath::FromText(path));
               return properties.exists && properties.isFolder;
           })
        .value_or(false);
}

}  // namespace lintel

// Catches the addresses the desktop would open, so that a test sees what a
// link opened instead of a browser starting; gone, it lets the desktop open
// them again.
#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QUrl>
#include <QVector>

namespace ui_test {

class UrlCatcher : public QObject {
    Q_OBJECT

public:
    UrlCatcher() { QDesktopServices::setUrlHandler("file", this, "Open"); }
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler("file"); }
    UrlCatcher(const UrlCatcher&) = delete;
    UrlCatcher& operator=(const UrlCatcher&) = delete;

    const QVector<QUrl>& opened() const { return opened_; }

public slots:
    void Open(const QUrl& url) { opened_.push_back(url); }

private:
    QVector<QUrl> opened_;
};

}  // namespace ui_test

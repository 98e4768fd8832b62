// Renders pages of one document with MuPDF on a thread of its own, so that
// the window never waits for a page. The thread has its own MuPDF context
// and its own copy of the document: MuPDF documents are not shared between
// threads.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/pdf/Documents.h"

namespace host::window {

struct RenderRequest {
    int page = 0;
    // Device pixels per point.
    double scale = 1;
};

// The document as it is in memory, unsaved changes included, written in
// full; raises sdk::HostError when MuPDF cannot write it.
std::shared_ptr<const QByteArray> SnapshotOf(const PdfDocument& document);

class PageRenderer final : public QThread {
    Q_OBJECT

public:
    explicit PageRenderer(std::string path, QObject* parent = nullptr);
    // Stops after the page at hand and waits for the thread.
    ~PageRenderer() override;
    PageRenderer(const PageRenderer&) = delete;
    PageRenderer& operator=(const PageRenderer&) = delete;

    // What is wanted now, most wanted first; replaces what was wanted before
    // and not rendered yet, so that pages scrolled past are never drawn.
    void Want(std::vector<RenderRequest> requests);
    // From now on pages are drawn from this copy of the document, which
    // holds changes its file does not have yet.
    void UseSnapshot(std::shared_ptr<const QByteArray> bytes, std::uint64_t revision);

signals:
    void Rendered(int page, double scale, quint64 revision, const QImage& image);
    void Failed(int page, const QString& reason);

protected:
    void run() override;

private:
    struct Source {
        std::string path;
        std::shared_ptr<const QByteArray> snapshot;
        std::uint64_t revision = 0;
    };

    // Waits for work; false once the thread is to stop.
    bool Next(RenderRequest& request, Source& source);

    QMutex mutex_;
    QWaitCondition wake_;
    bool stopping_ = false;
    std::vector<RenderRequest> wanted_;
    Source source_;
    // Read by MuPDF on the thread while it draws; only its abort flag is
    // ever set, once, from outside.
    fz_cookie cookie_{};
};

}  // namespace host::window

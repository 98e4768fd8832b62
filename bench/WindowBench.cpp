// Drives the host's main window on the offscreen platform the way a person
// reads a document, and prints how long it took, so that
// bench/run-window-benchmark can set it against `mutool draw` doing the same
// work. Each run is one process, as the user's is.
//
//   lintel-window-bench show FILE               open, fit width, page 1 drawn
//   lintel-window-bench render FILE ZOOM PAGES  pages 1..PAGES drawn at ZOOM (1 = 100 %)
//   lintel-window-bench scroll FILE PAGES       scroll down through PAGES pages at fit width
//
// Prints "key value" lines: the milliseconds since the process began and
// since the window, already up, was asked to open the file; the width in
// pixels page 1 was drawn at; the page cache's bytes and the peak resident
// memory.

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host/Session.h"
#include "platform/host/viewer/OpenDocuments.h"
#include "platform/host/window/MainWindow.h"

namespace {

using host::ZoomType;
using host::window::DocumentPane;
using host::window::MainWindow;

constexpr int kWindowWidth = 1100;
constexpr int kWindowHeight = 850;
constexpr int kPageWaitMs = 60000;

int Usage() {
    std::fputs(
        "usage: lintel-window-bench show FILE\n"
        "       lintel-window-bench render FILE ZOOM PAGES\n"
        "       lintel-window-bench scroll FILE PAGES\n",
        stderr);
    return 2;
}

long PeakResidentKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Handles events until the page is rendered at the zoom shown, then paints
// the window. Waits for events rather than polling, so that the time is the
// window's own.
bool WaitUntilDrawn(MainWindow& window, DocumentPane& pane, int page) {
    const QDeadlineTimer deadline(kPageWaitMs);
    // Wakes the loop now and then: a page that fails to render sends nothing more.
    QTimer tick;
    tick.start(100);
    while (!pane.strip().HasImageOf(page)) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "lintel-window-bench: page %d was not drawn\n", page + 1);
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    window.repaint();
    return true;
}

// The window with one document open in it, and the clock since the process began.
struct Run {
    const QElapsedTimer& clock;
    // When the window, up and empty, was asked to open the file.
    qint64 opening = 0;
    MainWindow& window;

    DocumentPane& pane() const { return *window.ActivePane(); }

    int Report(const char* what) const {
        const qint64 now = clock.elapsed();
        std::printf("%s_ms %lld\n", what, static_cast<long long>(now));
        std::printf("%s_since_open_ms %lld\n", what, static_cast<long long>(now - opening));
        std::printf("cache_bytes %zu\n", window.pageCache().bytes());
        std::printf("peak_kb %ld\n", PeakResidentKilobytes());
        return 0;
    }
};

int Show(const Run& run) {
    run.pane().SetZoom(ZoomType::FitWidth, 0);
    if (!WaitUntilDrawn(run.window, run.pane(), 0)) {
        return 1;
    }
    std::printf("page_width %d\n", run.pane().layout().PageRect(0).width());
    return run.Report("show");
}

int Render(const Run& run, double zoom, int pages) {
    run.pane().SetZoom(ZoomType::Keep, zoom);
    for (int page = 0; page < pages && page < run.pane().view().pageCount(); ++page) {
        run.pane().ShowPage(page);
        if (!WaitUntilDrawn(run.window, run.pane(), page)) {
            return 1;
        }
    }
    return run.Report("render");
}

// Moves the scroll bar down a viewport at a time, as Page Down does, until
// the last of the pages has been shown.
int Scroll(const Run& run, int pages) {
    DocumentPane& pane = run.pane();
    pane.SetZoom(ZoomType::FitWidth, 0);
    QScrollBar& bar = *pane.scrollArea().verticalScrollBar();
    const int last = std::min(pages, pane.view().pageCount()) - 1;
    while (pane.view().currentPage() < last && bar.value() < bar.maximum()) {
        bar.triggerAction(QAbstractSlider::SliderPageStepAdd);
        if (!WaitUntilDrawn(run.window, pane, pane.view().currentPage())) {
            return 1;
        }
    }
    return run.Report("scroll");
}

}  // namespace

int main(int argc, char** argv) {
    QElapsedTimer clock;
    clock.start();
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string command = argc > 1 ? argv[1] : "";
    const bool known = (command == "show" && argc == 3) || (command == "render" && argc == 5) ||
                       (command == "scroll" && argc == 4);
    if (!known) {
        return Usage();
    }
    const QApplication application(argc, argv);
    const host::Session session;
    MainWindow window(host::ViewerDocuments());
    window.resize(kWindowWidth, kWindowHeight);
    window.show();
    const bool exposed = QTest::qWaitForWindowExposed(&window);
    const qint64 opening = clock.elapsed();
    if (!exposed || !window.OpenFile(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "lintel-window-bench: %s cannot be shown\n", argv[2]);
        return 1;
    }
    const Run run{clock, opening, window};
    if (command == "show") {
        return Show(run);
    }
    if (command == "render") {
        return Render(run, std::atof(argv[3]), std::atoi(argv[4]));
    }
    return Scroll(run, std::atoi(argv[3]));
}

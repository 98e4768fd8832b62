// Opens the results list on a long run and reads through it on the
// offscreen platform, so that bench/run-results-benchmark can tell how long
// a person waits: from the dialog being made to its list first drawn, and
// for each page of rows PageDown brings up, drawn.
//
//   lintel-results-bench [--records N] [--pages P] PDF...
//
// The PDFs are searched for every word (\w+) by the plug-in on the host in
// this process; their matches are repeated until the run has at least N
// records (100,000 unless given). Prints "key value" lines: the records
// found and listed, the milliseconds to the first paint, and the median and
// largest milliseconds of P PageDown steps (200 unless given).

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/Session.h"
#include "platform/host/base/Host.h"
#include "plugin/host/HostServices.h"
#include "plugin/processing/ProcessingDriver.h"
#include "plugin/ui/DlgSearchResultsAction.h"

namespace {

constexpr std::size_t kDefaultRecords = 100000;
constexpr int kDefaultPages = 200;
constexpr int kWindowWidth = 520;
constexpr int kWindowHeight = 640;

int Usage() {
    std::fputs("usage: lintel-results-bench [--records N] [--pages P] PDF...\n", stderr);
    return 2;
}

// Notes the first paint of a widget.
class PaintWatch final : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted = true;
        }
        return QObject::eventFilter(watched, event);
    }
};

// Every word of the documents, the records repeated up to at least count.
lintel::CSearchSettings WordsOf(const std::vector<std::string>& files, std::size_t count,
                                std::size_t& found) {
    lintel::CSearchSettings settings;
    settings.CreateReport = false;
    settings.CreateCSV = false;
    settings.EnableLogging = false;
    lintel::CTextSearchRule rule;
    rule.RegExp = u"\\w+";
    rule.UseRegExp = true;
    settings.Rules.push_back(rule);
    lintel::ProcessInputList(settings, files);
    found = settings.MatchCount();
    if (found == 0) {
        return settings;
    }
    const std::vector<lintel::CFindTextEntryW> once = settings.Rules.front().Results;
    while (settings.MatchCount() < count) {
        lintel::CTextSearchRule copy = rule;
        copy.Results = once;
        settings.Rules.push_back(std::move(copy));
    }
    return settings;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::size_t records = kDefaultRecords;
    int pages = kDefaultPages;
    std::vector<std::string> files;
    for (int at = 1; at < argc; ++at) {
        const std::string argument = argv[at];
        if (argument == "--records" && at + 1 < argc) {
            records = std::strtoul(argv[++at], nullptr, 10);
        } else if (argument == "--pages" && at + 1 < argc) {
            pages = std::max(1, std::atoi(argv[++at]));
        } else {
            files.push_back(argument);
        }
    }
    if (files.empty()) {
        return Usage();
    }
    const QApplication application(argc, argv);
    // The dialog keeps its placement in the profile: a scratch one here.
    const QTemporaryDir profileFolder;
    ::setenv("XDG_CONFIG_HOME", profileFolder.path().toLocal8Bit().constData(), 1);

    host::Session session;
    if (!lintel::ImportHostTables(host::CoreTable())) {
        std::fputs("the host's tables could not be imported\n", stderr);
        return 1;
    }
    std::size_t found = 0;
    lintel::CSearchSettings settings = WordsOf(files, records, found);
    if (found == 0) {
        std::fputs("no words found in the documents\n", stderr);
        return 1;
    }
    std::printf("records_found %zu\n", found);
    std::printf("records_listed %zu\n", settings.MatchCount());

    PaintWatch watch;
    QElapsedTimer clock;
    clock.start();
    auto dialog =
        std::make_unique<lintel::CDlgSearchResultsAction>(settings, std::string(), std::string(), nullptr);
    auto* list = dialog->findChild<QTableView*>("resultsList");
    list->viewport()->installEventFilter(&watch);
    dialog->resize(kWindowWidth, kWindowHeight);
    dialog->show();
    while (!watch.painted) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    std::printf("open_ms %.2f\n", static_cast<double>(clock.nsecsElapsed()) / 1e6);

    list->setFocus();
    list->setCurrentIndex(list->model()->index(0, 0));
    QCoreApplication::processEvents();
    std::vector<double> steps;
    steps.reserve(static_cast<std::size_t>(pages));
    for (int page = 0; page < pages; ++page) {
        clock.restart();
        QTest::keyClick(list, Qt::Key_PageDown);
        list->viewport()->repaint();
        steps.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    std::printf("page_down_median_ms %.3f\n", Median(steps));
    std::printf("page_down_max_ms %.3f\n", *std::max_element(steps.begin(), steps.end()));
    std::printf("rows_per_page %d\n",
                list->viewport()->height() / list->verticalHeader()->defaultSectionSize());
    std::printf("current_row %d\n", list->currentIndex().row());
    return 0;
}

// TEMPORARY placeholder until the results dialog lands (not to be committed).
#pragma once
#include <QDialog>
#include <string>
#include "plugin/model/SearchSettings.h"
namespace lintel {
class CDlgSearchResultsAction : public QDialog {
public:
    CDlgSearchResultsAction(CSearchSettings& settings, std::string reportPath, std::string csvPath, QWidget* parent)
        : QDialog(parent), settings_(settings), reportPath_(std::move(reportPath)), csvPath_(std::move(csvPath)) {
        setWindowTitle("Search Results");
    }
    CSearchSettings& settings_;
    std::string reportPath_;
    std::string csvPath_;
};
}  // namespace lintel

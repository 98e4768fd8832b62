// The rows of the results list: one per match of a run, every rule's
// matches in rule order, each showing the found text, the page as a person
// counts it and the file's name. The model keeps its own copy of the
// records, so later runs never change what a list shows; the view asks
// for the few rows it draws, so a list of any length opens at once.
#pragma once

#include <QAbstractTableModel>

#include <cstddef>
#include <vector>

#include "plugin/model/FindTextEntry.h"
#include "plugin/model/SearchSettings.h"

namespace lintel {

// Every rule's records in rule order, each rule's in the order found.
std::vector<CFindTextEntryW> CollectRecords(const CSearchSettings& settings);

class CResultsModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TextColumn, PageColumn, FileColumn, ColumnCount };

    explicit CResultsModel(std::vector<CFindTextEntryW> records, QObject* parent = nullptr);

    const CFindTextEntryW& Record(int row) const { return records_[static_cast<std::size_t>(row)]; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    std::vector<CFindTextEntryW> records_;
};

}  // namespace lintel

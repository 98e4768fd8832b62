/*
 * Presents a flat list of match records as a read-only table of three columns. CollectRecords
 * copies the records out of the rules, the constructor takes over that vector, and the view then
 * asks for the counts and for each cell by role. Nothing here changes the records after
 * construction, so the model has no change signals to send.
 */
#include "plugin/ui/ResultsModel.h"

#include <QString>

#include <string_view>

namespace lintel {
namespace {

QString FromUtf16(std::u16string_view text) {
    // The length is passed because a view need not end in a null character.
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

// The part after the last "/"; the whole path when there is none.
std::u16string_view FileNameOf(std::u16string_view path) {
    const std::size_t slash = path.rfind(u'/');
    // The result points into path and lives no longer than it does. "/a/b.pdf" gives "b.pdf".
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::vector<CFindTextEntryW> CollectRecords(const CSearchSettings& settings) {
    std::vector<CFindTextEntryW> records;
    // Reserving only saves reallocations; the loop below does not depend on the count.
    records.reserve(settings.MatchCount());
    for (const CTextSearchRule& rule : settings.Rules) {
        records.insert(records.end(), rule.Results.begin(), rule.Results.end());
    }
    return records;
}

CResultsModel::CResultsModel(std::vector<CFindTextEntryW> records, QObject* parent)
    : QAbstractTableModel(parent), records_(std::move(records)) {}

int CResultsModel::rowCount(const QModelIndex& parent) const {
    // A valid parent is a cell, and cells of a table have no children.
    return parent.isValid() ? 0 : static_cast<int>(records_.size());
}

int CResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant CResultsModel::data(const QModelIndex& index, int role) const {
    // Record indexes the vector unchecked, so the row must be tested before it is called.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const CFindTextEntryW& record = Record(index.row());
    if (role == Qt::DisplayRole) {
        switch (index.column()) {
            case TextColumn:
                return FromUtf16(record.text);
            case PageColumn:
                // Stored pages count from 0, so 0 is shown as "1". Widening before the addition
                // keeps the largest 32-bit value from overflowing.
                return QString::number(static_cast<qint64>(record.page) + 1);
            case FileColumn:
                return FromUtf16(FileNameOf(record.file));
            default:
                return {};
        }
    }
    if (role == Qt::ToolTipRole) {
        // A text or path wider than its column is read in full from the tip.
        switch (index.column()) {
            case TextColumn:
                return FromUtf16(record.text);
            case FileColumn:
                return FromUtf16(record.file);
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole && index.column() == PageColumn) {
        return static_cast<int>(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant CResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        // The base class supplies the rest, including the row numbers of the vertical header.
        return QAbstractTableModel::headerData(section, orientation, role);
    }
    switch (section) {
        case TextColumn:
            return QStringLiteral("Text Match");
        case PageColumn:
            return QStringLiteral("Page");
        case FileColumn:
            return QStringLiteral("File");
        default:
            return {};
    }
}

}  // namespace lintel

// "Add Search Item": the user picks a ready-made pattern piece from the
// catalogue tree and the caller inserts the piece into a search expression.
//
// Control ids of the original template and the widgets that play them:
//   1232  itemTree
//   1     okButton
//   2     cancelButton
#pragma once

#include <QDialog>
#include <QHash>
#include <QString>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class DlgAddRegExpElement;
}

namespace lintel {

class CDlgAddRegExpElement : public QDialog {
    Q_OBJECT

public:
    explicit CDlgAddRegExpElement(QWidget* parent);
    ~CDlgAddRegExpElement() override;

    // The pattern chosen; empty until the dialog was accepted.
    const QString& Result() const { return result_; }

private:
    void FillTree();
    // Accepts the selected node's pattern, or tells the user to pick an item.
    bool TakeSelection();
    void OnItemDoubleClicked(QTreeWidgetItem* item);

    std::unique_ptr<Ui::DlgAddRegExpElement> ui_;
    QHash<QString, QString> patterns_;
    QString result_;
};

}  // namespace lintel

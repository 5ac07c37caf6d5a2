// How the cells of the state and process tables are drawn: each cell's background colour and
// alignment come from the window's rules, check boxes are drawn centred in the classic
// 15-pixel style, and every cell gets a one-pixel frame in the button-shadow colour.
#pragma once

#include <QStyledItemDelegate>

namespace tesmo {

class TDataForm;

class DataGridDelegate : public QStyledItemDelegate {
    Q_OBJECT

  public:
    DataGridDelegate(const TDataForm& form, QObject* parent);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
    // Check boxes change through the window's click handler only.
    bool editorEvent(QEvent*, QAbstractItemModel*, const QStyleOptionViewItem&,
                     const QModelIndex&) override {
        return false;
    }

  private:
    const TDataForm& form_;
};

// The check box drawn in a cell: 15 pixels square, centred.
QRect CheckBoxRect(const QRect& cell);

// Draws a classic sunken check box, with its tick when checked.
void DrawClassicCheckBox(QPainter& painter, const QRect& box, bool checked,
                         const QPalette& palette);

}  // namespace tesmo

// A check list box: a list whose items carry check boxes. The control decides each click's new
// state (unchecked, checked, grayed); the widget shows it.
#include <QListWidget>
#include <QSignalBlocker>

#include "platform/vcl/CheckLst.h"
#include "platform/vcl/qt/QtComCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

Qt::CheckState CheckStateToQt(TCheckBoxState state) {
    return state == cbChecked  ? Qt::Checked
           : state == cbGrayed ? Qt::PartiallyChecked
                               : Qt::Unchecked;
}

// User input goes from the widget to the control, and Apply brings the control's answer back to
// the widget.
class TQtCheckListBox : public TQtControl {
  public:
    explicit TQtCheckListBox(TCheckListBox& box) : TQtControl(box), list_(new QListWidget) {
        TCheckListBox* control = &box;
        QObject::connect(list_, &QListWidget::currentRowChanged, [this, control](int row) {
            // The row is stored before Click runs, so a handler that reads ItemIndex finds the new
            // one. Qt passes -1 when no row is current.
            WriteBack([&] { control->SetItemIndex(row); });
            Fire([control] { control->Click(); });
        });
        // Qt has already flipped the check mark by now. The control picks the real next state and
        // Apply writes it over Qt's, provided the handler has not destroyed the list.
        QObject::connect(list_, &QListWidget::itemChanged, [this, control](QListWidgetItem* item) {
            int row = list_->row(item);
            QPointer<QListWidget> alive = list_;
            Fire([control, row] { control->ToggleClicked(row); });
            if (alive)
                Apply();
        });
        Init(list_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TCheckListBox&>(Control());
        // Setting texts, check states and the current row emits the signals connected above;
        // unblocked, they would come back as user clicks.
        QSignalBlocker block(list_);
        const rtl::TStrings& items = *c.Items();
        // Rows are reused and only the difference in count is removed or added at the end: 5 rows
        // for 3 items lose the last two. takeItem gives up ownership, so the row must be deleted
        // here.
        while (list_->count() > items.Count())
            delete list_->takeItem(list_->count() - 1);
        while (list_->count() < items.Count())
            list_->addItem(QString());
        for (int i = 0; i < items.Count(); ++i) {
            QListWidgetItem* item = list_->item(i);
            item->setText(ToQString(items.Get(i)));
            Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
            if (c.ItemEnabled(i))
                flags |= Qt::ItemIsEnabled;
            item->setFlags(flags);
            item->setCheckState(CheckStateToQt(c.State(i)));
        }
        // An index beyond the rows selects nothing: with 3 rows, ItemIndex 3 becomes -1.
        list_->setCurrentRow(c.ItemIndex() < list_->count() ? c.ItemIndex() : -1);
    }

  private:
    QListWidget* list_;
};

} // namespace

std::unique_ptr<TQtControl> MakeCheckListControl(TControl& control) {
    if (auto* c = dynamic_cast<TCheckListBox*>(&control))
        return std::make_unique<TQtCheckListBox>(*c);
    return nullptr;
}

} // namespace vcl::qt

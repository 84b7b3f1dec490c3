// A radio group: a group box with one radio button per item, in columns filled top to bottom.
#include <QGroupBox>
#include <QRadioButton>
#include <QSignalBlocker>
#include <vector>

#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/qt/QtComCtrls.h"
#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

namespace {

// The buttons do not settle among themselves which one is checked. A click is reported to the
// group, and Apply then copies ItemIndex to the buttons, so an index of -1 leaves them all
// unchecked.
class TQtRadioGroup : public TQtControl {
  public:
    explicit TQtRadioGroup(TRadioGroup& group) : TQtControl(group), box_(new QGroupBox) {
        Init(box_);
    }

  protected:
    void Apply() override {
        TQtControl::Apply();
        auto& c = static_cast<TRadioGroup&>(Control());
        box_->setTitle(StripMnemonic(c.Caption()));
        MatchButtons(c);
        PlaceButtons(c);
        for (size_t i = 0; i < buttons_.size(); ++i) {
            QSignalBlocker block(buttons_[i]);
            buttons_[i]->setText(StripMnemonic(c.Items()->Get(int(i))));
            buttons_[i]->setChecked(int(i) == c.ItemIndex());
        }
    }

  private:
    void MatchButtons(TRadioGroup& c) {
        // Buttons are added and removed only at the end, so a remaining button keeps the index its
        // click handler holds. Going from five items to three deletes buttons 4 and 3.
        while (int(buttons_.size()) > c.Items()->Count()) {
            delete buttons_.back();
            buttons_.pop_back();
        }
        while (int(buttons_.size()) < c.Items()->Count()) {
            auto* button = new QRadioButton(box_);
            button->setAutoExclusive(false); // the group checks one item itself
            TRadioGroup* control = &c;
            int index = int(buttons_.size());
            QObject::connect(button, &QRadioButton::clicked, [this, control, index] {
                // The handler may free the group and this object with it. The local QPointer tells
                // whether the box still lives before Apply touches a member.
                QPointer<QGroupBox> alive = box_;
                Fire([control, index] { control->ItemClicked(index); });
                if (alive)
                    Apply(); // a click on the checked item leaves it checked
            });
            // Qt leaves a child hidden when it is added to a parent that is already visible.
            button->show();
            buttons_.push_back(button);
        }
    }
    // The buttons share the area below the caption evenly, column by column.
    void PlaceButtons(TRadioGroup& c) {
        if (buttons_.empty())
            return;
        const int top = box_->fontMetrics().height() + 2, margin = 8;
        int rows = c.Rows(), columns = c.Columns();
        int width = std::max(c.Width() - 2 * margin, 0) / columns;
        int height = std::max(c.Height() - top - margin, 0) / std::max(rows, 1);
        for (size_t i = 0; i < buttons_.size(); ++i) {
            // With three rows, item 4 lands in column 1, row 1. In a group 216 wide with two
            // columns, each is (216 - 16) / 2 = 100 wide, so that button starts at x = 8 + 100 =
            // 108.
            int column = int(i) / rows, row = int(i) % rows;
            buttons_[i]->setGeometry(margin + column * width, top + row * height, width, height);
        }
    }
    QGroupBox* box_;
    std::vector<QRadioButton*> buttons_;
};

} // namespace

std::unique_ptr<TQtControl> MakeExtControl(TControl& control) {
    if (auto* c = dynamic_cast<TRadioGroup*>(&control))
        return std::make_unique<TQtRadioGroup>(*c);
    return nullptr;
}

} // namespace vcl::qt

#pragma once
// The screen's choosers: the open and save dialogs, the font and the colour dialog of Qt,
// installed with the screen layer.
#include <QStringList>

#include "platform/vcl/Dialogs.h"

namespace vcl::qt {

class TQtChooserHandler : public IChooserHandler {
  public:
    bool ChooseFile(TOpenDialog& dialog, bool save) override;
    bool ChooseFont(TFontDialog& dialog) override;
    bool ChooseColor(TColorDialog& dialog) override;
};

// "Text files|*.txt;*.csv" as Qt's name filters: "Text files (*.txt *.csv)".
QStringList NameFiltersOf(const TOpenDialog& dialog);

} // namespace vcl::qt

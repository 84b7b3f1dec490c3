#include "platform/vcl/qt/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>

#include "platform/vcl/qt/QtScreen.h"

namespace vcl::qt {

QStringList NameFiltersOf(const TOpenDialog& dialog) {
    QStringList filters;
    for (const auto& [description, patterns] : dialog.FilterPairs()) {
        QString shown = ToQString(patterns);
        shown.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters << ToQString(description) + QStringLiteral(" (") + shown + QStringLiteral(")");
    }
    return filters;
}

bool TQtChooserHandler::ChooseFile(TOpenDialog& dialog, bool save) {
    TOpenOptions options = dialog.Options();
    QFileDialog chooser(QApplication::activeWindow(), ToQString(dialog.Title()),
                        ToQString(dialog.InitialDir()));
    chooser.setOption(QFileDialog::DontUseNativeDialog);
    chooser.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    if (save)
        chooser.setFileMode(QFileDialog::AnyFile);
    else if (options.Contains(ofAllowMultiSelect))
        chooser.setFileMode(QFileDialog::ExistingFiles);
    else if (options.Contains(ofFileMustExist))
        chooser.setFileMode(QFileDialog::ExistingFile);
    else
        chooser.setFileMode(QFileDialog::AnyFile);
    chooser.setOption(QFileDialog::DontConfirmOverwrite, !options.Contains(ofOverwritePrompt));
    QStringList filters = NameFiltersOf(dialog);
    if (!filters.isEmpty()) {
        chooser.setNameFilters(filters);
        int index = dialog.FilterIndex() - 1;
        chooser.selectNameFilter(filters[index >= 0 && index < filters.size() ? index : 0]);
    }
    if (!dialog.FileName().empty())
        chooser.selectFile(ToQString(dialog.FileName()));
    if (chooser.exec() != QDialog::Accepted)
        return false;
    std::vector<UnicodeString> names;
    for (const QString& file : chooser.selectedFiles())
        names.push_back(FromQString(file));
    int filterIndex = int(filters.indexOf(chooser.selectedNameFilter())) + 1;
    dialog.SetChoice(names, filterIndex);
    return !names.empty();
}

bool TQtChooserHandler::ChooseFont(TFontDialog& dialog) {
    QFontDialog chooser(FontToQt(*dialog.Font()), QApplication::activeWindow());
    chooser.setOption(QFontDialog::DontUseNativeDialog);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    QFont chosen = chooser.selectedFont();
    TFont& font = *dialog.Font();
    font.SetName(FromQString(chosen.family()));
    if (chosen.pixelSize() > 0)
        font.SetHeight(-chosen.pixelSize());
    else
        font.SetSize(int(std::lround(chosen.pointSizeF())));
    TFontStyles style;
    if (chosen.bold())
        style.Include(fsBold);
    if (chosen.italic())
        style.Include(fsItalic);
    if (chosen.underline())
        style.Include(fsUnderline);
    if (chosen.strikeOut())
        style.Include(fsStrikeOut);
    font.SetStyle(style);
    return true;
}

bool TQtChooserHandler::ChooseColor(TColorDialog& dialog) {
    QColorDialog chooser(ColorToQt(dialog.Color()), QApplication::activeWindow());
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    QColor c = chooser.selectedColor();
    dialog.SetColor(TColor(c.red() | (c.green() << 8) | (c.blue() << 16)));
    return true;
}

} // namespace vcl::qt

/*
 * Runs Qt's own file, font and colour dialogs, not the platform's, for the dialog components. The
 * three choosers follow one path: fill a Qt dialog from the component, run it with exec, and copy
 * the choice back once the user accepts. A cancelled dialog returns false and leaves the component
 * as it was, except for a font already taken over with Apply. The helpers translate filters, fonts
 * and colours between the two sides.
 */
#include "platform/vcl/qt/QtDialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QPushButton>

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
    // Qt has a single mode where the options are separate flags, so the order decides. A save must
    // accept a new name whatever the options say; multiple selection asks for existing files even
    // without ofFileMustExist; a plain open accepts a name that does not exist.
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
        // FilterIndex counts from 1. With three filters, 2 selects filters[1], while 0 or 7 falls
        // back to the first.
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
    // Back to counting from 1; indexOf gives -1 for a filter that is not in the list, so a dialog
    // without filters stores 0.
    int filterIndex = int(filters.indexOf(chooser.selectedNameFilter())) + 1;
    dialog.SetChoice(names, filterIndex);
    return !names.empty();
}

namespace {

void TakeFont(const QFont& chosen, TFont& font) {
    font.SetName(FromQString(chosen.family()));
    // A QFont has its size in pixels or in points, and pixelSize is -1 when points are in use.
    // Pixels become a negative Height, which in Windows fonts means the character height without
    // the internal leading. Points are rounded to a whole Size: 10.5 becomes 11.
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
}

} // namespace

bool TQtChooserHandler::ChooseFont(TFontDialog& dialog) {
    QFontDialog chooser(FontToQt(*dialog.Font()), QApplication::activeWindow());
    chooser.setOption(QFontDialog::DontUseNativeDialog);
    if (dialog.Options().Contains(fdApplyButton))
        if (auto* buttons = chooser.findChild<QDialogButtonBox*>()) {
            // Apply shows the font chosen so far through OnApply, and the dialog stays.
            QPushButton* apply = buttons->addButton(QDialogButtonBox::Apply);
            TFontDialog* target = &dialog;
            QObject::connect(apply, &QPushButton::clicked, [&chooser, target] {
                // The font is stored before OnApply runs, so that the handler finds the new one in
                // the dialog. A later Cancel does not take it back.
                TakeFont(chooser.currentFont(), *target->Font());
                RunEvent([target] {
                    if (target->OnApply)
                        target->OnApply(target);
                });
            });
        }
    if (chooser.exec() != QDialog::Accepted)
        return false;
    TakeFont(chooser.selectedFont(), *dialog.Font());
    return true;
}

namespace {

TColor ColorFromQt(const QColor& c) {
    // Red sits in the lowest byte: red 0x12, green 0x34 and blue 0x56 give 0x563412.
    return TColor(c.red() | (c.green() << 8) | (c.blue() << 16));
}

// The custom colours "ColorA" to "ColorP" hold BBGGRR in hexadecimal.
void ShowCustomColors(const rtl::TStrings& colors) {
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
        UnicodeString name = u"Color";
        name += char16_t(u'A' + i);
        UnicodeString value = colors.Values(name);
        bool ok = false;
        unsigned bgr = ToQString(value).toUInt(&ok, 16);
        // A missing or unreadable entry leaves Qt's slot as it is. The mask keeps the 24 colour
        // bits: 1FF8000 is read as FF8000.
        if (ok && !value.empty())
            QColorDialog::setCustomColor(i, ColorToQt(TColor(bgr & 0xFFFFFF)));
    }
}

void TakeCustomColors(rtl::TStrings& colors) {
    for (int i = 0; i < 16 && i < QColorDialog::customCount(); ++i) {
        UnicodeString name = u"Color";
        name += char16_t(u'A' + i);
        TColor c = ColorFromQt(QColorDialog::customColor(i));
        // Written without leading zeros, so pure red is "FF" and pure blue "FF0000";
        // ShowCustomColors reads both back as the same colours.
        colors.SetValues(name, FromQString(QString::number(unsigned(c), 16).toUpper()));
    }
}

} // namespace

bool TQtChooserHandler::ChooseColor(TColorDialog& dialog) {
    // Qt keeps one table of custom colours for the whole process, so it is filled from this
    // component before the dialog opens.
    ShowCustomColors(*dialog.CustomColors());
    QColorDialog chooser(ColorToQt(dialog.Color()), QApplication::activeWindow());
    chooser.setOption(QColorDialog::DontUseNativeDialog);
    if (chooser.exec() != QDialog::Accepted)
        return false;
    dialog.SetColor(ColorFromQt(chooser.selectedColor()));
    TakeCustomColors(*dialog.CustomColors());
    return true;
}

} // namespace vcl::qt

/*
 * Gives a memo its own selection, clipboard and input-method handling on top of a Qt text widget.
 * An event filter copies the widget's selection into the memo, runs the memo's operation and then
 * writes the resulting selection back. The memo counts a line break as two characters and the
 * widget as one, so positions are converted both ways. The filter lives from CreateWidget to
 * DestroyWidget.
 */
#include "vprocs/gui/VImeCtrls.h"

#include <QEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <algorithm>

#include "platform/vcl/Clipbrd.h"
#include "platform/vcl/qt/QtScreen.h"
#include "platform/win/Locale.h"
#include "vprocs/VLocales.h"

namespace vprocs {

using namespace vcl;

namespace {

// Registers the class during static initialisation; the constant exists only to run this.
[[maybe_unused]] const bool registered = [] {
    RegisterClasses({&TVImeMemo::StaticClass()});
    return true;
}();

// Positions in the memo's text (CR LF) and in the text widget's (LF).
int FromWidgetPos(const QString& text, int pos) {
    // Each line break before the position adds one: in "ab\ncd" widget position 3 becomes 4.
    int lfs = 0;
    for (int i = 0; i < pos && i < text.size(); ++i)
        if (text[i] == QLatin1Char('\n'))
            ++lfs;
    return pos + lfs;
}

int ToWidgetPos(const UnicodeString& text, int pos) {
    int crs = 0;
    // Only CR LF pairs count: in "ab\r\ncd" position 4 becomes 3, and position 3, inside the pair,
    // becomes 2, before the break.
    for (int i = 0; i + 1 < int(text.size()) && i < pos; ++i)
        if (text[size_t(i)] == u'\r' && text[size_t(i) + 1] == u'\n')
            ++crs;
    return pos - crs;
}

} // namespace

// The screen side: the memo's text widget hands committed input-method text and the
// clipboard keys to the memo, with the widget's selection taken over first.
struct TVImeMemo::TWidgetHook : public QObject {
    explicit TWidgetHook(TVImeMemo& memo, QPlainTextEdit& edit) : memo_(memo), edit_(&edit) {
        edit.installEventFilter(this);
    }
    ~TWidgetHook() override {
        // The guarded pointer is null if Qt has already destroyed the widget.
        if (edit_)
            edit_->removeEventFilter(this);
    }

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::InputMethod) {
            auto* ime = static_cast<QInputMethodEvent*>(event);
            // Without committed text the composition is still in progress, so the widget goes on
            // displaying it.
            if (ime->commitString().isEmpty())
                return false;
            TImeMessage message{imeEndComposition, true, qt::FromQString(ime->commitString())};
            Run([&] { memo_.ImeMessage(message); });
            // An unhandled message goes on to the widget, which then inserts the text itself.
            return message.Handled;
        }
        if (event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy))
            Run([this] { memo_.CopyToClipboard(); });
        else if (key->matches(QKeySequence::Cut))
            Run([this] { memo_.CutToClipboard(); });
        else if (key->matches(QKeySequence::Paste))
            Run([this] { memo_.PasteFromClipboard(); });
        else
            return false;
        // Consumes the key, so the widget does not carry out the same command a second time.
        return true;
    }

    // Takes the widget's selection, runs the operation, and puts the caret where it left it.
    void Run(const std::function<void()>& operation) {
        const QString shown = edit_->toPlainText();
        const QTextCursor cursor = edit_->textCursor();
        const int start = FromWidgetPos(shown, cursor.selectionStart());
        const int end = FromWidgetPos(shown, cursor.selectionEnd());
        memo_.SetSel(start, end - start);
        qt::RunEvent(operation);
        if (!edit_)
            return;
        const UnicodeString text = memo_.MemoText();
        QTextCursor after = edit_->textCursor();
        after.setPosition(ToWidgetPos(text, memo_.SelStart()));
        // The first call sets anchor and caret together; this one moves only the caret, which
        // therefore ends at the end of the selection.
        after.setPosition(ToWidgetPos(text, memo_.SelStart() + memo_.SelLength()),
                          QTextCursor::KeepAnchor);
        edit_->setTextCursor(after);
    }

    TVImeMemo& memo_;
    QPointer<QPlainTextEdit> edit_;
};

const TClassInfo& TVImeMemo::StaticClass() {
    static const TClassInfo info = TClassBuilder<TVImeMemo>(u"TVImeMemo", &TMemo::StaticClass());
    return info;
}

TVImeMemo::TVImeMemo(TComponent* owner) : TMemo(owner) {}

TVImeMemo::~TVImeMemo() {
    // Detaches the filter before the base class is torn down, as it refers to this memo.
    hook_.reset();
}

UnicodeString TVImeMemo::MemoText() const {
    UnicodeString text;
    for (int i = 0; i < Lines()->Count(); ++i) {
        // The separator goes between lines only, so the text has no extra break at its end;
        // selection offsets count in this joined text.
        if (i)
            text += u"\r\n";
        text += Lines()->Strings(i);
    }
    return text;
}

void TVImeMemo::SetSel(int start, int length) {
    const int size = int(MemoText().size());
    selStart_ = std::clamp(start, 0, size);
    // Limited by what remains after the start: with 5 characters, start 3 and length 9 give 3 and
    // 2.
    selLength_ = std::clamp(length, 0, size - selStart_);
}

UnicodeString TVImeMemo::SelText() const {
    return MemoText().substr(size_t(selStart_), size_t(selLength_));
}

void TVImeMemo::SetSelText(const UnicodeString& text) {
    UnicodeString value = MemoText();
    value.replace(size_t(selStart_), size_t(selLength_), text);
    // The caret moves behind the new text before OnChange runs: replacing "bc" in "abcd" by "X"
    // gives "aXd" with the caret at 2.
    selStart_ += int(text.size());
    selLength_ = 0;
    Lines()->SetText(value);
    if (OnChange)
        OnChange(this);
}

bool TVImeMemo::OwnImeHandling() const {
    // Compares languages without their regions: German for Germany (0x0407) and for Austria
    // (0x0C07) count as the same.
    return GetPrimaryLangID(FLocale) != GetPrimaryLangID(win::GetSystemDefaultLCID());
}

void TVImeMemo::ImeMessage(TImeMessage& message) {
    if (!OwnImeHandling())
        return;
    if (message.Kind == imeChar) {
        // Swallowed without inserting, because the text is taken from the result at the end of the
        // composition.
        message.Handled = true;
        return;
    }
    if (message.Kind == imeEndComposition) {
        if (message.HasResult && !message.Result.empty())
            SetSelText(message.Result);
        message.Handled = true;
    }
}

void TVImeMemo::CopyToClipboard() {
    Clipboard().SetAsText(SelText());
    Clipboard().SetLocale(FLocale);
}

void TVImeMemo::CutToClipboard() {
    CopyToClipboard();
    // A read-only memo still copies; only the removal is left out.
    if (!ReadOnly())
        SetSelText(u"");
}

void TVImeMemo::PasteFromClipboard() {
    if (ReadOnly())
        return;
    UnicodeString text;
    // Unicode text is preferred; ANSI bytes need a code page, which the memo's locale supplies.
    if (Clipboard().HasFormat(CF_UNICODETEXT))
        text = Clipboard().AsText();
    else if (auto ansi = Clipboard().AnsiText())
        text = StrToWideByLocale(*ansi, FLocale);
    SetSelText(text);
}

void TVImeMemo::CreateWidget() {
    TMemo::CreateWidget();
    if (hook_)
        return;
    // The base class has to create the widget first; the cast yields null for another widget type,
    // and then no filter is installed.
    if (auto* edit = qobject_cast<QPlainTextEdit*>(qt::WidgetOf(*this)))
        hook_ = std::make_unique<TWidgetHook>(*this, *edit);
}

void TVImeMemo::DestroyWidget() {
    // Clearing the hook also lets the next CreateWidget attach one to the new widget.
    hook_.reset();
    TMemo::DestroyWidget();
}

} // namespace vprocs

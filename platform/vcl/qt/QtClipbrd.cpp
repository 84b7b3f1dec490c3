/*
 * Keeps the framework's clipboard data on the desktop clipboard, so that text can be exchanged
 * with other programs. Unicode text is converted between the framework's bytes and Qt's string,
 * while other formats pass through as raw bytes under a MIME name made from their number. Nothing
 * is cached: each call asks the clipboard again, so changes by other programs show at once.
 */
#include "platform/vcl/qt/QtClipbrd.h"

#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include "platform/vcl/Clipbrd.h"

namespace vcl::qt {

namespace {

// UTF-16 text is the desktop's text; every other format is a private one of its number.
QString MimeOf(uint32_t format) {
    return QStringLiteral("application/x-vp-clipboard-%1").arg(format);
}

// Writes each unit low byte first and ends with a zero unit: "A" becomes 41 00 00 00, and empty
// text is still two bytes.
QByteArray Utf16Bytes(const QString& text) {
    QByteArray bytes;
    for (QChar c : text) {
        bytes.append(char(c.unicode() & 0xFF));
        bytes.append(char(c.unicode() >> 8));
    }
    bytes.append('\0');
    bytes.append('\0');
    return bytes;
}

// Reads up to the first zero unit or the end of the data, so the terminator is optional. An odd
// last byte is dropped: 5 bytes give at most 2 units.
QString TextOfUtf16(const TBytes& data) {
    QString text;
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        const char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c == 0)
            break;
        text.append(QChar(c));
    }
    return text;
}

class TQtClipboardStore : public TClipboardStore {
  public:
    void Clear() override { Board()->clear(); }

    void SetData(uint32_t format, const TBytes& data) override {
        // The board's data is replaced as a whole: the other formats are carried over.
        auto* mime = new QMimeData;
        // The old data belongs to the clipboard and goes when it is replaced, so its contents are
        // copied rather than its pointer kept.
        if (const QMimeData* old = Board()->mimeData())
            for (const QString& name : old->formats())
                mime->setData(name, old->data(name));
        if (format == CF_UNICODETEXT)
            mime->setText(TextOfUtf16(data));
        else
            mime->setData(MimeOf(format),
                          QByteArray(reinterpret_cast<const char*>(data.data()), int(data.size())));
        // The clipboard takes ownership of mime here.
        Board()->setMimeData(mime);
    }

    bool HasFormat(uint32_t format) const override {
        const QMimeData* mime = Board()->mimeData();
        if (!mime)
            return false;
        return format == CF_UNICODETEXT ? mime->hasText() : mime->hasFormat(MimeOf(format));
    }

    std::optional<TBytes> GetData(uint32_t format) const override {
        // An absent format gives nullopt, which keeps it apart from a format present with no
        // bytes.
        if (!HasFormat(format))
            return std::nullopt;
        const QMimeData* mime = Board()->mimeData();
        const QByteArray bytes =
            format == CF_UNICODETEXT ? Utf16Bytes(mime->text()) : mime->data(MimeOf(format));
        return TBytes(bytes.begin(), bytes.end());
    }

  private:
    static QClipboard* Board() { return QApplication::clipboard(); }
};

} // namespace

void InstallClipboard() {
    // Qt's clipboard needs an application object; without one the current store is left in place.
    if (QApplication::instance())
        SetClipboardStore(std::make_unique<TQtClipboardStore>());
}

} // namespace vcl::qt

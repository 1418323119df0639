/*
 * Opens a UTF-8 file in one plain field and writes it back with as little changed as possible. The
 * text as read and its byte order mark are kept beside the field, because the field holds only a
 * normalised form; saving merges the typed text with them. The text last written is shared between
 * the save and the unsaved check, and changes only after a write succeeds.
 */
#include "ui/office/text_editor.h"

#include "office/office_error.h"
#include "office/text_lines.h"
#include "office/worker_task.h"
#include "office/zip_archive.h"
#include "services/error_log.h"
#include "ui/kit/theme.h"
#include "ui/office/editor_shell.h"
#include "ui/office/office_opener.h"
#include "ui/office/typed_text.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QStringDecoder>
#include <QTextCursor>
#include <memory>

namespace vexo {

QString decodeStrictUtf8(const QByteArray &bytes)
{
    // Stateless makes a multibyte sequence cut off at the end of the bytes an error, instead of
    // holding it for a later call.
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion runs when the result is assigned to the QString, so hasError() can only be
    // asked afterwards.
    QString text = dec.decode(bytes);
    if (dec.hasError())
        throw OfficeError(QStringLiteral("the file is not UTF-8 text"));
    return text;
}

namespace {

// Writes the bytes, then notes `typed` as the text the file now holds.
QCoro::Task<> writeText(QString path, QByteArray bytes, std::shared_ptr<QString> saved, QString typed)
{
    auto job = onWorker([path, bytes] { saveFileBytes(path, bytes); });
    co_await std::move(job);
    *saved = std::move(typed);
}

} // namespace

QCoro::Task<> openPlainText(QWidget *context, QString path)
{
    QPointer<QWidget> ctx(context);
    struct Read {
        QString text;
        bool bom = false;
    };
    auto file = std::make_shared<Read>();
    auto read = onWorker([path, file] {
        const QByteArray bytes = readFileBytes(path);
        // Noted from the raw bytes, as the decoder drops a leading byte order mark.
        file->bom = bytes.startsWith("\xEF\xBB\xBF");
        file->text = decodeStrictUtf8(bytes);
    });
    co_await std::move(read);
    if (!officeViewShown(ctx))
        co_return;
    auto *field = new QPlainTextEdit;
    field->setObjectName(QStringLiteral("plainTextField"));
    field->setFrameShape(QFrame::NoFrame);
    field->setFont(vFont(13));
    field->setPlainText(file->text);
    field->document()->setDocumentMargin(16);
    onTheme(field, [field] {
        field->setStyleSheet(QStringLiteral("QPlainTextEdit { background: %1; color: %2; border: none; }")
                                 .arg(cssColor(Vexo::bg), cssColor(Vexo::text)));
    });
    QPointer<QPlainTextEdit> guard(field);
    // Read back from the field, so that line ends it holds differently from the file do not count
    // as an edit.
    auto saved = std::make_shared<QString>(typedText(field->document()));
    auto shown = showEditorShell(
        ctx, field, textShellStyle(), officeFileName(path),
        [guard, path, file, saved]() -> QCoro::Task<> {
            // The text is taken now; the write goes on even when the editor closes. What was not
            // edited goes back as it was read: its line ends, no-break spaces and byte order mark.
            if (!guard)
                throw OfficeError(QStringLiteral("the editor is closed"));
            const QString typed = typedText(guard->document());
            QByteArray bytes = withOriginalLineEnds(file->text, typed).toUtf8();
            if (file->bom)
                bytes.prepend("\xEF\xBB\xBF");
            // The lambda is no coroutine itself: it returns a task that owns copies of all it
            // needs, so nothing depends on the lambda or the field during the write.
            return writeText(path, bytes, saved, typed);
        },
        [guard, saved] { return guard && typedText(guard->document()) != *saved; });
    co_await std::move(shown);
}

} // namespace vexo

#include "LimitBytes.h"
#include "Prompt.h"
#include "common/Cp949.h"
#include "data/Database.h"

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <memory>

void LimitBytes(QLineEdit *edit, int bytes, const QString &caption)
{
    auto good = std::make_shared<QString>(edit->text());
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, bytes, caption, good](const QString &t) {
        // A value put in by the program (a stored row) is shown as it is;
        // the data door judges it when it is written back.
        if (!edit->isModified()) {
            *good = t;
            return;
        }
        const QString bad = Cp949Unencodable(t);
        if (!bad.isEmpty()) {
            const int pos = qMin(edit->cursorPosition(), int(good->size()));
            {
                const QSignalBlocker block(edit);
                edit->setText(*good);
            }
            edit->setCursorPosition(pos);
            // Said after the key or paste is done, not inside it.
            QPointer<QLineEdit> e(edit);
            const QString name = !caption.isEmpty()             ? caption
                                 : !edit->accessibleName().isEmpty() ? edit->accessibleName()
                                                                     : QStringLiteral("입력");
            QTimer::singleShot(0, edit, [e, name, bad] {
                if (e)
                    Prompt::error(e->window(), Database::unencodableText(name, bad));
            });
            return;
        }
        if (Cp949Length(t) > bytes) {
            const int pos = edit->cursorPosition();
            const QString cut = Cp949Cut(t, bytes);
            *good = cut;
            edit->setText(cut);
            edit->setCursorPosition(qMin(pos, int(cut.size())));
            return;
        }
        *good = t;
    });
}

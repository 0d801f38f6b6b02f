#include "LimitBytes.h"
#include "common/Cp949.h"

#include <QLineEdit>

void LimitBytes(QLineEdit *edit, int bytes)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit, bytes](const QString &t) {
        if (Cp949Length(t) > bytes) {
            const int pos = edit->cursorPosition();
            edit->setText(Cp949Cut(t, bytes));
            edit->setCursorPosition(qMin(pos, int(edit->text().size())));
        }
    });
}
